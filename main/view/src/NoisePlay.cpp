/*
 * Plays the noise recordings of a measurement block as one playlist over a time range in
 * milliseconds. Load keeps each file's start and end time and whether it has a playable noise wav.
 * Start fixes the range and calls PlayFrom, which passes over silent files, opens the file
 * covering the position, seeks into it and sets its end. While playing_ is set, each completion
 * chains to the following file through PlayNext. The update timer turns the player position into
 * cursorSec_, and jump moves by a twentieth of the range, starting play only when the delay timer
 * fires OnPlayDelay.
 */
#include "tdview/NoisePlay.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

// Seconds to milliseconds, rounded to nearest: 1.2345 s gives 1235 ms. NaN or infinity gives 0,
// and the clamp keeps a huge value inside int32_t.
int32_t toMs(double s)
{
    if (!std::isfinite(s))
        return 0;
    return static_cast<int32_t>(std::clamp(std::llround(s * 1000.0), -2147483647LL, 2147483647LL));
}

} // namespace

void TNoisePlaylist::Load(const TMultiFileDataStru& block)
{
    files_.clear();
    // A corrupt FileCount cannot index past Files, because the clamp holds it to 0..FileCapacity.
    const int32_t n = std::clamp(block.FileCount, 0, TMultiFileDataStru::FileCapacity);
    for (int32_t i = 0; i < n; ++i) {
        const TMeasFileInfo& f = block.Files[static_cast<std::size_t>(i)];
        TWaveData w;
        // Files without sound keep their times, so PlayFrom can pass over their span.
        w.HasFile = f.Valid && f.NoiseChannel && !f.NoiseWavName.empty();
        w.StartMs = toMs(f.StartSec);
        w.EndMs = toMs(f.EndSec);
        w.WavName = f.NoiseWavName;
        files_.push_back(std::move(w));
    }
    // With no current file, the update handler and PlayNext do nothing until PlayFrom picks one.
    current_ = -1;
}

void TNoisePlaylist::Start(double startSec, double endSec)
{
    // Only the start is held at 0 or above; the end is taken as given.
    StartMs = std::max(toMs(startSec), 0);
    EndMs = toMs(endSec);
    playing_ = true;
    PlayFrom(StartMs, EndMs, 0, false);
    timers_.StartUpdate();
}

void TNoisePlaylist::Stop()
{
    playing_ = false;
    timers_.StopUpdate();
    timers_.StopDelay();
    player_.Close();
}

// The first file whose closed range holds ms wins, so at a shared boundary the earlier file is
// found.
int32_t TNoisePlaylist::FindFileAt(int32_t ms) const
{
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (ms >= files_[i].StartMs && ms <= files_[i].EndMs)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool TNoisePlaylist::hasRecordingAt(int32_t ms) const
{
    const int32_t i = FindFileAt(ms);
    return i >= 0 && files_[static_cast<std::size_t>(i)].HasFile;
}

// Returns 0 once a file is opened and started, and -1 otherwise. With delayed set, Play waits for
// the delay timer. The update timer is stopped first and restarted only when something plays or a
// current file remains.
int32_t TNoisePlaylist::PlayFrom(int32_t p, int32_t e, int32_t first, bool delayed)
{
    timers_.StopUpdate();
    const auto count = static_cast<int32_t>(files_.size());
    if (e < p) {
        if (current_ >= 0 && current_ < count)
            timers_.StartUpdate();
        return -1;
    }
    for (int32_t i = std::max(first, 0); i < count; ++i) {
        TWaveData& w = files_[static_cast<std::size_t>(i)];
        if (!w.HasFile) {
            // Time without sound is passed over.
            if (w.EndMs > p)
                p = w.EndMs;
            // Silence up to the range end leaves nothing to play.
            if (p > e)
                break;
            continue;
        }
        // Silent files before this point may already have moved p forward, so the order of the
        // files matters.
        if (p < w.StartMs || p > w.EndMs)
            continue;
        current_ = i;
        player_.Close();
        // When the open fails, later files are still tried with the same p.
        if (!player_.Open(w.WavName))
            continue;
        w.LengthMs = std::max(player_.LengthMs(), 0);
        // Offsets are clamped to the wav length. For example, a file at 10000 ms with a length of
        // 5000, p=12000 and e=30000 gives from 2000 and to 5000.
        const int32_t from = std::clamp(p - w.StartMs, 0, w.LengthMs);
        const int32_t to = std::clamp(e - w.StartMs, 0, w.LengthMs);
        player_.Seek(from);
        player_.SetEnd(to);
        if (delayed)
            timers_.StartDelay();
        else
            player_.Play();
        timers_.StartUpdate();
        return 0;
    }
    return -1;
}

void TNoisePlaylist::PlayNext()
{
    const int32_t next = current_ + 1;
    if (next < 0 || next >= static_cast<int32_t>(files_.size()))
        return;
    const TWaveData& w = files_[static_cast<std::size_t>(next)];
    // A following file that starts at or after the range end stops the chain.
    if (w.StartMs >= EndMs)
        return;
    current_ = next;
    PlayFrom(w.StartMs, EndMs, next, false);
}

void TNoisePlaylist::OnUpdateTimer()
{
    if (current_ < 0 || current_ >= static_cast<int32_t>(files_.size()))
        return;
    // The player position is relative to the current file, so its StartMs is added.
    cursorSec_ = (player_.PositionMs() + files_[static_cast<std::size_t>(current_)].StartMs) / 1000.0;
}

void TNoisePlaylist::OnPlayDelay()
{
    timers_.StopDelay();
    player_.Play();
}

void TNoisePlaylist::OnCompleted()
{
    // Stop clears playing_, so a completion that arrives afterwards starts nothing.
    if (playing_)
        PlayNext();
}

void TNoisePlaylist::PauseButton()
{
    player_.Pause();
}

void TNoisePlaylist::jump(int sign)
{
    timers_.StopDelay();
    // For a range of 0..60000 the step is 3000 ms, with its sign taken from sign.
    const int32_t step = static_cast<int32_t>(std::lround((static_cast<double>(EndMs) - StartMs) / 20.0)) * sign;
    const int32_t base =
        current_ >= 0 && current_ < static_cast<int32_t>(files_.size()) ? files_[static_cast<std::size_t>(current_)].StartMs
                                                                          : StartMs;
    int32_t p = player_.PositionMs() + base + step;
    // Landing in a silent file would make PlayFrom skip forward over it again, so a backward jump
    // keeps stepping back.
    if (sign < 0 && step < 0) {
        // Back over silent files one step at a time; the range start ends
        // the walk, so it cannot run forever.
        while (p > StartMs && FindFileAt(p) >= 0 && !hasRecordingAt(p))
            p += step;
    }
    p = std::max(p, StartMs);
    PlayFrom(p, EndMs, 0, true);
}

} // namespace kel
