#include "tdeval/EditFileList.h"

#include "support/ErrorCode.h"
#include "support/FileBytes.h"
#include "tddata/DataModul.h"
#include "tddata/LoadData.h"
#include "tddata/MainServices.h"
#include "tddata/Utility.h"
#include "tdeval/WeightDefs.h"

#include <filesystem>

namespace kel {
namespace fs = std::filesystem;

TEditFileListForm::TEditFileListForm(TLoadServices& services, const TConfWeightForm& weights, const TLangTable& texts,
                                     TMainServices* mainServices)
    : services_(services), weights_(weights), texts_(texts), mainServices_(mainServices)
{
}

int TEditFileListForm::ReadBlockFile(const std::string& fileName, TDataBlockHeader& header,
                                     TMeasFileNameList& list) const
{
    return kel::ReadBlockFile(fileName, header, list, texts_, mainServices_);
}

int TEditFileListForm::WriteBlockFile(const std::string& fileName, const TDataBlockHeader& header,
                                      const TMeasFileNameList& list) const
{
    return kel::WriteBlockFile(fileName, header, list, texts_, mainServices_);
}

int TEditFileListForm::BlockToFileList(const TMultiFileDataStru& block, TDataBlockHeader& header,
                                       TMeasFileNameList& list) const
{
    return kel::BlockToFileList(block, header, list);
}

bool TEditFileListForm::GetBlockExposure(const std::string& fileName, double& seconds) const
{
    return kel::GetBlockExposure(fileName, seconds, texts_, mainServices_);
}

void TEditFileListForm::showError(int textNumber, const std::string& name) const
{
    if (mainServices_)
        mainServices_->MessageDialog(texts_.text(textNumber) + "\r\n" + name, mkError, mbOK);
}

int TEditFileListForm::LoadDataBlock(const std::string& fileName, TMultiFileDataStru& block) const
{
    services_.InitMultiFileData(block);

    TDataBlockHeader header;
    TMeasFileNameList list;
    // Read without the reader's own box (298): this one names the file and
    // the reason, the only box of the failure.
    const int r = kel::ReadBlockFile(fileName, header, list, texts_, nullptr);
    if (r != errOk) {
        TUtility(texts_, mainServices_).ShowErrorMsg(texts_.text(288), r, fileName);
        return r;
    }

    // A name without a folder lies in the working folder, not at the root.
    const fs::path parent = fs::path(fileName).parent_path();
    const std::string folder = parent.empty() ? std::string("./") : TUtility::AddTrailingBackslash(parent.string());
    TLoadData loader(services_, texts_);
    bool failed = false;
    // The first member whose header cannot be read: the block fails with -1
    // after every member was read, and this box is the one that says why.
    std::string unreadMember;
    int unreadCode = errOk;
    int activeCount = 0;
    double total = 0.0;
    std::vector<std::string> paths(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TMeasFileNameEntry& entry = list[i];
        TMeasFileInfo& info = block.Files[i];
        // A fresh record with the cleared channel list: clearing the block
        // keeps what only the meters' headers set, which a 400-byte member
        // would carry as its own.
        info = TMeasFileInfo{};
        services_.InitChanInfoList(info.ChanInfo);
        info.Valid = false;
        info.MaskOn = false;
        info.FileName = entry.FileName;
        info.ExposureMinutes = entry.ExposureMinutes;

        // The files were made on Windows: a member may differ in letter case.
        paths[i] = findCaseInsensitive(folder, entry.FileName);
        std::error_code ec;
        if (!fs::is_regular_file(fs::path(paths[i]), ec)) {
            showError(289, folder + entry.FileName);
            return errFileMissing;
        }
        std::string nextFileName;
        const int samples = loader.ReadFileHeader(paths[i], info, nextFileName);
        if (samples <= 0) {
            if (!failed) {
                unreadMember = paths[i];
                unreadCode = samples < 0 ? samples : errNoValidData;
            }
            failed = true;
            continue;
        }
        if (info.HeaderCrc != entry.FileId) {
            showError(290, paths[i]);
            return errFileDamaged;
        }
        // The header reader names the record after the file as found.
        info.FileName = fs::path(paths[i]).filename().string();
        info.ExposureMinutes = entry.ExposureMinutes;
        info.Valid = entry.Active != 0;
        info.MaskOn = entry.Masked != 0;
        if (info.Valid)
            ++activeCount;
        total += info.Duration;
        if (info.NoiseChannel)
            block.AnyNoise = true;
    }
    block.TotalDuration = total;

    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string maskFileName = services_.GetMaskFileName(paths[i]);
        // The mask loader's box names the file and the reason: the one box
        // of this failure.
        if (services_.LoadMaskFile(maskFileName, block.Files[i]) != errOk)
            return errFileRead;
    }

    if (!failed) {
        const int index = header.Kind == 1 ? weights_.DefaultWholeBody : weights_.DefaultHandArm;
        failed = weights_.ApplyWeighting(block, index) != errOk;
    }
    if (!unreadMember.empty())
        services_.ShowErrorMsg(texts_.text(300), unreadCode, unreadMember);
    if (failed)
        return errGeneral;

    block.FileCount = header.FileCount;
    block.FilesSummed = activeCount;
    block.CurrentFile = 0;
    block.Folder = folder;
    block.SetName = fs::path(fileName).filename().string();
    block.MinutesEntered = true;
    block.Comment = header.Comment;
    return errOk;
}

int TEditFileListForm::LoadMeasFileOrBlock(const std::string& fileName, TMultiFileDataStru& block) const
{
    if (TDataModul::IsFileList(fileName))
        return LoadDataBlock(fileName, block);
    TLoadData loader(services_, texts_);
    const int r = loader.LoadFileChain(fileName, block);
    if (r != errOk && !loader.FailureTold())
        services_.ShowErrorMsg(texts_.text(300), r, fileName);
    return r;
}

int LoadMeasFileOrBlockCollecting(const std::string& fileName, TMultiFileDataStru& block,
                                  const TConfWeightForm& weights, const TLangTable& texts,
                                  std::vector<std::string>& boxes)
{
    TFakeMainServices collected;
    TDataCoreLoadServices services(texts, &collected);
    const TEditFileListForm loader(services, weights, texts, &collected);
    const int r = loader.LoadMeasFileOrBlock(fileName, block);
    for (const TFakeMainServices::Message& m : collected.messages)
        boxes.push_back(m.text);
    return r;
}

} // namespace kel
