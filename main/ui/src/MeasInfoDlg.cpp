/*
 * Shows the information rows of one data block in a read-only two-column list, with a weighting
 * choice, an A8 check box and an exposure-minutes field below, and ends with one of three results.
 * Execute runs Prepare, exec and Finish in that order. Prepare builds view_ through
 * MakeMeasInfoView and fills the controls from it. Finish reads the controls back and hands them,
 * with the same view_, to ApplyMeasInfoChoice, so Finish must follow a Prepare for the same block.
 * The services are fetched again on each call.
 */
#include "tdwidgets/MeasInfoDlg.h"
#include "kelwidgets/FieldKind.h"
#include "tdwidgets/ButtonCommand.h"

#include "tdwidgets/NumberField.h"

#include "tddata/DataModul.h"
#include "tdeval/WeightDefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kel {

namespace {

// The least width of the dialog; Prepare also elides the file name to this width less 24.
constexpr int kWidth = 430;
// The least width of the key column; fitList widens it when a key needs more.
constexpr int kKeyColumnWidth = 100;

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

// A title without buttons: minimised, the modal dialog would leave the main
// window blocked with nothing to answer; closing it is Abbrechen (Escape).
TMeasInfoDlg::TMeasInfoDlg(const TDataModul& dataModul, QWidget* mainWindow, const TLangTable& texts)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , dataModul_(dataModul)
    , texts_(texts)
{
    setObjectName(QStringLiteral("MeasInfoDlg"));
    setWindowTitle(qs(texts_.text(540)));
    setFixedWidth(kWidth);
    FileNameLabel = new QLabel(this);
    QFont bold = FileNameLabel->font();
    bold.setBold(true);
    bold.setUnderline(true);
    FileNameLabel->setFont(bold);

    // The row count here is only a start; Prepare sets it to the number of rows in the view.
    InfoListEditor = new QTableWidget(MeasInfoRowCount, 2, this);
    InfoListEditor->horizontalHeader()->hide();
    // One Tab stop; the arrows move between its cells.
    InfoListEditor->setTabKeyNavigation(false);
    InfoListEditor->verticalHeader()->hide();
    InfoListEditor->setColumnWidth(0, kKeyColumnWidth);
    InfoListEditor->horizontalHeader()->setStretchLastSection(true);
    // Sized to show every row and value (fitList); a scroll bar would only
    // cover the last row.
    InfoListEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    InfoListEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    InfoListEditor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InfoListEditor->setEnabled(false);

    BoxBewertung = new QGroupBox(qs(texts_.text(545)), this);
    ComboBoxNorm = new QComboBox(BoxBewertung);
    ComboBoxNorm->setEditable(false);
    CheckBoxA8 = new QCheckBox(qs(texts_.text(546)), BoxBewertung);
    LabelTiA8 = new QLabel(qs(texts_.text(281) + " [min] :"), BoxBewertung);
    EditDauer = new QLineEdit(BoxBewertung);
    // The duration field lets only whole-number characters through; EditDauerExit judges its value
    // once the field is left.
    InstallNumberKeyFilter(EditDauer, TNumberFieldKind::Whole);
    auto* box = new QGridLayout(BoxBewertung);
    box->addWidget(ComboBoxNorm, 0, 0, 1, 3);
    box->addWidget(CheckBoxA8, 1, 0);
    box->addWidget(LabelTiA8, 1, 1, Qt::AlignRight);
    box->addWidget(EditDauer, 1, 2);

    OKBtn = new QPushButton(qs(texts_.text(547)), this);
    OKBtn->setDefault(true);
    ReturnBtn = new QPushButton(qs(texts_.text(548)), this);
    CancelBtn = new QPushButton(qs(texts_.text(199)), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(ReturnBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FileNameLabel);
    layout->addWidget(InfoListEditor);
    layout->addWidget(BoxBewertung);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TMeasInfoDlg::OKBtnClick);
    connect(ReturnBtn, &QPushButton::clicked, this, &TMeasInfoDlg::ReturnBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TMeasInfoDlg::CancelBtnClick);
    BindButtonCommand(CheckBoxA8, this, [this] { CheckBoxA8Click(); });
    connect(EditDauer, &QLineEdit::editingFinished, this, &TMeasInfoDlg::EditDauerExit);
}

TMeasInfoDlg::~TMeasInfoDlg() = default;

TMeasInfoServices TMeasInfoDlg::services() const
{
    // Without a Services callback, a default TMeasInfoServices is used, so weights() falls back to
    // the dialog's own form.
    return Services ? Services() : TMeasInfoServices{};
}

const TConfWeightForm& TMeasInfoDlg::weights(const TMeasInfoServices& s)
{
    // Takes the weight form from the services if they give one. Otherwise one form of the dialog's
    // own is built on first need and kept for later showings.
    if (s.Weights != nullptr)
        return *s.Weights;
    if (!builtinWeights_)
        builtinWeights_ = std::make_unique<TConfWeightForm>(texts_);
    return *builtinWeights_;
}

void TMeasInfoDlg::Prepare(const std::string& fileName, const TMultiFileDataStru& block)
{
    fileName_ = fileName;
    const TMeasInfoServices s = services();
    const QFontMetrics metrics(FileNameLabel->font());
    FileNameLabel->setText(metrics.elidedText(qs(fileName), Qt::ElideMiddle, kWidth - 24));

    // Captures s and fileName by reference, so it stays usable only while Prepare runs. Without a
    // BlockExposure callback it answers false.
    const std::function<bool(double&)> exposure = [&s, &fileName](double& seconds) {
        return s.BlockExposure && s.BlockExposure(fileName, seconds);
    };
    view_ = MakeMeasInfoView(dataModul_, weights(s), s.Config, block, exposure, texts_);

    InfoListEditor->clearContents();
    InfoListEditor->setRowCount(static_cast<int>(view_.Rows.size()));
    for (int r = 0; r < InfoListEditor->rowCount(); ++r) {
        // Rows beyond the known key texts get an empty key.
        const std::string key =
            r < static_cast<int>(MeasInfoKeyTexts.size()) ? texts_.text(MeasInfoKeyTexts[static_cast<std::size_t>(r)])
                                                          : std::string();
        InfoListEditor->setItem(r, 0, new QTableWidgetItem(qs(key)));
        InfoListEditor->setItem(r, 1, new QTableWidgetItem(qs(view_.Rows[static_cast<std::size_t>(r)])));
    }
    InfoListEditor->clearSelection();
    // Leaves no current cell, so no row looks chosen.
    InfoListEditor->setCurrentCell(-1, -1);

    ComboBoxNorm->clear();
    // A fixed view offers a single entry that cannot be chosen against; Finish then reports the
    // entry as -1.
    if (view_.Fixed) {
        ComboBoxNorm->addItem(qs(view_.FixedText));
        ComboBoxNorm->setCurrentIndex(0);
    } else {
        for (const std::string& name : view_.NormNames)
            ComboBoxNorm->addItem(qs(name));
        ComboBoxNorm->setCurrentIndex(view_.Selected);
    }
    ComboBoxNorm->setEnabled(view_.NormEnabled);
    CheckBoxA8->setVisible(view_.A8Visible);
    LabelTiA8->setVisible(view_.A8Visible);
    EditDauer->setVisible(view_.A8Visible);

    // ExposureMinutes carries the minutes from here to Finish; EditDauerExit updates it whenever
    // the field is left.
    ExposureMinutes = view_.ExposureMinutes;
    CheckBoxA8->setEnabled(view_.A8Enabled);
    CheckBoxA8->setChecked(view_.A8Checked);
    EditDauer->setEnabled(view_.DauerEnabled);
    EditDauer->setText(QString::number(ExposureMinutes));
    // A button clicked in an earlier showing would keep the keyboard and,
    // as a dialog's button, take Return away from "Auswerten": every showing
    // starts at the weighting list ("Auswerten" when the list is off).
    OKBtn->setDefault(true);
    (ComboBoxNorm->isEnabled() ? static_cast<QWidget*>(ComboBoxNorm) : OKBtn)->setFocus();
    fitList();
    // Clears the result of an earlier showing before exec starts.
    setResult(0);
}

void TMeasInfoDlg::fitList()
{
    // Polishing first means the style's font and frame widths are settled before anything is
    // measured.
    ensurePolished();
    QTableWidget& list = *InfoListEditor;
    const int frame = 2 * list.frameWidth();
    // The list's height is the sum of its row heights plus both frame edges, so every row shows
    // with no scroll bar.
    list.setFixedHeight(list.verticalHeader()->length() + frame);
    // The keys on one line each, in whatever font and language: a column
    // of fixed width wrapped "erfasste Kanäle:" onto a second line.
    const int keys = std::max(kKeyColumnWidth, static_cast<const QAbstractItemView&>(list).sizeHintForColumn(0));
    list.setColumnWidth(0, keys);
    // A long line of channels widens the dialog rather than hiding its end.
    const QMargins margins = layout()->contentsMargins();
    const int values = static_cast<const QAbstractItemView&>(list).sizeHintForColumn(1);
    // With margins of 9 on each side, a frame of 2, keys of 100 and values of 400, the sum is 520,
    // and the dialog grows from 430 to 520.
    const int needed = margins.left() + frame + keys + values + margins.right();
    // Lifts the fixed size set by an earlier showEvent; without this, setFixedWidth and adjustSize
    // could not change the height.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedWidth(std::max(kWidth, needed));
    adjustSize();
}

void TMeasInfoDlg::showEvent(QShowEvent* event)
{
    // Its size as it comes up (widened for its caption, held on the screen)
    // stays: the box is not resized, so no frame offers to maximise it.
    setFixedSize(size());
    QDialog::showEvent(event);
}

int TMeasInfoDlg::Finish(int result, TMultiFileDataStru& block)
{
    TMeasInfoChoice choice;
    // Reads the choices back from the controls; the returned value is what ApplyMeasInfoChoice
    // makes of the exec result.
    choice.Entry = view_.Fixed ? -1 : ComboBoxNorm->currentIndex();
    choice.A8Checked = CheckBoxA8->isChecked();
    choice.ExposureMinutes = ExposureMinutes;
    const TMeasInfoServices s = services();
    TMeasInfoTargets targets;
    targets.Config = s.Config;
    targets.Settings = s.Settings;
    targets.MainServices = s.MainServices;
    return ApplyMeasInfoChoice(result, view_, choice, weights(s), block, targets, texts_);
}

int TMeasInfoDlg::Execute(const std::string& fileName, TMultiFileDataStru& block)
{
    Prepare(fileName, block);
    const int result = exec();
    return Finish(result, block);
}

void TMeasInfoDlg::OKBtnClick()
{
    done(MeasInfoEvaluate);
}

void TMeasInfoDlg::ReturnBtnClick()
{
    done(MeasInfoBack);
}

void TMeasInfoDlg::CancelBtnClick()
{
    done(MeasInfoCancel);
}

void TMeasInfoDlg::reject()
{
    // Escape and the title bar's close both come here, so they end the dialog exactly as the
    // cancel button does.
    done(MeasInfoCancel);
}

void TMeasInfoDlg::CheckBoxA8Click()
{
    // The minutes can be edited only while the box is checked.
    EditDauer->setEnabled(CheckBoxA8->isChecked());
}

void TMeasInfoDlg::EditDauerExit()
{
    // LeaveMinutesField decides both the minutes that are kept and the text the field shows. A
    // non-empty note means the typed text was refused, and the note is said on the field.
    const TMinutesLeft left = LeaveMinutesField(EditDauer->text().toStdString(), ExposureMinutes, 1, texts_);
    ExposureMinutes = left.Minutes;
    EditDauer->setText(qs(left.Shown));
    if (!left.Note.empty())
        SayFieldRefused(*EditDauer, qs(left.Note));
}

} // namespace kel
