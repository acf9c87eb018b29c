/*
 * Edits and selects project templates. TProjektTemplateForm shows a template's class and up to
 * MaxReportItems labels in a modal dialog that works on a copy, work_. Its EditTemplate and
 * NewTemplate flows load or create a .pvd file, run that dialog and save through writeTemplate,
 * which also builds the Word document. TSelProjektTemplForm keeps the active template of each
 * vibration class in Active: it loads the names from the settings when constructed, refills its
 * lists on each Execute and stores the choice back on Ok. writeTemplate passes each template it
 * writes to the selection form's Active.
 */
#include "tdui/ProjektForms.h"

#include "ProjektFormsCommon.h"

#include "support/ErrorCode.h"
#include "tddata/MainServices.h"
#include "tddata/TdIniFile.h"
#include "tddata/Utility.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"
#include "tdview/FileDialogRules.h"
#include "tdwidgets/DialogModul.h"
#include "tdwidgets/StoredTextGuard.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kel {

using namespace projekt_forms;

TProjektTemplateForm* ProjektTemplateForm = nullptr;
TSelProjektTemplForm* SelProjektTemplForm = nullptr;

namespace {

// Indexes into the language table given to each form.
constexpr int kTextTemplateCaption = 400;
constexpr int kTextClass = 320;
constexpr int kTextDoc = 321;
constexpr int kTextLabels = 401;
constexpr int kTextField = 402;
constexpr int kTextLabel = 403;
constexpr int kTextApply = 160;
constexpr int kTextCancelEdit = 161;
constexpr int kTextOpenTemplate = 415;
constexpr int kTextReadError = 416;
constexpr int kTextWriteError = 417;
constexpr int kTextSaveTemplate = 418;
constexpr int kTextReallyCancel = 419;
constexpr int kTextSelCaption = 600;
constexpr int kTextSelGroup = 601;
constexpr int kTextSelNew = 602;
constexpr int kTextOk = 198;
constexpr int kTextCancel = 199;
// One label text per class, in the order of the Lists rows.
constexpr int kClassLabelTexts[TemplateClassCount] = {273, 274, 304};

} // namespace

// ---- The template dialog and its operations ----

TProjektTemplateForm::TProjektTemplateForm(QWidget* owner, const std::string& programFolder, const TLangTable& texts)
    : QDialog(owner), programFolder_(programFolder), texts_(texts)
{
    setObjectName(QStringLiteral("ProjektTemplateForm"));
    setWindowTitle(qs(texts_.text(kTextTemplateCaption)));
    ComboBoxClass = new QComboBox(this);
    ComboBoxClass->setEditable(false);
    for (int c = 0; c < TemplateClassCount; ++c)
        ComboBoxClass->addItem(qs(VibClassName(c, ProgramSpeaksGerman(texts_))));
    EditDoc = new QLineEdit(this);
    EditDoc->setReadOnly(true);
    // One row per report item: column 0 names the field, column 1 holds the editable label.
    ValueList = new QTableWidget(MaxReportItems, 2, this);
    ValueList->setHorizontalHeaderLabels(
        {qs("      " + texts_.text(kTextField)), qs("      " + texts_.text(kTextLabel))});
    ValueList->verticalHeader()->hide();
    ValueList->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < MaxReportItems; ++row) {
        auto* key = new QTableWidgetItem(qs(texts_.text(kTextField) + " " + std::to_string(row + 1)));
        // With only ItemIsEnabled, the field-name cell can be neither edited nor selected.
        key->setFlags(Qt::ItemIsEnabled);
        ValueList->setItem(row, 0, key);
        // Every label cell gets an item, so item(row, 1) is never null in ValueListExit or
        // ExecuteTemplateDialog.
        ValueList->setItem(row, 1, new QTableWidgetItem);
    }
    // A label is kept in the template file as typed, up to the room of its value.
    GuardStoredTextColumn(ValueList, 1, ProjectTextFits, texts_);
    ButtonOk = new QPushButton(qs(texts_.text(kTextApply)), this);
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(qs(texts_.text(kTextCancelEdit)), this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(qs(texts_.text(kTextClass)), this), 0, 0);
    grid->addWidget(ComboBoxClass, 0, 1);
    grid->addWidget(new QLabel(qs(texts_.text(kTextDoc)), this), 1, 0);
    grid->addWidget(EditDoc, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(qs(texts_.text(kTextLabels)), this));
    layout->addWidget(ValueList);
    layout->addLayout(buttons);
    resize(460, 560);

    connect(ComboBoxClass, &QComboBox::activated, this, &TProjektTemplateForm::ComboBoxClassExit);
    // Both Exit handlers copy the combo and the table into work_ before the dialog closes with 1.
    connect(ButtonOk, &QPushButton::clicked, this, [this] {
        ComboBoxClassExit();
        ValueListExit();
        done(1);
    });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TProjektTemplateForm::ComboBoxClassExit()
{
    const int index = ComboBoxClass->currentIndex();
    // An invalid index, such as -1 on an empty combo, gives class 0.
    work_.VibClass = index >= 0 && index < TemplateClassCount ? static_cast<TVibClass>(index) : 0;
}

