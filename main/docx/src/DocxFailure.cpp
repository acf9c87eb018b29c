/*
 * Turns a docx failure into a German message. A table maps each reason to a template in which %1
 * takes the part or file name and %2 the limit. The table is copied once into a static wording.
 * DocxFailureText then fills both placeholders and puts the file name in front.
 */
#include "tddocx/DocxFailure.h"

#include "support/Format.h"

#include <utility>

namespace kel {

namespace {

constexpr std::pair<TDocxReason, const char*> GermanReasons[] = {
    {TDocxReason::FileUnreadable, "Datei kann nicht gelesen werden: %1"},
    {TDocxReason::FileNotWritten, "Datei kann nicht geschrieben werden: %1"},
    {TDocxReason::NoMemory, "zu wenig Speicher für das Dokument (.docx)"},
    {TDocxReason::NotComposed, "Dokument kann nicht zusammengestellt werden"},
    {TDocxReason::NotZip, "kein Word-Dokument (.docx): die Datei ist kein Zip-Archiv"},
    {TDocxReason::DamagedDirectory, "kein Word-Dokument (.docx): beschädigtes Inhaltsverzeichnis"},
    {TDocxReason::DirectoryContradicted,
     "kein Word-Dokument (.docx): beschädigtes Zip-Archiv (Einträge und Inhaltsverzeichnis widersprechen sich)"},
    {TDocxReason::PartTwice, "kein Word-Dokument (.docx): Teil \"%1\" kommt zweimal vor"},
    {TDocxReason::PartMissing, "kein Word-Dokument (.docx): Teil \"%1\" fehlt"},
    {TDocxReason::PartDamaged, "kein Word-Dokument (.docx): Teil \"%1\" ist beschädigt"},
    {TDocxReason::PartTooLarge, "kein Word-Dokument (.docx): Teil \"%1\" ist entpackt größer als %2"},
    {TDocxReason::PartsTooLarge, "kein Word-Dokument (.docx): die Teile sind entpackt zusammen größer als %2"},
    {TDocxReason::PartTooDeep, "kein Word-Dokument (.docx): Teil \"%1\" ist tiefer als %2 Ebenen verschachtelt"},
    {TDocxReason::TooMuchMemory, "kein Word-Dokument (.docx): die Teile brauchen zum Bearbeiten mehr als %2 Speicher"},
    {TDocxReason::NoWordBody, "kein Word-Dokument (.docx): \"%1\" ist kein Word-Text"},
    {TDocxReason::NoTypeList, "kein Word-Dokument (.docx): \"%1\" ist beschädigt"},
    {TDocxReason::UnreadableContent, "kein Word-Dokument (.docx): unlesbarer Inhalt"},
    {TDocxReason::PartWouldOutgrow, "Teil \"%1\" wäre entpackt größer als %2"},
    {TDocxReason::PartsWouldOutgrow, "die Teile wären entpackt zusammen größer als %2"},
    {TDocxReason::ReportTooMuchMemory, "der gefüllte Bericht bräuchte zum Bearbeiten mehr als %2 Speicher"},
    {TDocxReason::PartPackedUnknown,
     "Word-Dokument (.docx) mit nicht unterstütztem Packverfahren: Teil \"%1\" kann nicht entpackt werden"},
    {TDocxReason::EmptyFile, "kein Word-Dokument (.docx): die Datei ist leer"},
    {TDocxReason::Encrypted, "das Word-Dokument (.docx) ist verschlüsselt (Kennwort) und kann nicht gelesen werden"},
};

TDocxWording germanWording()
{
    TDocxWording w;
    for (const auto& [reason, text] : GermanReasons)
        w.Reasons[static_cast<std::size_t>(reason)] = text;
    w.Bytes = "%1 Bytes";
    return w;
}

std::string boundText(const TDocxFailure& f, const TDocxWording& wording)
{
    // Nesting depth is a plain count. Memory limits always show in whole MB, cut down, so 1.5 MB
    // shows as "1 MB". Other byte limits show as MB only when they are an exact multiple of 2^20:
    // 3145728 gives "3 MB", but 1000000 gives "1000000 Bytes".
    switch (f.Reason) {
    case TDocxReason::PartTooDeep:
        return std::to_string(f.Limit);
    case TDocxReason::TooMuchMemory:
    case TDocxReason::ReportTooMuchMemory:
        return std::to_string(f.Limit >> 20) + " MB";
    default:
        return f.Limit % (1u << 20) == 0 ? std::to_string(f.Limit >> 20) + " MB"
                                         : TextWithArgs(wording.Bytes, {std::to_string(f.Limit)});
    }
}

} // namespace

const TDocxWording& DocxGermanWording()
{
    // Built on the first call and shared afterwards; C++ initializes this local static only once,
    // even across threads.
    static const TDocxWording german = germanWording();
    return german;
}

std::string DocxFailureText(const TDocxFailure& failure, const TDocxWording& wording)
{
    const auto index = static_cast<std::size_t>(failure.Reason);
    // None and any value past the table's range give an empty string, with no file prefix.
    if (failure.Reason == TDocxReason::None || index >= DocxReasonCount)
        return {};
    // The bound is filled in even for templates without %2, and Name may be empty where the reason
    // names no part.
    const std::string text = TextWithArgs(wording.Reasons[index], {failure.Name, boundText(failure, wording)});
    // A failure with a file reads, for example, "a.docx: Datei kann nicht …"; without one, the
    // text stands alone.
    return failure.File.empty() ? text : failure.File + ": " + text;
}

} // namespace kel
