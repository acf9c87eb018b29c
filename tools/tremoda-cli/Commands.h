#pragma once
// The subcommands of tremoda-cli, a harness for tests and benchmarks. Each
// takes the arguments after its name and writes its result to out (JSON
// unless said otherwise) and messages to err. The exit status is 0 on
// success, 1 when the operation failed (the JSON still says how), 2 for a
// usage error.

#include <iosfwd>
#include <span>
#include <string>

namespace kel::cli {

using CommandFn = int (*)(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// info FILE: the header of a meter file as ReadHeader reads it, and for a
// .vlt file also as ReadLongTimeHeader reads it.
int cmdInfo(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// evaluate FILE... [--a8 N] [--exposure MINUTES]: the files as one data
// block, evaluated; per-file and summary characteristic values and A(8).
// evaluate BLOCK.mfl [...] [--definition ID]: a data block file instead of
// the list; --definition weights the block with that built-in definition.
int cmdEvaluate(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// load FILE: a file with its continuation and mask files as a data block;
// load --list FILE...: several files or chains of one folder combined.
int cmdLoad(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace kel::cli
