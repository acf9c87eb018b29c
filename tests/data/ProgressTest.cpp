#include "tddata/MainServices.h"
#include "tddata/Progress.h"

#include "support/ErrorCode.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressState, BarsOfARun)
{
    struct Case {
        int files, channels;
        bool fileBarVisible;
        int fileMax, calcMax;
    };
    // Maxima: files + 1 and 21 per channel + 1.
    const Case cases[] = {
        {1, 6, false, 2, 127},
        {2, 6, true, 3, 127},
        {60, 1, true, 61, 22},
        {0, 0, false, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.files) + " files, " + std::to_string(c.channels) + " channels");
        kel::TProgressState s;
        s.start(c.files, c.channels, kel::langTable());
        EXPECT_EQ(s.MultiFile.Visible, c.fileBarVisible);
        EXPECT_EQ(s.MultiFile.Max, c.fileMax);
        EXPECT_EQ(s.MultiFile.Position, 0);
        EXPECT_EQ(s.Calc.Max, c.calcMax);
        EXPECT_EQ(s.Calc.Position, 0);
        EXPECT_EQ(s.Caption, "Auswertung Messdaten");
        EXPECT_EQ(s.CancelCaption, "Abbrechen");
    }
}

TEST(ProgressState, StepsFilesAndDiagnosticCounter)
{
    kel::TProgressState s;
    s.start(2, 6, kel::langTable());
    s.setCalcMax(10, 6);
    EXPECT_EQ(s.Calc.Max, 137);

    s.nextFile("a.vmd");
    s.step(false);
    s.step(true);
    EXPECT_EQ(s.InfoLine1, "a.vmd");
    EXPECT_EQ(s.Calc.Position, 2);
    EXPECT_EQ(s.InfoLine2, "2 / 137");
    EXPECT_EQ(s.MultiFile.Position, 1);

    s.nextFile("b.vmd");
    EXPECT_EQ(s.Calc.Position, 0);
    EXPECT_EQ(s.MultiFile.Position, 2);
    for (int i = 0; i < 200; ++i)
        s.step(true);
    EXPECT_EQ(s.Calc.Position, 137); // the bar holds at its maximum
    EXPECT_EQ(s.InfoLine2, "137 / 137");
    s.setCalcMax(0, 1);
    EXPECT_EQ(s.Calc.Position, 22);

    s.CancelRequested = true;
    s.start(1, 1, kel::langTable());
    EXPECT_FALSE(s.CancelRequested); // a leftover request does not reach the next run
    EXPECT_EQ(s.InfoLine1, "");
}

// A stage before the files (the cache of the run before emptied) says what
// happens on its first line and counts its own steps; the first file finds
// the bar as the run's start left it.
TEST(ProgressState, StageBeforeTheFirstFile)
{
    kel::TProgressState s;
    s.start(2, 6, kel::langTable());
    s.beginStage(3110, 100, kel::langTable());
    EXPECT_EQ(s.InfoLine1, "Zwischendateien der vorigen Auswertung werden gelöscht ...");
    EXPECT_EQ(s.Calc.Max, 100);
    for (int i = 0; i < 40; ++i)
        s.step(false);
    EXPECT_EQ(s.Calc.Position, 40);
    s.endStage();
    EXPECT_EQ(s.InfoLine1, "");
    EXPECT_EQ(s.Calc.Max, 127);
    EXPECT_EQ(s.Calc.Position, 0);
    EXPECT_EQ(s.MultiFile.Position, 0);
    s.endStage(); // once only
    EXPECT_EQ(s.Calc.Max, 127);

    // A stage cancelled is forgotten by the next run.
    s.beginStage(3110, 100, kel::langTable());
    s.start(1, 1, kel::langTable());
    s.endStage();
    EXPECT_EQ(s.Calc.Max, 22);

    // Through the interface: the stage's bar moves without counting as
    // steps of the evaluation, and each move polls the window.
    kel::TFakeProgress progress;
    progress.CancelAtPoll = 3;
    progress.StartProgress(1, 1);
    progress.BeginStage(3110, 100);
    EXPECT_FALSE(progress.StageAt(30));
    EXPECT_EQ(progress.State.Calc.Position, 30);
    EXPECT_FALSE(progress.StageAt(250));
    EXPECT_EQ(progress.State.Calc.Position, 100);
    EXPECT_TRUE(progress.StageAt(100));
    EXPECT_EQ(progress.Steps, 0);
    EXPECT_EQ(progress.Polls, 3);
}

// How a long loop uses the interface.
int evaluate(kel::TProgress& progress, int steps)
{
    progress.StartProgress(1, 1);
    for (int i = 0; i < steps; ++i)
        if (progress.StepCalc())
            return kel::errUserAbort;
    progress.HideProgress();
    return kel::errOk;
}

TEST(FakeProgress, CancelsOnceAtTheChosenStep)
{
    kel::TFakeProgress progress(3);
    EXPECT_EQ(evaluate(progress, 10), kel::errUserAbort);
    EXPECT_EQ(progress.Steps, 3);
    EXPECT_FALSE(progress.Visible);
    EXPECT_EQ(evaluate(progress, 10), kel::errOk); // reported once only
    EXPECT_EQ(progress.Steps, 13);

    kel::TFakeProgress never;
    EXPECT_EQ(evaluate(never, 50), kel::errOk);
}

// A piece of work whose step count is foreseen shows on its room of the
// bar in proportion: never the whole room before Finish, however many steps
// it really takes, and steps that do not move the bar poll the window.
TEST(ScaledProgress, BarFollowsTheShareOfWorkDone)
{
    struct Case {
        const char* name;
        int room;
        int expected;
        int steps;
        int atHalf;   // bar steps after half the steps
        int beforeFinish;
    };
    const Case cases[] = {
        {"more steps than room", 21, 630, 630, 10, 20},
        {"as foreseen, fewer than room", 63, 18, 18, 31, 62},
        {"more steps than foreseen", 21, 100, 300, 20, 20},
        {"fewer steps than foreseen", 21, 100, 40, 4, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kel::TFakeProgress bar;
        bar.StartProgress(1, 1);
        bar.SetCalcMax(c.room - kel::kStepsPerChannel - 1, 1);   // the bar's maximum is the room
        kel::TScaledProgress scaled(bar, c.room, c.expected);
        for (int i = 1; i <= c.steps; ++i) {
            EXPECT_FALSE(scaled.StepCalc());
            if (i == c.steps / 2)
                EXPECT_EQ(bar.State.Calc.Position, c.atHalf);
            EXPECT_LT(bar.State.Calc.Position, bar.State.Calc.Max);
        }
        EXPECT_EQ(bar.State.Calc.Position, c.beforeFinish);
        EXPECT_FALSE(scaled.Finish());
        EXPECT_EQ(bar.State.Calc.Position, c.room);
    }

    // A cancel seen at a poll is reported by the step that polled.
    kel::TFakeProgress bar;
    bar.CancelAtPoll = 2;
    kel::TScaledProgress scaled(bar, 2, 100);
    int at = 0;
    while (at < 100 && !scaled.StepCalc())
        ++at;
    EXPECT_EQ(bar.Polls, 2);
    EXPECT_LT(at, 10);
}

TEST(FakeProgress, ShowsTheCounterInDiagnosticMode)
{
    kel::TFakeMainServices main;
    main.diagnosticMode = true;
    kel::TFakeProgress progress(0, &main);
    progress.StartProgress(1, 2);
    progress.StepCalc();
    EXPECT_EQ(progress.State.InfoLine2, "1 / 43");
}

} // namespace
