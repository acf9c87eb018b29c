/*
 * Gives each test its own folder under the system temp directory, named from the process id and
 * the test name. SetUp wipes and recreates the folder and TearDown deletes it, while path, store
 * and load move whole files in and out of it as raw bytes.
 */
#pragma once
// A fresh folder per test, removed afterwards.

#include "support/AtomicFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TempFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path()
               / ("kel_config_" + std::to_string(::getpid()) + "_"
                  + testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removing first clears anything a previous run with the same pid and test name left
        // behind.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // The trailing slash lets path() build file names by plain concatenation.
        folder_ = dir_.string() + "/";
    }
    void TearDown() override
    {
        // Clears any atomic-write failure point a test set, so it does not carry over into later
        // tests of the same process.
        kel::setAtomicWriteFailurePoint(std::nullopt);
        std::filesystem::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return folder_ + name; }
    static void store(const std::string& file, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> load(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path dir_;
    std::string folder_;
};
