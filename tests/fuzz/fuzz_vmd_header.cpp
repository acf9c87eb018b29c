// Feeds bytes as a raw-signal meter file (.vmd; older layouts by version) to
// the header reader.
#include "FuzzInput.h"

#include "instrument/Kel710Data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto bytes = fuzzing::fileBytes(data, size);
    kel::TMeasFileInfo info;
    kel::TKel710Data::ReadHeaderBytes(bytes, static_cast<int64_t>(bytes.size()), "fuzz.vmd", info);
    return 0;
}
