#include "tdwidgets/ProgressForm.h"

#include "tddata/MainServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <QProgressBar>
#include <QPushButton>

namespace kel {

namespace {

// The window's designed size and places (pixels).
constexpr int kWidth = 360, kHeight = 161;
constexpr int kLineX = 16, kLineWidth = 321;
constexpr int kLabel1Y = 8, kLabel2Y = 72, kLabelHeight = 13; // at least; the font's line height decides
constexpr int kCalcBarY = 24, kFileBarY = 44, kBarHeight = 16;
constexpr int kCancelX = 249, kCancelY = 92, kCancelWidth = 75, kCancelHeight = 25;
constexpr int kDesignedX = 800, kDesignedY = 10; // kept in diagnostic mode
constexpr int kExposeWaitMs = 500; // at most, for the window manager to map the window
constexpr int kCaptionHeight = 22;  // the window's own title bar

void showBar(QProgressBar* bar, const TProgressBarState& s)
{
    bar->setMaximum(s.Max);
    bar->setValue(s.Position);
    bar->setVisible(s.Visible);
}

} // namespace

TProgressForm::TProgressForm(QWidget* mainWindow, const TMainServices* mainServices, const TLangTable& texts)
    // No system buttons: window managers give a titled window their
    // minimise, maximise and close buttons whatever it asks for, and a
    // minimised progress window would hide a running evaluation. The window
    // takes no frame from the window manager and draws its own title bar
    // (CaptionLabel), by which it is moved as a framed one is.
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint)
    , mainWindow_(mainWindow)
    , mainServices_(mainServices)
    , texts_(texts)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::WaitCursor);
    setWindowModality(Qt::ApplicationModal);

    // A label lower than the font's line cuts the descenders ("_" of
    // "wb_8h.vmd"); the first line still ends above the calculation bar.
    const int labelHeight = std::clamp(QFontMetrics(font()).height(), kLabelHeight, kCalcBarY - kLabel1Y);
    auto* border = new QFrame(this);
    border->setFrameStyle(QFrame::Box | QFrame::Plain);
    border->setGeometry(0, 0, kWidth, kHeight);
    CaptionLabel = new QLabel(this);
    CaptionLabel->setObjectName(QStringLiteral("CaptionLabel"));
    CaptionLabel->setGeometry(1, 1, kWidth - 2, kCaptionHeight);
    CaptionLabel->setAlignment(Qt::AlignCenter);
    CaptionLabel->setAutoFillBackground(true);
    {
        QPalette caption = CaptionLabel->palette();
        caption.setColor(QPalette::Window, caption.color(QPalette::Active, QPalette::Highlight));
        caption.setColor(QPalette::WindowText, caption.color(QPalette::Active, QPalette::HighlightedText));
        CaptionLabel->setPalette(caption);
        QFont bold = CaptionLabel->font();
        bold.setBold(true);
        CaptionLabel->setFont(bold);
    }
    CaptionLabel->installEventFilter(this);
    // The designed places below are those of the window's client area.
    auto* client = new QWidget(this);
    client->setGeometry(0, kCaptionHeight + 1, kWidth, kHeight - kCaptionHeight - 1);
    InfoLabel1 = new QLabel(client);
    InfoLabel1->setGeometry(kLineX, kLabel1Y, kLineWidth, labelHeight);
    ProgressBarCalc = new QProgressBar(client);
    ProgressBarCalc->setGeometry(kLineX, kCalcBarY, kLineWidth, kBarHeight);
    ProgressBarCalc->setTextVisible(false);
    ProgressBarMultiFile = new QProgressBar(client);
    ProgressBarMultiFile->setGeometry(kLineX, kFileBarY, kLineWidth, kBarHeight);
    ProgressBarMultiFile->setTextVisible(false);
    InfoLabel2 = new QLabel(client);
    InfoLabel2->setGeometry(kLineX, kLabel2Y, kLineWidth, labelHeight);
    CancelBtn = new QPushButton(client);
    CancelBtn->setGeometry(kCancelX, kCancelY, kCancelWidth, kCancelHeight);
    connect(CancelBtn, &QPushButton::clicked, this, &TProgressForm::CancelBtnClick);

    if (diagnosticMode())
        move(kDesignedX, kDesignedY);
    state_.start(0, 0, texts_);
    showState();
    // A window manager may leave the keyboard with the main window when this
    // one appears; Escape pressed there must still cancel (see eventFilter).
    qApp->installEventFilter(this);
}

