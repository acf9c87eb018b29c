#pragma once
// The diagram window tests' block: kelsynth files at 1000 Hz written into a
// temporary program folder, made the data module's block and converted into
// cache files, from which the window fills and refills its traces.
#include "PipelineFixture.h"

#include "support/ErrorCode.h"
#include "tddata/RawSamples.h"
#include "tddata/TdIniFile.h"
#include "tdeval/Calc.h"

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

    std::unique_ptr<TTdIniFile> ini_;
    std::unique_ptr<TDataModul> dm_;
};

} // namespace kel::test
