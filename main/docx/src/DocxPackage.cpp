#include "tddocx/DocxPackage.h"

#include "support/AtomicFile.h"
#include "support/ErrorCode.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace kel {

namespace {

// A Word document part larger than this is taken for a damaged or hostile
// archive rather than inflated into memory.
constexpr zip_uint64_t MaxPartSize = 512ull * 1024 * 1024;

struct ZipCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

bool readEntry(zip_t* za, zip_uint64_t index, std::string& bytes)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > MaxPartSize)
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
    // One byte more than the stored size means the directory lied.
    char extra;
    return zip_fread(f.get(), &extra, 1) == 0;
}

// Pictures that are compressed already are stored as they are: deflating
// them again costs time and gains nothing.
bool isCompressedPicture(const std::string& name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif";
}

} // namespace

int TDocxPackage::Open(const std::filesystem::path& file, std::string& message)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        message = "Datei kann nicht gelesen werden: " + file.string();
        return errFileMissing;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        message = "Datei kann nicht gelesen werden: " + file.string();
        return errFileRead;
    }
    const int rc = OpenBytes(std::move(bytes), message);
    if (rc != errOk)
        message = file.string() + ": " + message;
    return rc;
}

int TDocxPackage::OpenBytes(std::string bytes, std::string& message)
{
    *this = TDocxPackage();
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    if (!src) {
        zip_error_fini(&err);
        message = "kein Word-Dokument (.docx): die Datei ist kein Zip-Archiv";
        return errFileStructure;
    }
    ZipHandle za(zip_open_from_source(src, ZIP_RDONLY, &err));
    zip_error_fini(&err);
    if (!za) {
        zip_source_free(src);
        message = "kein Word-Dokument (.docx): die Datei ist kein Zip-Archiv";
        return errFileStructure;
    }
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!name) {
            message = "kein Word-Dokument (.docx): beschädigtes Inhaltsverzeichnis";
            return errFileStructure;
        }
        names.emplace_back(name);
    }
    for (const char* required : {"[Content_Types].xml", "word/document.xml"}) {
        const auto it = std::find(names.begin(), names.end(), required);
        std::string probe;
        if (it == names.end()) {
            message = std::string("kein Word-Dokument (.docx): Teil \"") + required + "\" fehlt";
            return errFileStructure;
        }
        if (!readEntry(za.get(), static_cast<zip_uint64_t>(it - names.begin()), probe)) {
            message = std::string("kein Word-Dokument (.docx): Teil \"") + required + "\" ist beschädigt";
            return errFileStructure;
        }
    }
    za.reset();
    original_ = std::move(bytes);
    originalNames_ = std::move(names);
    return errOk;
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

bool TDocxPackage::ReadPart(std::string_view name, std::string& bytes) const
{
    if (const auto it = changed_.find(std::string(name)); it != changed_.end()) {
        bytes = it->second;
        return true;
    }
    if (std::find(removed_.begin(), removed_.end(), name) != removed_.end())
        return false;
    const auto it = std::find(originalNames_.begin(), originalNames_.end(), name);
    if (it == originalNames_.end() || original_.empty())
        return false;
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(original_.data(), original_.size(), 0, &err);
    ZipHandle za(src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr);
    zip_error_fini(&err);
    if (!za) {
        if (src)
            zip_source_free(src);
        return false;
    }
    return readEntry(za.get(), static_cast<zip_uint64_t>(it - originalNames_.begin()), bytes);
}

void TDocxPackage::SetPart(const std::string& name, std::string bytes)
{
    std::erase(removed_, name);
    const bool known = std::find(originalNames_.begin(), originalNames_.end(), name) != originalNames_.end()
                       || std::find(addedOrder_.begin(), addedOrder_.end(), name) != addedOrder_.end();
    if (!known)
        addedOrder_.push_back(name);
    changed_[name] = std::move(bytes);
}

void TDocxPackage::RemovePart(const std::string& name)
{
    changed_.erase(name);
    std::erase(addedOrder_, name);
    if (std::find(originalNames_.begin(), originalNames_.end(), name) != originalNames_.end()
        && std::find(removed_.begin(), removed_.end(), name) == removed_.end())
        removed_.push_back(name);
}

int TDocxPackage::ToBytes(std::string& bytes, std::string& message) const
{
    zip_error_t err;
    zip_error_init(&err);
    // The buffer source copies on write, so original_ itself is never touched.
    zip_source_t* src = original_.empty() ? zip_source_buffer_create(nullptr, 0, 0, &err)
                                          : zip_source_buffer_create(original_.data(), original_.size(), 0, &err);
    if (!src) {
        zip_error_fini(&err);
        message = "Speicher für das Dokument fehlt";
        return errNoMemory;
    }
    zip_source_keep(src);
    const auto freeSource = [&] { zip_source_free(src); };
    zip_t* za = zip_open_from_source(src, original_.empty() ? (ZIP_CREATE | ZIP_TRUNCATE) : 0, &err);
    zip_error_fini(&err);
    if (!za) {
        freeSource();
        message = "Dokument kann nicht zusammengestellt werden";
        return errFileWrite;
    }
    bool ok = true;
    for (const auto& name : removed_) {
        const zip_int64_t idx = zip_name_locate(za, name.c_str(), ZIP_FL_ENC_RAW);
        if (idx >= 0 && zip_delete(za, static_cast<zip_uint64_t>(idx)) != 0)
            ok = false;
    }
    std::vector<std::string> order;
    for (const auto& n : originalNames_)
        if (changed_.count(n))
            order.push_back(n);
    order.insert(order.end(), addedOrder_.begin(), addedOrder_.end());
    for (const auto& name : order) {
        const std::string& data = changed_.at(name);
        zip_source_t* part = zip_source_buffer(za, data.data(), data.size(), 0);
        if (!part) {
            ok = false;
            break;
        }
        const zip_int64_t idx = zip_file_add(za, name.c_str(), part, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(part);
            ok = false;
            break;
        }
        zip_set_file_compression(za, static_cast<zip_uint64_t>(idx),
                                 isCompressedPicture(name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (!ok || zip_close(za) != 0) {
        zip_discard(za);
        freeSource();
        message = "Dokument kann nicht zusammengestellt werden";
        return errFileWrite;
    }
    bool read = zip_source_open(src) == 0;
    if (read) {
        zip_source_seek(src, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(src);
        zip_source_seek(src, 0, SEEK_SET);
        read = size >= 0;
        if (read) {
            bytes.assign(static_cast<std::size_t>(size), '\0');
            read = zip_source_read(src, bytes.data(), static_cast<zip_uint64_t>(size)) == size;
        }
        zip_source_close(src);
    }
    freeSource();
    if (!read) {
        message = "Dokument kann nicht zusammengestellt werden";
        return errFileWrite;
    }
    return errOk;
}

int TDocxPackage::Save(const std::filesystem::path& file, std::string& message) const
{
    std::string bytes;
    if (const int rc = ToBytes(bytes, message); rc != errOk)
        return rc;
    if (writeFileAtomically(file, bytes) != errOk) {
        message = "Datei kann nicht geschrieben werden: " + file.string();
        return errFileWrite;
    }
    return errOk;
}

} // namespace kel