void TProjektTemplateForm::ValueListExit()
{
    std::vector<std::string> values;
    for (int row = 0; row < MaxReportItems; ++row)
        values.push_back(ValueList->item(row, 1)->text().toStdString());
    // CloseTemplateGaps may rewrite values and yields the item count. The table is refilled from
    // the rewritten values, so it shows exactly what work_ holds.
    work_.ItemCount = CloseTemplateGaps(values);
    for (int row = 0; row < MaxReportItems; ++row) {
        const auto i = static_cast<std::size_t>(row);
        ValueList->item(row, 1)->setText(qs(values[i]));
        // Each item takes the label as its Key and an empty second field, for all MaxReportItems
        // rows.
        work_.Items[i] = {values[i], ""};
    }
}

// Returns 2 unless the dialog ends with 1. A class outside the list is reset to 0 and counted as a
// change. Otherwise changed compares only class, item count and keys; going from 3 items to 2 sets
// it. t is overwritten with work_ only when something changed.
int TProjektTemplateForm::ExecuteTemplateDialog(TProjektTemplateData& t, bool classChangeAllowed, bool& changed)
{
    changed = false;
    ComboBoxClass->setEnabled(classChangeAllowed);
    EditDoc->setText(qs(t.TemplateDoc));
    bool classFixed = false;
    if (t.VibClass >= TemplateClassCount) {
        t.VibClass = 0;
        classFixed = true;
    }
    ComboBoxClass->setCurrentIndex(t.VibClass);
    for (int row = 0; row < MaxReportItems; ++row)
        ValueList->item(row, 1)->setText(row < t.ItemCount ? qs(t.Items[static_cast<std::size_t>(row)].Key) : QString());
    // work_ is copied after the widgets are filled, so fields the dialog does not show, such as
    // TemplateDoc, carry over.
    work_ = t;
    if (runModal(RunModal, *this) != 1)
        return 2;
    changed = classFixed || work_.VibClass != t.VibClass || work_.ItemCount != t.ItemCount;
    for (int i = 0; i < MaxReportItems && !changed; ++i)
        changed = work_.Items[static_cast<std::size_t>(i)].Key != t.Items[static_cast<std::size_t>(i)].Key;
    if (changed)
        t = work_;
    return 1;
}

std::string TProjektTemplateForm::GetTemplateDocPath(const TProjektData& p) const
{
    // The document name is resolved against the program folder.
    return kel::GetTemplateDocPath(programFolder_, p.TemplateDoc);
}

// TemplateDoc is named after the file first, so the Word document and the template file agree.
// Returns 1 when the document builder fails, the save error code when the file cannot be written,
// and errOk otherwise. Only a successful write reaches the selection form's Active.
int TProjektTemplateForm::writeTemplate(const std::string& file, TProjektTemplateData& t)
{
    t.TemplateDoc = TemplateWordDocName(file);
    if (CreateWordTemplateDoc && CreateWordTemplateDoc(file, t) != 0)
        return 1; // nothing written; the document's builder has said why
    const int written = SaveTemplateFile(file, t);
    if (written != errOk) {
        showError(texts_.text(kTextWriteError), written, file);
        return written;
    }
    if (kel::SelProjektTemplForm != nullptr)
        TemplateWritten(kel::SelProjektTemplForm->Active, file, t);
    return errOk;
}

// Always returns 0. The class is fixed while editing. The file is rewritten when the dialog
// changed it, or when its Word document is missing from the program folder.
int TProjektTemplateForm::EditTemplate()
{
    if (kel::DialogModul == nullptr)
        return 0;
    std::string file = programFolder_ + "*.pvd";
    if (!kel::DialogModul->ExecuteOpen(texts_.text(kTextOpenTemplate), false, file, pfkTemplate))
        return 0;
    TProjektTemplateData t;
    const int read = LoadTemplateFile(file, t);
    if (read != errOk) {
        showError(texts_.text(kTextReadError), read, file);
        return 0;
    }
    bool changed = false;
    if (ExecuteTemplateDialog(t, false, changed) != 1)
        return 0;
    if (changed || !QFileInfo::exists(qs(programFolder_ + TemplateWordDocName(file))))
        writeTemplate(file, t);
    return 0;
}