TProgressForm::~TProgressForm()
{
    qApp->removeEventFilter(this);
}

bool TProgressForm::eventFilter(QObject* watched, QEvent* event)
{
    // The title bar moves the window, following the mouse.
    if (watched == CaptionLabel) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            dragFrom_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            dragging_ = true;
            return true;
        }
        if (event->type() == QEvent::MouseMove && dragging_) {
            move(mouse->globalPosition().toPoint() - dragFrom_);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease)
            dragging_ = false;
    }
    if (event->type() == QEvent::KeyPress && running_ && isVisible() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        CancelBtnClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TProgressForm::takeKeyboard()
{
    // Keys typed while another window of the program has the keyboard never
    // reach an application event filter: the platform drops them because
    // that window is blocked by this modal one. Ask for the focus, and hold
    // the keyboard while the run is shown (the grab only succeeds once the
    // window is mapped, so it is tried again at the steps until it holds).
    if (keyboardHeld_ || !isVisible())
        return;
    QWindow* window = windowHandle();
    if (window == nullptr)
        return;
    keyboardHeld_ = window->setKeyboardGrabEnabled(true);
}

void TProgressForm::dropKeyboard()
{
    running_ = false;
    if (keyboardHeld_ && windowHandle() != nullptr)
        windowHandle()->setKeyboardGrabEnabled(false);
    keyboardHeld_ = false;
}

bool TProgressForm::diagnosticMode() const
{
    return mainServices_ != nullptr && mainServices_->DiagnosticMode();
}

void TProgressForm::showState()
{
    setWindowTitle(QString::fromStdString(state_.Caption));
    CaptionLabel->setText(windowTitle());
    CancelBtn->setText(QString::fromStdString(state_.CancelCaption));
    InfoLabel1->setText(QString::fromStdString(state_.InfoLine1));
    InfoLabel2->setText(QString::fromStdString(state_.InfoLine2));
    showBar(ProgressBarCalc, state_.Calc);
    showBar(ProgressBarMultiFile, state_.MultiFile);
}

int TProgressForm::StartProgress(int files, int channels)
{
    state_.start(files, channels, texts_);
    showState();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (!diagnosticMode() && mainWindow_ != nullptr) {
        const QRect frame = mainWindow_->frameGeometry();
        move(frame.center() - QPoint(kWidth / 2, kHeight / 2));
    }
    running_ = true;
    show();
    raise();
    activateWindow();
    QApplication::processEvents();
    // The keyboard can be held only once the window is on the screen; a
    // window manager maps it a moment later, and a key typed meanwhile
    // would go to the main window, blocked by this one.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() != nullptr && !windowHandle()->isExposed() && waited.elapsed() < kExposeWaitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    takeKeyboard();
    return 0;
}

void TProgressForm::SetCalcMax(int extra, int channels)
{
    state_.setCalcMax(extra, channels);
    showBar(ProgressBarCalc, state_.Calc);
}

void TProgressForm::NextFile(const std::string& fileName)
{
    state_.nextFile(fileName);
    showState();
}

void TProgressForm::BeginStage(int textNumber, int steps)
{
    state_.beginStage(textNumber, steps, texts_);
    showState();
}

bool TProgressForm::StageAt(int position)
{
    state_.Calc.setPosition(position);
    ProgressBarCalc->setValue(state_.Calc.Position);
    return Poll();
}

void TProgressForm::EndStage()
{
    state_.endStage();
    showState();
}

bool TProgressForm::StepCalc()
{
    state_.step(diagnosticMode());
    ProgressBarCalc->setValue(state_.Calc.Position);
    InfoLabel2->setText(QString::fromStdString(state_.InfoLine2));
    return Poll();
}

bool TProgressForm::Poll()
{
    takeKeyboard();
    QApplication::processEvents();
    if (!state_.CancelRequested)
        return false;
    setResult(QDialog::Rejected);
    state_.CancelRequested = false;
    dropKeyboard();
    hide();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    return true;
}

void TProgressForm::HideProgress()
{
    dropKeyboard();
    hide();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
}

void TProgressForm::CancelBtnClick()
{
    state_.CancelRequested = true;
    dropKeyboard();
    hide();
    setResult(QDialog::Rejected);
}

void TProgressForm::reject()
{
    CancelBtnClick();
}

} // namespace kel
