#include "tddocx/DocxFailure.h"

namespace kel {

namespace {

TDocxWording germanWording()
{
    TDocxWording w;
    const auto set = [&w](TDocxReason reason, const char* text) { w.Reasons[static_cast<std::size_t>(reason)] = text; };
    set(TDocxReason::FileUnreadable, "Datei kann nicht gelesen werden: %1");
    set(TDocxReason::FileNotWritten, "Datei kann nicht geschrieben werden: %1");
    set(TDocxReason::NoMemory, "zu wenig Speicher für das Dokument (.docx)");
    set(TDocxReason::NotComposed, "Dokument kann nicht zusammengestellt werden");
    set(TDocxReason::NotZip, "kein Word-Dokument (.docx): die Datei ist kein Zip-Archiv");
    set(TDocxReason::DamagedDirectory, "kein Word-Dokument (.docx): beschädigtes Inhaltsverzeichnis");
    set(TDocxReason::DirectoryContradicted,
        "kein Word-Dokument (.docx): beschädigtes Zip-Archiv (Einträge und Inhaltsverzeichnis widersprechen sich)");
    set(TDocxReason::PartTwice, "kein Word-Dokument (.docx): Teil \"%1\" kommt zweimal vor");
    set(TDocxReason::PartMissing, "kein Word-Dokument (.docx): Teil \"%1\" fehlt");
    set(TDocxReason::PartDamaged, "kein Word-Dokument (.docx): Teil \"%1\" ist beschädigt");
    set(TDocxReason::PartTooLarge, "kein Word-Dokument (.docx): Teil \"%1\" ist entpackt größer als %2");
    set(TDocxReason::PartsTooLarge, "kein Word-Dokument (.docx): die Teile sind entpackt zusammen größer als %2");
    set(TDocxReason::PartTooDeep, "kein Word-Dokument (.docx): Teil \"%1\" ist tiefer als %2 Ebenen verschachtelt");
    set(TDocxReason::TooMuchMemory,
        "kein Word-Dokument (.docx): die Teile brauchen zum Bearbeiten mehr als %2 Speicher");
    set(TDocxReason::NoWordBody, "kein Word-Dokument (.docx): \"%1\" ist kein Word-Text");
    set(TDocxReason::NoTypeList, "kein Word-Dokument (.docx): \"%1\" ist beschädigt");
    set(TDocxReason::UnreadableContent, "kein Word-Dokument (.docx): unlesbarer Inhalt");
    set(TDocxReason::PartWouldOutgrow, "Teil \"%1\" wäre entpackt größer als %2");
    set(TDocxReason::PartsWouldOutgrow, "die Teile wären entpackt zusammen größer als %2");
    set(TDocxReason::ReportTooMuchMemory, "der gefüllte Bericht bräuchte zum Bearbeiten mehr als %2 Speicher");
    w.Bytes = "%1 Bytes";
    return w;
}

// Puts each argument in for its "%1", "%2"; the arguments themselves are
// never searched again (a part may be named "%2").
std::string withArgs(const std::string& text, const std::string& first, const std::string& second)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool mark = text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2');
        if (!mark) {
            out += text[i];
            continue;
        }
        out += text[i + 1] == '1' ? first : second;
        ++i;
    }
    return out;
}

std::string boundText(const TDocxFailure& f, const TDocxWording& wording)
{
    switch (f.Reason) {
    case TDocxReason::PartTooDeep:
        return std::to_string(f.Limit);
    case TDocxReason::TooMuchMemory:
    case TDocxReason::ReportTooMuchMemory:
        return std::to_string(f.Limit >> 20) + " MB";
    default:
        return f.Limit % (1u << 20) == 0 ? std::to_string(f.Limit >> 20) + " MB"
                                         : withArgs(wording.Bytes, std::to_string(f.Limit), {});
    }
}

} // namespace

const TDocxWording& DocxGermanWording()
{
    static const TDocxWording german = germanWording();
    return german;
}

std::string DocxFailureText(const TDocxFailure& failure, const TDocxWording& wording)
{
    const auto index = static_cast<std::size_t>(failure.Reason);
    if (failure.Reason == TDocxReason::None || index >= DocxReasonCount)
        return {};
    const std::string text = withArgs(wording.Reasons[index], failure.Name, boundText(failure, wording));
    return failure.File.empty() ? text : failure.File + ": " + text;
}

} // namespace kel
