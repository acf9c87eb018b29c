/*
 * Keeps a run's cache of computed series on disk and writes 16-bit mono WAV files from sample
 * series. A cache file is a fixed-size binary header followed by the raw bytes of doubles. TRWBuf
 * holds the expected Header, which SetSource and then PrepareHeader fill. GetBufFileName turns
 * that header into a file name inside a locked work folder, and a read compares the header stored
 * on disk (FileHeader) against it. Writes go to an mkstemp temporary beside the target, which
 * TBufFile::Commit renames into place; closing without a commit removes the temporary.
 * EnsureWorkDir must succeed before any name is produced.
 */
#include "tddata/RWBuf.h"

#include "tddata/ByteFields.h"

#include "support/Cp1252.h"
#include "support/ErrorCode.h"
#include "support/FileIo.h"
#include "support/RunFolder.h"
#include "support/Format.h"
#include "tddata/Utility.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kel {

// Values go to and from the disk as the bytes of the host's doubles, which is
// the file's little-endian IEEE 754 layout on every platform we build for.
static_assert(std::endian::native == std::endian::little, "cache files are little-endian");
static_assert(sizeof(double) == 8);

namespace {

// Header field offsets.
constexpr std::size_t offVersion = 0;
// The name area runs from 4 to 259: one length byte, then at most 255 name bytes. The Results area
// from 281 to 1080 holds 100 doubles.
constexpr std::size_t offSourceName = 4;
constexpr std::size_t offSourceCrc = 260;
constexpr std::size_t offChannel = 262;
constexpr std::size_t offWeighted = 263;
constexpr std::size_t offInstrumentWeighted = 264;
constexpr std::size_t offNorm = 265;
constexpr std::size_t offWeightings = 266;
constexpr std::size_t offMeasKind = 269;
constexpr std::size_t offMaskId = 270;
constexpr std::size_t offTiOption = 272;
constexpr std::size_t offKind = 276;
constexpr std::size_t offCount = 277;
constexpr std::size_t offResults = 281;
constexpr std::size_t offReserved = 1081;
constexpr std::size_t offExtra = 1082;

// KB data offsets inside the Extra area.
constexpr std::size_t kbCount = 0;
// Extra layout for KB data: a 32-bit count at 0, two doubles at 4 and 12, then the KBft doubles
// from 20, 8 bytes apart.
constexpr std::size_t kbFmax = 4;
constexpr std::size_t kbFtm = 12;
constexpr std::size_t kbFt = 20;

// The header is encoded through raw pointers into its fixed-size image; the
// byte order itself is the shared field helpers'.
void putU16(uint8_t* p, uint16_t v) { bytefield::putU16({p, 2}, 0, v); }
void putU32(uint8_t* p, uint32_t v) { bytefield::putU32({p, 4}, 0, v); }
void putF64(uint8_t* p, double d) { bytefield::putF64({p, 8}, 0, d); }
uint16_t getU16(const uint8_t* p) { return bytefield::getU16({p, 2}, 0); }
uint32_t getU32(const uint8_t* p) { return bytefield::getU32({p, 4}, 0); }
double getF64(const uint8_t* p) { return bytefield::getF64({p, 8}, 0); }

// Axis 0..2 of a channel number: 0 for 0 and 3, 1 for 1 and 4, else 2.
int axisOfChannel(uint8_t channel) {
    // The channel's axis picks the single Weightings entry that goes into a file's name and that
    // HeaderMatches compares.
    if (channel == 0 || channel == 3) return 0;
    if (channel == 1 || channel == 4) return 1;
    return 2;
}

// A name taken from a file must not leave the cache folder.
bool isBareName(const std::string& name) {
    // "run.dat" passes, while "..", "a/b" and any name holding a control byte are refused.
    if (name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || static_cast<unsigned char>(c) < 32; });
}

// Stem and extension without its dot, as the names of cache files use them.
void splitName(const std::string& name, std::string& stem, std::string& ext) {
    // The last dot splits the name, so "a.b.dat" gives stem "a.b" and ext "dat", and a name
    // without a dot gives an empty ext.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        stem = name;
        ext.clear();
    } else {
        stem = name.substr(0, dot);
        ext = name.substr(dot + 1);
    }
}

// Writes as much as the file takes; the number of bytes written.
std::size_t writeAll(int fd, const void* data, std::size_t size) {
    // Retries after EINTR and stops on any other error or on a zero-byte write; the caller
    // compares the count returned with the size it asked for.
    const auto* p = static_cast<const uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t w = ::write(fd, p + done, size - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (w == 0) break;
        done += static_cast<std::size_t>(w);
    }
    return done;
}

// errOk when all was written, errFileWrite when nothing, errDiskFull when part.
int writeResult(std::size_t written, std::size_t asked) {
    if (written == asked) return errOk;
    return written == 0 ? errFileWrite : errDiskFull;
}

bool fileExists(const std::string& name) {
    // Any kind of entry counts as existing, a folder included.
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0;
}

} // namespace

