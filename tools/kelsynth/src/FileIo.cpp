/*
 * Writes bytes into a sibling file named path plus ".tmp" and renames it over path, and reads a
 * whole text file into a string; each reports failure by returning false.
 */
#include "FileIo.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kel::synth {

bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Checked after the write, so a failed open or short write returns before the rename.
        if (!out)
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

bool ReadTextFile(const std::string& path, std::string& text)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

} // namespace kel::synth
