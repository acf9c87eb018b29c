#pragma once
// Documents a test produced are also copied into the folder named by the
// environment variable KEL_TEST_OUTPUT (when it is set), for opening by hand.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kel::test {

// Copies file into $KEL_TEST_OUTPUT/<prefix><file name>; nothing when the
// variable is unset or empty. Failures are ignored: the copy is a courtesy.
inline void keepTestOutput(const std::filesystem::path& file, const std::string& prefix = "")
{
    const char* folder = std::getenv("KEL_TEST_OUTPUT");
    if (folder == nullptr || *folder == '\0')
        return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::copy_file(file, std::filesystem::path(folder) / (prefix + file.filename().string()),
                               std::filesystem::copy_options::overwrite_existing, ec);
}

} // namespace kel::test
