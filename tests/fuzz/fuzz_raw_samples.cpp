// Feeds bytes as a meter file (.vmd, or .vlt when the first byte is odd)
// to the header reader and, when the header is accepted, to the conversion
// into cache files (in a private temporary folder) and to the direct
// reader of 400-byte header files with the HiDyn merge.
//
// Only what depends on the input is done per input: the block, the cache
// layer and its folder live for the whole run; each input reads into a
// fresh file entry (the only one the conversion reads) and leaves no cache
// file behind.
#include "FuzzInput.h"

#include "instrument/Kel710Data.h"
#include "tddata/RawSamples.h"
#include "tddata/RWBuf.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct Harness {
    std::string folder = fuzzing::privateFolder("fuzz-raw-");
    std::unique_ptr<kel::TMultiFileDataStru> block = std::make_unique<kel::TMultiFileDataStru>();
    kel::TRWBuf rwBuf{folder};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    if (h.folder.empty() || size < 1)
        return 0;
    const bool level = data[0] & 1;
    const auto bytes = fuzzing::fileBytes(data + 1, size - 1);
    kel::TMultiFileDataStru& block = *h.block;
    kel::TMeasFileInfo& info = block.Files[0];
    info = kel::TMeasFileInfo{};
    const std::string name = level ? "fuzz.vlt" : "fuzz.vmd";
    if (kel::TKel710Data::ReadHeaderBytes(bytes, static_cast<int64_t>(bytes.size()), name, info) < 0)
        return 0;
    info.FileName = name;
    block.FileCount = 1;
    block.Folder = h.folder;
    // Keep the work small: the conversion writes what the header announces,
    // a short file padded with zeros. 4096 still spans several blocks of a
    // level file; a raw file's block is longer than any file taken here.
    if (info.SampleCount > 4096 || info.BufferLength > 4096)
        return 0;
    kel::TMemoryByteSource source(bytes);
    kel::TNewBuf newBuf(h.rwBuf, nullptr);
    newBuf.Convert(block, 0, source);
    h.rwBuf.ClearWorkDir(false);

    kel::TRohDataList raw;
    if (kel::ReadRawData(info, source, info.SampleCount, raw) == 0) {
        info.MeasKind = 3;
        kel::TChanInfoList channels;
        int32_t count = 0;
        kel::TMeasKind kind = 0;
        kel::MergeHiDyn(info, raw, channels, count, kind);
        // The merged record reads its frames again through its stored layout.
        kel::MergeHiDynRecord(info);
        kel::ReadRawData(info, source, info.SampleCount, raw);
    }
    return 0;
}
