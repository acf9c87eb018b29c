/*
 * Creates a uniquely named folder under the system temporary folder with mkdtemp and removes it,
 * with everything in it, on destruction. Two free helpers write raw bytes to a file and read a
 * whole file back as text.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with its
// contents when the test ends.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace kel::test {

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the trailing six X's in place, so the template must be a writable
        // buffer, which tmpl.data() provides.
        std::string tmpl = (std::filesystem::temp_directory_path() / "kelconv_XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempFolder()
    {
        std::error_code ec;
        // Adding owner rights first lets remove_all get into folders a test made read-only. The
        // error_code overloads keep the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // Copying is forbidden so only one object ever deletes the folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // trunc drops any earlier contents, and binary writes the bytes unchanged.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses stop the line from parsing as a function declaration. Binary mode
    // keeps CR LF pairs intact.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace kel::test
