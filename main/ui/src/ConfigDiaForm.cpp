/*
 * A modal dialog edits a TConfigData through a TConfigDiaLogic held in logic_: Execute calls
 * Prepare, then exec, then Finish. Widget state is always pushed from the logic, through
 * showControls for the check boxes, radio buttons and Y frames, and through showLists for the
 * colour, style and pane lists. QSignalBlocker and the updating_ flag keep these programmatic
 * changes from coming back as clicks. User clicks go to logic_ and are shown again from it. Ok
 * copies the widgets into logic_ through Controls before the dialog closes.
 */
#include "tdwidgets/ConfigDiaForm.h"
#include "tdwidgets/ButtonCommand.h"
#include "tdwidgets/NumberField.h"
#include "tdwidgets/TracePen.h"

#include "tddata/DataModul.h"
#include "kelwidgets/FieldKind.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kel {
namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// The colour and style lists draw each item as a line through its middle in
// the item's colour or pen; the selected item on the menu colour in a blue
// frame.
class TTraceLineDelegate : public QStyledItemDelegate {
public:
    // colorList chooses between the two drawings: a row's colour from TraceColors, or a row's pen
    // from stylePositionPen.
    TTraceLineDelegate(bool colorList, QObject* parent) : QStyledItemDelegate(parent), colorList_(colorList) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const QRect r = option.rect;
        // The selected row is filled with the palette's Window colour and framed by a 2-pixel blue
        // rectangle drawn 1 pixel inside the cell.
        if (option.state & QStyle::State_Selected) {
            painter->fillRect(r, option.palette.color(QPalette::Window));
            painter->setPen(QPen(Qt::blue, 2));
            painter->drawRect(r.adjusted(1, 1, -1, -1));
        } else {
            painter->fillRect(r, Qt::white);
        }
        const int y = r.top() + r.height() / 2;
        if (colorList_) {
            const auto i = static_cast<std::size_t>(index.row());
            // Rows past the end of TraceColors are drawn in colour 0 instead of reading outside
            // the table.
            painter->setPen(QPen(ToQColor(i < TraceColors.size() ? TraceColors[i] : 0), 2, Qt::SolidLine));
            painter->drawLine(r.left() + 5, y, r.right() - 5, y);
        } else {
            const TTracePen pen = stylePositionPen(index.row());
            // Style rows are always black, so only the pen's width and dash pattern tell them
            // apart.
            painter->setPen(QPen(Qt::black, pen.Width, ToQtPenStyle(pen.PenStyle)));
            painter->drawLine(r.left() + 3, y, r.right() - 3, y);
        }
        painter->restore();
    }

    // Each row is fixed at 14 pixels high, the height lineList counts on when it sizes the list.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {80, 14}; }

private:
    bool colorList_;
};

// The items carry no text; the delegate draws everything. The minimum height shows every row
// without scrolling. For example, 8 rows with a 1-pixel frame need 8*14 + 2 + 2 = 116 pixels.
QListWidget* lineList(int count, bool colorList, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setItemDelegate(new TTraceLineDelegate(colorList, list));
    for (int i = 0; i < count; ++i)
        list->addItem(QString());
    list->setMinimumHeight(count * 14 + 2 * list->frameWidth() + 2);
    return list;
}

// Returns -1 when nothing is selected, otherwise the row of the first selected item.
int selectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.front());
}

void selectRow(QListWidget* list, const TListState& state)
{
    list->setEnabled(state.Enabled);
    // A negative Selected clears both the current row and the selection, so no row is drawn as
    // chosen.
    if (state.Selected < 0) {
        list->setCurrentRow(-1);
        list->clearSelection();
    } else {
        list->setCurrentRow(state.Selected);
    }
    // Forces a repaint so the delegate redraws the new selection, even when the list's enabled
    // state did not change.
    list->viewport()->update();
}

} // namespace

