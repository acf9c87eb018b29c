/*
 * Plays a noise playlist inside a modal dialog. TPlayNoiseForm owns the buttons and two timers. On
 * the first Play it wraps the timers as INoiseTimers and builds a TNoisePlaylist around them and
 * an INoisePlayer. TQtNoisePlayer implements that player on QMediaPlayer: it cuts playback at a
 * chosen end position and reports completion through Completed on a later event-loop turn. Button
 * clicks, timer ticks and completions are all forwarded to the playlist, and each update tick also
 * copies the playlist's cursor into the caller's variable while Play's exec runs.
 */
#include "tdwidgets/PlayNoiseForm.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace kel {

// QMediaPlayer has no play end of its own: the position is watched and the
// player paused there, which reports the completion.
class TQtNoisePlayer : public INoisePlayer {
public:
    // The player and output get owner as their Qt parent, and both connections use owner as
    // context, so the lambdas are disconnected once owner is destroyed.
    explicit TQtNoisePlayer(QObject* owner)
    {
        player_ = new QMediaPlayer(owner);
        audio_ = new QAudioOutput(owner);
        player_->setAudioOutput(audio_);
        // A position at or past end_ ends the range only while playing, so seeking past the end
        // while paused does not complete; end_ of -1 means no cut.
        QObject::connect(player_, &QMediaPlayer::positionChanged, owner, [this](qint64 pos) {
            if (end_ >= 0 && pos >= end_ && player_->playbackState() == QMediaPlayer::PlayingState)
                finish();
        });
        // Covers a range whose end lies at or past the media length, where no position ever
        // reaches end_.
        QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, owner, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia)
                finish();
        });
    }

    ~TQtNoisePlayer() override
    {
        // Their signals reach this object: they go before it.
        delete player_;
        delete audio_;
    }
    TQtNoisePlayer(const TQtNoisePlayer&) = delete;
    TQtNoisePlayer& operator=(const TQtNoisePlayer&) = delete;

    // Returns true only when the source has loaded without error; a load still pending after the
    // 2000 ms wait, or a failed one, gives false.
    bool Open(const std::string& wavName) override
    {
        end_ = -1;
        player_->setSource(QUrl::fromLocalFile(QString::fromStdString(wavName)));
        // The source loads in the background; its length is needed before
        // the play range can be cut, so wait for it, at most two seconds.
        if (player_->mediaStatus() == QMediaPlayer::LoadingMedia) {
            QEventLoop loop;
            QTimer::singleShot(2000, &loop, &QEventLoop::quit);
            // Quits on the first status other than LoadingMedia, whether the media loaded or
            // failed.
            QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, &loop, [&loop](QMediaPlayer::MediaStatus s) {
                if (s != QMediaPlayer::LoadingMedia)
                    loop.quit();
            });
            // User input is held back while this nested loop runs, so a button click cannot reach
            // the playlist in the middle of Open; timers still fire.
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        return player_->error() == QMediaPlayer::NoError && player_->mediaStatus() == QMediaPlayer::LoadedMedia;
    }
    int32_t LengthMs() const override { return static_cast<int32_t>(player_->duration()); }
    int32_t PositionMs() const override { return static_cast<int32_t>(player_->position()); }
    void Seek(int32_t ms) override { player_->setPosition(ms); }
    // Takes effect at the next position report; Open, Close and finish reset it to -1, so a range
    // end must be set again after each Open.
    void SetEnd(int32_t ms) override { end_ = ms; }
    void Play() override { player_->play(); }
    void Pause() override { player_->pause(); }
    void Close() override
    {
        end_ = -1;
        player_->stop();
        // An empty URL clears the source, so the file is no longer held open by the player.
        player_->setSource(QUrl());
    }

    std::function<void()> Completed;

private:
    // Clears end_ first so later position reports cannot finish again, then pauses rather than
    // stops, which keeps the position at the cut.
    void finish()
    {
        end_ = -1;
        player_->pause();
        // The next file is opened outside the player's own signal.
        if (Completed)
            QTimer::singleShot(0, player_, [this] {
                if (Completed)
                    Completed();
            });
    }

    QMediaPlayer* player_;
    QAudioOutput* audio_;
    // Playback end in milliseconds, or -1 for none.
    qint64 end_ = -1;
};

// Adapts the form's two QTimers to INoiseTimers without owning them; the form deletes them as its
// children.
class TQtNoiseTimers : public INoiseTimers {
public:
    TQtNoiseTimers(QTimer* update, QTimer* delay) : update_(update), delay_(delay) {}
    void StartUpdate() override { update_->start(); }
    void StopUpdate() override { update_->stop(); }
    void StartDelay() override { delay_->start(); }
    void StopDelay() override { delay_->stop(); }

private:
    QTimer* update_;
    QTimer* delay_;
};

