#pragma once
// Progress and cancel of long operations (evaluation of a data block, the
// conversion into cache files, the steps of a channel's evaluation). They run
// on the user-interface thread and call TProgress::StepCalc once per step;
// StepCalc keeps the window events flowing and answers true when the user
// asked to cancel, and the operation then ends with errUserAbort (-8).
//
// The progress window implements TProgress with Qt; TFakeProgress serves
// tests and cancels at a chosen step. Both keep their bars in TProgressState,
// which decides maxima, positions and texts without a widget.

#include "tddata/LanguModul.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kel {

class TMainServices;

// One progress bar. The position stays within 0..Max, as the bar control
// keeps it.
struct TProgressBarState {
    int Position = 0;
    int Max = 100;
    bool Visible = true;

    void setMax(int max);
    void setPosition(int position);
};

// Steps of one channel's evaluation, for the maximum of the calculation bar.
constexpr int kStepsPerChannel = 21;

struct TProgressState {
    TProgressBarState Calc;      // steps within the current file
    TProgressBarState MultiFile; // files of the data block
    std::string Caption;         // text 560 "Auswertung Messdaten"
    std::string CancelCaption;   // text 199 "Abbrechen"
    std::string InfoLine1;       // the file in work
    std::string InfoLine2;       // "<position> / <max>" in diagnostic mode
    bool CancelRequested = false;

    // A new run: the request cleared, the file bar at 0 of files + 1 and
    // shown only for more than one file, the calculation bar at 0 of
    // 21 * channels + 1, texts from the table, both lines empty.
    void start(int files, int channels, const TLangTable& texts);
    // Calculation bar maximum := extra + 21 * channels + 1.
    void setCalcMax(int extra, int channels);
    // First line := fileName, calculation bar to 0, file bar one on.
    void nextFile(const std::string& fileName);
    // Calculation bar one on; in diagnostic mode the second line shows it.
    void step(bool diagnosticMode);
    // A stage before the files: first line := text textNumber, calculation
    // bar at 0 of steps; endStage puts the bar's maximum back and clears
    // the line.
    void beginStage(int textNumber, int steps, const TLangTable& texts);
    void endStage();

private:
    int stageSavedMax_ = -1; // the calculation bar's maximum before a stage
};

class TProgress {
public:
    virtual ~TProgress() = default;

    // Starts a run over `files` files of `channels` channels; always 0.
    virtual int StartProgress(int files, int channels) = 0;
    virtual void SetCalcMax(int extra, int channels) = 0;
    virtual void NextFile(const std::string& fileName) = 0;
    // One step; true when the user asked to cancel (reported once; the
    // window is hidden then). The caller stops and returns errUserAbort.
    virtual bool StepCalc() = 0;
    // Hides the window at the end of a run that was not cancelled.
    virtual void HideProgress() = 0;
    // Keeps the window answering between steps without moving a bar: true
    // when the user asked to cancel (reported once, as StepCalc reports it).
    // Work that goes long between its steps calls it every few hundredths
    // of a second, so that a cancel is seen at once at every stage.
    virtual bool Poll() { return false; }
    // A stage of the run that is no file's (the cache of the run before
    // emptied): its first line says what happens (text textNumber), the
    // calculation bar shows how far it is (0..steps) without counting as
    // steps of the evaluation. StageAt moves the bar and polls (true: the
    // user asked to cancel, as Poll). EndStage before the first file.
    virtual void BeginStage(int textNumber, int steps) { (void)textNumber, (void)steps; }
    virtual bool StageAt(int position) { (void)position; return Poll(); }
    virtual void EndStage() {}
};

// `expected` steps of one piece of work shown as `room` steps of the
// calculation bar of target: the bar follows the work's share done, never
// passing its room, however many steps the work really takes. A step that
// does not move the bar polls the window instead. Finish moves the bar to
// the end of its room.
class TScaledProgress final : public TProgress {
public:
    TScaledProgress(TProgress& target, int room, int64_t expected);

    int StartProgress(int files, int channels) override { return target_.StartProgress(files, channels); }
    void SetCalcMax(int extra, int channels) override { target_.SetCalcMax(extra, channels); }
    void NextFile(const std::string& fileName) override { target_.NextFile(fileName); }
    bool StepCalc() override;
    void HideProgress() override { target_.HideProgress(); }
    bool Poll() override { return target_.Poll(); }
    void BeginStage(int textNumber, int steps) override { target_.BeginStage(textNumber, steps); }
    bool StageAt(int position) override { return target_.StageAt(position); }
    void EndStage() override { target_.EndStage(); }
    // The rest of the room; true when a cancel was reported meanwhile.
    bool Finish();

    int Forwarded() const { return forwarded_; }

private:
    bool forwardTo(int wanted);

    TProgress& target_;
    int room_;
    int64_t expected_;
    int64_t done_ = 0;
    int forwarded_ = 0;
};

// Answers true at the cancelAtStep-th call of StepCalc since construction
// (counted from 1; 0 never cancels), like a user pressing cancel during the
// step before.
class TFakeProgress : public TProgress {
public:
    explicit TFakeProgress(int cancelAtStep = 0, const TMainServices* mainServices = nullptr,
                           const TLangTable& texts = langTable());

    int StartProgress(int files, int channels) override;
    void SetCalcMax(int extra, int channels) override;
    void NextFile(const std::string& fileName) override;
    bool StepCalc() override;
    void HideProgress() override { Visible = false; }
    bool Poll() override;
    void BeginStage(int textNumber, int steps) override { State.beginStage(textNumber, steps, texts_); }
    bool StageAt(int position) override;
    void EndStage() override { State.endStage(); }

    TProgressState State;
    int Steps = 0;       // StepCalc calls so far
    int Starts = 0;      // StartProgress calls so far
    int Polls = 0;       // Poll calls so far
    bool Visible = false;
    // Cancels at this Poll call (counted from 1; 0 never), as a user
    // pressing cancel while no step is made.
    int CancelAtPoll = 0;
    // Called at every step and poll, with the step (true) or poll (false).
    std::function<void(bool step)> Seen;

private:
    // A cancel chosen at this call, or one left by Seen: reported once.
    bool takeCancel(bool chosenHere);

    int cancelAtStep_;
    const TMainServices* mainServices_;
    const TLangTable& texts_;
};

} // namespace kel
