#pragma once
// A temporary folder with the pieces the preview needs: a data module for
// the texts (dates pinned to dd.mm.yyyy hh:nn:ss, decimal comma), the data
// block editor's loader with the built-in weighting definitions, a fake
// main window that records the error boxes, and a loader that counts its
// calls.
#include "TempFolder.h"

#include "tddata/DataModul.h"
#include "tdview/DataPreview.h"
#include "tddata/LoadData.h"
#include "tddata/MainServices.h"
#include "tddata/TdIniFile.h"
#include "tdeval/EditFileList.h"
#include "tdeval/WeightDefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialogs_test {

class PreviewFixture : public ::testing::Test {
protected:
    PreviewFixture()
        : ini(folder / "KelTremoda.ini", folder.path().string() + "/"), modul(ini),
          services(kel::langTable(), &mainServices), form(services, weights, kel::langTable(), &mainServices)
    {
        modul.ShortDateFormat = "dd/mm/yyyy";
        modul.LongTimeFormat = "hh:nn:ss";
        modul.DecimalSeparator = ',';
        loader = [this](const std::string& name, kel::TMultiFileDataStru& block) {
            ++loads;
            return form.LoadMeasFileOrBlock(name, block);
        };
    }

    std::string path(const std::string& relative) const { return (folder / relative).string(); }
    std::string write(const std::string& relative, const std::vector<uint8_t>& bytes)
    {
        kel::test::writeWholeFile(folder / relative, std::string(bytes.begin(), bytes.end()));
        return path(relative);
    }
    // The header CRC of a meter file, as a data block entry names it.
    uint16_t headerCrc(const std::string& file)
    {
        kel::TMeasFileInfo info;
        std::string next;
        EXPECT_GT(kel::TLoadData(services).ReadFileHeader(file, info, next), 0) << file;
        return info.HeaderCrc;
    }

    kel::test::TempFolder folder;
    kel::TTdIniFile ini;
    kel::TDataModul modul;
    kel::TFakeMainServices mainServices;
    kel::TDataCoreLoadServices services;
    kel::TConfWeightForm weights;
    kel::TEditFileListForm form;
    kel::TPreviewLoader loader;
    int loads = 0;
};

} // namespace dialogs_test
