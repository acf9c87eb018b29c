#pragma once
// Documents that tests produce (workbooks, pictures, text exports) are also
// copied into the folder named by KEL_TEST_OUTPUT when it is set, so they can
// be opened by hand after a run. Without the variable nothing happens.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kel::test {

// Copies `file` into KEL_TEST_OUTPUT as `name` (default: its own file name);
// returns the copy's path, or an empty path when nothing was copied.
inline std::filesystem::path copyToTestOutput(const std::filesystem::path& file, const std::string& name = {})
{
    const char* folder = std::getenv("KEL_TEST_OUTPUT");
    if (!folder || !*folder) return {};
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path target = std::filesystem::path(folder) / (name.empty() ? file.filename().string() : name);
    std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing, ec);
    return ec ? std::filesystem::path() : target;
}

} // namespace kel::test
