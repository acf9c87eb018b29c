/*
 * Models the progress window: TProgressState holds a per-file bar and a calculation bar, the
 * captions and two info lines, and can swap the calculation bar to a temporary stage and back.
 * TFakeProgress drives that state, counts calls and cancels at a chosen step or poll.
 * TScaledProgress maps a sub-task with many expected steps onto a fixed number of steps of another
 * progress.
 */
#include "tddata/Progress.h"

#include "tddata/MainServices.h"

#include <algorithm>

namespace kel {

namespace {

constexpr int kTextEvaluationCaption = 560;
constexpr int kTextCancel = 199;

} // namespace

void TProgressBarState::setMax(int max)
{
    // A negative maximum becomes 0, and the position is pulled back inside the new range.
    Max = std::max(0, max);
    Position = std::min(Position, Max);
}

void TProgressBarState::setPosition(int position)
{
    Position = std::clamp(position, 0, Max);
}

void TProgressState::start(int files, int channels, const TLangTable& texts)
{
    CancelRequested = false;
    stageSavedMax_ = -1;
    MultiFile.setPosition(0);
    // Both bars get one step more than the work needs. The per-file bar is shown only when there
    // is more than one file.
    MultiFile.setMax(files + 1);
    MultiFile.Visible = files > 1;
    Calc.setPosition(0);
    Calc.setMax(kStepsPerChannel * channels + 1);
    Caption = texts.text(kTextEvaluationCaption);
    InfoLine1.clear();
    InfoLine2.clear();
    CancelCaption = texts.text(kTextCancel);
}

void TProgressState::setCalcMax(int extra, int channels)
{
    Calc.setMax(extra + kStepsPerChannel * channels + 1);
}

void TProgressState::nextFile(const std::string& fileName)
{
    InfoLine1 = fileName;
    Calc.setPosition(0);
    // Each new file restarts the calculation bar.
    MultiFile.setPosition(MultiFile.Position + 1);
}

void TProgressState::step(bool diagnosticMode)
{
    Calc.setPosition(Calc.Position + 1);
    if (diagnosticMode)
        InfoLine2 = diagnosticStepText(Calc.Position, Calc.Max);
}

void TProgressState::beginStage(int textNumber, int steps, const TLangTable& texts)
{
    // A value of -1 means no stage is active. A nested beginStage keeps the first saved maximum,
    // so endStage restores the outer one.
    if (stageSavedMax_ < 0)
        stageSavedMax_ = Calc.Max;
    InfoLine1 = texts.text(textNumber);
    InfoLine2.clear();
    Calc.setPosition(0);
    Calc.setMax(steps);
}

void TProgressState::endStage()
{
    // endStage without a matching beginStage does nothing.
    if (stageSavedMax_ < 0)
        return;
    Calc.setPosition(0);
    Calc.setMax(stageSavedMax_);
    stageSavedMax_ = -1;
    InfoLine1.clear();
    InfoLine2.clear();
}

TFakeProgress::TFakeProgress(int cancelAtStep, const TMainServices* mainServices, const TLangTable& texts)
    : cancelAtStep_(cancelAtStep)
    , mainServices_(mainServices)
    , texts_(texts)
{
}

int TFakeProgress::StartProgress(int files, int channels)
{
    ++Starts;
    State.start(files, channels, texts_);
    Visible = true;
    return 0;
}

void TFakeProgress::SetCalcMax(int extra, int channels)
{
    State.setCalcMax(extra, channels);
}

void TFakeProgress::NextFile(const std::string& fileName)
{
    State.nextFile(fileName);
}

bool TFakeProgress::Poll()
{
    ++Polls;
    if (Seen)
        Seen(false);
    // The CancelAtPoll-th poll cancels, and 0 turns this off.
    return takeCancel(CancelAtPoll > 0 && Polls == CancelAtPoll);
}

bool TFakeProgress::StageAt(int position)
{
    State.Calc.setPosition(position);
    return Poll();
}

bool TFakeProgress::takeCancel(bool chosenHere)
{
    // A cancel request, made here or set on the state from elsewhere, is reported once. It is then
    // cleared and the window hidden.
    if (chosenHere)
        State.CancelRequested = true;
    if (!State.CancelRequested)
        return false;
    State.CancelRequested = false;
    Visible = false;
    return true;
}

TScaledProgress::TScaledProgress(TProgress& target, int room, int64_t expected)
    : target_(target), room_(std::max(0, room)), expected_(std::max<int64_t>(1, expected))
{
}

bool TScaledProgress::forwardTo(int wanted)
{
    bool cancel = false;
    // Forwarding stops at the first step that reports a cancel.
    while (forwarded_ < wanted && !cancel) {
        ++forwarded_;
        cancel = target_.StepCalc();
    }
    return cancel;
}

bool TScaledProgress::StepCalc()
{
    ++done_;
    // The last step of the room waits for Finish: the work may take more
    // steps than expected, and the bar must not look done before it is.
    const int wanted = static_cast<int>(std::min<int64_t>(room_ - 1, done_ * room_ / expected_));
    if (wanted > forwarded_)
        return forwardTo(wanted);
    // When no whole step is due, the target is still polled so that a cancel is seen.
    return target_.Poll();
}

bool TScaledProgress::Finish()
{
    return forwardTo(room_);
}

bool TFakeProgress::StepCalc()
{
    ++Steps;
    if (Seen)
        Seen(true);
    // Diagnostic step text appears only when main services were given and report diagnostic mode.
    State.step(mainServices_ != nullptr && mainServices_->DiagnosticMode());
    return takeCancel(cancelAtStep_ > 0 && Steps == cancelAtStep_);
}

} // namespace kel
