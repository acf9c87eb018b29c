#include "tdui/EditMaskForm.h"

#include "tddata/ConfigData.h"
#include "tddata/DataModul.h"
#include "tddata/MaskFile.h"
#include "tddata/Utility.h"
#include "tddiagram/DiaForm.h"
#include "tdui/MainEvalRoad.h"
#include "tdview/MaskEdit.h"

#include <QEvent>
#include <QEventLoop>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kel {
namespace {

constexpr int kTextEditFailed = 610;
constexpr int kVisibleRows = 7; // channel rows 0 to 6 of the configuration
constexpr uint8_t kChartSignal = 0;

// Closing the diagram's window answers as "Abbrechen".
class TCloseAsCancel : public QObject {
public:
    explicit TCloseAsCancel(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            cancel_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> cancel_;
};

} // namespace

TEditMaskForm::TEditMaskForm(TDataModul& dataModul, TRWBuf& rwBuf, TConfigForm* configForm,
                             TMainServices* mainServices, const TLangTable& texts, QWidget* parent)
    : QWidget(parent), dataModul_(dataModul), rwBuf_(rwBuf), configForm_(configForm), mainServices_(mainServices),
      texts_(texts)
{
    setObjectName("EditMaskForm");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QStatusBar);
    hide();
}

TEditMaskForm::~TEditMaskForm() = default;

bool TEditMaskForm::createDiagram()
{
    if (diagram_)
        return true;
    diagram_ = std::make_unique<TDiaForm>(dataModul_, configForm_, nullptr, texts_);
    diagram_->setWindowFlag(Qt::Window);
    // Modal from its first showing: drawing the chart shows the window
    // already, and a modality set on a shown window never takes effect, so
    // the main window would stay usable under the editor's own loop.
    diagram_->setWindowModality(Qt::ApplicationModal);
    diagram_->setObjectName("MaskDiagram");
    diagram_->SetRole(0);
    diagram_->CacheBuffer = &rwBuf_;
    // The channel boxes choose what is drawn while masks are placed.
    diagram_->ChannelBar->show();
    MaskDiagram = diagram_.get();
    return true;
}

int TEditMaskForm::EditMasks(TMultiFileDataStru& block, bool& changed)
{
    changed = false;
    if (!createDiagram())
        return -1;
    TDiaForm& dia = *diagram_;
    TDataModul::CalcFileTimes(block);
    const int code = dataModul_.LoadAndDraw(block, dia, rwBuf_, CacheLoader(rwBuf_));
    if (code != 0) {
        dia.hide();
        const TCacheStepBox box = CacheStepBox(code, CurrentFilePath(block), rwBuf_, texts_);
        TUtility(texts_, mainServices_).ShowErrorMsg(texts_.text(kTextEditFailed), box.Code, box.Detail);
        return -1;
    }
    dia.SetupChannelCheckBoxes();
    TConfigData config = configForm_ != nullptr ? configForm_->ConfigData : defaultConfigData();
    for (int row = 0; row < kVisibleRows; ++row)
        config.Channel[static_cast<std::size_t>(row)].Visible = 1;
    dia.ShowChart(kChartSignal, false, config, false);
    // The block's masks for editing; "Übernehmen" waits for the first change.
    dia.BeginMaskEdit(block);
    // Only the signal chart is offered while masks are edited.
    for (const int b : {tbMeasCept, tbRms, tbRmsMtvv, tbAmplit, tbPDS, tbKennVal, tbWeighting})
        if (QToolButton* button = dia.ToolButtons[static_cast<std::size_t>(b)])
            button->setEnabled(false);

    int modal = 2;
    QEventLoop loop;
    const auto finish = [&](int result) {
        modal = result;
        dia.hide();
        loop.quit();
    };
    dia.MaskEditFinished = finish;
    TCloseAsCancel closeFilter([&] { finish(2); });
    dia.installEventFilter(&closeFilter);
    dia.showMaximized();
    if (Shown)
        QMetaObject::invokeMethod(&loop, [this, &dia] { Shown(dia); }, Qt::QueuedConnection);
    if (dia.isVisible())
        loop.exec();
    dia.MaskEditFinished = nullptr;
    dia.removeEventFilter(&closeFilter);
    dia.hide();
    if (modal != 1)
        return -1;
    return WriteBackMasks(
        block, dia.Masks, changed,
        [this](const std::string& name, const TMeasFileInfo& info) {
            return SaveMaskFile(name, info, texts_, mainServices_);
        },
        [this](const std::string& name, TMeasFileInfo& info) { return LoadMaskFile(name, info, texts_, nullptr); });
}

} // namespace kel
