#include "tddocx/DocxPackage.h"

#include "support/AtomicFile.h"
#include "support/ErrorCode.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <set>

namespace kel {

namespace {


struct ZipCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct SourceReleaser {
    void operator()(zip_source_t* src) const { zip_source_free(src); }
};
using SourceRef = std::unique_ptr<zip_source_t, SourceReleaser>;

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// A read-only archive over bytes that stay the caller's: nothing is written
// through its source, so the source never hands the bytes on or frees them.
ZipHandle openArchive(const std::string& bytes, int flags)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY | flags, &err) : nullptr;
    if (!za && src)
        zip_source_free(src);
    zip_error_fini(&err);
    return ZipHandle(za);
}

// Reads an entry whose stated size was checked against the limits; it must
// inflate to exactly that size, so a stream that inflates further is read no
// further than one byte past it.
bool readEntry(zip_t* za, zip_uint64_t index, uint64_t limit, std::string& bytes)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > limit)
        return false;
    std::unique_ptr<zip_file_t, ZipFileCloser> f(zip_fopen_index(za, index, 0));
    if (!f)
        return false;
    bytes.assign(static_cast<std::size_t>(st.size), '\0');
    zip_uint64_t done = 0;
    while (done < st.size) {
        const zip_int64_t n = zip_fread(f.get(), bytes.data() + done, st.size - done);
        if (n <= 0)
            return false;
        done += static_cast<zip_uint64_t>(n);
    }
    // One byte more than the stated size means the directory lied.
    char extra;
    return zip_fread(f.get(), &extra, 1) == 0;
}

