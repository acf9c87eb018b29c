#include "support/FileBytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kel {

namespace fs = std::filesystem;

namespace {

bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path)
{
    try {
        std::error_code ec;
        if (!fs::is_regular_file(fs::path(path), ec))
            return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad())
            return std::nullopt;
        return bytes;
    } catch (...) {
        return std::nullopt;
    }
}

bool isBareFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '/' || c == '\\' || c < 32 || c == 127)
            return false;
    }
    return true;
}

bool isFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(fs::path(path), ec);
}

std::string findCaseInsensitive(const std::string& folder, const std::string& name)
{
    const std::string exact = folder + name;
    try {
        std::error_code ec;
        if (fs::exists(fs::path(exact), ec))
            return exact;
        const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            if (equalsIgnoringAsciiCase(entry, name))
                return folder + entry;
        }
    } catch (...) {
    }
    return exact;
}

} // namespace kel
