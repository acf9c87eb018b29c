// Diagram configuration files from any bytes: the reader must never crash,
// and a record it accepts must come back byte for byte (the three switches
// that old files lack and the Modified flag aside) when written again.
// Each input is also tried with its CRC made right, so the fuzzer reaches
// the decoding behind the check (short inputs padded to a whole file).
#include "instrument/Encoding.h"
#include "support/ErrorCode.h"
#include "tddata/ConfigData.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void check(std::span<const uint8_t> bytes)
{
    kel::TConfigData cfg;
    if (kel::readConfigFile(bytes, cfg) != kel::errOk)
        return;
    if (cfg.Modified != 0)
        std::abort();
    const std::vector<uint8_t> again = kel::configFileImage(cfg);
    // Record bytes 0..1948 and 1952..3996 (file offsets 4..1952, 1956..4000).
    if (!std::equal(again.begin() + 4, again.begin() + 1953, bytes.begin() + 4)
        || !std::equal(again.begin() + 1956, again.begin() + 4001, bytes.begin() + 1956))
        std::abort();
    const bool old = bytes[0] == 100;
    if (old && (cfg.TimeMode != 0 || cfg.ShowHeadLine != 1 || cfg.ShowPath != 1))
        std::abort();
    if (!old && !std::equal(again.begin() + 1953, again.begin() + 1956, bytes.begin() + 1953))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    check(bytes);
    if (size >= 4) {
        // Short inputs are padded with zeros to a whole file.
        std::vector<uint8_t> fixed(data, data + size);
        if (fixed.size() < kel::ConfigFileSize)
            fixed.resize(kel::ConfigFileSize, 0);
        const uint16_t crc = kel::CalcCRC16(std::span<const uint8_t>(fixed.data(), 4002));
        fixed[4002] = static_cast<uint8_t>(crc);
        fixed[4003] = static_cast<uint8_t>(crc >> 8);
        check(fixed);
    }
    return 0;
}
