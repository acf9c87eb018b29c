#include "FileHead.h"

#include "support/ErrorCode.h"

#include <fstream>

namespace kel {

int ReadFileHead(const std::filesystem::path& file, std::size_t maxBytes, std::vector<uint8_t>& bytes)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return errFileMissing;
    bytes.assign(maxBytes, 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad())
        return errFileRead;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return errOk;
}

} // namespace kel
