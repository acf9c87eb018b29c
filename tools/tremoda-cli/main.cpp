// tremoda-cli: a command-line harness for tests and benchmarks, not a user
// program. A new subcommand is one file with its function (declared in
// Commands.h) and one row in the table below.
#include "Commands.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Command {
    std::string_view name;
    std::string_view summary;
    kel::cli::CommandFn run;
};

const Command kCommands[] = {
    {"info", "info FILE       header of a .vmd/.vlt meter file as JSON", kel::cli::cmdInfo},
    {"evaluate", "evaluate FILE...|BLOCK.mfl [--a8 N] [--exposure MIN] [--definition ID]  evaluate files as one data block", kel::cli::cmdEvaluate},
    {"load", "load FILE | load --list FILE...  a file with its chain and masks, or a list, as a data block",
     kel::cli::cmdLoad},
};

void usage(std::ostream& out)
{
    out << "usage: tremoda-cli COMMAND [ARGS]\n\ncommands:\n";
    for (const auto& c : kCommands)
        out << "  " << c.summary << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        usage(std::cerr);
        return 2;
    }
    const std::string_view name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") {
        usage(std::cout);
        return 0;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : kCommands) {
        if (c.name == name) {
            try {
                return c.run(args, std::cout, std::cerr);
            } catch (const std::exception& e) {
                std::cerr << "tremoda-cli " << name << ": " << e.what() << "\n";
                return 1;
            }
        }
    }
    std::cerr << "tremoda-cli: unknown command '" << name << "'\n";
    usage(std::cerr);
    return 2;
}
