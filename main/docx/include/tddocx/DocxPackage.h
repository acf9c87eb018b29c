#pragma once
// The zip package of a .docx file: its parts by name, read once into memory,
// changed or added one by one, written out as a new package.
//
// Parts that were not changed are copied into the new package as they were
// stored (compressed bytes included), so everything of a document that this
// layer does not understand survives byte for byte. Changed and added parts
// are deflated, except pictures that are compressed already (PNG, JPEG,
// GIF), which are stored. Untouched parts keep the stamps (DOS time and
// date) they were stored with; written parts carry the time of the last
// SetPart (ChangedAt), never the clock of the save, so saving one package
// twice gives the same bytes.
//
// Open checks that the bytes are a zip archive holding the parts every Word
// document has ("[Content_Types].xml" and "word/document.xml"); anything else
// is refused with errFileStructure (errFileMissing for a file that cannot be
// read) and the failure that says what is wrong (DocxFailure.h; the calls
// with a message string give it in the layer's German). Also refused: an archive whose
// local entry headers disagree with its central directory (names, sizes,
// checksums, entries overlapping), two parts of one name (letter case aside:
// a reader could take either), and an archive that would inflate beyond the
// limits (TDocxLimits, from the sizes the directory states; a part that
// inflates beyond its stated size is damaged and never read further), so a
// hostile template cannot take the program's memory.
//
// ToBytes and Save refuse (errFileStructure, nothing written) a package that
// its own limits would refuse to open again: a part, or all parts together,
// larger than the bounds once unpacked.
//
// Save writes the whole package to a temporary file beside the target and
// renames it over the target (kel::writeFileAtomically): a failed save leaves
// no file behind and an older target untouched.
//
// Result codes (kel::TErrorCode): errOk, errFileMissing, errFileStructure,
// errFileWrite, errNoMemory (Open, LoadPart, ToBytes and Save return it for
// an allocation that failed; they never throw).

#include "support/ErrorCode.h"
#include "tddocx/DocxFailure.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kel {

// How far a package read from a file may inflate, and how much memory a
// document opened for filling may take (TDocxDocument: the package, its XML
// parts as parsed trees and what writing it out needs). A report template
// is a few MB; the bounds leave ample room and keep a zip bomb out.
struct TDocxLimits {
    uint64_t MaxPartBytes = 64ull << 20;
    uint64_t MaxTotalBytes = 256ull << 20;
    uint64_t MaxWorkingBytes = 512ull << 20;
};

class TDocxPackage {
public:
    // An empty package (for a new document); parts are added with SetPart.
    TDocxPackage() = default;

    int Open(const std::filesystem::path& file, TDocxFailure& failure, const TDocxLimits& limits = {});
    int OpenBytes(std::string bytes, TDocxFailure& failure, const TDocxLimits& limits = {});
    int Open(const std::filesystem::path& file, std::string& message, const TDocxLimits& limits = {})
    {
        return inGerman(message, [&](TDocxFailure& f) { return Open(file, f, limits); });
    }
    int OpenBytes(std::string bytes, std::string& message, const TDocxLimits& limits = {})
    {
        return inGerman(message, [&](TDocxFailure& f) { return OpenBytes(std::move(bytes), f, limits); });
    }

    // Part names as stored, without a leading "/", in the package's order
    // (added parts last).
    std::vector<std::string> PartNames() const;
    bool HasPart(std::string_view name) const;
    // The part's bytes; false when it does not exist or cannot be inflated.
    bool ReadPart(std::string_view name, std::string& bytes) const { return LoadPart(name, bytes) == errOk; }
    // As ReadPart, with the reason: 0 (errOk), -4 (errFileStructure: no such
    // part, or damaged) or -7 (errNoMemory).
    int LoadPart(std::string_view name, std::string& bytes) const;
    // Replaces or adds a part.
    void SetPart(const std::string& name, std::string bytes);
    void RemovePart(const std::string& name);
    bool IsChanged(std::string_view name) const { return changed_.count(std::string(name)) != 0; }
    // The time the written parts carry: the moment of the last SetPart, or
    // what was set here (a caller that wants bytes of its own choosing).
    std::time_t ChangedAt() const { return changedAt_; }
    void SetChangedAt(std::time_t t) { changedAt_ = t; }
    const TDocxLimits& Limits() const { return limits_; }
    // Size of the package as read (0 for a new one).
    std::size_t StoredBytes() const { return original_.size(); }

    // The whole package as zip bytes.
    int ToBytes(std::string& bytes, TDocxFailure& failure) const;
    int Save(const std::filesystem::path& file, TDocxFailure& failure) const;
    int ToBytes(std::string& bytes, std::string& message) const
    {
        return inGerman(message, [&](TDocxFailure& f) { return ToBytes(bytes, f); });
    }
    int Save(const std::filesystem::path& file, std::string& message) const
    {
        return inGerman(message, [&](TDocxFailure& f) { return Save(file, f); });
    }
    // Writes what compose gives (a package's bytes, or its code and failure)
    // as Save writes its own.
    static int SaveComposed(const std::filesystem::path& file, TDocxFailure& failure,
                            const std::function<int(std::string& bytes, TDocxFailure& failure)>& compose);

private:
    std::string original_;                     // the package as read; empty for a new one
    std::vector<std::string> originalNames_;   // its parts in stored order
    std::vector<uint64_t> originalSizes_;      // their unpacked sizes
    std::map<std::string, std::string> changed_;
    std::vector<std::string> addedOrder_;
    std::vector<std::string> removed_;
    TDocxLimits limits_;
    std::time_t changedAt_ = 0;
};

} // namespace kel
