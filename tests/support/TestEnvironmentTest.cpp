// What the build hands every test through CTest: the folder of the built
// programs, the source tree, and Qt without a display.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(TestEnvironment, EveryVariableOfTheBuildReachesTheTest)
{
    const char* bin = std::getenv("KEL_TEST_BIN");
    if (bin == nullptr)
        GTEST_SKIP() << "run without CTest";
    const char* source = std::getenv("KEL_SOURCE_DIR");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    ASSERT_NE(source, nullptr) << "KEL_SOURCE_DIR not set";
    ASSERT_NE(platform, nullptr) << "QT_QPA_PLATFORM not set";
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(bin) / "test_support")) << bin;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(source) / "cmake" / "KelBuild.cmake")) << source;
    EXPECT_EQ(std::string(platform), "offscreen");
}

} // namespace
