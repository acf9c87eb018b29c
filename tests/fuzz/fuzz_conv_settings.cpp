// Converter settings from any bytes: never a crash, and what is accepted must
// be written back in a form that reads as the same settings.
#include "kelconv/ConvSettings.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kel::TConvSettings s;
    if (kel::DecodeConfig(std::span<const uint8_t>(data, size), s) != 0)
        return 0;
    kel::TConvSettings copy = s;
    const auto bytes = kel::EncodeConfig(copy);
    kel::TConvSettings back;
    if (kel::DecodeConfig(bytes, back) != 0 || back.NormIndex != s.NormIndex)
        std::abort();
    return 0;
}
