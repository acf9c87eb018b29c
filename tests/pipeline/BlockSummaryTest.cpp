#include "tdeval/BlockSummary.h"
#include "tdview/EvalRoad.h"

#include "instrument/CodeTables.h"
#include "support/ErrorCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace kel {
namespace {

// Two whole-body files of 2 h and 6 h, one Z channel each, the values set by
// hand; the expectations are the summary rules worked through by hand.
std::unique_ptr<TMultiFileDataStru> TwoFiles()
{
    auto b = std::make_unique<TMultiFileDataStru>();
    b->FileCount = 2;
    b->NormCode = 2;
    b->ExposureTime = 8 * 3600.0;
    b->MinutesEntered = true;
    const double hours[2] = {2.0, 6.0};
    const double aw[2] = {1.0, 0.5}, vdv[2] = {1.0, 2.0}, peak[2] = {3.0, -3.5}, mtvv[2] = {1.5, 1.2};
    for (int i = 0; i < 2; ++i) {
        TMeasFileInfo& f = b->Files[i];
        f.Valid = true;
        f.MeasKind = 1;
        f.ChannelCount = 2;
        f.Duration = hours[i] * 3600.0;
        f.ExposureMinutes = static_cast<int32_t>(hours[i] * 60);
        f.SampleInterval = 0.001;
        f.StartSec = i == 0 ? 0.0 : 7200.0;
        // The second file lists its channels in the other order.
        TChanInfoStru& z = f.ChanInfo[i == 0 ? 0 : 1];
        TChanInfoStru& x = f.ChanInfo[i == 0 ? 1 : 0];
        z = {};
        z.Active = z.Used = true;
        z.Direction = 5;
        z.Values[0] = mtvv[i];
        z.Values[1] = 10.0 * (i + 1);
        z.Values[2] = aw[i];
        z.Values[4] = vdv[i];
        z.PeakValue = peak[i];
        z.PeakTime = 100.0;
        x = z;
        x.Direction = 3;
        x.Values[2] = 0.1;
    }
    return b;
}

TEST(CalcMultiFileSummary, CombinesFilesByDirection)
{
    auto b = TwoFiles();
    ASSERT_EQ(CalcMultiFileSummary(*b), errOk);
    EXPECT_TRUE(b->SumValid);
    EXPECT_EQ(b->FilesSummed, 2);
    EXPECT_DOUBLE_EQ(b->TotalDuration, 8 * 3600.0);
    const TChanInfoStru& z = b->SumChanInfo[0];
    EXPECT_EQ(z.Direction, 5);
    // sqrt((1 * 7200 + 0.25 * 21600) / 28800)
    EXPECT_NEAR(z.Values[2], std::sqrt(0.4375), 1e-12);
    EXPECT_NEAR(z.Values[4], std::pow(17.0, 0.25), 1e-12);
    EXPECT_DOUBLE_EQ(z.PeakValue, -3.5);
    EXPECT_DOUBLE_EQ(z.PeakTime, 7200.0 + 100.0);
    EXPECT_DOUBLE_EQ(z.Values[0], 1.5);
    EXPECT_DOUBLE_EQ(z.Values[1], 10.0);
    EXPECT_NEAR(z.CrestFactor, 3.5 / std::sqrt(0.4375), 1e-12);
    EXPECT_NEAR(z.Values[3], 20.0 * std::sqrt(0.4375), 1e-12); // Z axis of a whole-body kind
    EXPECT_NEAR(b->SumChanInfo[1].Values[2], 0.1, 1e-12);
    EXPECT_EQ(b->SumChanInfo[1].Direction, 3);
    // A(8) of regulation 0 (the block's index): filled from the summary.
    EXPECT_FALSE(b->A8.NormName.empty());
}

// The exposure of the summary and of each file with the block's regulation.
// Expected values are the worked examples of the exposure rules: a_w 0.3,
// 0.4, 0.5 on X1, Y1, Z1 over 8 h give A(8) 0.56 by the dominant axis
// (regulation 0) and sqrt(0.74) by the weighted vector sum (regulation 1);
// Z1 alone at 1.2 over 2 h gives 0.6 under both.
TEST(CalcExposure, SummaryAndEveryFileUnderTheBlocksRegulation)
{
    auto b = std::make_unique<TMultiFileDataStru>();
    b->FileCount = 2;
    b->FilesSummed = 2;
    b->SumValid = true;
    b->NormCode = 6;
    b->ExposureTime = 8 * 3600.0;
    b->A8.ExposureEntered = true;
    const auto setChannel = [](TChanInfoStru& c, uint8_t direction, double aw) {
        c = {};
        c.Active = c.Used = true;
        c.Direction = direction;
        c.Values[2] = aw;
    };
    TMeasFileInfo& f0 = b->Files[0];
    TMeasFileInfo& f1 = b->Files[1];
    for (TMeasFileInfo* f : {&f0, &f1}) {
        f->Valid = true;
        f->MeasKind = mkWholeBody;
    }
    f0.ChannelCount = 3;
    f0.ExposureMinutes = 480;
    f1.ChannelCount = 1;
    f1.ExposureMinutes = 120;
    const double aw[3] = {0.3, 0.4, 0.5};
    for (int c = 0; c < 3; ++c) {
        setChannel(f0.ChanInfo[c], static_cast<uint8_t>(3 + c), aw[c]);
        setChannel(b->SumChanInfo[c], static_cast<uint8_t>(3 + c), aw[c]);
    }
    setChannel(f1.ChanInfo[0], 5, 1.2);

    struct Case {
        uint8_t regulation;
        double summary, file0, file1;
    };
    for (const Case c : {Case{0, 0.56, 0.56, 0.6}, Case{1, std::sqrt(0.74), std::sqrt(0.74), 0.6}}) {
        SCOPED_TRACE(int(c.regulation));
        b->A8.NormIndex = c.regulation;
        ASSERT_EQ(CalcExposure(*b), errOk);
        EXPECT_EQ(b->A8.NormName, A8NormNames[c.regulation]);
        EXPECT_NEAR(b->A8.A8Values[0], c.summary, 1e-12);
        EXPECT_NEAR(f0.A8.A8Values[0], c.file0, 1e-12);
        EXPECT_NEAR(f1.A8.A8Values[0], c.file1, 1e-12);
        EXPECT_TRUE(f0.A8.ExposureEntered);
        EXPECT_TRUE(f1.A8.SensorPresent[0]);
    }

    // Without a valid summary nothing is evaluated.
    b->SumValid = false;
    b->A8.NormIndex = 0;
    EXPECT_EQ(CalcExposure(*b), errGeneral);
    EXPECT_NEAR(b->A8.A8Values[0], std::sqrt(0.74), 1e-12);
}

// Hand-arm blocks also get the vector sums of the summary and the files
// (worked example: 2, 3, 6 give 7).
TEST(CalcExposure, HandArmVectorSums)
{
    auto b = std::make_unique<TMultiFileDataStru>();
    b->FileCount = 1;
    b->FilesSummed = 1;
    b->SumValid = true;
    b->NormCode = 52;
    b->ExposureTime = 4 * 3600.0;
    TMeasFileInfo& f = b->Files[0];
    f.Valid = true;
    f.MeasKind = mkHandArm;
    f.ChannelCount = 3;
    f.ExposureMinutes = 240;
    const double aw[3] = {2.0, 3.0, 6.0};
    for (int c = 0; c < 3; ++c)
        for (TChanInfoStru* ch : {&f.ChanInfo[c], &b->SumChanInfo[c]}) {
            *ch = {};
            ch->Active = ch->Used = true;
            ch->Direction = static_cast<uint8_t>(3 + c);
            ch->Values[2] = aw[c];
        }
    ASSERT_EQ(CalcExposure(*b), errOk);
    EXPECT_EQ(b->A8.VectorSums[0], 7.0);
    EXPECT_EQ(f.A8.VectorSums[0], 7.0);
    EXPECT_NEAR(f.A8.A8Values[0], 7.0 * std::sqrt(0.5), 1e-12);
}

// A file left out of the block is not summed; a file whose first channel
// does not fit the standard (Used clear) or has no samples is judged by the
// active flag alone.
TEST(CalcMultiFileSummary, UnusedFilesAndEmptyBlocks)
{
    struct Case {
        const char* name;
        void (*change)(TMultiFileDataStru&);
        int summed;
        double peak;
    };
    const Case cases[] = {
        {"second file left out", [](TMultiFileDataStru& b) { b.Files[1].Valid = false; }, 1, 3.0},
        {"second file's first channel does not fit",
         [](TMultiFileDataStru& b) { b.Files[1].ChanInfo[0].Used = false; }, 2, -3.5},
        {"every channel of both files does not fit",
         [](TMultiFileDataStru& b) {
             for (TMeasFileInfo& f : b.Files)
                 for (TChanInfoStru& c : f.ChanInfo)
                     c.Used = false;
         },
         2, -3.5},
        {"second file's first channel has no samples",
         [](TMultiFileDataStru& b) { b.Files[1].ChanInfo[0].Active = false; }, 1, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = TwoFiles();
        c.change(*b);
        ASSERT_EQ(CalcMultiFileSummary(*b), errOk);
        EXPECT_EQ(b->FilesSummed, c.summed);
        EXPECT_EQ(b->SumChanInfo[0].Direction, 5);
        EXPECT_DOUBLE_EQ(b->SumChanInfo[0].PeakValue, c.peak);
    }

    TMultiFileDataStru empty;
    EXPECT_EQ(CalcMultiFileSummary(empty), errGeneral);
}

// A whole-body block under an acceleration standard whose X1 records a
// velocity: the summary holds X1 (the result table shows it marked), but
// the daily exposure is that of Y1 and Z1 alone. With X1 counted, its
// 1.4 * 2.0 would dominate sensor 1.
TEST(CalcMultiFileSummary, AChannelThatDoesNotFitIsSummedButKeptOutOfTheExposure)
{
    auto b = std::make_unique<TMultiFileDataStru>();
    b->FileCount = 1;
    b->NormCode = 6;
    b->ExposureTime = 2 * 3600.0;
    b->A8.NormIndex = 0;
    b->A8.ExposureEntered = true;
    TMeasFileInfo& f = b->Files[0];
    f.Valid = true;
    f.MeasKind = mkWholeBody;
    f.ChannelCount = 3;
    f.Duration = 600.0;
    f.ExposureMinutes = 120;
    const double aw[3] = {2.0, 0.3, 0.5};
    for (int c = 0; c < 3; ++c) {
        TChanInfoStru& ch = f.ChanInfo[c];
        ch = {};
        ch.Active = true;
        ch.Direction = static_cast<uint8_t>(3 + c);
        ch.UnitKind = c == 0 ? 3 : 0;
        ch.Values[2] = aw[c];
    }
    MarkUsedChannels(*b);
    ASSERT_FALSE(f.ChanInfo[0].Used);
    ASSERT_EQ(CalcMultiFileSummary(*b), errOk);
    EXPECT_EQ(b->FilesSummed, 1);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(b->SumChanInfo[c].Active);
        EXPECT_EQ(b->SumChanInfo[c].Used, c != 0);
        EXPECT_NEAR(b->SumChanInfo[c].Values[2], aw[c], 1e-12);
    }
    ASSERT_TRUE(b->A8.SensorPresent[0]);
    // max(1.4 * 0.3, 0.5) = 0.5 on z, over 2 h of 8: 0.25.
    EXPECT_EQ(b->A8.DominantAxis[0], 2);
    EXPECT_NEAR(b->A8.A8Values[0], 0.25, 1e-12);
    EXPECT_NEAR(f.A8.A8Values[0], 0.25, 1e-12);
}

// A block of a meter's DIN 4150-2 level files (standard 8): their records
// carry KB-F values and MTVV (KB-F_max) only, everything else -1, as
// CalcStoredRange leaves them. The summary joins the KB-F values (counts
// summed, the largest KB-F_max, KB-F_Tm weighted by the cycles) and forms
// nothing else from them: before, a_w 0.25 gave a K value 7.0, a crest
// factor and MTVV/a_w 1.2 and an E_v of 0.
TEST(CalcMultiFileSummary, AMetersKBFPeriodsGiveOnlyKBFValues)
{
    auto b = std::make_unique<TMultiFileDataStru>();
    b->FileCount = 2;
    b->NormCode = 100;
    b->ExposureTime = 300.0;
    const int counts[2] = {120, 180};
    const double maxima[2] = {0.3, 0.45}, tm[2] = {0.35, 0.2};
    for (int i = 0; i < 2; ++i) {
        TMeasFileInfo& f = b->Files[i];
        f.Valid = true;
        f.IsLongTimeFile = true;
        f.StandardCode = 8;
        f.MeasKind = mkWholeBody;
        f.ChannelCount = 1;
        f.Duration = f.ExposureTime = counts[i];
        f.StartSec = i == 0 ? 0.0 : 120.0;
        TChanInfoStru& c = f.ChanInfo[0];
        c = {};
        c.Active = c.Used = true;
        c.Direction = 5;
        c.UnitKind = 3;
        c.Values.fill(-1.0);
        c.Values[0] = c.PeakValue = maxima[i];
        c.Values[1] = c.PeakTime = 7.0;
        c.CrestFactor = c.EvValue = -1.0;
        c.KBCount = counts[i];
        c.KBFmax = maxima[i];
        c.KBFTm = tm[i];
    }
    ASSERT_EQ(CalcMultiFileSummary(*b), errOk);
    const TChanInfoStru& s = b->SumChanInfo[0];
    EXPECT_TRUE(s.Active);
    EXPECT_EQ(s.KBCount, 300);
    EXPECT_DOUBLE_EQ(s.KBFmax, 0.45);
    EXPECT_NEAR(s.KBFTm, std::sqrt((0.35 * 0.35 * 120 + 0.2 * 0.2 * 180) / 300.0), 1e-12);
    EXPECT_DOUBLE_EQ(s.Values[0], 0.45);
    EXPECT_DOUBLE_EQ(s.Values[1], 127.0);
    for (int i = 2; i <= 6; ++i)
        EXPECT_EQ(s.Values[i], -1.0) << i;
    EXPECT_EQ(s.CrestFactor, -1.0);
    EXPECT_EQ(s.EvValue, -1.0);
    EXPECT_EQ(s.EvDuration, 0.0);
}

} // namespace
} // namespace kel

