#pragma once
// The converter's unattended run: started with a conversion switch it
// converts the named files, writes its log beside the program and ends,
// without creating any window, so it runs on a machine without a display.

#include "kelconv/CommandLine.h"

namespace kel {

// Runs what the parsed command line asks for. "/?" prints the help text to
// standard output. Exit status: 0 when every asked conversion succeeded, 1
// when one failed (the log says which), 2 when no folder for the settings
// and the log could be found.
int RunUnattended(const TCmdLine& cmdLine, int argc, char** argv);

} // namespace kel
