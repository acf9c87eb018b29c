/*
 * Builds the dialogs for weighting definitions. One set of data fields (name, comment, class, Ti,
 * norm, per-axis weightings, hardware filter) serves both an editable dialog and a display-only
 * list window; a small separate dialog edits a minute value. The edit dialog passes each user
 * choice to its editor object and then redraws the dependent controls from that object's state.
 * The list window shows the selected definition and, for a new or changed entry, calls
 * EditDefinition before handing the result to its list object. Each dialog is loaded by Prepare,
 * run with exec and read back by Finish, and Execute runs these three in order.
 */
#include "tdwidgets/WeightForms.h"
#include "tdview/MeasInfo.h"
#include "kelwidgets/FieldKind.h"


#include "tddata/MainServices.h"
#include "tdwidgets/ButtonCommand.h"
#include "tdwidgets/NumberField.h"
#include "tdwidgets/StoredTextGuard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace kel {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Rows the definitions list shows without scrolling (all of a usual set);
// more scroll, so that the window stays on a 1280 x 800 screen.
constexpr int kDefinitionListRows = 10;

QPushButton* makeButton(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

// A titled group of radio buttons numbered from 0; a blank item gets the
// widget `beside` next to it.
QGroupBox* radioGroup(const QString& title, const QStringList& items, QButtonGroup*& buttons,
                      QWidget* beside = nullptr)
{
    // The box owns both its layout and its button group.
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    buttons = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i]);
        // The id equals the item's index, so the editor's option numbers map directly to buttons;
        // for example, the blank fourth Ti item has id 3.
        buttons->addButton(radio, i);
        // A blank item that has no widget beside it still gets a plain radio button of its own.
        if (items[i].isEmpty() && beside != nullptr) {
            auto* row = new QHBoxLayout;
            row->addWidget(radio);
            row->addWidget(beside);
            layout->addLayout(row);
        } else {
            layout->addWidget(radio);
        }
    }
    return box;
}

// Shows a definition's choice; the choice's command is the user's alone.
void checkRadio(QButtonGroup* buttons, int id)
{
    // An id with no button changes nothing, so the previously checked button stays shown.
    if (QAbstractButton* b = buttons->button(id)) {
        const QSignalBlocker block(b);
        b->setChecked(true);
    }
}

const QStringList kTypItems{"GK", "HA", "BL"};
// The blank last item (id 3) is the user's own Ti, and EditUserTi is placed beside it.
const QStringList kTiItems{"0.125 s", "1.0 s", "8.0 s", ""};

} // namespace

// ---------------------------------------------------------------- fields

void TWeightDataFields::CreateDataFields(const TLangTable& texts)
{
    // The widgets are created without a parent; BuildDataGroup must run afterwards to place them
    // into layouts, which gives them their parents.
    EditName = new QLineEdit;
    EditName->setObjectName("EditName");
    Label6 = new QLabel(q(texts.text(222)));
    MemoComment = new QPlainTextEdit;
    MemoComment->setObjectName("MemoComment");
    // Tab moves on to the next control, as in every other field; a tab
    // character has no place in a stored comment line.
    MemoComment->setTabChangesFocus(true);
    MemoComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EditUserTi = new QLineEdit;
    EditUserTi->setObjectName("EditUserTi");
    RadioGroupTyp = radioGroup(q(texts.text(228)), kTypItems, TypButtons);
    // This title is fixed text and is not taken from the language table.
    RadioGroupTi = radioGroup("Ti :", kTiItems, TiButtons, EditUserTi);
    HwFilterCheckBox = new QCheckBox(q(texts.text(230)));
}

