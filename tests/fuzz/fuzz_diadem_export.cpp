// Feeds bytes as a raw-signal file (.vmd) to the converter's DIAdem path:
// the header reader, the header text and the copy of the samples into a
// temporary file in a private folder (discarded, never published). When the
// input's last byte is odd the header CRC is set, as for the header target.
#include "FuzzInput.h"

#include "instrument/Kel710Data.h"
#include "kelconv/Diadem.h"
#include "support/AtomicFile.h"

#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = fuzzing::privateFolder("fuzz-diadem-");
    if (folder.empty())
        return 0;
    const auto bytes = fuzzing::fileBytes(data, size);
    kel::TMeasFileInfo info;
    if (kel::TKel710Data::ReadHeaderBytes(bytes, static_cast<int64_t>(bytes.size()), "fuzz.vmd", info) < 0)
        return 0;
    const std::string text = kel::TDiadem::HeaderText(kel::TDiadem::HeaderLines(info, "fuzz.i16"));
    if (text.empty())
        std::abort();
    const auto start = static_cast<std::size_t>(info.DataStart);
    kel::TMemoryByteSource samples(std::span<const uint8_t>(bytes).subspan(std::min(start, bytes.size())));
    kel::TAtomicFileWriter out;
    if (out.Open(folder + "fuzz.i16") == 0)
        kel::TDiadem::CopySamples(samples, out);
    out.Discard();
    return 0;
}