TYValueEdit::TYValueEdit(char decimalSeparator, QWidget* parent) : QLineEdit(parent)
{
    // Keys are filtered to the characters of a decimal number using this separator.
    InstallNumberKeyFilter(this, TNumberFieldKind::Decimal, decimalSeparator);
    // Wide enough for the longest value it shows (seven digits, a sign and
    // a three-digit exponent): a field cut at its left end showed 0.1234568
    // as "1234568".
    const QString longest = qs(formatYValue(-8.888888e-300, decimalSeparator));
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins margins = textMargins();
    // QLineEdit keeps 2 pixels either side of its text, and 1 for the cursor.
    const QSize text(fontMetrics().horizontalAdvance(longest) + 2 * 2 + 1 + margins.left() + margins.right(),
                     fontMetrics().height());
    // sizeFromContents adds the style's frame around that text size, so the minimum width holds
    // the whole sample value.
    setMinimumWidth(style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, this).width());
}

TFrameYMode::TFrameYMode(const QString& caption, const QString& unit, int modesOffered, char decimalSeparator,
                         const TLangTable& texts, QWidget* parent)
    : QWidget(parent), decimalSeparator_(decimalSeparator), texts_(texts)
{
    GroupBox = new QGroupBox(caption, this);
    LabelUnit = new QLabel(unit, GroupBox);
    CheckBoxAuto = new QCheckBox(qs(texts.text(197)), GroupBox);
    CheckBoxAuto->setChecked(false);
    EditYVal = new TYValueEdit(decimalSeparator, GroupBox);
    ComboBoxMode = new QComboBox(GroupBox);
    static const char* const modeNames[] = {"linear", "logar.", "dB", "Keq"};
    // modesOffered keeps only the first entries of the four names, capped at 4. For example, 3
    // gives linear, logar. and dB, with no Keq.
    for (int m = 0; m < modesOffered && m < 4; ++m)
        ComboBoxMode->addItem(QString::fromLatin1(modeNames[m]));
    ComboBoxMode->setEnabled(false);

    auto* grid = new QGridLayout(GroupBox);
    grid->addWidget(CheckBoxAuto, 0, 0);
    grid->addWidget(EditYVal, 0, 1);
    grid->addWidget(LabelUnit, 0, 2);
    grid->addWidget(ComboBoxMode, 1, 0, 1, 3);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(GroupBox);

    connect(EditYVal, &QLineEdit::editingFinished, this, &TFrameYMode::EditYValExit);
}

// The field shows the value as formatYValue writes it, so typed text is normalised, and YValue
// stays in step with it.
void TFrameYMode::SetYValue(double x)
{
    EditYVal->setText(qs(formatYValue(x, decimalSeparator_)));
    YValue = x;
}

void TFrameYMode::EditYValExit()
{
    // A text that is no number (a blank, a lone sign) would set the scale to
    // 0 unseen: the value before stays and the field says so.
    const std::optional<double> typed = parseYValueText(EditYVal->text().toStdString(), decimalSeparator_);
    // On a failed parse the earlier YValue is written back into the field.
    SetYValue(typed.value_or(YValue));
    if (!typed)
        SayFieldRefused(*EditYVal, qs(texts_.text(kTextNoNumber)));
}

void TFrameYMode::Show(const TYModeControls& controls)
{
    CheckBoxAuto->setChecked(controls.Auto);
    SetYValue(controls.YValue);
    ComboBoxMode->setCurrentIndex(controls.ModeIndex);
}

TYModeControls TFrameYMode::Collect() const
{
    // Returns YValue, the last value accepted through SetYValue, not the field's current text.
    return {CheckBoxAuto->isChecked(), YValue, ComboBoxMode->currentIndex()};
}

