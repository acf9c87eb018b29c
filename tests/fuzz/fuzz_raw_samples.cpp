// Feeds bytes as a meter file (.vmd, or .vlt when the first byte is odd)
// to the header reader and, when the header is accepted, to the conversion
// into cache files (in a private temporary folder) and to the direct
// reader of 400-byte header files with the HiDyn merge.
#include "FuzzInput.h"

#include "instrument/Kel710Data.h"
#include "tddata/RawSamples.h"
#include "tddata/RWBuf.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = fuzzing::privateFolder("fuzz-raw-");
    if (folder.empty() || size < 1)
        return 0;
    const bool level = data[0] & 1;
    const auto bytes = fuzzing::fileBytes(data + 1, size - 1);
    auto block = std::make_unique<kel::TMultiFileDataStru>();
    kel::TMeasFileInfo& info = block->Files[0];
    const std::string name = level ? "fuzz.vlt" : "fuzz.vmd";
    if (kel::TKel710Data::ReadHeaderBytes(bytes, static_cast<int64_t>(bytes.size()), name, info) < 0)
        return 0;
    info.FileName = name;
    block->FileCount = 1;
    block->Folder = folder;
    // Keep the work small: the conversion writes what the header announces.
    if (info.SampleCount > 100000 || info.BufferLength > 100000)
        return 0;
    kel::TRWBuf rwBuf(folder);
    kel::TMemoryByteSource source(bytes);
    kel::TNewBuf newBuf(rwBuf, nullptr);
    newBuf.Convert(*block, 0, source);
    rwBuf.ClearWorkDir(false);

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
