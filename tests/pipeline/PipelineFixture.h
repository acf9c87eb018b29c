#pragma once
// A temporary program folder with a cache, and meter files written by
// kelsynth into it and loaded as a data block.
#include "instrument/Kel710Data.h"
#include "kelsynth/Synth.h"
#include "tddata/DataModul.h"
#include "tddata/OldFileHeader.h"
#include "tddata/RWBuf.h"
#include "tddata/TimeBook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kel::test {

// The "Values" arrays of the command's JSON in order: the channels of every
// file, then the summary channels.
inline std::vector<std::vector<double>> ValuesArrays(const std::string& json)
{
    std::vector<std::vector<double>> all;
    const std::string key = "\"Values\": [";
    for (auto at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
        std::vector<double> values;
        const char* p = json.c_str() + at + key.size();
        while (*p != ']') {
            char* end = nullptr;
            values.push_back(std::strtod(p, &end));
            p = end;
            while (*p == ',' || *p == ' ')
                ++p;
        }
        all.push_back(values);
    }
    return all;
}

// The summary a_w (value 2) of the first three summary channels: the last
// three "Values" arrays of the command's JSON.
inline std::vector<double> SummaryAw(const std::string& json)
{
    const auto values = ValuesArrays(json);
    std::vector<double> aw;
    for (std::size_t i = values.size() < 3 ? 0 : values.size() - 3; i < values.size(); ++i)
        aw.push_back(values[i].size() > 2 ? values[i][2] : 0.0);
    return aw;
}

// Writes the meter file of a description.
inline void WriteSynthFile(const std::filesystem::path& path, const synth::Description& d)
{
    const auto bytes = synth::Synthesize(d);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A meter's DIN 4150-2 level file: per period of 1 s it stores KB-F values
// of velocity channels (their signals are the caller's) and nothing else.
inline synth::Description KBFLevelDescription(int periods)
{
    auto d = synth::DefaultDescription();
    d.longTime = true;
    d.standard = 8;
    d.criteria = 1;
    d.periodLength = 1;
    d.samples = periods;
    for (auto& ch : d.channels) {
        ch.weighting = 11;
        ch.unitKind = 3;
    }
    return d;
}

class PipelineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("pipeline-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        rwBuf_ = std::make_unique<TRWBuf>(dir_);
        block_ = std::make_unique<TMultiFileDataStru>();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Writes the description's file and appends it to the block.
    std::vector<uint8_t> AddFile(const std::string& name, const synth::Description& d)
    {
        const auto bytes = synth::Synthesize(d);
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        TMeasFileInfo& info = block_->Files[block_->FileCount];
        TDataModul::InitChanInfoList(info.ChanInfo);
        EXPECT_GE(TKel710Data::ReadHeader(path.string(), info), 0);
        info.FileName = name;
        AppendRecord();
        return bytes;
    }

    // Writes a 400-byte header file's bytes and appends its record to the
    // block as the loader reads it.
    void AddOldFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        TOldFileHeader header;
        ASSERT_EQ(DecodeOldFileHeader(bytes, header), 0);
        TMeasFileInfo& info = block_->Files[block_->FileCount];
        TDataModul::InitChanInfoList(info.ChanInfo);
        OldHeaderToMeasFileInfo(header, name, info);
        AppendRecord();
    }

    // The record filled at Files[FileCount] joins the block with every
    // channel used (whole-body standard, Ti 1 s).
    void AppendRecord()
    {
        TMeasFileInfo& info = block_->Files[block_->FileCount];
        for (int c = 0; c < info.ChannelCount; ++c)
            info.ChanInfo[c].Used = true;
        block_->Folder = dir_.string() + "/";
        block_->NormCode = 2;
        block_->TiOption = 1;
        ++block_->FileCount;
        CalcFileTimes(*block_);
    }

    // Cache files (.hhc) in the cache folder.
    int CacheFileCount() const
    {
        int n = 0;
        if (std::filesystem::exists(dir_ / "WorkTemp"))
            for (const auto& e : std::filesystem::directory_iterator(dir_ / "WorkTemp"))
                n += e.path().extension() == ".hhc";
        return n;
    }

    // The values of a cache file of the current file.
    int ReadCache(uint8_t kind, int direction, int32_t count, TDoubleArray& values, uint8_t weighted = 0)
    {
        EXPECT_EQ(rwBuf_->SetSource(*block_), 0);
        return rwBuf_->ReadBufFile(kind, direction, 0, nullptr, nullptr, nullptr, values, count, weighted);
    }

    std::filesystem::path dir_;
    std::unique_ptr<TRWBuf> rwBuf_;
    std::unique_ptr<TMultiFileDataStru> block_;
};

} // namespace kel::test
