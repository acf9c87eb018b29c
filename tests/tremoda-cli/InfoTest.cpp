// kelsynth writes meter files with known values; the tremoda-cli program
// must print exactly those values. Both programs run as built, from
// KEL_TEST_BIN.
#include "Commands.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Resolves the folder holding both built programs from KEL_TEST_BIN, falling back to the current
// directory when the variable is unset.
std::string binDir()
{
    const char* dir = std::getenv("KEL_TEST_BIN");
    return dir ? dir : ".";
}

struct ProcessResult {
    int status;
    std::string out;
};

// Runs the command through the shell and collects everything it writes to standard output until
// end of file; standard error is not captured, so callers redirect it where it would clutter the
// log.
ProcessResult run(const std::string& command)
{
    // Status stays -1 if the pipe cannot be opened, so a launch failure never passes as exit code
    // 0.
    ProcessResult r{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return r;
    std::array<char, 4096> buf;
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
        r.out.append(buf.data(), n);
    const int status = pclose(pipe);
    // Only a normal exit yields its code; a process ended by a signal is reported as -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Wraps the text in single quotes for the shell, turning each embedded quote into '\'' (close,
// escaped quote, reopen), so a'b becomes 'a'\''b' and paths with spaces stay one argument.
std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The raw text of the value after the n-th occurrence of "key": .
std::string rawValue(const std::string& json, const std::string& key, int n = 0)
{
    std::size_t pos = 0;
    const std::string needle = "\"" + key + "\": ";
    // Each later search starts one past the previous hit, so n = 2 finds the third occurrence; any
    // missing occurrence yields "<missing>".
    for (int i = 0; i <= n; ++i) {
        pos = json.find(needle, i == 0 ? 0 : pos + 1);
        if (pos == std::string::npos)
            return "<missing>";
    }
    pos += needle.size();
    // A string value is cut at the next quote, without escape handling, and returned without its
    // quotes.
    if (json[pos] == '"')
        return json.substr(pos + 1, json.find('"', pos + 1) - pos - 1);
    // An array is returned with its brackets, up to the first closing bracket, e.g. "[3, 7, 9, 0,
    // 0, 0]".
    if (json[pos] == '[')
        return json.substr(pos, json.find(']', pos) - pos + 1);
    // Any other value runs to the next comma, newline or closing brace, so "Scale": 0.25, yields
    // 0.25.
    return json.substr(pos, json.find_first_of(",\n}", pos) - pos);
}

double number(const std::string& json, const std::string& key, int n = 0)
{
    // A "<missing>" value parses as 0, so an absent key fails the numeric comparison rather than
    // crashing.
    return std::strtod(rawValue(json, key, n).c_str(), nullptr);
}

// Creates a folder named after the process id under the system temp directory and deletes it with
// all its contents when the object goes out of scope.
class TemporaryFolder {
public:
    TemporaryFolder() : path_(fs::temp_directory_path() / ("kel_cli_" + std::to_string(::getpid())))
    {
        fs::create_directories(path_);
    }
    ~TemporaryFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(TremodaCliInfo, PrintsTheValuesKelsynthWrote)
{
    struct Case {
        const char* name;
        const char* fileName;
        std::string extra;
        bool noise;
        int dataStart;
    };
    // Each case is one kelsynth invocation; dataStart is the offset the info output must report
    // for that layout.
    const Case cases[] = {
        {"current layout", "cur.vmd", "", false, 2460},
        {"current layout with noise", "curn.vmd", "noise=1", true, 2460},
        {"pre-810 layout", "old.vmd", "layout=pre810", false, 2391},
        // The old layout has no noise flag cell: the noise words kelsynth adds
        // are not announced, so the file reads as one without noise.
        {"pre-810 layout, noise words unannounced", "oldn.vmd", "layout=pre810 noise=1", false, 2391},
        {"level file", "lt.vlt", "period=30", false, 2460},
        {"level file with noise", "ltn.vlt", "period=30 noise=1", true, 2460},
    };
    TemporaryFolder tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (tmp.path() / c.fileName).string();
        // The id contains a space, so it is single-quoted inside the command; the scales are exact
        // in binary (1/1024 among them), which lets the checks compare with EXPECT_EQ.
        const std::string common =
            " rate=2048 samples=300 start=2021-07-14T13:45:09 'id=Ölpumpe 7' channels=X1,Z1,Y2 "
            "weightings=3,7,9 scales=0.25,0.0009765625,3 offsets=0,0.5,-2 ";
        const bool oldLayout = std::string(c.extra).find("pre810") != std::string::npos;
        // A failing ASSERT returns from the whole test, so the later cases are not run.
        ASSERT_EQ(run(quote(binDir() + "/kelsynth") + " out=" + quote(file) + common + c.extra).status, 0);
        const ProcessResult info = run(quote(binDir() + "/tremoda-cli") + " info " + quote(file));
        ASSERT_EQ(info.status, 0) << info.out;
        const std::string& j = info.out;
        // Level files are recognised only by the .vlt extension of the case's file name.
        const bool level = std::string(c.fileName).ends_with(".vlt");

        EXPECT_EQ(rawValue(j, "result"), "300");
        EXPECT_EQ(rawValue(j, "FileName"), c.fileName);
        EXPECT_EQ(rawValue(j, "Valid"), "true");
        // Level files report their period in seconds (30); measurement files report 1/2048 s from
        // rate=2048.
        EXPECT_EQ(number(j, "SampleInterval"), level ? 30.0 : 1.0 / 2048.0);
        EXPECT_EQ(rawValue(j, "SampleCount"), "300");
        // The start time was given without fractions; the output always adds milliseconds.
        EXPECT_EQ(rawValue(j, "StartTime"), "2021-07-14T13:45:09.000");
        EXPECT_EQ(rawValue(j, "IdText"), "Ölpumpe 7");
        EXPECT_EQ(rawValue(j, "NoiseChannel"), c.noise ? "true" : "false");
        EXPECT_EQ(rawValue(j, "DataStart"), std::to_string(c.dataStart));
        // Old-layout files report all weightings as zero; the current layout reports the passed
        // codes, except that the third, given as 9, reads back as 20.
        EXPECT_EQ(rawValue(j, "WeightingCodes"), oldLayout ? "[0, 0, 0, 0, 0, 0]" : "[3, 7, 20, 0, 0, 0]");
        // ChanInfo entries 0..2 are X1, Z1, Y2 (directions 3, 5, 1).
        EXPECT_EQ(number(j, "Scale", 0), 0.25);
        EXPECT_EQ(number(j, "Scale", 1), 0.0009765625);
        EXPECT_EQ(number(j, "Scale", 2), 3.0);
        EXPECT_EQ(number(j, "Offset", 1), 0.5);
        EXPECT_EQ(number(j, "Offset", 2), -2.0);
        EXPECT_EQ(rawValue(j, "Direction", 1), "5");
        EXPECT_EQ(rawValue(j, "Direction", 2), "1");
        // The seventh "Active" entry must follow the case's noise flag.
        EXPECT_EQ(rawValue(j, "Active", 6), c.noise ? "true" : "false");
        // The "longTime" section appears exactly for level files.
        EXPECT_EQ(j.find("\"longTime\"") != std::string::npos, level);
        if (level) {
            EXPECT_EQ(rawValue(j, "longTimeResult"), "300");
            EXPECT_EQ(rawValue(j, "ChannelNames"), "[\"X1\", \"Z1\", \"Y2\", \"\", \"\", \"\"]");
            // The eighth "Scale" occurrence is the level section's array form, listing all six
            // channel scales.
            EXPECT_EQ(rawValue(j, "Scale", 7), "[0.25, 0.0009765625, 3, 0, 0, 0]");
            // 300 samples × 30 s period = 9000.
            EXPECT_EQ(rawValue(j, "TotalDuration"), "9000");
            EXPECT_EQ(rawValue(j, "PeriodLength"), "30");
            // The second WeightingCodes entry, in the level section, keeps the 9 that was passed.
            EXPECT_EQ(rawValue(j, "WeightingCodes", 1), "[3, 7, 9, 0, 0, 0]");
        }
    }
}

TEST(TremodaCliInfo, FailuresAndUsage)
{
    TemporaryFolder tmp;
    std::ostringstream out, err;
    const std::vector<std::string> missing = {(tmp.path() / "none.vmd").string()};
    // Run in-process, a missing file returns 1 yet still writes a JSON report with result -9 and
    // Valid false.
    EXPECT_EQ(kel::cli::cmdInfo(missing, out, err), 1);
    EXPECT_EQ(rawValue(out.str(), "result"), "-9");
    EXPECT_EQ(rawValue(out.str(), "Valid"), "false");

    std::ostringstream out2;
    const std::vector<std::string> none;
    // No arguments is a usage error: status 2 and nothing on the output stream.
    EXPECT_EQ(kel::cli::cmdInfo(none, out2, err), 2);
    EXPECT_TRUE(out2.str().empty());

    // The same usage status 2 is checked at process level; stderr is discarded to keep the test
    // log quiet.
    EXPECT_EQ(run(quote(binDir() + "/tremoda-cli") + " nosuchcommand 2>/dev/null").status, 2);
    EXPECT_EQ(run(quote(binDir() + "/tremoda-cli") + " 2>/dev/null").status, 2);
    EXPECT_EQ(run(quote(binDir() + "/kelsynth") + " rate=1 2>/dev/null").status, 2); // no out=
}

} // namespace
