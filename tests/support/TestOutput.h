#pragma once
// Documents that tests produce (PDF, SVG, PNG, workbooks, reports,
// projects) are also copied into the folder named by the environment
// variable KEL_TEST_OUTPUT, when it is set, so that they can be opened by
// hand. The copy is named after the test and the file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kel::test {

// Copies file into $KEL_TEST_OUTPUT as "<suite>.<test>.<file name>"; does
// nothing when the variable is unset or empty. Returns the copy's path
// (empty when none was made); a failed copy fails the running test.
inline std::filesystem::path keepTestOutput(const std::filesystem::path& file)
{
    const char* folder = std::getenv("KEL_TEST_OUTPUT");
    if (folder == nullptr || *folder == '\0')
        return {};
    std::string name = file.filename().string();
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name = std::string(info->test_suite_name()) + "." + info->name() + "." + name;
    for (char& c : name)
        if (c == '/')
            c = '_';
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path target = std::filesystem::path(folder) / name;
    std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << "cannot copy " << file << " to " << target << ": " << ec.message();
    return ec ? std::filesystem::path() : target;
}

} // namespace kel::test
