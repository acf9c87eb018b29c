#pragma once
// The diagram window tests' block: kelsynth files at 1000 Hz written into a
// temporary program folder, made the data module's block and converted into
// cache files, from which the window fills and refills its traces.
#include "PipelineFixture.h"

#include "support/ErrorCode.h"
#include "tddata/RawSamples.h"
#include "tddata/TdIniFile.h"
#include "tddiagram/DiaForm.h"
#include "tdeval/Calc.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"

#include "TempFolder.h"

#include <qcustomplot.h>

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kel::test {

class DiaFormFixture : public PipelineFixture {
protected:
    void SetUp() override
    {
        PipelineFixture::SetUp();
        ini_ = std::make_unique<TTdIniFile>(dir_ / "KelTremoda.ini", dir_.string());
        dm_ = std::make_unique<TDataModul>(*ini_);
    }

    // `files` files of `samples` samples with the three default channels
    // (and a noise channel with noise), one sample interval apart.
    void LoadFiles(int files, int32_t samples, bool noise = false)
    {
        auto d = synth::DefaultDescription();
        d.rate = 1000.0;
        d.samples = samples;
        d.noise = noise;
        for (int f = 0; f < files; ++f)
            AddFile(std::string(1, static_cast<char>('a' + f)) + ".vmd", d);
        dm_->CurData = *block_;
        // As the block loader marks it.
        dm_->CurData.AnyNoise = dm_->CurData.Files[0].NoiseChannel;
        TNewBuf newBuf(*rwBuf_, nullptr);
        TCalc calc(*rwBuf_, nullptr);
        ASSERT_EQ(calc.LoadAllData(dm_->CurData, newBuf), errOk);
    }

    void TearDown() override
    {
        startUp_.reset();
        programFolder_.reset();
        PipelineFixture::TearDown();
    }

    // The program started in a folder of its own with the block taken over;
    // its measurement diagram shows the unweighted signal of [t0, t1].
    void StartProgramWithSignalChart(double t0, double t1, bool headline = false)
    {
        programFolder_ = std::make_unique<TempFolder>();
        programTexts_.LoadBuiltin();
        startUp_ = std::make_unique<TTremodaStartUp>(ProgramFolder(TProgramId::KelTremoda, programFolder_->path()),
                                                     programTexts_);
        ASSERT_NE(DiaForm, nullptr);
        MainForm->resize(1200, 900);
        MainForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
        DataModul->TakeOverDataBlock(dm_->CurData);
        TDiaForm& dia = *DiaForm;
        dia.CacheBuffer = rwBuf_.get();
        DataModul->CurData.CurrentFile = 0;
        for (int row = 0; row < 3; ++row)
            ASSERT_EQ(DataModul->FillChannelTrace(dia, *rwBuf_, row, t0, t1, bkSignal, false, false, 2), errOk);
        if (headline)
            ConfigForm->ConfigData.ShowHeadLine = 1;
        ASSERT_EQ(dia.ShowChart(0, false, ConfigForm->ConfigData, false), 0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dia));
        dia.Chart1->replot();
    }

    std::unique_ptr<TTdIniFile> ini_;
    std::unique_ptr<TDataModul> dm_;
    std::unique_ptr<TempFolder> programFolder_;
    TLangTable programTexts_;
    std::unique_ptr<TTremodaStartUp> startUp_;
};

} // namespace kel::test