std::string lowerAscii(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// An office program saves a document with a password as a compound file
// (the format of the older binary documents) whose streams "EncryptionInfo"
// and "EncryptedPackage" hold the encrypted package. The stream names stand
// in the compound file's directory in UTF-16; an older binary document has
// other streams, so it is told apart.
bool isEncryptedPackage(const std::string& bytes)
{
    static const std::string compoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (bytes.compare(0, compoundFile.size(), compoundFile) != 0)
        return false;
    const auto utf16 = [](std::string_view name) {
        std::string out;
        for (const char c : name) {
            out += c;
            out += '\0';
        }
        return out + std::string(2, '\0');
    };
    return bytes.find(utf16("EncryptionInfo")) != std::string::npos
           && bytes.find(utf16("EncryptedPackage")) != std::string::npos;
}

// The part names of a package, once its directory passed every check that
// needs no inflating; errOk or errFileStructure with the failure.
int inspectDirectory(const std::string& bytes, const TDocxLimits& limits, std::vector<std::string>& names,
                     std::vector<uint64_t>& sizes, TDocxFailure& failure)
{
    // The zip library takes no bytes for an empty archive.
    if (bytes.empty()) {
        failure = {TDocxReason::EmptyFile};
        return errFileStructure;
    }
    const ZipHandle za = openArchive(bytes, 0);
    if (!za) {
        failure = {isEncryptedPackage(bytes) ? TDocxReason::Encrypted : TDocxReason::NotZip};
        return errFileStructure;
    }
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    std::set<std::string> seen;
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(za.get(), index, ZIP_FL_ENC_RAW);
        zip_stat_t st;
        zip_stat_init(&st);
        if (!name || zip_stat_index(za.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            failure = {TDocxReason::DamagedDirectory};
            return errFileStructure;
        }
        if (!seen.insert(lowerAscii(name)).second) {
            failure = {TDocxReason::PartTwice, name};
            return errFileStructure;
        }
        if (st.size > limits.MaxPartBytes) {
            failure = {TDocxReason::PartTooLarge, name, limits.MaxPartBytes};
            return errFileStructure;
        }
        total += st.size;
        if (total > limits.MaxTotalBytes) {
            failure = {TDocxReason::PartsTooLarge, {}, limits.MaxTotalBytes};
            return errFileStructure;
        }
        names.emplace_back(name);
        sizes.push_back(st.size);
    }
    return errOk;
}

// Pictures that are compressed already are stored as they are: deflating
// them again costs time and gains nothing.
bool isCompressedPicture(const std::string& name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string ext = lowerAscii(name.substr(dot + 1));
    return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif";
}

// Where an entry's headers lie in zip bytes, by the entry's name.
struct ZipHeadersAt {
    std::size_t central = 0;
    std::size_t local = 0;
};

uint32_t zipLe(const std::string& b, std::size_t at, int size)
{
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// False for what is not a plain zip (ZIP64 included: a package within the
// limits never needs it).
bool readZipHeaders(const std::string& zip, std::map<std::string, ZipHeadersAt>& entries)
{
    constexpr std::size_t EndSize = 22, CentralSize = 46, LocalSize = 30;
    if (zip.size() < EndSize)
        return false;
    // The end record is the last one whose comment runs to the end of the bytes.
    std::size_t end = zip.size() - EndSize;
    while (zip.compare(end, 4, "PK\x05\x06") != 0 || end + EndSize + zipLe(zip, end + 20, 2) != zip.size()) {
        if (end == 0 || zip.size() - end > EndSize + 0xFFFF)
            return false;
        --end;
    }
    const uint32_t count = zipLe(zip, end + 10, 2);
    std::size_t at = zipLe(zip, end + 16, 4);
    if (count == 0xFFFF || at == 0xFFFFFFFF)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (at > end || end - at < CentralSize || zip.compare(at, 4, "PK\x01\x02") != 0)
            return false;
        const std::size_t nameLength = zipLe(zip, at + 28, 2);
        const std::size_t local = zipLe(zip, at + 42, 4);
        if (end - at - CentralSize < nameLength || local > end || end - local < LocalSize
            || zip.compare(local, 4, "PK\x03\x04") != 0)
            return false;
        entries[zip.substr(at + CentralSize, nameLength)] = {at, local};
        at += CentralSize + nameLength + zipLe(zip, at + 30, 2) + zipLe(zip, at + 32, 2);
    }
    return true;
}

// libzip holds an entry's stamp (DOS time and date) as a time_t and writes it
// back through local time, which turns a stamp it cannot express (date 0, an
// hour skipped by daylight saving) into another one. It writes that one into
// the central directory even beside a local header it kept as it was, and a
// strict reader (ours among them) then takes the package for damaged. So the
// parts that were not changed get their stored stamps back, in both headers.
void restoreUntouchedStamps(const std::string& original, const std::map<std::string, std::string>& changed,
                            std::string& saved)
{
    std::map<std::string, ZipHeadersAt> before, after;
    if (!readZipHeaders(original, before) || !readZipHeaders(saved, after))
        return;
    for (const auto& [name, at] : after) {
        const auto old = before.find(name);
        if (old == before.end() || changed.count(name))
            continue;
        saved.replace(at.central + 12, 4, original, old->second.central + 12, 4);
        saved.replace(at.local + 10, 4, original, old->second.local + 10, 4);
    }
}

} // namespace

int TDocxPackage::Open(const std::filesystem::path& file, TDocxFailure& failure, const TDocxLimits& limits)
try {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        failure = {TDocxReason::FileUnreadable, file.string()};
        return errFileMissing;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        failure = {TDocxReason::FileUnreadable, file.string()};
        return errFileRead;
    }
    const int rc = OpenBytes(std::move(bytes), failure, limits);
    if (rc != errOk)
        failure.File = file.string();
    return rc;
} catch (const std::bad_alloc&) {
    failure = {TDocxReason::NoMemory};
    return errNoMemory;
}

int TDocxPackage::OpenBytes(std::string bytes, TDocxFailure& failure, const TDocxLimits& limits)
try {
    *this = TDocxPackage();
    std::vector<std::string> names;
    std::vector<uint64_t> sizes;
    if (const int rc = inspectDirectory(bytes, limits, names, sizes, failure); rc != errOk)
        return rc;
    // Every local header must agree with the directory: the entries are read
    // by the directory's sizes and copied by them into a saved package.
    const ZipHandle za = openArchive(bytes, ZIP_CHECKCONS);
    if (!za) {
        failure = {TDocxReason::DirectoryContradicted};
        return errFileStructure;
    }
    // A part packed with a method this libzip cannot unpack (LZMA, say) is
    // sound; it must not be called damaged.
    for (std::size_t i = 0; i < names.size(); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_METHOD) &&
            !zip_compression_method_supported(static_cast<zip_int32_t>(st.comp_method), 0)) {
            failure = {TDocxReason::PartPackedUnknown, names[i]};
            return errFileStructure;
        }
    }
    for (const char* required : {"[Content_Types].xml", "word/document.xml"}) {
        const auto it = std::find(names.begin(), names.end(), required);
        std::string probe;
        if (it == names.end()) {
            failure = {TDocxReason::PartMissing, required};
            return errFileStructure;
        }
        if (!readEntry(za.get(), static_cast<zip_uint64_t>(it - names.begin()), limits.MaxPartBytes, probe)) {
            failure = {TDocxReason::PartDamaged, required};
            return errFileStructure;
        }
    }
    original_ = std::move(bytes);
    originalNames_ = std::move(names);
    originalSizes_ = std::move(sizes);
    limits_ = limits;
    return errOk;
} catch (const std::bad_alloc&) {
    *this = TDocxPackage();
    failure = {TDocxReason::NoMemory};
    return errNoMemory;
}

