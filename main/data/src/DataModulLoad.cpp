// The data module's loading routines: TLoadData with the services of the
// data core itself (channel defaults, clearing, mask files, error box).
#include "tddata/DataModul.h"

#include "tddata/LoadData.h"
#include "tddata/MaskFile.h"
#include "tddata/OldFileHeader.h"
#include "tddata/Utility.h"

namespace kel {

namespace {

class TDataCoreLoadServices final : public TLoadServices {
public:
    TDataCoreLoadServices(const TLangTable& texts, TMainServices* mainServices)
        : texts_(texts), mainServices_(mainServices)
    {
    }

    void InitChanInfoList(TChanInfoList& list) override { TDataModul::InitChanInfoList(list); }
    void InitMultiFileData(TMultiFileDataStru& block) override { TDataModul::InitMultiFileData(block); }
    std::string GetMaskFileName(const std::string& measFileName) override
    {
        return kel::GetMaskFileName(measFileName);
    }
    int LoadMaskFile(const std::string& maskFileName, TMeasFileInfo& info) override
    {
        return kel::LoadMaskFile(maskFileName, info, texts_, mainServices_);
    }
    uint8_t ChannelAxisMask(const TMeasFileInfo& info) override { return kel::ChannelAxisMask(info); }
    void ShowErrorMsg(const std::string& text, int code, const std::string& detail) override
    {
        TUtility(texts_, mainServices_).ShowErrorMsg(text, code, detail);
    }

private:
    const TLangTable& texts_;
    TMainServices* mainServices_;
};

} // namespace

int TDataModul::ReadFileHeader(const std::string& fileName, TMeasFileInfo& info, std::string& nextFileName)
{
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
    return TLoadData(services, texts_).LoadFileChain(fileName, s, failedFile);
}

int TDataModul::LoadFileList(const std::vector<std::string>& list, TMultiFileDataStru& s, std::string& msg)
{
    TDataCoreLoadServices services(texts_, mainServices_);
    return TLoadData(services, texts_).LoadFileList(list, s, msg);
}

} // namespace kel
