#include "tdwidgets/MainFrame.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace kel {

namespace {

constexpr int kTextEvaluationMenu = 30;
constexpr int kTextCursorGraphMenu = 40;
constexpr int kStatusTextPanel = 2;

} // namespace

TMainFrame::TMainFrame(bool diagnosticMode, int a8NormSetting, const TLangTable& texts, QWidget* parent)
    : QMainWindow(parent)
    , texts_(texts)
    , diagnosticMode_(diagnosticMode)
    , a8NormIndex_(a8NormIndexFromSetting(a8NormSetting))
{
    Auswerten1 = menuBar()->addMenu(QString::fromStdString(texts_.text(kTextEvaluationMenu)));
    Cursorgrafik1 = menuBar()->addMenu(QString::fromStdString(texts_.text(kTextCursorGraphMenu)));
    DisableEvaluationMenus();
    // Three centred panels: project, data block, status text. The last one
    // takes what room is left, so a longer status text stays readable.
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setAlignment(Qt::AlignCenter);
        StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusPanels[i]->setMinimumWidth(kStatusPanelWidths[i]);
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
    Cursorgrafik1->menuAction()->setEnabled(false);
}

void TMainFrame::EnableEvaluationMenus()
{
    Auswerten1->menuAction()->setEnabled(true);
    Cursorgrafik1->menuAction()->setEnabled(true);
}

void TMainFrame::SetA8NormIndex(int index)
{
    if (index >= 0 && index <= 4)
        a8NormIndex_ = index;
}

} // namespace kel