void EncodeBufFileHeader(const TBufFileHeader& h, std::span<uint8_t, BufHeaderSize> out) {
    uint8_t* p = out.data();
    // Zeroing first leaves the unused name bytes and any gaps between fields as zeros in every
    // image.
    std::fill(out.begin(), out.end(), uint8_t{0});
    putU32(p + offVersion, static_cast<uint32_t>(h.Version));
    // The name identifies the cache's source: two names that differ only
    // outside Windows-1252 must stay apart.
    const std::string name = encodeStoredName(h.SourceName, ShortStringMax);
    // The stored name is length-prefixed: one byte for its size, then its bytes.
    p[offSourceName] = static_cast<uint8_t>(name.size());
    std::memcpy(p + offSourceName + 1, name.data(), name.size());
    putU16(p + offSourceCrc, h.SourceCrc);
    p[offChannel] = h.Channel;
    p[offWeighted] = h.Weighted;
    p[offInstrumentWeighted] = h.InstrumentWeighted;
    p[offNorm] = h.Norm;
    for (int a = 0; a < 3; ++a) p[offWeightings + a] = h.Weightings[a];
    p[offMeasKind] = h.MeasKind;
    putU16(p + offMaskId, h.MaskId);
    putU32(p + offTiOption, static_cast<uint32_t>(h.TiOption));
    p[offKind] = h.Kind;
    putU32(p + offCount, static_cast<uint32_t>(h.Count));
    // The Results doubles sit back to back from offset 281, 8 bytes each.
    for (std::size_t i = 0; i < BufResultCount; ++i) putF64(p + offResults + 8 * i, h.Results[i]);
    p[offReserved] = h.Reserved;
    // Extra is copied as raw bytes; whether it holds interval rows or KB data depends on which Put
    // function filled it.
    std::memcpy(p + offExtra, h.Extra.data(), BufExtraSize);
}

int DecodeBufFileHeader(std::span<const uint8_t> bytes, TBufFileHeader& h) {
    // A short buffer is the only failure; no decoded field is checked here.
    if (bytes.size() < BufHeaderSize) return errFileRead;
    const uint8_t* p = bytes.data();
    h.Version = static_cast<int32_t>(getU32(p + offVersion));
    // The length byte is at most 255, so the name never reaches past the 256-byte area that ends
    // before the CRC.
    const std::size_t len = p[offSourceName];
    h.SourceName = decodeStoredName(bytes.subspan(offSourceName + 1, len));
    h.SourceCrc = getU16(p + offSourceCrc);
    h.Channel = p[offChannel];
    h.Weighted = p[offWeighted];
    h.InstrumentWeighted = p[offInstrumentWeighted];
    h.Norm = p[offNorm];
    for (int a = 0; a < 3; ++a) h.Weightings[a] = p[offWeightings + a];
    h.MeasKind = p[offMeasKind];
    h.MaskId = getU16(p + offMaskId);
    h.TiOption = static_cast<int32_t>(getU32(p + offTiOption));
    h.Kind = p[offKind];
    h.Count = static_cast<int32_t>(getU32(p + offCount));
    for (std::size_t i = 0; i < BufResultCount; ++i) h.Results[i] = getF64(p + offResults + 8 * i);
    h.Reserved = p[offReserved];
    std::memcpy(h.Extra.data(), p + offExtra, BufExtraSize);
    // UserTi has no place in the image, so a decoded header always carries 0 there.
    h.UserTi = 0.0;
    return errOk;
}

void PutIntervalRows(std::span<const TIntervalData> rows, std::array<uint8_t, BufExtraSize>& extra) {
    // Exactly MtvvRowCount rows are written, IntervalDataSize bytes apart, six doubles each; rows
    // beyond rows.size() are written as zero rows and extra input rows are ignored.
    for (std::size_t r = 0; r < static_cast<std::size_t>(MtvvRowCount); ++r) {
        const TIntervalData row = r < rows.size() ? rows[r] : TIntervalData{};
        uint8_t* p = extra.data() + r * IntervalDataSize;
        putF64(p, row.Duration);
        putF64(p + 8, row.RmsMax);
        putF64(p + 16, row.Rms);
        putF64(p + 24, row.Ratio);
        putF64(p + 32, row.Peak);
        putF64(p + 40, row.PeakRatio);
    }
}

void GetIntervalRows(const std::array<uint8_t, BufExtraSize>& extra, std::span<TIntervalData> rows) {
    // Reads the lesser of rows.size() and MtvvRowCount rows; any further entries of rows are left
    // untouched.
    const std::size_t n = std::min<std::size_t>(rows.size(), MtvvRowCount);
    for (std::size_t r = 0; r < n; ++r) {
        const uint8_t* p = extra.data() + r * IntervalDataSize;
        rows[r] = {getF64(p), getF64(p + 8), getF64(p + 16), getF64(p + 24), getF64(p + 32), getF64(p + 40)};
    }
}

void PutKBData(const TKBData& kb, std::array<uint8_t, BufExtraSize>& extra) {
    uint8_t* p = extra.data();
    // The count is stored as given, and all KBCycleCount values are written whatever the count
    // says.
    putU32(p + kbCount, static_cast<uint32_t>(kb.Count));
    putF64(p + kbFmax, kb.KBfmax);
    putF64(p + kbFtm, kb.KBftm);
    for (int i = 0; i < KBCycleCount; ++i) putF64(p + kbFt + 8 * i, kb.KBft[i]);
}

