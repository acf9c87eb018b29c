// Feeds bytes as a long-term level file (.vlt) to the converter's interval
// table and to the KelScope description and profile values, the way the
// exports read a file: the header, then the period records behind it.
#include "FuzzInput.h"

#include "instrument/Kel710Data.h"
#include "kelconv/IntervalTable.h"
#include "kelconv/KelScope.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto bytes = fuzzing::fileBytes(data, size);
    kel::TKelScopeModul modul;
    if (kel::TKel710Data::ReadLongTimeHeaderBytes(bytes, static_cast<int64_t>(bytes.size()), modul.Header) < 0)
        return 0;
    const auto periods = std::span<const uint8_t>(bytes).subspan(kel::kelfile::DataStart);

    kel::TMemoryByteSource tableSource(periods);
    std::string text;
    kel::IntervalTableText(modul.Header, tableSource, ',', text);

    modul.PrepareFunctions();
    const std::string xml = modul.XmlText();
    kel::TMemoryByteSource profileSource(periods);
    kel::TPeriodReader reader(modul.Header, profileSource);
    std::array<kel::TPeriodValues, 6> values{};
    volatile double sink = 0;
    for (int p = 0; p < modul.Header.PeriodCount && reader.Next(values) == 0; ++p)
        sink = sink + values[0][0] + values[5][4];
    return static_cast<int>(xml.size() & 0);
}
