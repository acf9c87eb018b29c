#pragma once
// The three small modal windows around the weighting definitions: the list
// of every definition with Add, Change and Delete (TConfWeightWindow, the
// window of the keeper TConfWeightForm), the editor of one definition
// (TEditWeightForm) and the exposure-minutes dialog of the data block
// editor (TEditTiForm). Their decisions are tdview/WeightEdit.h; these only
// show and collect.
//
// All three are created at start-up and live to the end of the run; their
// captions come from the text table at creation.

#include "tdview/WeightEdit.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kel {

class TMainServices;

// The display of one definition, shared by the list and the editor: name,
// comment, class, Ti and, around the caller's standard and weighting
// controls, the meter filter.
struct TWeightDataFields {
    QGroupBox* GroupBoxData = nullptr;
    QLineEdit* EditName = nullptr;
    QLabel* Label6 = nullptr;
    QPlainTextEdit* MemoComment = nullptr;
    QGroupBox* RadioGroupTyp = nullptr;
    QButtonGroup* TypButtons = nullptr;
    QGroupBox* RadioGroupTi = nullptr;
    QButtonGroup* TiButtons = nullptr;
    QLineEdit* EditUserTi = nullptr;
    QCheckBox* HwFilterCheckBox = nullptr;

protected:
    void CreateDataFields(const TLangTable& texts);
    // GroupBoxData around the fields and a new standard group (returned)
    // holding norm, the three axes' weightings and the meter filter.
    QGroupBox* BuildDataGroup(const TLangTable& texts, QWidget* norm, const std::array<QWidget*, 3>& weightings);
};

// The exposure-minutes dialog: result 1 (OK: minutes replaced) or 2.
class TEditTiForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditTiForm(QWidget* parent = nullptr, const TLangTable& texts = langTable());

    int Execute(const std::string& name, int32_t& minutes);
    // The halves of Execute around the modal loop.
    void Prepare(const std::string& name, int32_t minutes);
    int Finish(int result, int32_t& minutes);

    int32_t Minutes = 0;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Edit1;
    QPushButton* ButtonOk;
    QPushButton* ButtonQuit;

public slots:
    void Edit1Exit();

protected:
    void reject() override { done(2); }

private:
    const TLangTable& texts_;
};

// The editor of one weighting definition.
class TEditWeightForm : public QDialog, public TWeightDataFields {
    Q_OBJECT
public:
    explicit TEditWeightForm(QWidget* parent = nullptr, const TLangTable& texts = langTable(),
                             char decimalSeparator = '.');

    // 0 when confirmed (definition overwritten by the edited copy), -1 when
    // cancelled (unchanged). The index is not used.
    int Execute(int index, TBewertDataStru& definition);
    void Prepare(const TBewertDataStru& definition);
    int Finish(int result, TBewertDataStru& definition);

    const TWeightEditor& Editor() const { return editor_; }

    QGroupBox* GroupBoxNorm;
    QComboBox* ComboBoxNorm;
    QComboBox* ComboBoxWx;
    QComboBox* ComboBoxWy;
    QComboBox* ComboBoxWz;
    QPushButton* ButtonOk;
    QPushButton* ButtonQuit;

public slots:
    void EditUserTiExit();
    void ButtonOkClick();

protected:
    void reject() override { done(2); }

private:
    void showNorms();
    void showWeightings();
    void showTi();

    TWeightEditor editor_;
    bool filling_ = false;
};

// The list of weighting definitions.
class TConfWeightWindow : public QDialog, public TWeightDataFields {
    Q_OBJECT
public:
    // keeper must outlive the window. mainServices: the confirmation and
    // error boxes (null: Delete asks nothing and goes ahead).
    TConfWeightWindow(TConfWeightForm& keeper, TMainServices* mainServices, QWidget* parent = nullptr,
                      const TLangTable& texts = langTable(), char decimalSeparator = '.');

    // Shows the list modally, with the current definition selected.
    void Execute();
    // Refills the list with item index selected and shown.
    void FillList(int index);

    // The editor of Add and Change (0 confirmed); set at start-up.
    std::function<int(TBewertDataStru&)> EditDefinition;
    // Where a changed identifier is carried; either may stay null.
    std::function<TConfigData*()> Config;
    const TTdIniFile* Settings = nullptr;

    TWeightListEdit& List() { return list_; }

    QLabel* Label1;
    QListWidget* ListBoxBewertung;
    QGroupBox* GroupBox2;
    QLineEdit* EditNorm;
    QLineEdit* EditWx;
    QLineEdit* EditWy;
    QLineEdit* EditWz;
    QPushButton* ButtonNew;
    QPushButton* ButtonEdit;
    QPushButton* ButtonDelete;
    QPushButton* ButtonClose;

public slots:
    void ButtonNewClick();
    void ButtonEditClick();
    void ButtonDeleteClick();

protected:
    // Escape and the window's close button answer as "Schließen".
    void reject() override { done(7); }

private:
    void showSelection(int index);

    TWeightListEdit list_;
    TMainServices* mainServices_;
};

} // namespace kel