TPlayNoiseForm::TPlayNoiseForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Noise"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* row = new QHBoxLayout(this);
    const auto button = [&](const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        row->addWidget(b);
        return b;
    };
    ButtonPlay = button("Play");
    ButtonPause = button("Pause");
    ButtonNext = button("Next");
    ButtonPrev = button("Prev");
    ButtonStep = button("Step");
    ButtonBack = button("Back");

    // Both intervals come from TNoisePlaylist, so the playlist's timing assumptions match the
    // timers it drives.
    UpdateTimer = new QTimer(this);
    UpdateTimer->setInterval(TNoisePlaylist::UpdateIntervalMs);
    PlayDelayTimer = new QTimer(this);
    PlayDelayTimer->setInterval(TNoisePlaylist::PlayDelayMs);
    timers_ = std::make_unique<TQtNoiseTimers>(UpdateTimer, PlayDelayTimer);

    // Each tick lets the playlist advance, then writes its cursor into the caller's double, but
    // only while Play has set cursor_, and then notifies CursorMoved.
    connect(UpdateTimer, &QTimer::timeout, this, [this] {
        if (!list_)
            return;
        list_->OnUpdateTimer();
        if (cursor_ != nullptr)
            *cursor_ = list_->CursorSec();
        if (CursorMoved)
            CursorMoved();
    });
    // Binds a button to a playlist member through a member-function pointer; clicks before the
    // first Play do nothing because list_ is still null.
    const auto bind = [this](QPushButton* button, void (TNoisePlaylist::*action)()) {
        connect(button, &QPushButton::clicked, this, [this, action] {
            if (list_)
                (list_.get()->*action)();
        });
    };
    connect(PlayDelayTimer, &QTimer::timeout, this, [this] {
        if (list_)
            list_->OnPlayDelay();
    });
    bind(ButtonPlay, &TNoisePlaylist::PlayButton);
    bind(ButtonPause, &TNoisePlaylist::PauseButton);
    bind(ButtonNext, &TNoisePlaylist::NextButton);
    bind(ButtonPrev, &TNoisePlaylist::PrevButton);
    bind(ButtonStep, &TNoisePlaylist::StepButton);
    bind(ButtonBack, &TNoisePlaylist::BackButton);
}

TPlayNoiseForm::~TPlayNoiseForm()
{
    // The playlist refers to the player: it goes first.
    list_.reset();
    // The player goes after the playlist, and before the base QDialog deletes the QMediaPlayer
    // children that TQtNoisePlayer's destructor also deletes.
    player_.reset();
}

// Builds the player and playlist once; every later call keeps both.
void TPlayNoiseForm::createPlayer()
{
    if (list_)
        return;
    // Completion reaches the playlist through list_, which is checked so a completion after the
    // playlist is gone is ignored.
    std::function<void()> completed = [this] {
        if (list_)
            list_->OnCompleted();
    };
    // A MakePlayer factory, when set, builds the player and gets the completion callback;
    // otherwise the QMediaPlayer-based one is used.
    if (MakePlayer) {
        player_ = MakePlayer(std::move(completed));
    } else {
        auto player = std::make_unique<TQtNoisePlayer>(this);
        player->Completed = std::move(completed);
        player_ = std::move(player);
    }
    // The playlist holds the player and timers by reference, so both must outlive it, as the
    // destructor's order ensures.
    list_ = std::make_unique<TNoisePlaylist>(*player_, *timers_);
}

bool TPlayNoiseForm::HasWaveOut()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

// Returns -100 without showing the dialog when HasAudioOutput is unset or reports no output;
// otherwise returns the dialog's exec result. The update timer is stopped first so no tick writes
// through a cursor from an earlier call.
int TPlayNoiseForm::Play(double& cursor, const TMultiFileDataStru& block, double startSec, double endSec)
{
    UpdateTimer->stop();
    if (!HasAudioOutput || !HasAudioOutput())
        return -100;
    createPlayer();
    cursor_ = &cursor;
    list_->Load(block);
    list_->Start(startSec, endSec);
    const int result = exec();
    // cursor points into the caller's frame, so it is dropped as soon as the modal loop ends.
    cursor_ = nullptr;
    return result;
}

void TPlayNoiseForm::done(int result)
{
    // Closing the window ends the sound and the cursor's movement.
    if (list_)
        list_->Stop();
    QDialog::done(result);
}

} // namespace kel
