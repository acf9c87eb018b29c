#include "tdview/NoisePlay.h"

#include <gtest/gtest.h>

#include <map>

namespace kel {
namespace {

// A player whose clock the test moves: Play runs from the sought position
// until the set end; Advance reports completion there.
class FakePlayer : public INoisePlayer {
public:
    bool Open(const std::string& name) override
    {
        opened = name;
        ++opens;
        return lengths.count(name) != 0;
    }
    int32_t LengthMs() const override { return lengths.at(opened); }
    int32_t PositionMs() const override { return position; }
    void Seek(int32_t ms) override { position = ms; }
    void SetEnd(int32_t ms) override { end = ms; }
    void Play() override
    {
        playing = true;
        ++plays;
    }
    void Pause() override { playing = false; }
    void Close() override { playing = false; }

    // Plays ms further; true when the end was reached.
    bool Advance(int32_t ms)
    {
        if (!playing)
            return false;
        position = std::min(position + ms, end);
        if (position < end)
            return false;
        playing = false;
        return true;
    }

    std::map<std::string, int32_t> lengths;
    std::string opened;
    int32_t position = 0, end = 0, opens = 0, plays = 0;
    bool playing = false;
};

class FakeTimers : public INoiseTimers {
public:
    void StartUpdate() override { update = true; }
    void StopUpdate() override { update = false; }
    void StartDelay() override { delay = true; }
    void StopDelay() override { delay = false; }
    bool update = false, delay = false;
};

// Files of 10 s each, back to back; hasNoise per file.
TMultiFileDataStru block(std::initializer_list<bool> hasNoise, FakePlayer& player)
{
    TMultiFileDataStru b;
    int k = 0;
    for (bool noise : hasNoise) {
        TMeasFileInfo& f = b.Files[static_cast<std::size_t>(k)];
        f.Valid = true;
        f.StartSec = 10.0 * k;
        f.EndSec = 10.0 * k + 10.0;
        f.NoiseChannel = noise;
        f.NoiseWavName = "n" + std::to_string(k) + ".wav";
        if (noise)
            player.lengths[f.NoiseWavName] = 10000;
        ++k;
    }
    b.FileCount = k;
    return b;
}

struct NoisePlayFixture : testing::Test {
    FakePlayer player;
    FakeTimers timers;
    TNoisePlaylist list{player, timers};

    // Runs the player to the end of its recording and reports it.
    void finishCurrent()
    {
        ASSERT_TRUE(player.Advance(100000));
        list.OnCompleted();
    }
};

TEST_F(NoisePlayFixture, FileWithoutNoiseIsSkippedInTime)
{
    list.Load(block({true, false, true}, player));
    list.Start(-4.0, 30.0); // a start before 0 s starts at 0
    EXPECT_EQ(list.StartMs, 0);
    EXPECT_EQ(player.opened, "n0.wav");
    EXPECT_TRUE(player.playing);
    EXPECT_TRUE(timers.update);

    player.Advance(2500);
    list.OnUpdateTimer();
    EXPECT_DOUBLE_EQ(list.CursorSec(), 2.5);

    finishCurrent();
    EXPECT_EQ(list.CurrentFile(), 2);
    EXPECT_EQ(player.opened, "n2.wav");
    EXPECT_EQ(player.position, 0);
    list.OnUpdateTimer();
    EXPECT_DOUBLE_EQ(list.CursorSec(), 20.0);

    // The range ends with the last file: nothing more is opened.
    const int32_t opens = player.opens;
    finishCurrent();
    EXPECT_EQ(player.opens, opens);
}

TEST_F(NoisePlayFixture, PlaysOnlyInsideTheRange)
{
    list.Load(block({true, true, true}, player));
    list.Start(12.0, 15.5);
    EXPECT_EQ(player.opened, "n1.wav");
    EXPECT_EQ(player.position, 2000);
    EXPECT_EQ(player.end, 5500);
    const int32_t opens = player.opens;
    finishCurrent(); // file 2 starts after the range end
    EXPECT_EQ(player.opens, opens);

    EXPECT_EQ(list.FindFileAt(25000), 2);
    EXPECT_EQ(list.FindFileAt(-1), -1);
    EXPECT_EQ(list.PlayFrom(5000, 4000, 0, false), -1);
}

TEST_F(NoisePlayFixture, NextTwiceStartsOnceTwoStepsOn)
{
    list.Load(block({true, true}, player));
    list.Start(0.0, 20.0); // one step is 1 s
    player.Advance(3000);
    const int32_t plays = player.plays;
    list.NextButton();
    list.NextButton();
    EXPECT_EQ(player.plays, plays); // waits for the delay
    EXPECT_TRUE(timers.delay);
    EXPECT_EQ(player.position, 5000);
    list.OnPlayDelay();
    EXPECT_EQ(player.plays, plays + 1);
    EXPECT_FALSE(timers.delay);
}

TEST_F(NoisePlayFixture, PrevStopsAtTheRangeStartAndPassesSilentFiles)
{
    list.Load(block({true, false, false, true}, player));
    list.Start(5.0, 40.0); // step 1.75 s
    player.Advance(500);
    list.PrevButton();
    list.OnPlayDelay();
    EXPECT_EQ(list.CurrentFile(), 0);
    EXPECT_EQ(player.position, 5000); // not before the range start

    // From the start of file 3 back over the two silent files into file 0.
    ASSERT_EQ(list.PlayFrom(30000, 40000, 0, false), 0);
    EXPECT_EQ(list.CurrentFile(), 3);
    list.PrevButton();
    list.OnPlayDelay();
    EXPECT_EQ(list.CurrentFile(), 0);
    EXPECT_TRUE(player.playing);
}

TEST_F(NoisePlayFixture, PrevLoopEndsWithAZeroStep)
{
    // A range of a few ms gives a step of 0; the walk must still end.
    list.Load(block({false, true}, player));
    list.Start(1.0, 1.005);
    list.PrevButton();
    EXPECT_EQ(list.PlayFrom(1000, 1005, 0, false), -1); // silent file: nothing plays
}

TEST_F(NoisePlayFixture, StepBackAndStop)
{
    list.Load(block({true, true}, player));
    list.Start(0.0, 20.0);
    list.StepButton(); // to the end of the range
    EXPECT_EQ(list.CurrentFile(), 1);
    EXPECT_EQ(player.position, 10000);
    list.BackButton();
    EXPECT_EQ(list.CurrentFile(), 0);
    EXPECT_EQ(player.position, 0);
    list.Stop();
    EXPECT_FALSE(player.playing);
    EXPECT_FALSE(timers.update);
    player.playing = true;
    player.Advance(100000);
    list.OnCompleted(); // after closing, a late report changes nothing
    EXPECT_EQ(list.CurrentFile(), 0);
}

TEST_F(NoisePlayFixture, InvalidFilesCountAsSilent)
{
    TMultiFileDataStru b = block({true, true}, player);
    b.Files[0].Valid = false;
    list.Load(b);
    list.Start(0.0, 20.0);
    EXPECT_EQ(list.CurrentFile(), 1);
    EXPECT_EQ(player.opened, "n1.wav");
}

} // namespace
} // namespace kel
