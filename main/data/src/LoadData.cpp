#include "tddata/LoadData.h"

#include "instrument/Kel710Data.h"
#include "support/ErrorCode.h"
#include "support/FileBytes.h"
#include "tddata/OldFileHeader.h"
#include "tddata/Utility.h"

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <memory>
#include <utility>

namespace kel {

namespace fs = std::filesystem;

namespace {

constexpr const char* CrLf = "\r\n";

enum : int {
    txtFileMissing = 520,
    txtOtherFolders = 521,
    txtOtherKind = 522,
    txtOtherChannels = 523,
    txtTooManyFiles = 524,
    txtFileError = 300,
};

std::string lowerExtension(const std::string& fileName)
{
    std::string ext = fs::path(fileName).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// A name without a folder stays relative to the working folder: its folder
// is empty, never the file-system root.
std::string folderOf(const std::string& fileName)
{
    const std::string parent = fs::path(fileName).parent_path().string();
    return parent.empty() ? std::string() : TUtility::AddTrailingBackslash(parent);
}

std::string nameOf(const std::string& fileName)
{
    return fs::path(fileName).filename().string();
}

bool fileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Identity of a file on disk, so a chain that names a file twice is found
// whatever spelling or path leads to it.
using FileId = std::pair<uint64_t, uint64_t>;

bool fileIdOf(const std::string& path, FileId& id)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

bool kindsCompatible(TMeasKind first, TMeasKind other)
{
    switch (first) {
    case 1:
    case 4:
        return other == 1 || other == 4;
    case 0:
    case 3:
        return other == 0 || other == 3;
    case 5:
        return other == 5;
    default:
        return true;
    }
}

void setFailed(std::string* failedFile, const std::string& path)
{
    if (failedFile)
        *failedFile = path;
}

} // namespace

bool IsBareFileName(const std::string& name)
{
    return isBareFileName(name);
}

TLoadData::TLoadData(TLoadServices& services, const TLangTable& texts)
    : services_(services), texts_(texts)
{
}

int TLoadData::ReadFileHeader(const std::string& fileName, TMeasFileInfo& info, std::string& nextFileName,
                              std::string* detail)
{
    nextFileName.clear();
    const std::string ext = lowerExtension(fileName);
    if (ext == ".vmd" || ext == ".vlt")
        return TKel710Data::ReadHeader(fileName, info, detail);

    int64_t fileSize = 0;
    // Only the header is read, whatever the file's size.
    const auto head = readFileStart(fileName, oldfile::HeaderSize, fileSize);
    if (!head) {
        if (detail)
            *detail = "cannot open " + fileName;
        return errFileRead;
    }
    TOldFileHeader header;
    const int r = DecodeOldFileHeader(*head, header, detail);
    if (r != 0)
        return r;
    // A file cut short is evaluated as far as it goes, not padded with
    // zeros that would count as a signal at rest, and nothing is sized from
    // a count the file cannot hold. The user is told where the data are
    // used (evaluated or shown), once, as for the meters' files.
    const int32_t announced = header.SampleCount;
    const int64_t held = (fileSize - static_cast<int64_t>(oldfile::HeaderSize)) / (2 * header.ChannelCount);
    if (announced > held)
        header.SampleCount = static_cast<int32_t>(held);
    TMeasFileInfo filled = info;
    services_.InitChanInfoList(filled.ChanInfo);
    OldHeaderToMeasFileInfo(header, fileName, filled);
    filled.AnnouncedSamples = announced;
    info = std::move(filled);
    nextFileName = header.NextName;
    return info.SampleCount;
}

int TLoadData::LoadFileChain(const std::string& fileName, TMultiFileDataStru& block, std::string* failedFile)
{
    services_.InitMultiFileData(block);
    failureTold_ = false;
    const std::string folder = folderOf(fileName);
    std::string name = fileName;
    std::string previous; // the file that named `name`
    double total = 0.0;
    std::vector<FileId> loaded;

    for (int i = 0; i < MaxBlockFiles; ++i) {
        if (!fileExists(name)) {
            // The first file missing is the caller's business; a missing
            // continuation would otherwise shorten the recording unseen.
            if (i > 0)
                services_.ShowErrorMsg(texts_.text(txtFileMissing), errFileMissing, name);
            break;
        }
        FileId id{};
        if (fileIdOf(name, id)) {
            for (const FileId& seen : loaded) {
                if (seen == id) {
                    setFailed(failedFile, previous);
                    return errChainLoop;
                }
            }
            loaded.push_back(id);
        }
        std::string next;
        TMeasFileInfo& info = block.Files[static_cast<std::size_t>(i)];
        // A fresh record with the cleared channel list: clearing the block
        // keeps what only the meters' headers set (identity, standard,
        // weightings), and a 400-byte file read over a meter file's entry
        // would carry them as its own.
        info = TMeasFileInfo{};
        services_.InitChanInfoList(info.ChanInfo);
        const int r = ReadFileHeader(name, info, next);
        if (r < 0) {
            setFailed(failedFile, name);
            return r;
        }
        total += info.Duration;
        if (info.NoiseChannel)
            block.AnyNoise = true;
        block.FileCount = i + 1;
        block.FilesSummed = i + 1;
        block.TotalDuration = total;
        if (next.empty())
            break;
        if (!IsBareFileName(next)) {
            setFailed(failedFile, name);
            return errFileDamaged;
        }
        previous = name;
        name = findCaseInsensitive(folder, next);
        if (i + 1 == MaxBlockFiles)
            services_.ShowErrorMsg(texts_.text(txtTooManyFiles), errOk, name);
    }

    for (int j = 0; j < block.FileCount; ++j) {
        TMeasFileInfo& info = block.Files[static_cast<std::size_t>(j)];
        const std::string maskFile = services_.GetMaskFileName(folder + info.FileName);
        const int r = services_.LoadMaskFile(maskFile, info);
        if (r != 0) {
            setFailed(failedFile, maskFile);
            failureTold_ = true;
            return r < 0 ? r : errGeneral;
        }
    }

    block.CurrentFile = 0;
    block.Folder = folder;
    block.SetName = nameOf(fileName);
    block.MinutesEntered = false;
    return errOk;
}

int TLoadData::LoadFileList(const std::vector<std::string>& list, TMultiFileDataStru& block, std::string& msg)
{
    services_.InitMultiFileData(block);
    if (!chain_)
        chain_ = std::make_unique<TMultiFileDataStru>();
    TMultiFileDataStru* const chain = chain_.get();
    std::string firstFolder;
    std::string names;
    uint8_t firstMask = 0;

    for (std::size_t k = 0; k < list.size(); ++k) {
        const std::string& name = list[k];
        if (!fileExists(name)) {
            msg = texts_.text(txtFileMissing) + " " + CrLf + name;
            return errFileMissing;
        }
        const std::string folder = folderOf(name);
        std::string failed;
        const int r = LoadFileChain(name, *chain, &failed);
        if (r != 0) {
            // What the mask loader has not told goes into msg, so that an
            // empty msg always means the user has been told.
            if (!failureTold_)
                msg = errorBoxMessage(texts_.text(txtFileError), r, failed, texts_);
            return r;
        }
        const TMeasFileInfo& head = chain->Files[0];
        if (k == 0) {
            firstFolder = folder;
            firstMask = services_.ChannelAxisMask(head);
            names = "(" + chain->SetName;
        } else {
            if (folder != firstFolder) {
                msg = texts_.text(txtOtherFolders) + CrLf + firstFolder + CrLf + folder;
                return errGeneral;
            }
            if (!kindsCompatible(block.Files[0].MeasKind, head.MeasKind)) {
                msg = texts_.text(txtOtherKind);
                return errGeneral;
            }
            if (services_.ChannelAxisMask(head) != firstMask) {
                msg = texts_.text(txtOtherChannels);
                return errGeneral;
            }
            names += ", " + chain->SetName;
        }
        if (block.FileCount + chain->FileCount > MaxBlockFiles) {
            msg = texts_.text(txtTooManyFiles);
            return errGeneral;
        }
        for (int j = 0; j < chain->FileCount; ++j)
            block.Files[static_cast<std::size_t>(block.FileCount + j)] = chain->Files[static_cast<std::size_t>(j)];
        block.FileCount += chain->FileCount;
        block.FilesSummed += chain->FilesSummed;
        block.TotalDuration += chain->TotalDuration;
    }

    block.MinutesEntered = false;
    block.Folder = firstFolder;
    block.SetName = names + ")";
    block.CurrentFile = 0;
    return errOk;
}

} // namespace kel
