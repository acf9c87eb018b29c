#pragma once
// The diagram configuration dialog: which channels the diagrams draw, with
// which colour, pen and pane, how the four diagram families scale their Y
// axes, the time axis, headline and path. It edits a copy of the record and
// hands it back only when the user confirms a change. What a click selects,
// enables or writes is decided by TConfigDiaLogic (tdview/ConfigDia.h); the
// widgets here only show that state and collect the controls.
//
// Execute results: 1 OK with a change (the record is replaced, Modified set),
// 2 OK without a change, cancelled or closed (the record is untouched).

#include "tdview/ConfigDia.h"

#include <QDialog>
#include <QLineEdit>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kel {

// The Y value edit: a decimal number field (the shared key filter, also
// for pasted text), "," and "." typed as the decimal separator.
class TYValueEdit : public QLineEdit {
public:
    explicit TYValueEdit(char decimalSeparator, QWidget* parent = nullptr);
};

// The Y axis settings of one diagram family. The mode combo box shows the
// mode but is disabled.
class TFrameYMode : public QWidget {
    Q_OBJECT
public:
    // modesOffered: the first 1..4 of "linear", "logar.", "dB", "Keq".
    TFrameYMode(const QString& caption, const QString& unit, int modesOffered, char decimalSeparator,
                const TLangTable& texts, QWidget* parent = nullptr);

    // The edit shows x in general format with 7 significant digits; YValue := x.
    void SetYValue(double x);
    // Shows / collects one frame's controls.
    void Show(const TYModeControls& controls);
    TYModeControls Collect() const;

    double YValue = 0.0;

    QGroupBox* GroupBox;
    QLabel* LabelUnit;
    QCheckBox* CheckBoxAuto;
    TYValueEdit* EditYVal;
    QComboBox* ComboBoxMode;

public slots:
    // Leaving the edit: its text becomes the value; a text that is no number
    // leaves the value before and says so.
    void EditYValExit();

private:
    char decimalSeparator_;
    const TLangTable& texts_;
};

class TConfigDiaForm : public QDialog {
    Q_OBJECT
public:
    // mainWindow: the window to centre on (may be null). texts must outlive
    // the dialog.
    explicit TConfigDiaForm(QWidget* mainWindow = nullptr, const TLangTable& texts = langTable(),
                            char decimalSeparator = '.');
    ~TConfigDiaForm() override;

    // Shows the dialog modally on a copy of cfg; see the results above.
    int Execute(bool channelsEditable, TConfigData& cfg);

    // The two halves of Execute around the modal loop (for callers that
    // drive the dialog without exec()).
    void Prepare(bool channelsEditable, const TConfigData& cfg);
    int Finish(int modalResult, TConfigData& cfg) const;

    const TConfigDiaLogic& logic() const { return logic_; }
    // The controls as they stand.
    TConfigDiaControls Controls() const;

    QGroupBox* GroupBoxChannels;
    QListWidget* CheckListChannels;
    QListWidget* ListBoxColor;
    QListWidget* ListBoxStyle;
    QListWidget* ListBoxAxis;
    QPushButton* ButtonSelectAll;
    QPushButton* ButtonSelectNone;
    QCheckBox* CheckBoxSameOrient;
    QCheckBox* CheckBoxShowPath;
    QCheckBox* CheckBoxShowHeadLine;
    QGroupBox* RadioGroupTimeMode;
    QButtonGroup* TimeModeButtons;
    QGroupBox* GroupBox1;
    TFrameYMode* FrameMeas;
    TFrameYMode* FrameRms;
    TFrameYMode* FrameAmplit;
    TFrameYMode* FramePDS;
    QPushButton* ButtonOk;
    QPushButton* ButtonQuit;

public slots:
    void ButtonOkClick();
    void ButtonQuitClick();
    void ButtonSelectAllClick();
    void ButtonSelectNoneClick();
    // A click on the channel list item at position p.
    void ChannelClick(int position);
    void ColorClick(int position);
    void StyleClick(int position);
    void PaneClick(int position);

private:
    void showControls(const TConfigDiaControls& controls);
    void showLists();
    void setAllChecks(bool checked);
    std::array<TFrameYMode*, 4> frames() const;

    const TLangTable& texts_;
    TConfigDiaLogic logic_;
    bool updating_ = false;
};

} // namespace kel
