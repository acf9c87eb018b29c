/*
 * Runs the export dialog and the export actions built on it: chart graphics, time series text,
 * characteristic values and spectrum workbooks. Each data export calls chooseChannelsAndRange,
 * which has prepare build State from the current data file and show it. The dialog then runs, and
 * on OK takeState reads the widgets back into State before the chosen channels and range are taken
 * from it. Each export kind remembers its last file in its own path member and stores that file's
 * folder in Settings afterwards. The RunDialog and AskFileName hooks, when set, take the place of
 * the modal dialogs. The free functions at the end bind main menu items to the global ExportForm.
 */
#include "tdui/ExportForm.h"
#include "tdwidgets/ButtonCommand.h"

#include "support/ErrorCode.h"
#include "support/Format.h"
#include "tddata/MainServices.h"
#include "tddata/RWBuf.h"
#include "tddata/TdIniFile.h"
#include "tddata/TraceData.h"
#include "tddata/Utility.h"
#include "tddiagram/DiaForm.h"
#include "tdview/ChartExport.h"
#include "tdview/OleModul.h"
#include "kelwidgets/FieldKind.h"
#include "tdwidgets/NumberField.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <new>

namespace kel {
namespace {

// The title of the data export's save dialog.
constexpr int kTextDataExportTitle = 3104;

// Converts a std::string for Qt widgets; fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The hourglass while an export writes.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // Copying is barred so that each override cursor set by the constructor is restored exactly
    // once, since Qt stacks override cursors.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Appends a trailing '/' to a non-empty folder, so "exp" becomes "exp/"; an empty folder stays
// empty. The trailing slash matters to askFile, which preselects a file name only when the path
// does not end in '/'.
std::string withSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
}

} // namespace

// Builds the range choice, the typed-range fields, the channel check list and the OK/Cancel
// buttons, then wires them to State. Whole is checked at first. The remembered paths are read only
// when Settings is present; otherwise they stay empty.
TExportForm::TExportForm(TExportServices services, char decimalSeparator, const TLangTable& texts, QWidget* parent)
    : QDialog(parent), Services(std::move(services)), decimalSeparator_(decimalSeparator), texts_(texts)
{
    auto* layout = new QVBoxLayout(this);

    auto* rangeGroup = new QGroupBox(Q(texts_.text(441)), this);
    auto* rangeLayout = new QVBoxLayout(rangeGroup);
    RangeWhole = new QRadioButton(Q(texts_.text(442)), rangeGroup);
    RangeCursor = new QRadioButton(Q(texts_.text(443)), rangeGroup);
    RangeGiven = new QRadioButton(Q(texts_.text(444)), rangeGroup);
    for (QRadioButton* b : {RangeWhole, RangeCursor, RangeGiven}) rangeLayout->addWidget(b);
    auto* choice = new QButtonGroup(this);
    // The button ids are the TExportRange values, so the click handler below can cast an id
    // straight back to a range.
    choice->addButton(RangeWhole, int(TExportRange::Whole));
    choice->addButton(RangeCursor, int(TExportRange::Cursor));
    choice->addButton(RangeGiven, int(TExportRange::Given));
    RangeWhole->setChecked(true);
    layout->addWidget(rangeGroup);

    givenGroup_ = new QGroupBox(Q(texts_.text(445)), this);
    auto* givenLayout = new QHBoxLayout(givenGroup_);
    EditXMin = new QLineEdit(givenGroup_);
    EditXMax = new QLineEdit(givenGroup_);
    givenLayout->addWidget(EditXMin);
    givenLayout->addWidget(EditXMax);
    layout->addWidget(givenGroup_);

    auto* chanGroup = new QGroupBox(Q(texts_.text(446)), this);
    auto* chanLayout = new QVBoxLayout(chanGroup);
    CheckListChan = new QListWidget(chanGroup);
    chanLayout->addWidget(CheckListChan);
    auto* allNone = new QHBoxLayout;
    auto* all = new QPushButton(Q(texts_.text(200)), chanGroup);
    auto* none = new QPushButton(Q(texts_.text(201)), chanGroup);
    allNone->addWidget(all);
    allNone->addWidget(none);
    chanLayout->addLayout(allNone);
    layout->addWidget(chanGroup);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Q(texts_.text(198)), QDialogButtonBox::AcceptRole);
    buttons->addButton(Q(texts_.text(161)), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addWidget(buttons);

    // Each range button stores its range in State when clicked, and the typed-range fields are
    // enabled only for Given.
    for (QAbstractButton* b : choice->buttons())
        BindButtonCommand(b, this, [this, id = choice->id(b)] {
            State.Range = static_cast<TExportRange>(id);
            givenGroup_->setEnabled(State.Range == TExportRange::Given);
        });
    // Checks or unchecks every item in the channel list; the all and none buttons share it.
    auto checkAll = [this](bool on) {
        for (int i = 0; i < CheckListChan->count(); ++i)
            CheckListChan->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(all, &QPushButton::clicked, this, [checkAll] { checkAll(true); });
    connect(none, &QPushButton::clicked, this, [checkAll] { checkAll(false); });
    // A range field left shows its value as read.
    for (QLineEdit* field : {EditXMin, EditXMax}) {
        // Both range fields get the decimal key filter with the dialog's separator, and leaving
        // one parses it at once through leaveRangeField.
        InstallNumberKeyFilter(field, TNumberFieldKind::Decimal, decimalSeparator_);
        connect(field, &QLineEdit::editingFinished, this, [this, field] { leaveRangeField(field); });
    }
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // A range field that reads as no number keeps the dialog open.
        if (!takeState())
            return;
        // After the accepted State is handed on, showState shows it again, and done(1) marks the
        // result as OK, which is the only value chooseChannelsAndRange treats as going on.
        AcceptExportDialog(State);
        showState();
        done(1);
    });
    // Cancel ends with 2, which callers treat like any other result but 1.
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(2); });

    setCaption(440);
    if (Services.Settings != nullptr) {
        PathGraphic = withSeparator(Services.Settings->GetPathExportDia());
        PathData = withSeparator(Services.Settings->GetPathExportData());
        PathValues = withSeparator(Services.Settings->GetPathExportResVal());
        // The workbook path starts in the data export folder, and AskWorkbookFile stores its
        // folder as the data export path too.
        PathWorkbook = PathData;
    }
}

