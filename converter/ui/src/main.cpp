// KelTransit: the converter program. With a conversion switch (or "/?") it
// runs unattended without any window; otherwise it creates its windows and
// modules in the documented order and runs the window loop, and conversions
// start from the menu.
#include "Unattended.h"
#include "keltransit/KennValMainForm.h"
#include "keltransit/SetupForm.h"

#include "instrument/Kel710Data.h"
#include "support/Format.h"
#include "support/ProgramFolder.h"
#include "tdeval/CalcA8.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

namespace kel {
TKennValMainForm* KennValMainForm = nullptr;
TSetupForm* SetupForm = nullptr;
TCalcA8 CalcA8;
} // namespace kel

int main(int argc, char** argv)
{
    kel::TCmdLine cmdLine;
    if (kel::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), cmdLine)) {
        std::setlocale(LC_NUMERIC, "");
        return kel::RunUnattended(cmdLine, argc, argv);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("KelTransit");
    // Text outputs use the decimal separator of the user's locale.
    std::setlocale(LC_NUMERIC, "");

    // A folder that cannot be written is still the one in use: its
    // settings are read and the window says that nothing is stored.
    kel::ProgramFolder folder(kel::TProgramId::KelTransit, {});
    if (kel::ProgramFolder::resolve(kel::programFolderInputsFromProcess(kel::TProgramId::KelTransit), folder) != 0 &&
        folder.folder().empty()) {
        std::fprintf(stderr, "KelTransit: no folder for the settings could be found\n");
        return 1;
    }

    kel::TKennValMainForm mainForm;
    kel::KennValMainForm = &mainForm;
    kel::TSetupForm setupForm(&mainForm);
    kel::SetupForm = &setupForm;
    mainForm.SetSetupForm(&setupForm);
    mainForm.Core.DecimalSeparator = kel::localeDecimalSeparator();
    mainForm.FormCreate(folder);
    mainForm.show();
    return app.exec();
}
