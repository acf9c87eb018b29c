#pragma once
// The small "Noise" window (global PlayNoiseForm, kept for the whole run)
// that plays a block's noise recordings over the diagram's visible range
// and moves the diagram's cursor line with the sound. The order of playback
// lives in TNoisePlaylist (tdview/NoisePlay.h); here are the Qt media
// player, the two timers and the buttons. The media player is created at
// the first Play that finds an audio output, so a machine without one never
// starts the media back end. Closing the window stops the sound.

#include "tdview/NoisePlay.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;
class QTimer;

namespace kel {

class TQtNoisePlayer;
class TQtNoiseTimers;

class TPlayNoiseForm : public QDialog {
    Q_OBJECT
public:
    explicit TPlayNoiseForm(QWidget* parent = nullptr);
    ~TPlayNoiseForm() override;

    // Plays the block's recordings from startSec to endSec, modally; the
    // cursor follows the sound. The window's result, or -100 when the
    // system has no audio output (no window then).
    int Play(double& cursor, const TMultiFileDataStru& block, double startSec, double endSec);
    static bool HasWaveOut();

    // Called after every cursor move (the diagram repaints its chart).
    std::function<void()> CursorMoved;
    // The audio outputs the system offers (tests replace it).
    std::function<bool()> HasAudioOutput = [] { return HasWaveOut(); };
    // Makes the player at the first Play; the player calls `completed` when
    // it reaches the end it was given. Empty: Qt's media player (tests give
    // one that plays nothing).
    std::function<std::unique_ptr<INoisePlayer>(std::function<void()> completed)> MakePlayer;

    QPushButton* ButtonPlay;
    QPushButton* ButtonPause;
    QPushButton* ButtonNext;
    QPushButton* ButtonPrev;
    QPushButton* ButtonStep;
    QPushButton* ButtonBack;
    QTimer* UpdateTimer;
    QTimer* PlayDelayTimer;

protected:
    void done(int result) override;

private:
    void createPlayer();

    std::unique_ptr<INoisePlayer> player_;
    std::unique_ptr<TQtNoiseTimers> timers_;
    std::unique_ptr<TNoisePlaylist> list_;
    double* cursor_ = nullptr;
};

} // namespace kel
