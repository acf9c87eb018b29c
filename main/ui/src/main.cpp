// KelTremoda: the program block. Creates the application object, the
// program's objects in their start-up order, shows the main window
// maximized and runs the event loop until the main window closes.
//
// Options (for tests and diagnosis; none is needed in ordinary use):
//   --diagnostic        show evaluation steps in the status bar
//   --quit-after-start  close the main window as soon as the loop runs
//   --grab FILE         save a picture of the main window (PNG) once shown

#include "support/ProgramFolder.h"
#include "tddata/LanguModul.h"
#include "tdui/MainForm.h"
#include "tdui/StartUp.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The user's decimal separator (LC_NUMERIC). The C library is put back to
// the "C" numeric locale afterwards: every writer takes its separator as a
// parameter, and no parser may change with the user's locale.
char userDecimalSeparator()
{
    char separator = '.';
    if (std::setlocale(LC_NUMERIC, "") != nullptr) {
        const char* point = std::localeconv()->decimal_point;
        if (point != nullptr && (std::strcmp(point, ",") == 0 || std::strcmp(point, ".") == 0))
            separator = point[0];
    }
    std::setlocale(LC_NUMERIC, "C");
    return separator;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kel::kApplicationTitle));

    bool quitAfterStart = false;
    kel::TStartUpOptions options;
    QString grabFile;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--quit-after-start")) {
            quitAfterStart = true;
        } else if (args[i] == QLatin1String("--diagnostic")) {
            options.DiagnosticMode = true;
        } else if (args[i] == QLatin1String("--grab") && i + 1 < args.size()) {
            grabFile = args[++i];
        } else {
            std::fprintf(stderr, "KelTremoda: unknown option %s\n", args[i].toLocal8Bit().constData());
            return 2;
        }
    }
    options.DecimalSeparator = userDecimalSeparator();

    const kel::ProgramFolderInputs inputs = kel::programFolderInputsFromProcess(kel::TProgramId::KelTremoda);
    options.ShippedFolders = kel::shippedFolders(inputs);
    kel::ProgramFolder folder(kel::TProgramId::KelTremoda, inputs.executableFolder);
    // Without a writable folder the program still runs on the folder in
    // use: it reads what the folder holds and stores nothing (the start-up
    // says so in a box).
    if (kel::ProgramFolder::resolve(inputs, folder) != 0)
        std::fprintf(stderr, "KelTremoda: %s is %s\n", folder.folderText().c_str(),
                     folder.writeError() != 0 ? "not writable" : "incomplete");
    kel::TTremodaStartUp startUp(folder, kel::langTable(), options);
    // Without a window manager "maximized" has no effect; the frame then
    // covers the screen by its size.
    if (const QScreen* screen = kel::MainForm->screen())
        kel::MainForm->setGeometry(screen->availableGeometry());
    kel::MainForm->showMaximized();

    if (!grabFile.isEmpty()) {
        // Once the window has been laid out and painted.
        QTimer::singleShot(300, kel::MainForm, [grabFile, quitAfterStart] {
            if (!kel::MainForm->grab().save(grabFile, "PNG"))
                std::fprintf(stderr, "KelTremoda: cannot save %s\n", grabFile.toLocal8Bit().constData());
            if (quitAfterStart)
                kel::MainForm->close();
        });
    } else if (quitAfterStart) {
        QTimer::singleShot(0, kel::MainForm, [] { kel::MainForm->close(); });
    }
    return QApplication::exec();
}