#include "PipelineFixture.h"
#include "tdeval/Calc.h"

namespace kel {
namespace {

class StoredLevels : public test::PipelineFixture {
protected:
    // One level file of three 10-s intervals with the per-interval values
    // written straight into the cache (kinds 7, 8, 9).
    void Write(const TDoubleArray& v1, const TDoubleArray& v2, const TDoubleArray& v3)
    {
        TMeasFileInfo& f = block_->Files[0];
        f.FileName = "l.vlt";
        f.Valid = true;
        f.IsLongTimeFile = true;
        f.ChannelCount = 1;
        f.SampleCount = f.BufferLength = 3;
        f.SampleInterval = 10.0;
        f.ChanInfo[0].Active = f.ChanInfo[0].Used = true;
        f.ChanInfo[0].Direction = 5;
        block_->FileCount = 1;
        block_->Folder = dir_.string() + "/";
        ASSERT_EQ(rwBuf_->SetSource(*block_), errOk);
        const std::pair<uint8_t, const TDoubleArray*> kinds[] = {{7, &v1}, {8, &v2}, {9, &v3}};
        for (const auto& [kind, values] : kinds)
            ASSERT_EQ(rwBuf_->WriteBufFile(kind, 5, 0, nullptr, nullptr, nullptr, *values, 3, 1), errOk);
    }
};

TEST_F(StoredLevels, ValuesFromTheIntervals)
{
    // The block's standard is part of the cache key: write for each.
    block_->NormCode = 9;
    Write({1, 2, 3}, {0.5, 4.0, 4.0}, {0, 10, 20});
    TCalc calc(*rwBuf_, nullptr);
    ASSERT_EQ(calc.CalcStoredChannel(*block_, 0), errOk);
    const TChanInfoStru& c = block_->Files[0].ChanInfo[0];
    // The worked example: T = 30 s, E_v = sqrt((10*4 + 20*9) / 30).
    EXPECT_DOUBLE_EQ(c.EvDuration, 30.0);
    EXPECT_NEAR(c.EvValue, std::sqrt(220.0 / 30.0), 1e-12);
    EXPECT_NEAR(c.Values[2], std::sqrt(14.0 / 3.0), 1e-12);
    EXPECT_DOUBLE_EQ(c.Values[0], 4.0);      // first of the two maxima
    EXPECT_DOUBLE_EQ(c.PeakTime, 10.0);
    block_->NormCode = 2;
    Write({1, 2, 3}, {0.5, 4.0, 4.0}, {0, 10, 20});
    ASSERT_EQ(calc.CalcStoredRange(*block_, 0, 1, 2), errOk);
    EXPECT_NEAR(c.Values[4], std::pow(10000.0 + 160000.0, 0.25), 1e-9);
    EXPECT_NEAR(c.Values[2], std::sqrt(13.0 / 2.0), 1e-12);
    EXPECT_EQ(calc.CalcStoredRange(*block_, 0, 2, 3), errGeneral);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

class MeanSpectrum : public test::PipelineFixture {
protected:
    // A file of one Z channel with `fft` lines whose amplitude spectrum is
    // written straight into the cache: line j holds value(j).
    template <typename Fn>
    void AddSpectrumFile(const std::string& name, int fft, int samples, Fn value)
    {
        TMeasFileInfo& f = block_->Files[block_->FileCount];
        f.FileName = name;
        f.Valid = true;
        f.ChannelCount = 1;
        f.FFTLength = fft;
        f.SampleCount = samples;
        f.SampleInterval = 0.001;
        f.ChanInfo[0].Active = f.ChanInfo[0].Used = true;
        f.ChanInfo[0].Direction = 5;
        block_->CurrentFile = block_->FileCount++;
        block_->Folder = dir_.string() + "/";
        ASSERT_EQ(rwBuf_->SetSource(*block_), errOk);
        TDoubleArray v(fft);
        for (int j = 0; j < fft; ++j)
            v[j] = value(j);
        for (const uint8_t w : {0, 1})
            ASSERT_EQ(rwBuf_->WriteBufFile(bkAmplit, 5, 0, nullptr, nullptr, nullptr, v, fft, w), errOk);
    }
};

TEST_F(MeanSpectrum, ShorterSpectraLandOnEveryUthLine)
{
    // 4096 lines of 1.0 from 1000 samples, 8192 lines of 2.0 from 3000:
    // weights 1/4 and 3/4; even lines 0.25 + 1.5, odd lines 1.5.
    AddSpectrumFile("a.vmd", 4096, 1000, [](int) { return 1.0; });
    AddSpectrumFile("b.vmd", 8192, 3000, [](int) { return 2.0; });
    ASSERT_EQ(CalcMultiFileSpectrum(*block_, *rwBuf_), errOk);
    EXPECT_EQ(block_->CurveLength, 8192);
    EXPECT_DOUBLE_EQ(block_->CurveStep, 1.0 / (2 * 8192 * 0.001));
    TDoubleArray mean;
    ASSERT_EQ(ReadCache(bkMeanAmplit, 5, 8192, mean, 1), errOk);
    EXPECT_DOUBLE_EQ(mean[0], 1.75);
    EXPECT_DOUBLE_EQ(mean[1], 1.5);
    EXPECT_DOUBLE_EQ(mean[8190], 1.75);
    TDoubleArray pds;
    ASSERT_EQ(ReadCache(bkMeanPDS, 5, 8192, pds, 0), errOk);
    EXPECT_DOUBLE_EQ(pds[1], 1.5 * 1.5 / block_->CurveStep);
}

// A channel whose quantity does not fit the standard still has its
// spectra; only files left out of the block (their weight stays in the
// sample sum) add nothing.
TEST_F(MeanSpectrum, FilesLeftOutAddNothingChannelsThatDoNotFitDo)
{
    AddSpectrumFile("a.vmd", 1024, 1000, [](int) { return 1.0; });
    AddSpectrumFile("b.vmd", 1024, 3000, [](int) { return 2.0; });
    struct Case {
        bool firstUsed, firstValid;
        double line;
    };
    for (const Case c : {Case{false, true, 0.25 + 1.5}, Case{true, false, 1.5}}) {
        SCOPED_TRACE(c.line);
        block_->Files[0].ChanInfo[0].Used = c.firstUsed;
        block_->Files[0].Valid = c.firstValid;
        ASSERT_EQ(CalcMultiFileSpectrum(*block_, *rwBuf_), errOk);
        TDoubleArray mean;
        ASSERT_EQ(ReadCache(bkMeanAmplit, 5, 1024, mean, 1), errOk);
        EXPECT_DOUBLE_EQ(mean[7], c.line);
    }
}

TEST_F(MeanSpectrum, DifferentChannelSetsAreRefused)
{
    AddSpectrumFile("a.vmd", 1024, 1000, [](int) { return 1.0; });
    AddSpectrumFile("b.vmd", 1024, 1000, [](int) { return 1.0; });
    block_->Files[1].ChanInfo[0].Direction = 4;
    EXPECT_EQ(CalcMultiFileSpectrum(*block_, *rwBuf_), errFileStructure);
    EXPECT_EQ(CacheFileCount(), 4);   // only the per-file spectra
}

} // namespace
} // namespace kel
