// Characteristic-value files from any bytes: the reader must never crash, and
// whatever it accepts must go through the summary and the exposure
// evaluation without crashing either.
#include "kelconv/VcdFile.h"
#include "kelconv/VcdSummary.h"

#include <cstdint>
#include <memory>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kel::TVcdRecord vcd;
    if (kel::ReadVcdBytes(std::span<const uint8_t>(data, size), vcd) != 0)
        return 0;
    static auto block = std::make_unique<kel::TConvMultiFileDataStru>();
    for (uint8_t normIndex : {uint8_t(1), uint8_t(3), uint8_t(7)})
        (void)kel::EncodeTextLines(kel::BuildSummaryLines("fuzz.vcd", vcd, normIndex, ',', *block));
    return 0;
}