// Returns 0 only after a successful write. Cancelling the dialog, leaving it unchanged, lacking
// DialogModul, or cancelling the save dialog without choosing Retry all give -1. The save dialog
// is offered again for as long as the user answers Retry.
int TProjektTemplateForm::NewTemplate()
{
    TProjektTemplateData t;
    bool changed = false;
    if (ExecuteTemplateDialog(t, true, changed) != 1 || !changed || kel::DialogModul == nullptr)
        return -1;
    std::string file = programFolder_ + "*.pvd";
    while (!kel::DialogModul->ExecuteSave(texts_.text(kTextSaveTemplate), false, file, pfkTemplate)) {
        if (kel::MainForm == nullptr ||
            kel::MainForm->MessageDialog(texts_.text(kTextReallyCancel), mkWarning, mbRetry | mbCancel) != mrRetry)
            return -1;
    }
    return writeTemplate(file, t) == errOk ? 0 : -1;
}

// ---- The choice of the active templates ----

TSelProjektTemplForm::TSelProjektTemplForm(QWidget* owner, const std::string& programFolder,
                                           const TTdIniFile* settings, const TLangTable& texts)
    : QDialog(owner), programFolder_(programFolder), settings_(settings), texts_(texts)
{
    setObjectName(QStringLiteral("SelProjektTemplForm"));
    setWindowTitle(qs(texts_.text(kTextSelCaption)));
    auto* group = new QGroupBox(qs(texts_.text(kTextSelGroup)), this);
    auto* grid = new QGridLayout(group);
    // One combo per class, kept in Lists at the class's index and shown in row c.
    for (int c = 0; c < TemplateClassCount; ++c) {
        Lists[static_cast<std::size_t>(c)] = new QComboBox(group);
        Lists[static_cast<std::size_t>(c)]->setEditable(false);
        Lists[static_cast<std::size_t>(c)]->setMinimumWidth(220);
        grid->addWidget(new QLabel(qs(texts_.text(kClassLabelTexts[c]) + ":"), group), c, 0);
        grid->addWidget(Lists[static_cast<std::size_t>(c)], c, 1);
    }
    ButtonNew = new QPushButton(qs(texts_.text(kTextSelNew)), this);
    ButtonOk = new QPushButton(qs(texts_.text(kTextOk)), this);
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(qs(texts_.text(kTextCancel)), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonNew);
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(ButtonOk, &QPushButton::clicked, this, &TSelProjektTemplForm::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
    // A template created here reaches this form's Active through writeTemplate.
    connect(ButtonNew, &QPushButton::clicked, this, [] {
        if (kel::ProjektTemplateForm != nullptr)
            kel::ProjektTemplateForm->NewTemplate();
    });

    // Without settings, each name stays empty.
    std::array<std::string, TemplateClassCount> names;
    for (int c = 0; c < TemplateClassCount; ++c)
        if (settings_ != nullptr)
            names[static_cast<std::size_t>(c)] = settings_->GetProjektTemplate(static_cast<uint8_t>(c));
    // Each template that fails to load is reported as an error; construction still completes.
    for (const TTemplateFailure& f : InitActiveTemplates(Active, programFolder_, names, texts_))
        showError(texts_.text(kTextOpenTemplate), f.Code, f.Path);
}

void TSelProjektTemplForm::FillTemplateLists()
{
    const auto lists = kel::FillTemplateLists(programFolder_, Active);
    for (std::size_t c = 0; c < lists.size(); ++c) {
        QComboBox* box = Lists[c];
        box->clear();
        for (const std::string& name : lists[c].Names)
            box->addItem(qs(name));
        // The list's own selection is used, otherwise the first name, otherwise none (-1).
        box->setCurrentIndex(lists[c].Selected >= 0 ? lists[c].Selected : (box->count() > 0 ? 0 : -1));
        // A class without any template file keeps its template; its empty
        // list says so.
        box->setPlaceholderText(qs(UnknownText));
        // An empty list is disabled so it cannot be chosen.
        box->setEnabled(box->count() > 0);
    }
}

// Always returns 0; any choice takes effect in ButtonOkClick, not from the dialog's result.
int TSelProjektTemplForm::Execute()
{
    FillTemplateLists();
    runModal(RunModal, *this);
    return 0;
}

void TSelProjektTemplForm::ButtonOkClick()
{
    std::array<std::string, TemplateClassCount> chosen;
    // An empty list gives an empty name, and a current index of -1 is read as the first entry.
    for (std::size_t c = 0; c < chosen.size(); ++c)
        if (Lists[c]->count() > 0)
            chosen[c] = Lists[c]->itemText(std::max(Lists[c]->currentIndex(), 0)).toStdString();
    const auto failures =
        AcceptTemplateChoice(Active, programFolder_, chosen, [this](int c, const std::string& name) {
            // Each accepted class is stored under its index in the settings when settings exist.
            if (settings_ != nullptr)
                settings_->SetProjektTemplate(static_cast<uint8_t>(c), name);
        });
    for (const TTemplateFailure& f : failures)
        showError(texts_.text(kTextOpenTemplate), f.Code, f.Path);
    // On any failure the dialog stays open after the errors, so the user can choose again.
    if (failures.empty())
        done(1);
}

} // namespace kel
