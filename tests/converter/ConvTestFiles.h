#pragma once
// Byte-vector form of the shared whole-file helper, for meter files made by kelsynth.
#include "TempFolder.h"

#include <cstdint>
#include <vector>

namespace kel::test {

inline void writeBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    writeWholeFile(p, std::string(bytes.begin(), bytes.end()));
}

} // namespace kel::test
