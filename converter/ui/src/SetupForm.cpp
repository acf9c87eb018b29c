#include "keltransit/SetupForm.h"

#include "kelconv/ConvSettings.h"
#include "kelconv/ConvTexts.h"

#include "instrument/CodeTables.h"

#include <QComboBox>
#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace kel {

namespace {

bool folderExists(const std::string& dir)
{
    std::error_code ec;
    return !dir.empty() && std::filesystem::is_directory(dir, ec);
}

} // namespace

TSetupForm::TSetupForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowContextHelpButtonHint)
{
    setWindowTitle("Setup");
    setModal(true);

    EditDest = new QLineEdit(this);
    EditDest->setObjectName("EditDest");
    EditDest->setEnabled(false);
    // Shows the folder chosen through "Change"; nothing is typed here.
    EditDest->setReadOnly(true);
    EditDest->setMinimumWidth(320);
    ButtonChange = new QPushButton("Change", this);
    ButtonChange->setObjectName("ButtonChange");
    ButtonChange->setAutoDefault(false);
    ComboBoxA8Norm = new QComboBox(this);
    ComboBoxA8Norm->setObjectName("ComboBoxA8Norm");
    ComboBoxA8Norm->setEditable(false);
    for (std::string_view name : A8NormNames)
        ComboBoxA8Norm->addItem(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    ComboBoxA8Norm->installEventFilter(this);
    ComboBoxA8Norm->view()->installEventFilter(this);
    ButtonOk = new QPushButton("Ok", this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonQuit = new QPushButton("Quit", this);
    ButtonQuit->setObjectName("ButtonQuit");
    ButtonQuit->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Destination:", this), 0, 0, 1, 2);
    grid->addWidget(EditDest, 1, 0);
    grid->addWidget(ButtonChange, 1, 1);
    grid->addWidget(new QLabel("A(8)-Norm:", this), 2, 0, 1, 2);
    grid->addWidget(ComboBoxA8Norm, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonQuit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Escape rejects a QDialog, which is what "Quit" does.
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonQuit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonChange, &QPushButton::clicked, this, [this] { SelectDestination(folder_); });

    ChooseFolder = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(this, title, start);
    };
    Refuse = [this](const QString& why) { QMessageBox::warning(this, windowTitle(), why); };
}

bool TSetupForm::eventFilter(QObject* watched, QEvent* event)
{
    // The regulation is chosen from the list only: a typed character is
    // discarded, in the field and in its open list, so a key can never
    // select an entry by its first letter, and a blank does not open the
    // list. Keys that type nothing (Tab, Shift+Tab, Escape, Return, the
    // arrows, Page and Home keys, F4 and Alt+Down for the list) keep their
    // usual work.
    if ((watched == ComboBoxA8Norm || watched == ComboBoxA8Norm->view())
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return TypesACharacter(*static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

bool TSetupForm::TypesACharacter(const QKeyEvent& key)
{
    const QString text = key.text();
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c.isPrint())
            return true;
    return false;
}

int TSetupForm::Execute(std::string& dest, uint8_t& normIndex)
{
    folder_ = dest;
    EditDest->setText(QString::fromStdString(folder_));
    ComboBoxA8Norm->setCurrentIndex(normIndex < ComboBoxA8Norm->count() ? normIndex : -1);
    if (exec() != QDialog::Accepted)
        return 0;
    int result = 0;
    if (folder_ != dest) {
        dest = folder_;
        result = 1;
    }
    const int chosen = ComboBoxA8Norm->currentIndex();
    if (chosen >= 0 && chosen != normIndex) {
        normIndex = static_cast<uint8_t>(chosen);
        result = 1;
    }
    return result;
}

int TSetupForm::SelectDestination(std::string& dir)
{
    const QString start = folderExists(dir) ? QString::fromStdString(dir) : QString();
    const QString chosen = ChooseFolder("Select destination path", start);
    if (chosen.isEmpty())
        return -1;
    const std::string picked = WithTrailingSeparator(chosen.toStdString());
    if (!folderExists(picked) || picked == WithTrailingSeparator(dir))
        return -1;
    // A folder the settings file cannot keep whole would come back as
    // another one at the next start: refused, with the reason.
    if (!ConvFolderFits(picked)) {
        if (Refuse)
            Refuse(QString::fromStdString(DestinationTooLongText(picked)));
        return -1;
    }
    dir = picked;
    EditDest->setText(QString::fromStdString(dir));
    return 0;
}

} // namespace kel
