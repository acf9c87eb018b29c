#pragma once
// Playing a block's noise recordings over a time range, file after file,
// without any widget: the media player and the two timers are reached
// through small interfaces, so the order of playback can be driven by a
// fake player and clock.
#include "instrument/Records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

struct TWaveData {
    bool HasFile = false;  // the file has a noise recording
    int32_t StartMs = 0;   // the file's place in the block, ms
    int32_t EndMs = 0;
    int32_t LengthMs = 0;  // of the recording once opened
    std::string WavName;
};

class INoisePlayer {
public:
    virtual ~INoisePlayer() = default;
    // False when the recording cannot be opened.
    virtual bool Open(const std::string& wavName) = 0;
    virtual int32_t LengthMs() const = 0;
    virtual int32_t PositionMs() const = 0;
    virtual void Seek(int32_t ms) = 0;
    // Playing stops at ms and reports completion (OnCompleted) there; only
    // reaching the end reports it, never a seek or a pause.
    virtual void SetEnd(int32_t ms) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Close() = 0;
};

// The update timer (100 ms, moves the cursor) and the delay timer (300 ms,
// starts playing once after a run of jumps).
class INoiseTimers {
public:
    virtual ~INoiseTimers() = default;
    virtual void StartUpdate() = 0;
    virtual void StopUpdate() = 0;
    virtual void StartDelay() = 0;  // restarts a running delay
    virtual void StopDelay() = 0;
};

class TNoisePlaylist {
public:
    static constexpr int32_t UpdateIntervalMs = 100;
    static constexpr int32_t PlayDelayMs = 300;

    TNoisePlaylist(INoisePlayer& player, INoiseTimers& timers) : player_(player), timers_(timers) {}

    // Every file of the block; invalid files count as files without a
    // recording, so the range passes over them in time.
    void Load(const TMultiFileDataStru& block);
    // The play range in block time (s); a start below 0 becomes 0. Starts
    // playing from the range start.
    void Start(double startSec, double endSec);
    // Closing the window: nothing plays, no timer runs.
    void Stop();

    int32_t FindFileAt(int32_t ms) const;
    // 0 when a recording was started at p, else -1.
    int32_t PlayFrom(int32_t p, int32_t e, int32_t first, bool delayed);
    void PlayNext();

    // Timer and player reports.
    void OnUpdateTimer();  // the cursor follows the sound
    void OnPlayDelay();
    void OnCompleted();

    // Buttons.
    void PlayButton() { PlayFrom(StartMs, EndMs, 0, false); }
    void PauseButton();
    void NextButton() { jump(+1); }
    void PrevButton() { jump(-1); }
    void StepButton() { PlayFrom(EndMs, EndMs, 0, false); }
    void BackButton() { PlayFrom(StartMs, EndMs, 0, false); }

    double CursorSec() const { return cursorSec_; }
    int32_t CurrentFile() const { return current_; }
    bool Playing() const { return playing_; }
    const std::vector<TWaveData>& Files() const { return files_; }

    int32_t StartMs = 0;
    int32_t EndMs = 0;

private:
    void jump(int sign);
    bool hasRecordingAt(int32_t ms) const;

    INoisePlayer& player_;
    INoiseTimers& timers_;
    std::vector<TWaveData> files_;
    int32_t current_ = -1;
    bool playing_ = false;
    double cursorSec_ = 0.0;
};

} // namespace kel
