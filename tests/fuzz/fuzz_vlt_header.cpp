// Feeds bytes as a long-term level file (.vlt) to both header readers and
// decodes the period records behind the header.
#include "FuzzInput.h"

#include "instrument/Kel710Data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto bytes = fuzzing::fileBytes(data, size);
    const auto fileSize = static_cast<int64_t>(bytes.size());
    kel::TMeasFileInfo info;
    kel::TKel710Data::ReadHeaderBytes(bytes, fileSize, "fuzz.vlt", info);
    kel::TLongTimeDataHeader header;
    const int periods = kel::TKel710Data::ReadLongTimeHeaderBytes(bytes, fileSize, header);
    if (periods > 0) {
        const std::size_t record = kel::kelfile::PeriodRecordSize;
        volatile double sink = 0;
        for (std::size_t at = kel::kelfile::DataStart; at + record <= bytes.size(); at += record) {
            const auto values =
                kel::TKel710Data::DecodePeriodRecord(std::span<const uint8_t, 27>(bytes.data() + at, record));
            sink = sink + values[0] + values[4];
        }
    }
    return 0;
}
