// Feeds bytes as up to three older measurement files (400-byte header) of one
// chain: "REC.HHD", "REC.001", "REC.002" in a private folder, loaded as the
// program loads them (the chain with its continuation files, or a list of
// the first and the last file) and their samples read through the headers
// the loader took.
//
// Input: a flags byte, then per file a 16-bit little-endian length and that
// many bytes. Flag 1: each file's continuation field names the next file
// (the last names none); flag 2: each header's CRC is set from its bytes;
// flag 4: the files are loaded as a list instead of as one chain. One road
// per input: the list loads each of its names as a chain, so taking both
// roads doubled an input's cost for little the fuzzer could not reach anyway.
#include "FuzzInput.h"

#include "instrument/Encoding.h"
#include "tddata/LoadData.h"
#include "tddata/OldFileHeader.h"
#include "tddata/RawSamples.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const Names[] = {"REC.HHD", "REC.001", "REC.002"};

// Samples read per file: a header may claim billions, and zeroing arrays of
// that size would take the run's time without reaching any other code.
constexpr int32_t MaxSamples = 1 << 14;

void readSamples(const kel::TMultiFileDataStru& block)
{
    for (int i = 0; i < block.FileCount; ++i) {
        const kel::TMeasFileInfo& info = block.Files[static_cast<std::size_t>(i)];
        std::unique_ptr<kel::TByteSource> source;
        if (kel::OpenByteSource(block.Folder + info.FileName, source) != 0)
            continue;
        kel::TRohDataList raw;
        kel::ReadRawData(info, *source, std::clamp(info.SampleCount, 0, MaxSamples), raw);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = fuzzing::privateFolder("fuzz-old-");
    if (folder.empty() || size < 1)
        return 0;
    const uint8_t flags = data[0];
    std::vector<std::vector<uint8_t>> files = fuzzing::lengthPrefixedParts(data, size, 3);
    for (std::size_t i = files.size(); i < std::size(Names); ++i)
        std::filesystem::remove(folder + Names[i]);
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::vector<uint8_t>& f = files[i];
        if ((flags & 1) && f.size() >= kel::oldfile::HeaderSize) {
            const std::string next = i + 1 < files.size() ? Names[i + 1] : "";
            std::fill_n(f.begin() + kel::oldfile::ofsNextName, kel::oldfile::NextNameSize, 0);
            std::copy(next.begin(), next.end(), f.begin() + kel::oldfile::ofsNextName);
        }
        if ((flags & 2) && f.size() >= kel::oldfile::HeaderSize) {
            const uint16_t crc = kel::CalcCRC16(std::span<const uint8_t>(f).first(kel::oldfile::ofsCrc));
            f[kel::oldfile::ofsCrc] = static_cast<uint8_t>(crc);
            f[kel::oldfile::ofsCrc + 1] = static_cast<uint8_t>(crc >> 8);
        }
        fuzzing::writeFile(folder + Names[i], f);
    }

    // One block for the whole run: allocating and zeroing a new one (280 KB)
    // per input took half the run's time, and copying a fresh one over it a
    // quarter. The loader clears it and reads every file into a fresh entry.
    static const auto block = std::make_unique<kel::TMultiFileDataStru>();

    static kel::TDataCoreLoadServices services(kel::langTable(), nullptr);
    static kel::TLoadData loader(services);
    int loaded = 0;
    if (flags & 4) {
        std::string msg;
        loaded = loader.LoadFileList(
            {folder + Names[0], folder + Names[std::max<std::size_t>(files.size(), 1) - 1]}, *block, msg);
    } else {
        loaded = loader.LoadFileChain(folder + Names[0], *block);
    }
    if (loaded == 0)
        readSamples(*block);
    return 0;
}
