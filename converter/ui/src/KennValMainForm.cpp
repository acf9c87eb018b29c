/*
 * The converter's main window: a read-only, unwrapped log view fed by Core.OnLog, a File menu
 * whose open and export actions pick files and hand them to Core or to a TKennValBatchHost built
 * on Core, and a Setup entry that runs the setup dialog. The constructor wires widgets and
 * callbacks; FormCreate must follow it, because it starts Core with the program folder, sets the
 * caption and centres the window. Warn and ChooseFiles are function members, so another callable
 * can stand in for the message box and the file dialog.
 */
#include "keltransit/KennValMainForm.h"

#include "keltransit/SetupForm.h"

#include "kelconv/KennValBatch.h"
#include "kelwidgets/LostWindow.h"
#include "kelwidgets/MenuBarKey.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>

#include <QTimer>

#include <cstring>
#include <filesystem>

namespace kel {

QString KennValCaption() { return QString("Kel710/740: Data Converter") + QString(10, ' ') + "V3.6.10"; }

// The reason comes from std::strerror of the system error number; folder "D:/Kel" gives !!!!
// Program folder not writable (<reason>): "D:/Kel" - settings and log are not stored.
std::string ProgramFolderNotWritableText(const std::string& folder, int systemError)
{
    return "!!!!  Program folder not writable (" + std::string(std::strerror(systemError)) + "): \"" + folder +
           "\" - settings and log are not stored";
}

TKennValMainForm::TKennValMainForm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle("Kel710/740: Data Converter");
    resize(720, 480);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCentralWidget(Memo1);

    File1 = menuBar()->addMenu("&File");
    File1->setObjectName("File1");
    Oeffnen1 = File1->addAction("&Open...", this, &TKennValMainForm::Oeffnen1Click);
    File1->addSeparator();
    ExportDiadem = File1->addAction("Export Diadem...", this, &TKennValMainForm::ExportDiademClick);
    ExportKelScope = File1->addAction("Export KelScope...", this, &TKennValMainForm::ExportKelScopeClick);
    File1->addSeparator();
    // The print entries are shown but disabled and have no slot.
    Print1 = File1->addAction("&Print...");
    PrintSetup1 = File1->addAction("P&rint Setup");
    Print1->setEnabled(false);
    PrintSetup1->setEnabled(false);
    File1->addSeparator();
    Beenden1 = File1->addAction("E&xit", this, &TKennValMainForm::Beenden1Click);
    Einstellungen1 = menuBar()->addAction("&Setup", this, &TKennValMainForm::Einstellungen1Click);
    AddMenuBarKey(*this);
    CloseWindowsDestroyedElsewhere(*this);

    // Set before FormCreate calls Core.Start, so the start-up log lines already reach Memo1.
    Core.OnLog = [this](const std::string& line) { appendLog(line); };
    Warn = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    // Several existing files can be picked; a cancelled dialog gives an empty list, which every
    // caller treats as "do nothing".
    ChooseFiles = [this](const QString& title, const QString& filter, const QString& start) {
        QFileDialog dialog(this, title, start, filter);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setOption(QFileDialog::ReadOnly, false);
        dialog.setSizeGripEnabled(true);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    };
}

void TKennValMainForm::FormCreate(const ProgramFolder& programFolder)
{
    Memo1->clear();
    Core.Start(programFolder); // its log lines reach Memo1 through Core.OnLog
    setWindowTitle(KennValCaption());
    // The text is logged after a blank line, and the box is queued with a zero timer so it opens
    // from the event loop, once the window is shown, not inside FormCreate.
    if (programFolder.writeError() != 0) {
        const std::string text = ProgramFolderNotWritableText(programFolder.folderText(), programFolder.writeError());
        Core.AddLog(" ");
        Core.AddLog(text);
        QTimer::singleShot(0, this, [this, text] {
            if (Warn)
                Warn(QString::fromStdString(text));
        });
    }
    // No primary screen leaves the window where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TKennValMainForm::appendLog(const std::string& line)
{
    Memo1->appendPlainText(QString::fromStdString(line));
}

std::vector<std::string> TKennValMainForm::chooseFiles(const QString& filter)
{
    std::error_code ec;
    const std::string& source = Core.Settings.SourceFolder;
    // The dialog starts in the source folder only when it names an existing directory; the
    // error_code keeps is_directory from throwing.
    const QString start =
        !source.empty() && std::filesystem::is_directory(source, ec) ? QString::fromStdString(source) : QString();
    const QStringList chosen = ChooseFiles("Select Files", filter, start);
    std::vector<std::string> files;
    for (const QString& f : chosen)
        files.push_back(f.toStdString());
    return files;
}

std::vector<std::string> TKennValMainForm::OpenFiles()
{
    // ";;" separates two filter entries in the dialog's type list.
    return chooseFiles("parameter files (*.vcd *.VCD);;long time data files (*.vlt *.VLT)");
}

std::vector<std::string> TKennValMainForm::SelectDiademFiles()
{
    return chooseFiles("raw data files (*.vmd *.VMD)");
}

std::vector<std::string> TKennValMainForm::SelectKelScopeFiles()
{
    return chooseFiles("long time data files (*.vlt *.VLT)");
}

void TKennValMainForm::Oeffnen1Click()
{
    const std::vector<std::string> files = OpenFiles();
    if (files.empty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Core.ConvertChosenFiles(files);
    QApplication::restoreOverrideCursor();
}

// The member pointer picks which export runs on a host built for this call; the files go to
// Core.TakeSourceFolder first, and the wait cursor spans only the export.
void TKennValMainForm::runExport(const std::vector<std::string>& files,
                                 int (TKennValBatchHost::*exportFiles)(const std::vector<std::string>&))
{
    if (files.empty())
        return;
    Core.TakeSourceFolder(files);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TKennValBatchHost host(Core);
    (host.*exportFiles)(files);
    QApplication::restoreOverrideCursor();
}

void TKennValMainForm::ExportDiademClick()
{
    runExport(SelectDiademFiles(), &TKennValBatchHost::ExportDiademFiles);
}

void TKennValMainForm::ExportKelScopeClick()
{
    runExport(SelectKelScopeFiles(), &TKennValBatchHost::ExportKelScopeFiles);
}

void TKennValMainForm::Einstellungen1Click()
{
    // Without SetSetupForm the Setup entry does nothing.
    if (!setupForm_)
        return;
    // Copies go to the dialog, so Core's settings change only through ApplySetup, and only when
    // Execute reports that "Ok" changed the folder or the regulation.
    std::string dest = Core.Settings.DestFolder;
    uint8_t normIndex = Core.Settings.NormIndex;
    if (setupForm_->Execute(dest, normIndex) == 1)
        Core.ApplySetup(dest, normIndex);
}

void TKennValMainForm::Beenden1Click() { close(); }

} // namespace kel
