#pragma once
// Why the Word layer refused a document or could not write one: a reason
// with what it names (a part or a file, a bound), not a sentence, so that
// the program says it in the language it runs in (the report turns it into
// text from its text table). DocxFailureText puts a failure into words;
// without wording of its own a caller gets the layer's German, which is the
// program's German too.
//
// The words of a reason may hold "%1" (the part or the file it names) and
// "%2" (its bound: a size as "64 MB", or as Bytes with the number of bytes
// when it is no whole number of megabytes; the memory bounds always in MB;
// the nesting bound as a plain number of levels). A refusal of a document
// read from a file is preceded by that file and ": ".

#include "support/ErrorCode.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace kel {

enum class TDocxReason : uint8_t {
    None,
    FileUnreadable,       // %1 the file
    FileNotWritten,       // %1 the file
    NoMemory,             // for the document, while reading or writing it
    NotComposed,          // the zip package could not be put together
    NotZip,
    DamagedDirectory,     // the zip directory names an entry it cannot describe
    DirectoryContradicted, // local entry headers and the directory disagree
    PartTwice,            // %1, also for names that differ in letter case only
    PartMissing,          // %1
    PartDamaged,          // %1
    PartTooLarge,         // %1 beyond %2 unpacked
    PartsTooLarge,        // together beyond %2 unpacked
    PartTooDeep,          // %1 nested deeper than %2 levels
    TooMuchMemory,        // the parsed parts beyond %2
    NoWordBody,           // %1 (word/document.xml) without a Word body
    NoTypeList,           // %1 ([Content_Types].xml) without its list of types
    UnreadableContent,
    PartWouldOutgrow,     // written: %1 beyond %2 unpacked
    PartsWouldOutgrow,    // written: together beyond %2 unpacked
    ReportTooMuchMemory,  // written: the filled report's parts beyond %2
    PartPackedUnknown,    // %1 packed with a method this program cannot unpack
    EmptyFile,            // a file of no bytes
    Encrypted,            // a document encrypted with a password (a compound file holding the package)
};
inline constexpr std::size_t DocxReasonCount = static_cast<std::size_t>(TDocxReason::Encrypted) + 1;

struct TDocxFailure {
    TDocxFailure() = default;
    TDocxFailure(TDocxReason reason, std::string name = {}, uint64_t limit = 0)
        : Reason(reason), Name(std::move(name)), Limit(limit)
    {
    }

    TDocxReason Reason = TDocxReason::None;
    std::string Name;   // %1
    uint64_t Limit = 0; // %2: bytes, or levels for PartTooDeep
    std::string File;   // the document read when it was refused; empty otherwise
};

// The words of every reason (index: the reason's value; None stays empty)
// and of a size in bytes ("%1" the number).
struct TDocxWording {
    std::array<std::string, DocxReasonCount> Reasons;
    std::string Bytes;
};

// The layer's own German.
const TDocxWording& DocxGermanWording();

// The failure in words; an empty text for TDocxReason::None.
std::string DocxFailureText(const TDocxFailure& failure, const TDocxWording& wording = DocxGermanWording());

// Runs a call that reports a failure and gives its reason in German in
// message (left as it was on success).
template <class Call>
int inGerman(std::string& message, Call&& call)
{
    TDocxFailure failure;
    const int rc = call(failure);
    if (rc != errOk)
        message = DocxFailureText(failure);
    return rc;
}

} // namespace kel