QGroupBox* TWeightDataFields::BuildDataGroup(const TLangTable& texts, QWidget* norm,
                                             const std::array<QWidget*, 3>& weightings)
{
    // The caller receives this box back and keeps it; weightings are expected in X, Y, Z order.
    auto* normBox = new QGroupBox(q(texts.text(229)));
    auto* normLayout = new QFormLayout(normBox);
    // The norm widget fills a whole row, with no label.
    normLayout->addRow(norm);
    normLayout->addRow("X:", weightings[0]);
    normLayout->addRow("Y:", weightings[1]);
    normLayout->addRow("Z:", weightings[2]);
    normLayout->addRow(HwFilterCheckBox);

    GroupBoxData = new QGroupBox(q(texts.text(221)));
    auto* data = new QVBoxLayout(GroupBoxData);
    auto* nameRow = new QFormLayout;
    nameRow->addRow(q(texts.text(227)), EditName);
    data->addLayout(nameRow);
    data->addWidget(Label6);
    data->addWidget(MemoComment);
    auto* groups = new QHBoxLayout;
    groups->addWidget(RadioGroupTyp);
    groups->addWidget(RadioGroupTi);
    groups->addWidget(normBox);
    data->addLayout(groups);
    return normBox;
}

// ---------------------------------------------------------------- Ti

TEditTiForm::TEditTiForm(QWidget* parent, const TLangTable& texts) : QDialog(parent), texts_(texts)
{
    setObjectName("EditTiForm");
    Label1 = new QLabel;
    Label2 = new QLabel("[min]");
    Edit1 = new QLineEdit;
    Edit1->setObjectName("Edit1");
    // The field accepts whole-number keys only.
    InstallNumberKeyFilter(Edit1, TNumberFieldKind::Whole);
    ButtonOk = makeButton("ButtonOk", q(texts.text(198)));
    ButtonQuit = makeButton("ButtonQuit", q(texts.text(161)));
    auto* field = new QHBoxLayout;
    field->addWidget(Edit1);
    field->addWidget(Label2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonQuit);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Label1);
    all->addLayout(field);
    all->addLayout(buttons);
    // Leaving the field commits the typed minutes. OK commits them once more before closing, so
    // the value is taken even if editingFinished has not fired.
    connect(Edit1, &QLineEdit::editingFinished, this, &TEditTiForm::Edit1Exit);
    connect(ButtonOk, &QPushButton::clicked, this, [this] {
        Edit1Exit();
        done(1);
    });
    // Result 2 makes Finish leave the caller's minutes unchanged.
    connect(ButtonQuit, &QPushButton::clicked, this, [this] { done(2); });
}

void TEditTiForm::Prepare(const std::string& name, int32_t minutes)
{
    setWindowTitle(q(texts_.text(430)));
    Label1->setText(q(texts_.text(431) + "  " + name));
    // Minutes starts at the caller's value until Edit1Exit replaces it.
    Minutes = minutes;
    Edit1->setText(QString::number(minutes));
}

int TEditTiForm::Finish(int result, int32_t& minutes)
{
    // Only result 1 writes back. For example, Quit returns 2 and the minutes keep their old value.
    if (result == 1)
        minutes = Minutes;
    return result;
}

int TEditTiForm::Execute(const std::string& name, int32_t& minutes)
{
    Prepare(name, minutes);
    return Finish(exec(), minutes);
}

void TEditTiForm::Edit1Exit()
{
    // LeaveMinutesField decides both the value that is kept and the text shown. The field is
    // rewritten with that text, and a non-empty note is shown as a refusal.
    const TMinutesLeft left = LeaveMinutesField(Edit1->text().toStdString(), Minutes, 0, texts_);
    Minutes = left.Minutes;
    Edit1->setText(q(left.Shown));
    if (!left.Note.empty())
        SayFieldRefused(*Edit1, q(left.Note));
}

// ---------------------------------------------------------------- editor

