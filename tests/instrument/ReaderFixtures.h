#pragma once
// Helpers that build meter files in memory with kelsynth and read them back.
#include "instrument/Kel710Data.h"
#include "kelsynth/Synth.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace fixtures {

using kel::synth::Description;

inline std::vector<uint8_t> build(const Description& d)
{
    return kel::synth::Synthesize(d);
}

inline Description describe(const std::vector<const char*>& items, bool longTime = false)
{
    Description d = kel::synth::DefaultDescription();
    d.longTime = longTime;
    for (const char* item : items) {
        const std::string err = kel::synth::ApplyItem(d, item);
        if (!err.empty())
            throw std::runtime_error(err);
    }
    return d;
}

inline int readHeader(const std::vector<uint8_t>& bytes, const std::string& name, kel::TMeasFileInfo& info)
{
    return kel::TKel710Data::ReadHeaderBytes(bytes, static_cast<int64_t>(bytes.size()), name, info);
}

inline int readLongTime(const std::vector<uint8_t>& bytes, kel::TLongTimeDataHeader& header)
{
    return kel::TKel710Data::ReadLongTimeHeaderBytes(bytes, static_cast<int64_t>(bytes.size()), header);
}

// Overwrites a header cell and puts the matching CRC back, as a meter
// would have written that value.
inline void patchCell(std::vector<uint8_t>& bytes, std::size_t offset, int64_t value)
{
    const auto cell = kel::synth::EncodeCell(value);
    std::copy(cell.begin(), cell.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    const auto crc = kel::synth::EncodeCell(kel::synth::Crc16(std::span<const uint8_t>(bytes).first(2457)));
    std::copy(crc.begin(), crc.end(), bytes.begin() + 2457);
}

// TDateTime of a civil date and time, from the calendar (days since 1899-12-30).
inline double dateTime(int y, unsigned mo, unsigned d, int h, int mi, int s)
{
    using namespace std::chrono;
    const auto days = (sys_days{year{y} / month{mo} / day{d}} - sys_days{year{1899} / 12 / 30}).count();
    return double(days) + (h * 3600 + mi * 60 + s) / 86400.0;
}

} // namespace fixtures