TConfigDiaForm::TConfigDiaForm(QWidget* mainWindow, const TLangTable& texts, char decimalSeparator)
    : QDialog(mainWindow), texts_(texts)
{
    setObjectName(QStringLiteral("ConfigDiaForm"));
    setWindowTitle(qs(texts.text(190)));

    GroupBoxChannels = new QGroupBox(qs(texts.text(202)), this);
    CheckListChannels = new QListWidget(GroupBoxChannels);
    // Every channel starts unchecked; Prepare sets the real states.
    for (int p = 0; p < kConfigDiaChannels; ++p) {
        auto* item = new QListWidgetItem(qs(channelPositionCaption(p)), CheckListChannels);
        item->setCheckState(Qt::Unchecked);
    }
    ListBoxColor = lineList(kConfigDiaColors, true, GroupBoxChannels);
    ListBoxStyle = lineList(kConfigDiaStyles, false, GroupBoxChannels);
    ListBoxAxis = new QListWidget(GroupBoxChannels);
    for (int k = 0; k < kConfigDiaPanes; ++k)
        ListBoxAxis->addItem(qs(paneCaption(k, texts)));
    ButtonSelectAll = new QPushButton(qs(texts.text(200)), GroupBoxChannels);
    ButtonSelectNone = new QPushButton(qs(texts.text(201)), GroupBoxChannels);
    // Made in the order the grid below is read, top to bottom and left to
    // right, which is the order Tab visits them.
    RadioGroupTimeMode = new QGroupBox(qs(texts.text(205)), GroupBoxChannels);
    // The ids 0 and 1 match the text numbers 206+i and are the TimeModeIndex that showControls and
    // Controls read and write.
    TimeModeButtons = new QButtonGroup(this);
    auto* timeLayout = new QVBoxLayout(RadioGroupTimeMode);
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(qs(texts.text(206 + i)), RadioGroupTimeMode);
        TimeModeButtons->addButton(radio, i);
        timeLayout->addWidget(radio);
    }
    CheckBoxShowHeadLine = new QCheckBox(qs(texts.text(209)), GroupBoxChannels);
    CheckBoxShowPath = new QCheckBox(qs(texts.text(208)), GroupBoxChannels);
    CheckBoxSameOrient = new QCheckBox(qs(texts.text(192)), GroupBoxChannels);
    // Hidden but still laid out and read by Controls, so its state still reaches logic_.
    CheckBoxSameOrient->setVisible(false);

    auto* channelGrid = new QGridLayout(GroupBoxChannels);
    channelGrid->addWidget(CheckListChannels, 0, 0, 1, 2);
    channelGrid->addWidget(ListBoxColor, 0, 2);
    channelGrid->addWidget(ListBoxStyle, 0, 3);
    channelGrid->addWidget(ListBoxAxis, 0, 4);
    channelGrid->addWidget(ButtonSelectAll, 1, 0);
    channelGrid->addWidget(ButtonSelectNone, 1, 1);
    channelGrid->addWidget(CheckBoxSameOrient, 4, 0, 1, 2);
    channelGrid->addWidget(CheckBoxShowHeadLine, 2, 2, 1, 3);
    channelGrid->addWidget(CheckBoxShowPath, 3, 2, 1, 3);
    channelGrid->addWidget(RadioGroupTimeMode, 2, 0, 2, 2);

    GroupBox1 = new QGroupBox(qs(texts.text(203)), this);
    const QString accel = QStringLiteral("m/s^2");
    FrameMeas = new TFrameYMode(qs(texts.text(193)), accel, 4, decimalSeparator, texts, GroupBox1);
    FrameRms = new TFrameYMode(qs(texts.text(194)), accel, 4, decimalSeparator, texts, GroupBox1);
    FrameAmplit = new TFrameYMode(qs(texts.text(195)), accel, 3, decimalSeparator, texts, GroupBox1);
    FramePDS = new TFrameYMode(qs(texts.text(196)), QStringLiteral("m^2/(s^4*Hz)"), 2, decimalSeparator, texts,
                               GroupBox1);
    FrameMeas->ComboBoxMode->setStyleSheet(QStringLiteral("QComboBox { background-color: rgb(192, 192, 192); }"));
    auto* frameLayout = new QHBoxLayout(GroupBox1);
    for (TFrameYMode* frame : frames())
        frameLayout->addWidget(frame);

    ButtonOk = new QPushButton(qs(texts.text(198)), this);
    // As the default button, Ok also answers Enter anywhere in the dialog.
    ButtonOk->setDefault(true);
    ButtonQuit = new QPushButton(qs(texts.text(199)), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonQuit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxChannels);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    connect(ButtonOk, &QPushButton::clicked, this, &TConfigDiaForm::ButtonOkClick);
    connect(ButtonQuit, &QPushButton::clicked, this, &TConfigDiaForm::ButtonQuitClick);
    connect(ButtonSelectAll, &QPushButton::clicked, this, &TConfigDiaForm::ButtonSelectAllClick);
    connect(ButtonSelectNone, &QPushButton::clicked, this, &TConfigDiaForm::ButtonSelectNoneClick);
    // The user's choice is the selected item; the current row alone may
    // move without one (focus).
    connect(CheckListChannels, &QListWidget::itemSelectionChanged, this, [this] {
        const int row = selectedRow(CheckListChannels);
        // A selection change that leaves no item selected is ignored, so clearing the selection
        // never sends -1 to ChannelClick.
        if (!updating_ && row >= 0)
            ChannelClick(row);
    });
    connect(CheckListChannels, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (updating_)
            return;
        const bool checked = item->checkState() == Qt::Checked;
        // logic_ may refuse the change. The item is then reset with its signals blocked, so that
        // setting it back does not raise itemChanged and call CheckClick again.
        const bool shown = logic_.CheckClick(CheckListChannels->row(item), checked);
        if (shown != checked) {
            const QSignalBlocker block(CheckListChannels);
            item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
        }
    });
    connect(ListBoxColor, &QListWidget::itemSelectionChanged, this, [this] {
        // selectedRow gives -1 when the selection was cleared, and that -1 is passed on to logic_.
        if (!updating_)
            ColorClick(selectedRow(ListBoxColor));
    });
    connect(ListBoxStyle, &QListWidget::itemSelectionChanged, this, [this] {
        if (!updating_)
            StyleClick(selectedRow(ListBoxStyle));
    });
    connect(ListBoxAxis, &QListWidget::itemSelectionChanged, this, [this] {
        if (!updating_)
            PaneClick(selectedRow(ListBoxAxis));
    });
    for (QCheckBox* box : {CheckBoxSameOrient, CheckBoxShowPath, CheckBoxShowHeadLine})
        BindButtonCommand(box, this, [this] { logic_.CheckBoxClick(CheckBoxSameOrient->isChecked()); });
}

