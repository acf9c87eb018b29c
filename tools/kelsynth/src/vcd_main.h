#pragma once
namespace kel::synth {
// True when the arguments ask for a .vcd file (type=vcd or out=*.vcd).
bool IsVcdRequest(int argc, char** argv);
// Writes the .vcd file the arguments describe; the process exit code.
int RunVcdMain(int argc, char** argv);
} // namespace kel::synth