void GetKBData(const std::array<uint8_t, BufExtraSize>& extra, TKBData& kb) {
    const uint8_t* p = extra.data();
    // Clamping keeps a damaged count from overrunning KBft: a stored value above INT32_MAX turns
    // negative in the cast and becomes 0. Entries past Count keep what kb held before.
    kb.Count = std::clamp(static_cast<int32_t>(getU32(p + kbCount)), 0, KBCycleCount);
    kb.KBfmax = getF64(p + kbFmax);
    kb.KBftm = getF64(p + kbFtm);
    for (int i = 0; i < kb.Count; ++i) kb.KBft[i] = getF64(p + kbFt + 8 * i);
}

// Builds a 46-byte header whose fmt chunk is 18 bytes long. The RIFF size is the data size plus
// 38, the file size less 8: for 1000 samples the data size is 2000 and the RIFF size 2038.
std::array<uint8_t, WavHeaderSize> MakeWavHeader(int32_t samples) {
    std::array<uint8_t, WavHeaderSize> h{};
    uint8_t* p = h.data();
    const uint32_t dataBytes = 2u * static_cast<uint32_t>(samples);
    std::memcpy(p, "RIFF", 4);
    putU32(p + 4, dataBytes + 38);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    putU32(p + 16, 18);
    putU16(p + 20, 1);                       // PCM
    putU16(p + 22, 1);                       // channels
    putU32(p + 24, WavSampleRate);
    putU32(p + 28, WavSampleRate * 2);       // bytes per second
    putU16(p + 32, 2);                       // block align
    putU16(p + 34, 16);                      // bits per sample
    putU16(p + 36, 0);                       // no extra format bytes
    std::memcpy(p + 38, "data", 4);
    putU32(p + 42, dataBytes);
    return h;
}

// ---- TBufFile -------------------------------------------------------------

TBufFile::TBufFile(TBufFile&& other) noexcept { *this = std::move(other); }

// Closing first drops this object's own file, which removes its temporary if it was writing. The
// source is left with fd -1 and not writing, so its destructor touches nothing on disk.
TBufFile& TBufFile::operator=(TBufFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        writing_ = std::exchange(other.writing_, false);
        name_ = std::move(other.name_);
        temp_ = std::move(other.temp_);
    }
    return *this;
}

TBufFile::~TBufFile() { Close(); }

// Closing a file that is still writing abandons it: the temporary goes and the target name stays
// as it was. A file opened for reading is only closed.
void TBufFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (writing_) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
        writing_ = false;
    }
}

// Closes before renaming so that an error reported by close also fails the commit. The temporary
// lies in the target's folder, so the rename replaces the target in one step. On any failure the
// temporary is removed and errFileWrite is returned.
int TBufFile::Commit() {
    if (fd_ < 0 || !writing_) return errFileWrite;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    std::error_code ec;
    if (closed) std::filesystem::rename(temp_, name_, ec);
    if (!closed || ec) {
        std::filesystem::remove(temp_, ec);
        writing_ = false;
        return errFileWrite;
    }
    writing_ = false;
    return errOk;
}

// Returns the bytes an unprivileged process may still use (f_bavail blocks of f_frsize bytes), or
// nullopt when statvfs fails.
std::optional<uint64_t> StatvfsFreeSpace(const std::filesystem::path& folder) {
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
}

// ---- TRWBuf ---------------------------------------------------------------

TRWBuf::TRWBuf(std::filesystem::path programFolder, TFreeSpaceProvider freeSpace)
    : programFolder_(std::move(programFolder)), freeSpace_(std::move(freeSpace)) {}

