// The data module's loading routines: TLoadData with the services of the
// data core itself (channel defaults, clearing, mask files, error box).
#include "tddata/DataModul.h"

#include "tddata/LoadData.h"
#include "tddata/MaskFile.h"
#include "tddata/OldFileHeader.h"
#include "tddata/Utility.h"

namespace kel {

// Holds the texts and main services and hands them to the routines it forwards to.
TDataCoreLoadServices::TDataCoreLoadServices(const TLangTable& texts, TMainServices* mainServices)
    : texts_(texts), mainServices_(mainServices)
{
}

void TDataCoreLoadServices::InitChanInfoList(TChanInfoList& list)
{
    // Uses the module's own defaults, so loading fills blocks exactly as TDataModul does.
    TDataModul::InitChanInfoList(list);
}

void TDataCoreLoadServices::InitMultiFileData(TMultiFileDataStru& block)
{
    TDataModul::InitMultiFileData(block);
}

std::string TDataCoreLoadServices::GetMaskFileName(const std::string& measFileName)
{
    return kel::GetMaskFileName(measFileName);
}

int TDataCoreLoadServices::LoadMaskFile(const std::string& maskFileName, TMeasFileInfo& info)
{
    // The texts and services are passed on so the mask loader can report problems itself.
    return kel::LoadMaskFile(maskFileName, info, texts_, mainServices_);
}

uint8_t TDataCoreLoadServices::ChannelAxisMask(const TMeasFileInfo& info)
{
    return kel::ChannelAxisMask(info);
}

void TDataCoreLoadServices::ShowErrorMsg(const std::string& text, int code, const std::string& detail)
{
    // Errors found during loading go through the same message box as the rest of the module.
    TUtility(texts_, mainServices_).ShowErrorMsg(text, code, detail);
}

int TDataModul::ReadFileHeader(const std::string& fileName, TMeasFileInfo& info, std::string& nextFileName)
{
    // A services object built for this call alone; it and the loader live only until the call
    // returns.
    TDataCoreLoadServices services(texts_, mainServices_);
    return TLoadData(services, texts_).ReadFileHeader(fileName, info, nextFileName);
}

TDateTime TDataModul::UnixToDateTime(uint32_t seconds)
{
    return kel::UnixToDateTime(seconds);
}

int TDataModul::LoadFileChain(const std::string& fileName, TMultiFileDataStru& s, std::string* failedFile)
{
    TDataCoreLoadServices services(texts_, mainServices_);
    // failedFile may be null; it is passed through unchanged.
    return TLoadData(services, texts_).LoadFileChain(fileName, s, failedFile);
}

int TDataModul::LoadFileList(const std::vector<std::string>& list, TMultiFileDataStru& s, std::string& msg)
{
    TDataCoreLoadServices services(texts_, mainServices_);
    return TLoadData(services, texts_).LoadFileList(list, s, msg);
}

} // namespace kel
