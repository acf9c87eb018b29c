#pragma once
// A data module with its own settings file, an empty data block, the
// built-in weighting definitions, a default diagram configuration and a
// message box that records what it would show.
#include "TempFolder.h"
#include "tddata/ConfigData.h"
#include "tddata/DataModul.h"
#include "tddata/MainServices.h"
#include "tddata/TdIniFile.h"
#include "tdeval/WeightDefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace kel::test {

class InfoFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp_ = std::make_unique<TempFolder>();
        dir_ = temp_->path();
        ini_ = std::make_unique<TTdIniFile>(dir_ / "KelTremoda.ini", dir_.string() + "/");
        dm_ = std::make_unique<TDataModul>(*ini_);
        block_ = std::make_unique<TMultiFileDataStru>();
        TDataModul::InitMultiFileData(*block_);
        config_ = defaultConfigData();
    }

    std::unique_ptr<TempFolder> temp_;
    std::filesystem::path dir_;
    std::unique_ptr<TTdIniFile> ini_;
    std::unique_ptr<TDataModul> dm_;
    std::unique_ptr<TMultiFileDataStru> block_;
    TConfWeightForm weights_;
    TConfigData config_;
    TFakeMainServices main_;
};

} // namespace kel::test