TEditWeightForm::TEditWeightForm(QWidget* parent, const TLangTable& texts, char decimalSeparator)
    : QDialog(parent), editor_(decimalSeparator)
{
    setObjectName("EditWeightForm");
    setWindowTitle(q(texts.text(231)));
    CreateDataFields(texts);
    // The user Ti field accepts decimal keys with the program's separator.
    InstallNumberKeyFilter(EditUserTi, TNumberFieldKind::Decimal, decimalSeparator);
    // The length limit stops overlong typing at the key, while the guard still checks every other
    // rule of the name.
    EditName->setMaxLength(TWeightEditor::MaxNameLength);
    GuardStoredText(EditName, TWeightEditor::NameFits, texts);
    GuardStoredText(MemoComment, TWeightEditor::CommentFits, texts);
    ComboBoxNorm = new QComboBox;
    ComboBoxWx = new QComboBox;
    ComboBoxWy = new QComboBox;
    ComboBoxWz = new QComboBox;
    GroupBoxNorm = BuildDataGroup(texts, ComboBoxNorm, {ComboBoxWx, ComboBoxWy, ComboBoxWz});

    ButtonOk = makeButton("ButtonOk", q(texts.text(160)));
    ButtonQuit = makeButton("ButtonQuit", q(texts.text(161)));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonQuit);
    auto* all = new QVBoxLayout(this);
    all->addWidget(GroupBoxData);
    all->addLayout(buttons);

    // Each radio sends its id as the new class. Since the norm choices follow from the class, the
    // norm and weighting combos are rebuilt afterwards.
    for (QAbstractButton* b : TypButtons->buttons())
        BindButtonCommand(b, this, [this, id = TypButtons->id(b)] {
            editor_.SetClass(id);
            showNorms();
        });
    for (QAbstractButton* b : TiButtons->buttons())
        BindButtonCommand(b, this, [this, id = TiButtons->id(b)] {
            // The user Ti field is enabled only when the editor says so after the option change.
            editor_.SetTiOption(id);
            EditUserTi->setEnabled(editor_.UserTiEnabled());
        });
    // filling_ is set while showNorms or showWeightings rebuild the combos. clear and addItem emit
    // currentIndexChanged, and without this check the editor would receive the passing indices of
    // the rebuild as choices.
    connect(ComboBoxNorm, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_)
            return;
        editor_.SetNorm(i);
        showWeightings();
    });
    // Each connection captures its own axis by value: 0, 1, 2 for X, Y, Z.
    int axis = 0;
    for (QComboBox* box : {ComboBoxWx, ComboBoxWy, ComboBoxWz}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, axis](int i) {
            if (!filling_)
                editor_.SetWeighting(axis, i);
        });
        ++axis;
    }
    connect(EditUserTi, &QLineEdit::editingFinished, this, &TEditWeightForm::EditUserTiExit);
    // The name is taken when its field is left; the comment is taken only by ButtonOkClick.
    connect(EditName, &QLineEdit::editingFinished, this,
            [this] { editor_.LeaveName(EditName->text().toStdString()); });
    BindButtonCommand(HwFilterCheckBox, this, [this] { editor_.SetHwFilter(HwFilterCheckBox->isChecked()); });
    connect(ButtonOk, &QPushButton::clicked, this, &TEditWeightForm::ButtonOkClick);
    // Result 2 makes Finish return -1 and leaves the caller's definition untouched.
    connect(ButtonQuit, &QPushButton::clicked, this, [this] { done(2); });
}

void TEditWeightForm::Prepare(const TBewertDataStru& definition)
{
    editor_.Start(definition);
    // The fields are filled from the editor's result rather than from the argument, so they show
    // whatever Start made of the definition.
    const TBewertDataStru& d = editor_.Result();
    EditName->setText(q(d.Name));
    checkRadio(TypButtons, d.VibClass);
    checkRadio(TiButtons, d.TiOption);
    showTi();
    {
        const QSignalBlocker block(HwFilterCheckBox);
        HwFilterCheckBox->setChecked(d.HwFilter != 0);
    }
    // Whether the filter can be changed is decided by the editor, not by the stored value.
    HwFilterCheckBox->setEnabled(editor_.HwFilterEnabled());
    // The two stored comment parts are shown joined together as a single text.
    MemoComment->setPlainText(q(d.Comment1 + d.Comment2));
    // Also refills the weightings, because showNorms ends by calling showWeightings.
    showNorms();
}

int TEditWeightForm::Finish(int result, TBewertDataStru& definition)
{
    // Returns -1 for anything but OK and 0 for accepted, which matches the zero test in
    // TConfWeightWindow.
    if (result != 1)
        return -1;
    definition = editor_.Result();
    return 0;
}

int TEditWeightForm::Execute(int /*index*/, TBewertDataStru& definition)
{
    Prepare(definition);
    return Finish(exec(), definition);
}

void TEditWeightForm::showTi()
{
    EditUserTi->setText(q(editor_.UserTiText()));
    EditUserTi->setEnabled(editor_.UserTiEnabled());
}