TConfigDiaForm::~TConfigDiaForm() = default;

// The order matches the index of TConfigDiaControls::Frames in showControls and Controls.
std::array<TFrameYMode*, 4> TConfigDiaForm::frames() const
{
    return {FrameMeas, FrameRms, FrameAmplit, FramePDS};
}

void TConfigDiaForm::Prepare(bool channelsEditable, const TConfigData& cfg)
{
    // logic_ must be started before showControls and showLists, because showLists reads its list
    // states.
    logic_.Start(cfg, channelsEditable);
    showControls(TConfigDiaLogic::ControlsOf(cfg));
    {
        const QSignalBlocker block(CheckListChannels);
        for (int p = 0; p < kConfigDiaChannels; ++p) {
            QListWidgetItem* item = CheckListChannels->item(p);
            Qt::ItemFlags flags = item->flags();
            // The channels can be checked only when they are editable.
            flags.setFlag(Qt::ItemIsUserCheckable, channelsEditable);
            item->setFlags(flags);
            // Still selectable, to show the channel's pen, but greyed.
            item->setForeground(channelsEditable ? palette().brush(QPalette::Active, QPalette::Text)
                                                 : palette().brush(QPalette::Disabled, QPalette::Text));
        }
        // No channel is selected at first, so the three lists show logic_'s starting state until
        // one is chosen.
        CheckListChannels->setCurrentRow(-1);
        CheckListChannels->clearSelection();
    }
    ButtonSelectAll->setEnabled(channelsEditable);
    ButtonSelectNone->setEnabled(channelsEditable);
    showLists();
}

int TConfigDiaForm::Finish(int modalResult, TConfigData& cfg) const
{
    // The result and cfg are produced by TConfigDiaLogic from EditConfig; the widgets are not read
    // here.
    return TConfigDiaLogic::Finish(modalResult, logic_.EditConfig, cfg);
}

int TConfigDiaForm::Execute(bool channelsEditable, TConfigData& cfg)
{
    Prepare(channelsEditable, cfg);
    const int result = exec();
    // Any result other than kModalOk, such as closing the window, is passed on as kModalCancel.
    return Finish(result == kModalOk ? kModalOk : kModalCancel, cfg);
}

