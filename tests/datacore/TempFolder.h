/*
 * Test helpers: makeTempFolder gives each running test an empty folder under the system temp
 * directory, named from a prefix, the process id, suite and test name; readBytes loads a whole
 * file as bytes.
 */
#pragma once
// A fresh folder per test, removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace kel::testing_support {

inline std::filesystem::path makeTempFolder(const std::string& prefix) {
    // Must be called inside a running test, where the test info is not null.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name();
    // Any '/' in the name would otherwise make nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    const auto dir = std::filesystem::temp_directory_path() / name;
    // Clears anything left from an earlier run under the same name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A missing or unreadable file gives an empty vector.
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace kel::testing_support