void TEditWeightForm::showNorms()
{
    {
        // filling_ covers both the clear and the setCurrentIndex call, since each of them emits
        // currentIndexChanged.
        filling_ = true;
        ComboBoxNorm->clear();
        for (const auto& name : editor_.Norms().Names)
            ComboBoxNorm->addItem(q(name));
        ComboBoxNorm->setCurrentIndex(editor_.Norms().Selected);
        filling_ = false;
    }
    // Called after filling_ is reset; showWeightings sets and clears the flag itself.
    showWeightings();
}

void TEditWeightForm::showWeightings()
{
    filling_ = true;
    int axis = 0;
    for (QComboBox* box : {ComboBoxWx, ComboBoxWy, ComboBoxWz}) {
        box->clear();
        for (const auto& name : editor_.Weightings(axis).Names)
            box->addItem(q(name));
        box->setCurrentIndex(editor_.Weightings(axis).Selected);
        ++axis;
    }
    filling_ = false;
}

void TEditWeightForm::EditUserTiExit()
{
    // While the field is disabled, its text is not passed to the editor.
    if (!editor_.UserTiEnabled())
        return;
    const TUserTiLeft left = editor_.LeaveUserTi(EditUserTi->text().toStdString());
    EditUserTi->setText(q(left.Shown));
    // When the editor reports the value as held, the note it gives is shown at the field.
    if (left.Held)
        SayFieldRefused(*EditUserTi, q(editor_.UserTiHeldNote(left)));
}

void TEditWeightForm::ButtonOkClick()
{
    // The fields the user typed into last have not been left yet.
    editor_.LeaveName(EditName->text().toStdString());
    // Comment1 and Comment2 are split out of this single text by the editor, not by the form.
    editor_.LeaveComment(MemoComment->toPlainText().toStdString());
    // Checks for itself whether the field is enabled.
    EditUserTiExit();
    done(1);
}

// ---------------------------------------------------------------- list

TConfWeightWindow::TConfWeightWindow(TConfWeightForm& keeper, TMainServices* mainServices, QWidget* parent,
                                     const TLangTable& texts, char decimalSeparator)
    : QDialog(parent), list_(keeper, texts, decimalSeparator), mainServices_(mainServices)
{
    setObjectName("ConfWeightForm");
    setWindowTitle(q(texts.text(236)));
    resize(658, 520);
    Label1 = new QLabel(q(texts.text(220)));
    ListBoxBewertung = new QListWidget;
    ListBoxBewertung->setObjectName("ListBoxBewertung");
    CreateDataFields(texts);
    EditNorm = new QLineEdit;
    EditWx = new QLineEdit;
    EditWy = new QLineEdit;
    EditWz = new QLineEdit;
    // Display only, as the whole group: the definition is edited in its own
    // dialog ("Bearbeiten").
    for (QLineEdit* shown : {EditName, EditUserTi, EditNorm, EditWx, EditWy, EditWz})
        shown->setReadOnly(true);
    // Set apart from the loop because it is a QPlainTextEdit, not a QLineEdit.
    MemoComment->setReadOnly(true);
    GroupBox2 = BuildDataGroup(texts, EditNorm, {EditWx, EditWy, EditWz});
    // Display only: every control of the group is disabled with it.
    GroupBoxData->setEnabled(false);

    ButtonNew = makeButton("ButtonNew", q(texts.text(226)));
    ButtonEdit = makeButton("ButtonEdit", q(texts.text(225)));
    ButtonDelete = makeButton("ButtonDelete", q(texts.text(224)));
    ButtonClose = makeButton("ButtonClose", q(texts.text(223)));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ButtonNew, ButtonEdit, ButtonDelete})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Label1);
    all->addWidget(ListBoxBewertung, 1);
    all->addWidget(GroupBoxData);
    all->addLayout(buttons);

    // Row changes show the selection. FillList blocks this signal during a rebuild and calls
    // showSelection itself afterwards.
    connect(ListBoxBewertung, &QListWidget::currentRowChanged, this, &TConfWeightWindow::showSelection);
    connect(ButtonNew, &QPushButton::clicked, this, &TConfWeightWindow::ButtonNewClick);
    connect(ButtonEdit, &QPushButton::clicked, this, &TConfWeightWindow::ButtonEditClick);
    connect(ButtonDelete, &QPushButton::clicked, this, &TConfWeightWindow::ButtonDeleteClick);
    // Closes with result 7; Execute does not use the result.
    connect(ButtonClose, &QPushButton::clicked, this, [this] { done(7); });
}

