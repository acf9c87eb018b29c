#include "Unattended.h"

#include "kelconv/KennValBatch.h"
#include "kelconv/KennValCore.h"
#include "support/ErrorCode.h"
#include "support/Format.h"
#include "support/ProgramFolder.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kel {

int RunUnattended(const TCmdLine& cmdLine, int argc, char** argv)
{
    if (cmdLine.HelpRequested) {
        std::string help;
        for (const char c : CmdLineHelpText())
            if (c != '\r')
                help += c;
        std::fputs(help.c_str(), stdout);
        return 0;
    }

    // An event loop without a window system: the batch starts from its
    // timer as it always did, and nothing needs a display.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("KelTransit");

    const ProgramFolderInputs inputs = programFolderInputsFromProcess(TProgramId::KelTransit);
    ProgramFolder folder(TProgramId::KelTransit, {});
    if (ProgramFolder::resolve(inputs, folder) != errOk && folder.folder().empty()) {
        // The folder the user named cannot be written: the run reads its
        // settings from there (when it can), converts and drops its log;
        // nothing goes anywhere else.
        if (inputs.homeOverride.empty()) {
            std::fprintf(stderr, "KelTransit: no folder for the settings and the log could be created\n");
            return 2;
        }
        std::error_code ec;
        folder = ProgramFolder(TProgramId::KelTransit, std::filesystem::absolute(inputs.homeOverride, ec));
    }

    TKennValCore core;
    core.DecimalSeparator = localeDecimalSeparator();
    core.Start(folder);
    TKennValBatchHost host(core);
    TCmdLineModul modul(host);
    modul.CmdLine = cmdLine;

    int result = errOk;
    QTimer::singleShot(300, &app, [&] {
        result = modul.Run(folder.programFile(".log").string());
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    return result == errOk ? 0 : 1;
}

} // namespace kel