void TExportForm::setCaption(int textNumber)
{
    setWindowTitle(Q(texts_.text(textNumber)));
}

void TExportForm::beep()
{
    if (Services.Beep) Services.Beep();
}

// Shows a numbered text, with the file on its own line after a CRLF when one is given. Without a
// main form nothing is shown.
void TExportForm::message(int textNumber, const std::string& file, uint8_t kind)
{
    if (Services.Main == nullptr) return;
    std::string text = texts_.text(textNumber);
    if (!file.empty()) text += "\r\n" + file;
    Services.Main->MessageDialog(text, kind, mbOK);
}

// Builds the box from the text, the file and a reason derived from the system error code, always
// as an error box.
void TExportForm::writeFailed(int textNumber, const std::string& file, int systemError)
{
    if (Services.Main == nullptr) return;
    Services.Main->MessageDialog(
        fileWriteFailureMessage(texts_.text(textNumber), file, fileWriteReason(systemError, texts_, file)), mkError,
        mbOK);
}

// Copies State into the widgets. The channel list is rebuilt from State.Channels in order, so list
// row i matches State.Channels[i]; takeState relies on that.
void TExportForm::showState()
{
    (State.Range == TExportRange::Cursor ? RangeCursor
     : State.Range == TExportRange::Given ? RangeGiven
                                           : RangeWhole)
        ->setChecked(true);
    RangeCursor->setEnabled(State.CursorChoiceEnabled);
    givenGroup_->setEnabled(State.Range == TExportRange::Given);
    EditXMin->setText(Q(State.XMinText));
    EditXMax->setText(Q(State.XMaxText));
    CheckListChan->clear();
    for (const TExportChannel& c : State.Channels) {
        auto* item = new QListWidgetItem(Q(c.Caption), CheckListChan);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.Checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Reads the widgets back into State. It returns false only when Given is chosen and a changed
// range field does not read as a number.
bool TExportForm::takeState()
{
    State.Range = RangeCursor->isChecked() ? TExportRange::Cursor
                  : RangeGiven->isChecked() ? TExportRange::Given
                                            : TExportRange::Whole;
    // A field typed into and not left (OK by Return) is read as if left;
    // one still showing the prepared text keeps its exact value.
    bool read = true;
    // Only a field whose text differs from the prepared text is parsed again. The call comes
    // before "&& read" so that the second field is still parsed after the first one fails.
    for (QLineEdit* field : {EditXMin, EditXMax})
        if (field->text().toStdString() != (field == EditXMax ? State.XMaxText : State.XMinText))
            read = leaveRangeField(field) && read;
    // Bounded by both counts so a list and a State that differ in length cannot index past either.
    for (int i = 0; i < CheckListChan->count() && i < static_cast<int>(State.Channels.size()); ++i)
        State.Channels[static_cast<std::size_t>(i)].Checked = CheckListChan->item(i)->checkState() == Qt::Checked;
    // A bad field blocks OK only for a typed range; with Whole or Cursor chosen, text that is no
    // number in XMin still lets the dialog close.
    return read || State.Range != TExportRange::Given;
}

// Parses one field into State through LeaveExportRangeField, then writes State's text for that end
// back into the field. A refused entry is reported at the field. Returns whether it read as a
// number.
bool TExportForm::leaveRangeField(QLineEdit* field)
{
    const bool max = field == EditXMax;
    const bool read = LeaveExportRangeField(State, max, field->text().toStdString(), decimalSeparator_);
    field->setText(Q(max ? State.XMaxText : State.XMinText));
    if (!read)
        SayFieldRefused(*field, Q(texts_.text(kTextNoNumber)));
    return read;
}

// Selects file 0 and collects the direction and caption of at most six channels; a count of 9
// gives 6 and a negative count gives 0. The previous State goes into PrepareExportDialog along
// with the new sources. The result is shown at once.
void TExportForm::prepare(const TDiaSetup& setup, const std::array<TCursorData, 2>& cursorX, double wholeMin,
                          double wholeMax)
{
    // Callers check Services.Data for null before calling this; it is dereferenced unchecked here.
    TDataModul& data = *Services.Data;
    data.SetCurrentFile(0);
    std::vector<TExportChannelSource> channels;
    const int32_t count = std::clamp(data.GetChannelCount(), 0, 6);
    const TMeasFileInfo& file = data.CurData.Files[0];
    for (int32_t row = 0; row < count; ++row) {
        TExportChannelSource c;
        c.Direction = file.ChanInfo[static_cast<std::size_t>(row)].Direction;
        data.GetChannelCaption(row, data.CurData, c.Caption);
        channels.push_back(std::move(c));
    }
    State = PrepareExportDialog(channels, setup, cursorX, wholeMin, wholeMax, State, decimalSeparator_);
    showState();
}

int TExportForm::runDialog()
{
    // The RunDialog hook, when set, replaces the modal exec and supplies the result.
    if (RunDialog) return RunDialog(*this);
    return exec();
}

// Returns 1 to go on and 0 on cancel or when no channel is checked. It returns errNoValidData,
// after telling the user, when State yields no valid range. Callers return any value but 1
// unchanged.
int TExportForm::chooseChannelsAndRange(const TDiaSetup& setup, const std::array<TCursorData, 2>& cursorX,
                                        double wholeMin, double wholeMax, std::vector<uint8_t>& channels,
                                        double& x0, double& x1)
{
    prepare(setup, cursorX, wholeMin, wholeMax);
    if (runDialog() != 1) return 0;
    channels = CheckedDirections(State);
    if (channels.empty()) return 0;
    if (!ExportRangeOf(State, x0, x1)) {
        message(459, "", mkInformation);
        return errNoValidData;
    }
    return 1;
}

// Returns the chosen save path, or an empty string on cancel; the AskFileName hook replaces the Qt
// dialog when set.
std::string TExportForm::askFile(const TSaveFileRequest& request)
{
    if (AskFileName) return AskFileName(request);
    QFileDialog dialog(this, Q(request.Title), Q(request.Path));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(Q(request.Filter));
    dialog.setDefaultSuffix(Q(request.DefaultSuffix));
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    // A path naming a file is preselected, while a folder path ending in '/' only opens the dialog
    // there.
    if (!request.Path.empty() && request.Path.back() != '/') dialog.selectFile(Q(request.Path));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

// Always returns errOk; a missing or hidden diagram and a failed write are reported in boxes only.
int TExportForm::ExportGraphic(TDiaForm* diagram)
{
    if (diagram == nullptr || !diagram->isVisible()) {
        beep();
        message(447, "", mkInformation);
        return errOk;
    }
    TSaveFileRequest request;
    request.Title = GraphicExportTitle(diagram->Setup.Kind, texts_);
    request.Filter = texts_.text(449) + " (*.svg *.png *.pdf)";
    request.DefaultSuffix = "svg";
    request.Path = PathGraphic;
    const std::string chosen = askFile(request);
    if (chosen.empty()) return errOk;
    const std::string file = ChartFileNameWithExtension(chosen);
    // The full file is kept, so the next graphic export preselects it; Settings gets only its
    // folder below.
    PathGraphic = file;
    int r;
    int systemError = 0;
    {
        // Scoped so the hourglass is gone before the result box appears.
        BusyCursor busy;
        r = diagram->SaveChartAs(file, ChartExportWidthInch, ChartExportHeightInch, &systemError);
    }
    if (r != 0) {
        beep();
        writeFailed(451, file, systemError);
    } else {
        message(450, file, mkInformation);
    }
    if (Services.Settings != nullptr) Services.Settings->SetPathExportDia(FolderOf(file));
    return errOk;
}

// Unlike the other exports, returns the export's own result code, or chooseChannelsAndRange's code
// when the dialog does not go on.
int TExportForm::ExportTimeData(TDiaSetup setup, std::array<TCursorData, 2> cursorX)
{
    setCaption(440);
    if (!IsTimeDataExportKind(setup.Kind) || Services.Data == nullptr || Services.RWBuf == nullptr) return errOk;
    double t0 = 0.0, t1 = 0.0;
    Services.Data->GetTimeRange(t0, t1);
    std::vector<uint8_t> channels;
    double x0 = 0.0, x1 = 0.0;
    if (const int go = chooseChannelsAndRange(setup, cursorX, t0, t1, channels, x0, x1); go != 1) return go;
    // A range that holds no sample (typed beside the data) is told before a
    // file is asked for, so that nothing is chosen, written or called done.
    int32_t inFile0 = 0, inFile1 = 0, file0 = 0, file1 = 0;
    if (Services.Data->CountSamplesInRange(inFile0, inFile1, x0, x1, file0, file1) <= 0) {
        message(459, "", mkInformation);
        return errNoValidData;
    }
    TSaveFileRequest request;
    request.Title = texts_.text(kTextDataExportTitle);
    request.Filter = texts_.text(452) + " (*.txt)";
    request.DefaultSuffix = "txt";
    request.Path = PathData;
    const std::string file = askFile(request);
    if (file.empty()) return errOk;
    // Kept before the write, so a failed export still proposes this file next time.
    PathData = file;
    int r;
    {
        BusyCursor busy;
        r = Services.Data->ExportTimeSeries(*Services.RWBuf, Services.LoadAllData, file,
                                             static_cast<int32_t>(channels.size()), channels, x0, x1, bkSignal,
                                             false, false, Services.Progress, false);
    }
    // An empty range and a cancel were told already; a cache that could not
    // be loaded is told below, with the export file.
    if (r != errOk && r != errNoValidData && r != errUserAbort) {
        beep();
        // The box says why: a full disk, a refused folder, a missing cache.
        if (r == errFileWrite || r == errDiskFull) {
            writeFailed(454, file, Services.Data->LastWriteError);
        } else if (Services.Main != nullptr) {
            // The cache files could not be loaded or read: the file in work
            // too, and the cache folder when its disk lacked the room.
            const TCacheStepBox box =
                CacheStepBox(r, CurrentFilePath(Services.Data->CurData), *Services.RWBuf, texts_);
            Services.Main->MessageDialog(
                fileWriteFailureMessage(texts_.text(454), file, errorCodeText(box.Code, texts_)) +
                    (box.Detail.empty() ? "" : "\r\n" + box.Detail),
                mkError, mbOK);
        }
    } else if (r == errOk) {
        message(453, file, mkInformation);
    }
    // The folder is stored whatever the result, including a failure or an abort.
    if (Services.Settings != nullptr) Services.Settings->SetPathExportData(FolderOf(file));
    return r;
}

// Needs loaded data and valid summary values; without them it beeps and informs instead. Always
// returns errOk.
int TExportForm::ExportCharValues()
{
    if (Services.Data == nullptr || Services.RWBuf == nullptr) return errOk;
    TDataModul& data = *Services.Data;
    if (!data.CurData.SumValid) {
        beep();
        message(455, "", mkInformation);
        return errOk;
    }
    TSaveFileRequest request;
    request.Title = texts_.text(456);
    request.Filter = texts_.text(452) + " (*.txt)";
    request.DefaultSuffix = "txt";
    request.Path = PathValues;
    const std::string file = askFile(request);
    if (file.empty()) return errOk;
    PathValues = file;
    int r;
    {
        BusyCursor busy;
        // A norm value of 100 takes ExportKBValues, which uses the shared buffer; any other value
        // takes ExportKennValues.
        r = data.GetBewertNorm() == 100 ? data.ExportKBValues(*Services.RWBuf, file) : data.ExportKennValues(file);
    }
    if (r != errOk) {
        beep();
        // Write errors show the system reason from LastWriteError; other codes get a read-failure
        // text built from the data.
        if (r == errGeneral || r == errFileWrite)
            writeFailed(458, file, data.LastWriteError);
        else if (Services.Main != nullptr)
            Services.Main->MessageDialog(CharValueReadFailure(data, file, r, texts_), mkError, mbOK);
    } else {
        message(457, file, mkInformation);
    }
    if (Services.Settings != nullptr) Services.Settings->SetPathExportResVal(FolderOf(file));
    return errOk;
}

// Proposes a file from the last workbook path and the sheet name, and adds the workbook extension
// to the choice. Returns an empty string on cancel and then changes no path.
std::string TExportForm::AskWorkbookFile(int titleText, const std::string& sheetName)
{
    TSaveFileRequest request;
    request.Title = texts_.text(titleText);
    request.Filter = "Excel (*.xlsx)";
    request.DefaultSuffix = "xlsx";
    request.Path = WorkbookProposal(PathWorkbook, sheetName);
    const std::string chosen = askFile(request);
    if (chosen.empty()) return {};
    const std::string file = WorkbookFileNameWithExtension(chosen);
    PathWorkbook = file;
    if (Services.Settings != nullptr) Services.Settings->SetPathExportData(FolderOf(file));
    return file;
}

// Requires a kind 2 diagram, data, the buffer and the Ole module, and beeps otherwise. The sheet
// is named after the measurement file's stem, so "run7.dat" gives "run7".
int TExportForm::ExportSpectrumToExcel(TDiaSetup setup, std::array<TCursorData, 2> cursorX, bool thirdOctave)
{
    setCaption(460);
    if (setup.Kind != 2 || Services.Data == nullptr || Services.RWBuf == nullptr || Services.Ole == nullptr) {
        beep();
        return errOk;
    }
    TDataModul& data = *Services.Data;
    double f0 = 0.0, f1 = 0.0;
    data.GetSpectrumRange(f0, f1);
    std::vector<uint8_t> channels;
    double x0 = 0.0, x1 = 0.0;
    if (const int go = chooseChannelsAndRange(setup, cursorX, f0, f1, channels, x0, x1); go != 1) return go;
    std::string sheet;
    data.GetMeasFileName(sheet);
    sheet = std::filesystem::path(sheet).stem().string();
    if (thirdOctave) {
        // The range's ends widen to the edges of the bands that hold them;
        // an end above the highest band stays as it is.
        const double df = data.CurData.CurveStep;
        int32_t band = 0;
        TThirdOctaveBand edges;
        // A result of 0 means the end lies in a band, and its edge replaces the end.
        if (FindThirdOctaveBand(df, x0, band, edges) == 0) x0 = edges.Lower;
        if (FindThirdOctaveBand(df, x1, band, edges) == 0) x1 = edges.Upper;
    }
    const std::string workbook = AskWorkbookFile(460, sheet);
    if (workbook.empty()) return errOk;
    TDoubleArray buffer;
    // The 65536-value buffer is allocated before any workbook is opened, so a memory failure
    // leaves nothing to disconnect.
    try {
        buffer.assign(65536, 0.0);
    } catch (const std::bad_alloc&) {
        return errNoMemory;
    }
    TOleModul& ole = *Services.Ole;
    BusyCursor busy;
    ole.SetNextFile(workbook);
    // A sheet that cannot be opened disconnects at once and returns the open's code.
    int r = ole.OpenNewWorksheet(sheet);
    if (r != 0) {
        ole.DisconnectAll();
        return r;
    }
    const auto& headings = SpectrumSheetHeadings();
    // Headings go into row 1, the frequencies into column 1 from row 2, and each channel into its
    // own column from row 2. A column of 0 skips the channel, and the first nonzero code stops all
    // further writing.
    r = ole.WriteRow(1, 1, sheet, headings.data(), static_cast<int32_t>(headings.size()));
    int32_t count = 0;
    if (r == 0) r = data.GetSpectrumFreqs(thirdOctave, count, x0, x1, buffer);
    if (r == 0) r = ole.WriteColumn(1, 2, sheet, buffer.data(), count);
    for (std::size_t i = 0; r == 0 && i < channels.size(); ++i) {
        const int32_t column = SpectrumSheetColumn(channels[i]);
        if (column == 0) continue;
        r = data.GetSpectrumValues(*Services.RWBuf, channels[i], 2, x0, x1, setup.Weighted, false, thirdOctave,
                                   count, buffer);
        if (r == 0) r = ole.WriteColumn(column, 2, sheet, buffer.data(), count);
    }
    // DisconnectAll runs after every attempt; its own result is returned only when every write
    // succeeded.
    const int written = ole.DisconnectAll();
    return r != 0 ? r : written;
}

} // namespace kel

namespace kel {

// Reads the X position readouts of both diagram cursors, formatted with the given separator.
std::array<TCursorData, 2> DiaCursorX(const TDiaForm& diagram, char decimalSeparator)
{
    std::array<TCursorData, 2> x{};
    for (std::size_t i = 0; i < 2; ++i)
        x[i] = CursorXReadout(diagram.CursorActive[i], diagram.CursorPos[i].X, decimalSeparator);
    return x;
}

// The globals are checked when an item is clicked, not when it is bound. ExportGraphic gets
// DiaForm even when it is null, since it reports that case itself.
void BindExportMenu(TMainForm& mainForm, char decimalSeparator)
{
    mainForm.BindItem("DatenExportItem", [decimalSeparator] {
        if (kel::ExportForm != nullptr && kel::DiaForm != nullptr)
            kel::ExportForm->ExportTimeData(kel::DiaForm->Setup, DiaCursorX(*kel::DiaForm, decimalSeparator));
    });
    mainForm.BindItem("AcExportGraphic", [] {
        if (kel::ExportForm != nullptr) kel::ExportForm->ExportGraphic(kel::DiaForm);
    });
    mainForm.BindItem("KennValExportItem", [] {
        if (kel::ExportForm != nullptr) kel::ExportForm->ExportCharValues();
    });
}

// False when there is no main form or no open handler; otherwise the handler's own result.
bool TMainFormOpener::OpenDocument(const std::string& path)
{
    return kel::MainForm != nullptr && kel::MainForm->OpenDocument && kel::MainForm->OpenDocument(path);
}

} // namespace kel
