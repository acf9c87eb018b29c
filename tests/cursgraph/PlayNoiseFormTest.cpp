// The noise window on the real Qt player: without an audio output (as on
// the build machines) Play is the failure path, shows nothing and leaves
// the cursor alone; with one, a block without recordings opens the window
// idle and closing it stops both timers.
#include "tdwidgets/PlayNoiseForm.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace kel {
namespace {

TMultiFileDataStru silentBlock()
{
    TMultiFileDataStru b;
    b.FileCount = 1;
    b.Files[0].Valid = true;
    b.Files[0].EndSec = 10.0;
    return b;
}

TEST(PlayNoiseForm, TimersAndButtons)
{
    TPlayNoiseForm form;
    EXPECT_EQ(form.windowTitle(), "Noise");
    EXPECT_EQ(form.UpdateTimer->interval(), 100);
    EXPECT_EQ(form.PlayDelayTimer->interval(), 300);
    EXPECT_FALSE(form.UpdateTimer->isActive());
    EXPECT_FALSE(form.PlayDelayTimer->isActive());
    for (QPushButton* b : {form.ButtonPlay, form.ButtonPause, form.ButtonNext, form.ButtonPrev, form.ButtonStep,
                           form.ButtonBack}) {
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
        // Before any Play the buttons have nothing to drive and do nothing.
        b->click();
    }
    EXPECT_FALSE(form.UpdateTimer->isActive());
}

TEST(PlayNoiseForm, WithoutAudioOutputNothingIsShown)
{
    TPlayNoiseForm form;
    form.HasAudioOutput = [] { return false; };
    double cursor = 4.0;
    const TMultiFileDataStru block = silentBlock();
    EXPECT_EQ(form.Play(cursor, block, 0.0, 10.0), -100);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.UpdateTimer->isActive());
    EXPECT_DOUBLE_EQ(cursor, 4.0);
}

TEST(PlayNoiseForm, ThisMachinesAudioOutput)
{
    TPlayNoiseForm form;
    double cursor = 4.0;
    const TMultiFileDataStru block = silentBlock();
    if (!TPlayNoiseForm::HasWaveOut()) {
        EXPECT_EQ(form.Play(cursor, block, 0.0, 10.0), -100);
        EXPECT_FALSE(form.isVisible());
        return;
    }
    bool shown = false;
    QTimer::singleShot(200, &form, [&] {
        shown = form.isVisible();
        form.reject();
    });
    form.Play(cursor, block, 0.0, 10.0);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(form.UpdateTimer->isActive());
    EXPECT_FALSE(form.PlayDelayTimer->isActive());
}

} // namespace
} // namespace kel