namespace {

// Deletes the files of a folder (no subfolders), until stop (when given)
// becomes true. false when one stays.
// The files ClearWorkDir deletes: everything in the folder but its
// subfolders.
bool isDeletable(const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    // symlink_status keeps links from being followed, so a link to a folder counts as a file and
    // only the link is removed.
    return entry.symlink_status(ec).type() != std::filesystem::file_type::directory;
}

std::uint64_t sizeOf(const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    // Only regular files add to the totals; links and other entries count as 0, and so does a size
    // that cannot be read.
    if (entry.symlink_status(ec).type() != std::filesystem::file_type::regular) return 0;
    const std::uintmax_t size = entry.file_size(ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

bool deleteFilesIn(const std::string& folder, const std::atomic<bool>* stop = nullptr,
                   std::atomic<std::uint64_t>* bytesGone = nullptr) {
    // The result is false when the folder cannot be listed, when listing stops on an error, when
    // stop is raised, or when any removal fails. The stop check runs before each entry, and
    // bytesGone grows only by files actually removed, each measured before its removal.
    bool allDeleted = true;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) allDeleted = false;
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (stop != nullptr && stop->load()) return false;
        if (!isDeletable(*it)) continue;
        const std::uint64_t size = bytesGone != nullptr ? sizeOf(*it) : 0;
        std::error_code e2;
        if (!std::filesystem::remove(it->path(), e2)) allDeleted = false;
        else if (bytesGone != nullptr) bytesGone->fetch_add(size);
    }
    return allDeleted && !ec;
}

constexpr const char* WorkFolderName = "WorkTemp";
// The names tried are "WorkTemp", then "WorkTemp-2" through "WorkTemp-99".
constexpr int WorkFolderTries = 99;

// "WorkTemp" or "WorkTemp-<n>", the names EnsureWorkDir takes.
bool isWorkFolderName(const std::string& name) {
    const std::string base = WorkFolderName;
    if (name == base) return true;
    // "WorkTemp-7" matches, while "WorkTemp-", "WorkTemp-x" and "WorkTempX" do not.
    if (name.size() <= base.size() + 1 || name.compare(0, base.size() + 1, base + "-") != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(base.size()) + 1, name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

int TRWBuf::EnsureWorkDir() {
    std::error_code ec;
    // Fast path: the lock is still held and its folder still exists. WorkDir always ends in '/'.
    if (workLock_->Held() && std::filesystem::is_directory(workLock_->Path(), ec)) {
        WorkDir = workLock_->Path().string() + "/";
        return errOk;
    }
    // The folder is this run's alone while it holds its lock: another
    // living run keeps "WorkTemp" and this one takes "WorkTemp-2", ...;
    // what killed runs left there is removed.
    const std::string spare = std::string(WorkFolderName) + "-";
    RemoveDeadWorkDirs();
    for (int n = 1; n <= WorkFolderTries; ++n) {
        const std::filesystem::path dir = programFolder_ / (n == 1 ? std::string(WorkFolderName) : spare + std::to_string(n));
        const TRunFolderLock::TTake t = workLock_->Take(dir);
        // Busy means a living run holds this name, so the next one is tried. Failed ends the
        // search and records the folder and its error for CacheStepBox.
        if (t == TRunFolderLock::TTake::Busy) continue;
        if (t == TRunFolderLock::TTake::Failed) {
            RefusedWorkDir = dir.string() + "/";
            RefusedWorkDirError = workLock_->Error();
            break;
        }
        RefusedWorkDir.clear();
        RefusedWorkDirError = 0;
        WorkDir = dir.string() + "/";
        // A newly taken folder starts empty of files; its subfolders are kept.
        deleteFilesIn(WorkDir);
        return errOk;
    }
    // With every name busy, or after a failure, no folder is in use and names cannot be built.
    WorkDir.clear();
    return errNoCacheFolder;
}

int TRWBuf::RemoveDeadWorkDirs() {
    // Only the cache folders themselves, never another folder whose name
    // happens to begin the same way.
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    // The folders are listed in full before any is removed, so removal never disturbs the
    // directory iteration.
    for (std::filesystem::directory_iterator it(programFolder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code de;
        if (isWorkFolderName(it->path().filename().string()) && it->is_directory(de)) folders.push_back(it->path());
    }
    int removed = 0;
    for (const std::filesystem::path& folder : folders) {
        // Taken, the folder is a dead run's: removed while held, so that no
        // new run moves in meanwhile. Busy: a living run's, left alone.
        TRunFolderLock lock;
        if (lock.Take(folder) != TRunFolderLock::TTake::Taken) continue;
        std::error_code rc;
        if (folder.filename() == WorkFolderName) {
            // The first folder keeps what is not a cache file of its own
            // (a subfolder), as ClearWorkDir does.
            if (deleteFilesIn(folder.string()) && std::filesystem::remove(folder, rc)) ++removed;
        } else if (std::filesystem::remove_all(folder, rc) != static_cast<std::uintmax_t>(-1) && !rc) {
            ++removed;
        }
    }
    return removed;
}

// Sums the regular files directly inside the work folder, or returns 0 when no work folder is set.
std::uint64_t TRWBuf::WorkDirBytes() const {
    std::uint64_t bytes = 0;
    if (WorkDir.empty()) return bytes;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(WorkDir, ec), end; !ec && it != end; it.increment(ec))
        if (isDeletable(*it)) bytes += sizeOf(*it);
    return bytes;
}

// Without removeDir the result is errOk even when stop cut the clearing short or some file stayed.
// With removeDir the folder is removed only after every file went; WorkDir is then cleared and the
// lock released, so the next EnsureWorkDir picks a folder anew.
int TRWBuf::ClearWorkDir(bool removeDir, const std::atomic<bool>* stop, std::atomic<std::uint64_t>* bytesGone) {
    if (WorkDir.empty()) return errOk;
    const bool allDeleted = deleteFilesIn(WorkDir, stop, bytesGone);
    if (!removeDir) return errOk;
    if (!allDeleted) return errGeneral;
    std::error_code e3;
    if (!std::filesystem::remove(std::filesystem::path(WorkDir), e3)) return errGeneral;
    WorkDir.clear();
    workLock_->Release();
    return errOk;
}

int TRWBuf::SetSource(const TMultiFileDataStru& s) {
    // The index is checked against the array's capacity, not against FileCount.
    if (s.CurrentFile < 0 || s.CurrentFile >= TMultiFileDataStru::FileCapacity) return errFileStructure;
    const int r = EnsureWorkDir();
    if (r != errOk) return r;
    const TMeasFileInfo& file = s.Files[static_cast<std::size_t>(s.CurrentFile)];
    // CurrentFile must be set before this call, since the header is taken from that file.
    Header.Version = BufFileVersion;
    Header.SourceName = file.FileName;
    Header.SourceCrc = file.HeaderCrc;
    Header.MeasKind = file.MeasKind;
    Header.MaskId = file.MaskID;
    Header.Norm = s.NormCode;
    Header.Weightings = s.AxisWeightings;
    Header.InstrumentWeighted = s.MeterWeighted ? 1 : 0;
    Header.TiOption = s.TiOption;
    Header.UserTi = s.UserTi;
    // Channel and Kind are set per cache file later by PrepareHeader.
    Header.Channel = 255;
    Header.Kind = 0;
    return errOk;
}

std::string TRWBuf::GetBufFileName(const TBufFileHeader& info) {
    if (!isBareName(info.SourceName)) return {};
    if (EnsureWorkDir() != errOk) return {};
    std::string stem, ext;
    splitName(info.SourceName, stem, ext);
    // Example: source "run1.dat", Channel 1, Kind 5, Weighted 1, Norm 2, InstrumentWeighted 1,
    // Weightings[1] 4, MeasKind 3, MaskId 7. normPart is 1002, head is "1051002", and the name is
    // WorkDir + "run1dat1051002_4_9_3_7.hhc". Weighted 0 puts 99 in both the norm and the weight
    // part.
    const int normPart = info.Weighted == 0 ? 99 : info.Norm + (info.InstrumentWeighted != 0 ? 1000 : 0);
    int weightPart = 99;
    if (info.Weighted != 0) weightPart = info.Kind == bkWeightResponse ? 123 : info.Weightings[axisOfChannel(info.Channel)];
    std::string tiPart = "9";
    if (info.Kind == bkKennVal) {
        tiPart = std::to_string(info.TiOption);
        if (info.TiOption == 3) {
            char buf[32];
            // to_chars without a format gives the shortest text that reads back as the same
            // double, so TiOption 3 with UserTi 1.5 gives the part "3u1.5".
            const auto res = std::to_chars(buf, buf + sizeof buf, info.UserTi);
            tiPart += "u" + std::string(buf, res.ptr);
        }
    }
    char head[32];
    // Channel prints as a signed byte, so the 255 set by SetSource appears as -1; Kind is padded
    // to at least two digits.
    std::snprintf(head, sizeof head, "%d%.2d%d", static_cast<int>(static_cast<int8_t>(info.Channel)),
                  static_cast<int>(info.Kind), normPart);
    return WorkDir + stem + ext + head + "_" + std::to_string(weightPart) + "_" + tiPart + "_" +
           std::to_string(info.MeasKind) + "_" + std::to_string(info.MaskId) + ".hhc";
}

std::string TRWBuf::GetWavFileName(const std::string& source) {
    if (!isBareName(source)) return {};
    if (EnsureWorkDir() != errOk) return {};
    std::string stem, ext;
    splitName(source, stem, ext);
    // The extension is dropped: "run1.dat" becomes WorkDir + "run1.wav".
    return WorkDir + stem + ".wav";
}

void TRWBuf::PrepareHeader(uint8_t kind, int channel, uint16_t mask, int32_t count, uint8_t weighted) {
    Header.Kind = kind;
    // For a weight response the channel argument is a weighting code. Channel stores the first
    // axis whose weighting equals it, or 0 when none does: with Weightings {7, 7, 9}, code 9 gives
    // 2 and code 7 gives 0. For any other kind the channel is cut to 8 bits.
    uint8_t stored = static_cast<uint8_t>(channel);
    if (kind == bkWeightResponse) {
        stored = 0;
        for (uint8_t a = 0; a < 3; ++a) {
            if (Header.Weightings[a] == channel) {
                stored = a;
                break;
            }
        }
    }
    Header.Channel = stored;
    Header.Weighted = weighted;
    Header.Count = count;
    Header.MaskId = mask;
}

bool TRWBuf::HeaderMatches(bool compareTiAndCount) const {
    // FileHeader, read from disk, is compared against Header, the expected one. Only the weighting
    // of the channel's axis counts, and TiOption and Count are compared only when asked.
    const TBufFileHeader& a = FileHeader;
    const TBufFileHeader& b = Header;
    if (a.SourceCrc != b.SourceCrc || a.Channel != b.Channel || a.Norm != b.Norm || a.Kind != b.Kind ||
        a.MaskId != b.MaskId)
        return false;
    const int axis = axisOfChannel(b.Channel);
    if (a.Weightings[axis] != b.Weightings[axis]) return false;
    if (compareTiAndCount && (a.TiOption != b.TiOption || a.Count != b.Count)) return false;
    return true;
}

int TRWBuf::OpenForWrite(const std::string& name, TBufFile& f) {
    f.Close();
    std::error_code ec;
    // The old target is removed first, so nobody finds a stale file under the name while the new
    // one is written.
    std::filesystem::remove(name, ec);
    const std::filesystem::path target(name);
    // mkstemp creates and opens a file with a unique name, so two writers never share a temporary.
    // The temporary is a hidden ".<name>.XXXXXX" in the target's folder, so Commit's rename stays
    // on one filesystem.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return errFileWrite;
    f.fd_ = fd;
    f.writing_ = true;
    f.name_ = target;
    f.temp_ = pattern;
    return errOk;
}

bool TRWBuf::HasDiskSpace(int32_t count) {
    if (count < 0) return false;
    std::filesystem::path folder = programFolder_;
    // Space is measured in the work folder, or in the program folder when none can be had. Without
    // a provider the answer is always no.
    if (!WorkDir.empty() || EnsureWorkDir() == errOk) folder = WorkDir;
    if (!freeSpace_) return false;
    const std::optional<uint64_t> free = freeSpace_(folder);
    // Each value needs 8 bytes on top of BufDiskReserve: 1,000,000 values need 8,000,000 bytes
    // plus the reserve.
    return free && *free >= 8 * static_cast<uint64_t>(count) + BufDiskReserve;
}

int TRWBuf::CreateBufFile(uint8_t kind, int channel, TBufFile& f, uint16_t mask, const TMtvvArray* mtvv,
                          const TDoubleArray* results, int32_t count, uint8_t weighted) {
    f.Close();
    if (!Enabled || count < 0) return errGeneral;
    if (!HasDiskSpace(count)) {
        // The flag tells CacheStepBox to report this errNoMemory as a full disk.
        DiskSpaceRefused = true;
        return errNoMemory;
    }
    PrepareHeader(kind, channel, mask, count, weighted);
    // At most BufResultCount results are copied and the rest zeroed. A null pointer leaves the
    // results, and likewise the interval rows, as Header already held them.
    if (results) {
        const std::size_t n = std::min(results->size(), BufResultCount);
        std::copy_n(results->begin(), n, Header.Results.begin());
        std::fill(Header.Results.begin() + static_cast<std::ptrdiff_t>(n), Header.Results.end(), 0.0);
    }
    if (mtvv) PutIntervalRows(*mtvv, Header.Extra);
    const std::string name = GetBufFileName(Header);
    if (name.empty()) return errGeneral;
    int r = OpenForWrite(name, f);
    if (r != errOk) return r;
    std::array<uint8_t, BufHeaderSize> bytes;
    EncodeBufFileHeader(Header, bytes);
    r = writeResult(writeAll(f.fd_, bytes.data(), bytes.size()), bytes.size());
    // On success f stays open for writing, positioned just after the header, ready for
    // AppendValues.
    if (r != errOk) f.Close();
    return r;
}

int TRWBuf::AppendValues(std::span<const double> values, int32_t count, TBufFile& f) {
    if (!f.IsOpen() || !f.writing_) return errFileWrite;
    // A bad count abandons the file, removing its temporary.
    if (count < 0 || values.size() < static_cast<std::size_t>(count)) {
        f.Close();
        return errGeneral;
    }
    // Doubles go out as the host's bytes, which the static_assert ties to the file's little-endian
    // layout.
    const std::size_t bytes = 8 * static_cast<std::size_t>(count);
    const int r = writeResult(writeAll(f.fd_, values.data(), bytes), bytes);
    if (r != errOk) f.Close();
    return r;
}

int TRWBuf::UpdateHeaderResults(TBufFile& f, const TKBData* kb, const TMtvvArray* mtvv, const TDoubleArray* results) {
    if (!f.IsOpen() || !f.writing_) return errFileWrite;
    if (results) {
        const std::size_t n = std::min(results->size(), BufResultCount);
        std::copy_n(results->begin(), n, Header.Results.begin());
        std::fill(Header.Results.begin() + static_cast<std::ptrdiff_t>(n), Header.Results.end(), 0.0);
    }
    if (mtvv) PutIntervalRows(*mtvv, Header.Extra);
    // KB data are written after the interval rows, so they overwrite the start of Extra.
    if (kb) PutKBData(*kb, Header.Extra);
    std::array<uint8_t, BufHeaderSize> bytes;
    EncodeBufFileHeader(Header, bytes);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pwrite rewrites the header at offset 0 without moving the file position, so later
        // appends still land at the end.
        const ssize_t w = ::pwrite(f.fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    if (done != bytes.size()) {
        f.Close();
        return errFileWrite;
    }
    return errOk;
}

int TRWBuf::WriteBufFile(uint8_t kind, int channel, uint16_t mask, const TKBData* kb, const TMtvvArray* mtvv,
                         const TDoubleArray* results, std::span<const double> values, int32_t count,
                         uint8_t weighted) {
    // A disabled cache counts as success and writes nothing.
    if (!Enabled) return errOk;
    if (count < 0 || values.size() < static_cast<std::size_t>(count)) return errGeneral;
    if (!HasDiskSpace(count)) {
        DiskSpaceRefused = true;
        return errNoMemory;
    }
    // KB data go into the header after the interval rows, so they win.
    if (kb) {
        if (mtvv) PutIntervalRows(*mtvv, Header.Extra);
        PutKBData(*kb, Header.Extra);
        // Nulling mtvv keeps CreateBufFile from writing the rows again over the KB bytes already
        // in Header.Extra.
        mtvv = nullptr;
    }
    // f is local, so any early return destroys it and thus removes the uncommitted temporary.
    TBufFile f;
    int r = CreateBufFile(kind, channel, f, mask, mtvv, results, count, weighted);
    if (r != errOk) return r;
    r = AppendValues(values, count, f);
    if (r != errOk) return r;
    return f.Commit();
}

int TRWBuf::ReadBufFile(uint8_t kind, int channel, uint16_t mask, TKBData* kb, TMtvvArray* mtvv,
                        TDoubleArray* results, TDoubleArray& values, int32_t count, uint8_t weighted) {
    if (count < 0) return errGeneral;
    TBufFile f;
    const int r = OpenBufFile(kind, channel, f, mask, mtvv, results, count, weighted);
    // A failed open turns into errFileMissing when no file exists under the expected name.
    if (r != errOk) return r == errFileRead && !fileExists(GetBufFileName(Header)) ? errFileMissing : r;
    if (kb) GetKBData(FileHeader.Extra, *kb);
    // values is grown to count but never shrunk. When the file holds fewer values, only those are
    // read and the remaining entries keep their old content.
    if (values.size() < static_cast<std::size_t>(count)) values.resize(static_cast<std::size_t>(count));
    struct stat st {};
    if (::fstat(f.fd_, &st) != 0) return errFileRead;
    // Whole stored values only: a file with 20 bytes after the header yields 2, and a file shorter
    // than the header yields 0.
    const int64_t available = std::max<int64_t>(0, (st.st_size - static_cast<int64_t>(BufHeaderSize)) / 8);
    const std::size_t n = static_cast<std::size_t>(std::min<int64_t>(available, count));
    const int64_t got = ReadFullyAt(f.fd_, values.data(), 8 * n, static_cast<off_t>(BufHeaderSize));
    // Only a read error fails; a short read still returns errOk.
    if (got < 0) return errFileRead;
    return errOk;
}

int TRWBuf::OpenBufFile(uint8_t kind, int channel, TBufFile& f, uint16_t mask, TMtvvArray* mtvv,
                        TDoubleArray* results, int32_t count, uint8_t weighted) {
    f.Close();
    PrepareHeader(kind, channel, mask, count, weighted);
    const std::string name = GetBufFileName(Header);
    if (name.empty()) return errGeneral;
    // The file is opened read-only, so writing_ stays false and Close removes nothing.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errFileRead;
    f.fd_ = fd;
    std::array<uint8_t, BufHeaderSize> bytes;
    if (ReadFullyAt(fd, bytes.data(), bytes.size(), 0) != static_cast<int64_t>(bytes.size())) {
        f.Close();
        return errFileRead;
    }
    // The buffer is full size here, so decoding cannot fail.
    DecodeBufFileHeader(bytes, FileHeader);
    // Count is compared too, so a read must ask for exactly the number of values stored.
    if (!HeaderMatches(true)) {
        f.Close();
        return errGeneral;
    }
    if (results) results->assign(FileHeader.Results.begin(), FileHeader.Results.end());
    if (mtvv) {
        // The rows are always resized to MtvvRowCount before they are filled.
        mtvv->resize(MtvvRowCount);
        GetIntervalRows(FileHeader.Extra, *mtvv);
    }
    return errOk;
}

int TRWBuf::ReadBlock(TDoubleArray& values, int32_t start, TBufFile& f, int32_t& count) {
    // Only files opened by OpenBufFile qualify. Every failure below closes f.
    if (!f.IsOpen() || f.writing_) return errFileRead;
    struct stat st {};
    if (start < 0 || count < 0 || ::fstat(f.fd_, &st) != 0) {
        f.Close();
        return errFileRead;
    }
    // At least one whole value must follow start. Example: 10 values stored, start 8, count 5
    // gives 16 bytes, so count becomes 2.
    const int64_t available = st.st_size - static_cast<int64_t>(BufHeaderSize) - 8 * static_cast<int64_t>(start);
    if (available < 8) {
        f.Close();
        return errFileRead;
    }
    if (available / 8 < count) count = static_cast<int32_t>(available / 8);
    if (values.size() < static_cast<std::size_t>(count)) values.resize(static_cast<std::size_t>(count));
    const std::size_t bytes = 8 * static_cast<std::size_t>(count);
    const off_t offset = static_cast<off_t>(BufHeaderSize) + 8 * static_cast<off_t>(start);
    if (ReadFullyAt(f.fd_, values.data(), bytes, offset) != static_cast<int64_t>(bytes)) {
        f.Close();
        return errFileRead;
    }
    // On success the number of values read is returned instead of an error code.
    return count;
}

int TRWBuf::ReadKBData(uint8_t channel, TKBData& kb, uint16_t mask) {
    // A KB lookup expects a weighted KennVal header with count 0, and HeaderMatches(false) then
    // ignores Count and TiOption. The name still takes its TI part from Header.TiOption and
    // UserTi.
    PrepareHeader(bkKennVal, channel, mask, 0, 1);
    const std::string name = GetBufFileName(Header);
    if (name.empty()) return errGeneral;
    if (!fileExists(name)) return errFileMissing;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errFileRead;
    std::array<uint8_t, BufHeaderSize> bytes;
    const int64_t got = ReadFullyAt(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    if (got != static_cast<int64_t>(bytes.size())) return errFileRead;
    DecodeBufFileHeader(bytes, FileHeader);
    if (!HeaderMatches(false)) return errGeneral;
    GetKBData(FileHeader.Extra, kb);
    return errOk;
}

int TRWBuf::CreateWavFile(int32_t samples, const std::string& fileName, TBufFile& f) {
    f.Close();
    // The reset comes first, even when the open fails, so the next WriteWavSamples measures a
    // fresh DC offset.
    WavFirstBlock = true;
    if (fileName.empty() || samples < 0) return errFileWrite;
    int r = OpenForWrite(fileName, f);
    if (r != errOk) return r;
    // The data size is fixed here from samples and the header is not rewritten later, so exactly
    // that many samples should follow.
    const auto header = MakeWavHeader(samples);
    if (writeAll(f.fd_, header.data(), header.size()) != header.size()) {
        f.Close();
        return errFileWrite;
    }
    return errOk;
}

int TRWBuf::WriteWavSamples(std::span<const double> values, int32_t count, TSmallIntArray& buffer, TBufFile& f) {
    // A bad count abandons the file before anything else is checked.
    if (count < 1 || values.size() < static_cast<std::size_t>(count)) {
        f.Close();
        return errGeneral;
    }
    if (!f.IsOpen() || !f.writing_) return errFileWrite;
    const std::size_t n = static_cast<std::size_t>(count);
    // The mean of up to the first 10000 rounded samples becomes the DC offset. This block and all
    // later ones have it subtracted. Clamping each sample to the 32-bit range keeps the sum of
    // 10000 of them inside int64.
    if (WavFirstBlock) {
        const std::size_t m = std::min<std::size_t>(n, 10000);
        int64_t sum = 0;
        for (std::size_t i = 0; i < m; ++i) sum += std::clamp<int64_t>(Round(values[i]), INT32_MIN, INT32_MAX);
        // Within the 16-bit range of the recorder's counts the mean always fits.
        WavDcOffset = static_cast<int16_t>(std::clamp<int64_t>(sum / static_cast<int64_t>(m), -32768, 32767));
        WavFirstBlock = false;
    }
    if (buffer.size() < n) buffer.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Saturating Round keeps the difference far inside int64.
        const int64_t v = std::clamp<int64_t>(Round(values[i]), INT32_MIN, INT32_MAX) - WavDcOffset;
        buffer[i] = static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
    }
    std::vector<uint8_t> bytes(2 * n);
    // Each sample goes out as a 16-bit little-endian word.
    for (std::size_t i = 0; i < n; ++i) putU16(bytes.data() + 2 * i, static_cast<uint16_t>(buffer[i]));
    const int r = writeResult(writeAll(f.fd_, bytes.data(), bytes.size()), bytes.size());
    if (r != errOk) f.Close();
    return r;
}

// A refused work folder yields a message naming the folder and the reason, with errOk as the code.
// An errNoMemory that came from a disk-space refusal becomes errDiskFull, with the cache folder
// appended. Any other code passes through with the file text unchanged. Lines are joined with
// "\r\n".
TCacheStepBox CacheStepBox(int code, const std::string& file, const TRWBuf& rwBuf, const TLangTable& texts)
{
    constexpr int kTextCacheFolder = 3004;
    constexpr int kTextNoCacheFolder = 3100;
    constexpr int kTextFileInFolderPlace = 3101;
    if (code == errNoCacheFolder && !rwBuf.RefusedWorkDir.empty()) {
        // The code's own text says no more than its number: the box names
        // the folder and, as far as the system tells, why.
        std::string folder = rwBuf.RefusedWorkDir;
        // The trailing '/' is dropped so the existence test checks the folder itself; the message
        // still shows RefusedWorkDir as stored.
        if (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        std::error_code ec;
        // A non-folder entry sitting at the folder's path gets its own text; otherwise the saved
        // error is described.
        const bool fileInPlace = std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec);
        const std::string reason = fileInPlace ? texts.text(kTextFileInFolderPlace)
                                               : fileWriteReason(rwBuf.RefusedWorkDirError, texts, folder);
        const std::string why = textWithArgs(texts.text(kTextNoCacheFolder), {rwBuf.RefusedWorkDir, reason});
        return {errOk, file.empty() ? why : file + "\r\n" + why};
    }
    if (code != errNoMemory || !rwBuf.DiskSpaceRefused)
        return {code, file};
    const std::string folder = texts.text(kTextCacheFolder) + rwBuf.WorkDir;
    return {errDiskFull, file.empty() ? folder : file + "\r\n" + folder};
}

std::string CurrentFilePath(const TMultiFileDataStru& block)
{
    const int32_t i = block.CurrentFile;
    // The index must lie below both FileCount and the capacity, else the result is empty.
    if (i < 0 || i >= std::min(block.FileCount, TMultiFileDataStru::FileCapacity))
        return {};
    // Folder and name are joined without a separator, so Folder must end in one.
    return block.Folder + block.Files[static_cast<std::size_t>(i)].FileName;
}

} // namespace kel
