#pragma once
// TSetupForm: the converter's setup dialog. Edits the destination folder and
// the A(8) regulation; Execute hands both back when "Ok" changed them.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace kel {

class TSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetupForm(QWidget* parent = nullptr);

    // Shows the dialog modally with dest and normIndex. After "Ok" a changed
    // folder or regulation is written back. Result 1 when "Ok" changed
    // either, else 0 ("Quit", Escape and closing the window keep both).
    int Execute(std::string& dest, uint8_t& normIndex);

    // The folder browser ("Select destination path"), preselecting dir when
    // it exists. A chosen folder that exists and differs from dir replaces it
    // (with a trailing "/") and is shown in EditDest: result 0; otherwise
    // nothing changes: result -1. A folder the settings file cannot keep
    // whole (ConvFolderFits) is refused with its reason (Refuse).
    int SelectDestination(std::string& dir);

    // How the folder browser is run: (title, start folder) -> chosen folder,
    // empty when cancelled. Tests replace it.
    std::function<QString(const QString&, const QString&)> ChooseFolder;
    // How a refused folder is said: a warning box. Tests replace it.
    std::function<void(const QString& why)> Refuse;

    QLineEdit* EditDest;
    QPushButton* ButtonChange;
    QComboBox* ComboBoxA8Norm;
    QPushButton* ButtonOk;
    QPushButton* ButtonQuit;

    // True for a key that types a character into the regulation list (the
    // list discards it); false for the keys that move, choose and close.
    static bool TypesACharacter(const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string folder_;
};

} // namespace kel