void TConfigDiaForm::showControls(const TConfigDiaControls& c)
{
    // Channel signals are blocked so that restoring the checks does not go through
    // logic_.CheckClick.
    const QSignalBlocker block(CheckListChannels);
    for (int p = 0; p < kConfigDiaChannels; ++p)
        CheckListChannels->item(p)->setCheckState(c.Checked[static_cast<std::size_t>(p)] ? Qt::Checked
                                                                                         : Qt::Unchecked);
    {
        const QSignalBlocker blockSame(CheckBoxSameOrient);
        const QSignalBlocker blockHead(CheckBoxShowHeadLine);
        const QSignalBlocker blockPath(CheckBoxShowPath);
        CheckBoxSameOrient->setChecked(c.SameOrient);
        CheckBoxShowHeadLine->setChecked(c.ShowHeadLine);
        CheckBoxShowPath->setChecked(c.ShowPath);
    }
    // TimeModeIndex must be 0 or 1, the only ids given to the radio buttons.
    TimeModeButtons->button(c.TimeModeIndex)->setChecked(true);
    const auto all = frames();
    for (std::size_t f = 0; f < all.size(); ++f)
        all[f]->Show(c.Frames[f]);
}

TConfigDiaControls TConfigDiaForm::Controls() const
{
    TConfigDiaControls c;
    for (int p = 0; p < kConfigDiaChannels; ++p)
        c.Checked[static_cast<std::size_t>(p)] = CheckListChannels->item(p)->checkState() == Qt::Checked;
    c.SameOrient = CheckBoxSameOrient->isChecked();
    c.ShowHeadLine = CheckBoxShowHeadLine->isChecked();
    c.ShowPath = CheckBoxShowPath->isChecked();
    // checkedId is -1 when no radio button is checked; that case is stored as 0.
    c.TimeModeIndex = std::max(TimeModeButtons->checkedId(), 0);
    const auto all = frames();
    for (std::size_t f = 0; f < all.size(); ++f)
        c.Frames[f] = all[f]->Collect();
    return c;
}

void TConfigDiaForm::showLists()
{
    // While this flag is set, the list selection handlers ignore the changes made here, so logic_
    // is not told about its own state.
    updating_ = true;
    selectRow(ListBoxColor, logic_.ColorList);
    selectRow(ListBoxStyle, logic_.StyleList);
    selectRow(ListBoxAxis, logic_.PaneList);
    updating_ = false;
}

void TConfigDiaForm::ChannelClick(int position)
{
    // The row shown in the list is mapped to a direction before it reaches logic_; -1 stays -1.
    logic_.ShowChannel(position < 0 ? -1 : TDataModul::DisplayIndexToDirection(position));
    showLists();
}

void TConfigDiaForm::ColorClick(int position)
{
    logic_.ColorClick(position);
    showLists();
}

void TConfigDiaForm::StyleClick(int position)
{
    logic_.StyleClick(position);
    showLists();
}

void TConfigDiaForm::PaneClick(int position)
{
    logic_.PaneClick(position);
    showLists();
}

void TConfigDiaForm::setAllChecks(bool checked)
{
    // Signals are not blocked here, so each item goes through itemChanged and logic_.CheckClick,
    // which may keep some channels as they were.
    for (int p = 0; p < kConfigDiaChannels; ++p)
        CheckListChannels->item(p)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TConfigDiaForm::ButtonSelectAllClick()
{
    setAllChecks(true);
}

void TConfigDiaForm::ButtonSelectNoneClick()
{
    setAllChecks(false);
}

void TConfigDiaForm::ButtonOkClick()
{
    // The widgets are copied into logic_ before the dialog closes, so that Finish sees the user's
    // choices.
    logic_.ApplyControls(Controls());
    done(kModalOk);
}

void TConfigDiaForm::ButtonQuitClick()
{
    // Cancel closes without ApplyControls, leaving logic_ with only the clicks it has already
    // taken.
    done(kModalCancel);
}

} // namespace kel