std::vector<std::string> TDocxPackage::PartNames() const
{
    std::vector<std::string> names;
    for (const auto& n : originalNames_)
        if (std::find(removed_.begin(), removed_.end(), n) == removed_.end())
            names.push_back(n);
    for (const auto& n : addedOrder_)
        names.push_back(n);
    return names;
}

bool TDocxPackage::HasPart(std::string_view name) const
{
    const auto names = PartNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

int TDocxPackage::LoadPart(std::string_view name, std::string& bytes) const
try {
    if (const auto it = changed_.find(std::string(name)); it != changed_.end()) {
        bytes = it->second;
        return errOk;
    }
    if (std::find(removed_.begin(), removed_.end(), name) != removed_.end())
        return errFileStructure;
    const auto it = std::find(originalNames_.begin(), originalNames_.end(), name);
    if (it == originalNames_.end() || original_.empty())
        return errFileStructure;
    const ZipHandle za = openArchive(original_, 0);
    if (!za)
        return errFileStructure;
    return readEntry(za.get(), static_cast<zip_uint64_t>(it - originalNames_.begin()), limits_.MaxPartBytes, bytes)
               ? errOk
               : errFileStructure;
} catch (const std::bad_alloc&) {
    return errNoMemory;
}

void TDocxPackage::SetPart(const std::string& name, std::string bytes)
{
    std::erase(removed_, name);
    const bool known = std::find(originalNames_.begin(), originalNames_.end(), name) != originalNames_.end()
                       || std::find(addedOrder_.begin(), addedOrder_.end(), name) != addedOrder_.end();
    if (!known)
        addedOrder_.push_back(name);
    changed_[name] = std::move(bytes);
    changedAt_ = std::time(nullptr);
}

void TDocxPackage::RemovePart(const std::string& name)
{
    changed_.erase(name);
    std::erase(addedOrder_, name);
    if (std::find(originalNames_.begin(), originalNames_.end(), name) != originalNames_.end()
        && std::find(removed_.begin(), removed_.end(), name) == removed_.end())
        removed_.push_back(name);
}

int TDocxPackage::ToBytes(std::string& bytes, TDocxFailure& failure) const
try {
    // A filled part can outgrow the bounds; written anyway, it would be a
    // document that the next Open refuses.
    uint64_t total = 0;
    const auto within = [&](const std::string& name, uint64_t size) {
        if (size > limits_.MaxPartBytes) {
            failure = {TDocxReason::PartWouldOutgrow, name, limits_.MaxPartBytes};
            return false;
        }
        total += size;
        if (total > limits_.MaxTotalBytes) {
            failure = {TDocxReason::PartsWouldOutgrow, {}, limits_.MaxTotalBytes};
            return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < originalNames_.size(); ++i) {
        const std::string& name = originalNames_[i];
        if (changed_.count(name) || std::find(removed_.begin(), removed_.end(), name) != removed_.end())
            continue;
        if (!within(name, originalSizes_[i]))
            return errFileStructure;
    }
    for (const auto& [name, data] : changed_)
        if (!within(name, data.size()))
            return errFileStructure;
    zip_error_t err;
    zip_error_init(&err);
    // libzip writes the new package through the source it opened, and when
    // it keeps the front of the old bytes it passes them to the new buffer
    // with ownership, whatever the source was told about them. So the source
    // gets a copy that is libzip's own from the start (freed by libzip, and
    // only by libzip), and original_ is never handed over.
    SourceRef src;
    if (original_.empty()) {
        src.reset(zip_source_buffer_create(nullptr, 0, 0, &err));
    } else if (void* copy = std::malloc(original_.size())) {
        std::memcpy(copy, original_.data(), original_.size());
        src.reset(zip_source_buffer_create(copy, original_.size(), 1, &err));
        if (!src)
            std::free(copy);
    }
    if (!src) {
        zip_error_fini(&err);
        failure = {TDocxReason::NoMemory};
        return errNoMemory;
    }
    zip_source_keep(src.get()); // the archive's reference; src keeps ours
    zip_t* za = zip_open_from_source(src.get(), original_.empty() ? (ZIP_CREATE | ZIP_TRUNCATE) : 0, &err);
    zip_error_fini(&err);
    if (!za) {
        zip_source_free(src.get()); // the reference the archive did not take
        failure = {TDocxReason::NotComposed};
        return errFileWrite;
    }
    ZipHandle archive(za);
    for (const auto& name : removed_) {
        const zip_int64_t idx = zip_name_locate(za, name.c_str(), ZIP_FL_ENC_RAW);
        if (idx >= 0 && zip_delete(za, static_cast<zip_uint64_t>(idx)) != 0) {
            failure = {TDocxReason::NotComposed};
            return errFileWrite;
        }
    }
    std::vector<std::string> order;
    for (const auto& n : originalNames_)
        if (changed_.count(n))
            order.push_back(n);
    order.insert(order.end(), addedOrder_.begin(), addedOrder_.end());
    for (const auto& name : order) {
        // Read only, while the archive is written: changed_ stays ours.
        const std::string& data = changed_.at(name);
        zip_source_t* part = zip_source_buffer(za, data.data(), data.size(), 0);
        if (!part) {
            failure = {TDocxReason::NotComposed};
            return errFileWrite;
        }
        const zip_int64_t idx = zip_file_add(za, name.c_str(), part, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(part);
            failure = {TDocxReason::NotComposed};
            return errFileWrite;
        }
        zip_set_file_compression(za, static_cast<zip_uint64_t>(idx),
                                 isCompressedPicture(name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        // Else libzip takes the clock of this save: two saves would differ.
        if (zip_file_set_mtime(za, static_cast<zip_uint64_t>(idx), changedAt_, 0) != 0) {
            failure = {TDocxReason::NotComposed};
            return errFileWrite;
        }
    }
    if (zip_close(za) != 0) {
        failure = {TDocxReason::NotComposed};
        return errFileWrite; // the handle discards the archive
    }
    archive.release(); // closed, and freed with it
    std::string saved;
    bool read = zip_source_open(src.get()) == 0;
    if (read) {
        zip_source_seek(src.get(), 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(src.get());
        zip_source_seek(src.get(), 0, SEEK_SET);
        read = size >= 0;
        if (read) {
            saved.assign(static_cast<std::size_t>(size), '\0');
            read = zip_source_read(src.get(), saved.data(), static_cast<zip_uint64_t>(size)) == size;
        }
        zip_source_close(src.get());
    }
    if (!read) {
        failure = {TDocxReason::NotComposed};
        return errFileWrite;
    }
    restoreUntouchedStamps(original_, changed_, saved);
    bytes = std::move(saved);
    return errOk;
} catch (const std::bad_alloc&) {
    failure = {TDocxReason::NoMemory};
    return errNoMemory;
}

int TDocxPackage::Save(const std::filesystem::path& file, TDocxFailure& failure) const
{
    return SaveComposed(file, failure, [this](std::string& bytes, TDocxFailure& why) { return ToBytes(bytes, why); });
}

int TDocxPackage::SaveComposed(const std::filesystem::path& file, TDocxFailure& failure,
                               const std::function<int(std::string& bytes, TDocxFailure& failure)>& compose)
try {
    std::string bytes;
    if (const int rc = compose(bytes, failure); rc != errOk)
        return rc;
    if (writeFileAtomically(file, bytes) != errOk) {
        failure = {TDocxReason::FileNotWritten, file.string()};
        return errFileWrite;
    }
    return errOk;
} catch (const std::bad_alloc&) {
    failure = {TDocxReason::NoMemory};
    return errNoMemory;
}

} // namespace kel
