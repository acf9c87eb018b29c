#pragma once
// Whole-file helpers of the kelsynth program.
#include <cstdint>
#include <string>
#include <vector>

namespace kel::synth {

// Written beside the target and renamed over it, so a failed run never
// leaves half a file under the final name.
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes);
// The whole file as text; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& text);

} // namespace kel::synth