void TConfWeightWindow::Execute()
{
    // Starts on the definition the keeper holds as current.
    FillList(list_.Keeper().CurrentIndex);
    exec();
}

void TConfWeightWindow::FillList(int index)
{
    {
        const QSignalBlocker blocker(ListBoxBewertung);
        ListBoxBewertung->clear();
        for (const auto& item : list_.Items())
            ListBoxBewertung->addItem(q(item));
        // Selected while signals are still blocked, so the row change does not trigger
        // showSelection here.
        ListBoxBewertung->setCurrentRow(index);
    }
    // Sized from its rows: the window grows to show them.
    const int rows = std::clamp(ListBoxBewertung->count(), 1, kDefinitionListRows);
    // Example: 4 rows of 18 pixels with a 1-pixel frame give 4 * 18 + 2 = 74. An empty list counts
    // as one row, and max(…, 1) covers a row height of zero or less; lists longer than 10 rows
    // scroll.
    ListBoxBewertung->setMinimumHeight(rows * std::max(ListBoxBewertung->sizeHintForRow(0), 1) +
                                       2 * ListBoxBewertung->frameWidth());
    if (ListBoxBewertung->currentItem() != nullptr)
        ListBoxBewertung->scrollToItem(ListBoxBewertung->currentItem());
    showSelection(index);
}

void TConfWeightWindow::showSelection(int index)
{
    TWeightShown s;
    // When Select fails, the fields keep showing the previous definition.
    if (!list_.Select(index, s))
        return;
    EditName->setText(q(s.Name));
    checkRadio(TypButtons, s.VibClass);
    checkRadio(TiButtons, s.TiOption);
    EditUserTi->setText(q(s.UserTiText));
    EditUserTi->setEnabled(s.UserTiEnabled);
    EditNorm->setText(q(s.NormText));
    EditWx->setText(q(s.WeightingTexts[0]));
    EditWy->setText(q(s.WeightingTexts[1]));
    EditWz->setText(q(s.WeightingTexts[2]));
    MemoComment->setPlainText(q(s.Comment));
    // Edit and Delete are offered only for entries the list object marks as editable.
    ButtonEdit->setEnabled(s.Editable);
    ButtonDelete->setEnabled(s.Editable);
    HwFilterCheckBox->setChecked(s.HwFilter);
}

void TConfWeightWindow::ButtonNewClick()
{
    TBewertDataStru def = list_.PrepareNew();
    // With no EditDefinition callback, or a non-zero (cancelled) result, nothing is added.
    if (!EditDefinition || EditDefinition(def) != 0)
        return;
    // The list is refilled only when Add returns a row of zero or more, and that row is then
    // selected.
    const int index = list_.Add(def, mainServices_);
    if (index >= 0)
        FillList(index);
}

void TConfWeightWindow::ButtonEditClick()
{
    TConfWeightForm& keeper = list_.Keeper();
    TBewertDataStru def = keeper.CurrentDefinition;
    // Built-in definitions (UserDefined 0) are never edited, even if the button is enabled.
    if (def.UserDefined == 0 || !EditDefinition || EditDefinition(def) != 0)
        return;
    const int index = keeper.CurrentIndex;
    // Config is an optional callback, and null is passed when it is unset.
    if (list_.Change(index, def, Config ? Config() : nullptr, Settings))
        FillList(index);
}

void TConfWeightWindow::ButtonDeleteClick()
{
    TConfWeightForm& keeper = list_.Keeper();
    const int index = keeper.CurrentIndex;
    // Without main services, the delete goes ahead without asking for confirmation.
    if (mainServices_ != nullptr &&
        mainServices_->MessageDialog(list_.DeleteQuestion(index), mkConfirmation, mbOK | mbCancel) != mrOk)
        return;
    if (list_.Delete(index))
        FillList(keeper.CurrentIndex);
}

} // namespace kel
