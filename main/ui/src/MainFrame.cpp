#include "tdwidgets/MainFrame.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>

namespace kel {

namespace {

constexpr int kTextEvaluationMenu = 30;
constexpr int kTextCursorGraphMenu = 40;
constexpr int kStatusTextPanel = 2;

// A status panel that draws its text cut to its own width with an ellipsis
// (the data block panel in the middle, the others at the end): in a narrow
// window the panels shrink side by side instead of painting over each
// other. text() stays the whole text, so does the tool tip it is given.
class TStatusPanel : public QLabel {
public:
    TStatusPanel(int width, Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), width_(width), mode_(mode) {}

    QSize sizeHint() const override { return {width_, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override
    {
        return {2 * frameWidth() + fontMetrics().horizontalAdvance(QStringLiteral("W\u2026")),
                QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        const QRect room = contentsRect();
        painter.drawText(room, static_cast<int>(alignment()), fontMetrics().elidedText(text(), mode_, room.width()));
    }

private:
    int width_;
    Qt::TextElideMode mode_;
};

} // namespace

TMainFrame::TMainFrame(bool diagnosticMode, int a8NormSetting, const TLangTable& texts, QWidget* parent)
    : QMainWindow(parent)
    , texts_(texts)
    , diagnosticMode_(diagnosticMode)
    , a8NormIndex_(a8NormIndexFromSetting(a8NormSetting))
{
    Auswerten1 = menuBar()->addMenu(QString::fromStdString(texts_.text(kTextEvaluationMenu)));
    Cursorgrafik1 = menuBar()->addAction(QString::fromStdString(texts_.text(kTextCursorGraphMenu)));
    DisableEvaluationMenus();
    // Three centred panels: project, data block, status text. The last one
    // takes what room is left, so a longer status text stays readable.
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new TStatusPanel(kStatusPanelWidths[i], i == 1 ? Qt::ElideMiddle : Qt::ElideRight, this);
        StatusPanels[i]->setAlignment(Qt::AlignCenter);
        StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i != kStatusTextPanel)
            StatusPanels[i]->setMaximumWidth(kStatusPanelWidths[i]);
        statusBar()->addWidget(StatusPanels[i], i == kStatusTextPanel ? 1 : 0);
    }
}

int TMainFrame::MessageDialog(const std::string& text, uint8_t kind, uint16_t buttons)
{
    return showMessageDialog(this, texts_, text, kind, buttons, MessageBoxAsk);
}

void TMainFrame::ShowDiagnosticStep(int step, int count)
{
    if (!diagnosticMode_)
        return;
    StatusPanels[kStatusTextPanel]->setText(QString::fromStdString(diagnosticStepText(step, count)));
    // The computation holds the event loop; paint now so the step is seen.
    statusBar()->repaint();
}

void TMainFrame::DisableEvaluationMenus()
{
    Auswerten1->menuAction()->setEnabled(false);
    Cursorgrafik1->setEnabled(false);
}

void TMainFrame::EnableEvaluationMenus()
{
    Auswerten1->menuAction()->setEnabled(true);
    Cursorgrafik1->setEnabled(true);
}

void TMainFrame::SetA8NormIndex(int index)
{
    if (index >= 0 && index <= 4)
        a8NormIndex_ = index;
}

} // namespace kel
