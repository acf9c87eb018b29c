// The converter started from its command line as a separate process, with
// no display: its outputs, its log file and its exit status.
#include "kelconv/ConvSettings.h"
#include "kelsynth/Synth.h"
#include "kelsynth/VcdSynth.h"

#include "../support/TempFolder.h"
#include "support/ErrorCode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <sys/wait.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

fs::path keltransit()
{
    const char* bin = std::getenv("KEL_TEST_BIN");
    return bin ? fs::path(bin) / "KelTransit" : fs::path();
}

// Starts KelTransit with args; the environment has no DISPLAY, no
// WAYLAND_DISPLAY and no QT_QPA_PLATFORM, and KELTRANSIT_HOME = home.
// Standard output goes to stdoutFile. Result: its process id, or -1.
pid_t startKelTransit(const Lines& args, const fs::path& home, const fs::path& stdoutFile)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var(*e);
        if (var.starts_with("DISPLAY=") || var.starts_with("WAYLAND_DISPLAY=") || var.starts_with("QT_QPA_PLATFORM=")
            || var.starts_with("KELTRANSIT_HOME="))
            continue;
        env.push_back(var);
    }
    env.push_back("KELTRANSIT_HOME=" + home.string());
    env.push_back("LC_ALL=C");

    const std::string program = keltransit().string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Runs KelTransit as startKelTransit does. Result: the exit status, or -1.
int runKelTransit(const Lines& args, const fs::path& home, const fs::path& stdoutFile)
{
    const pid_t pid = startKelTransit(args, home, stdoutFile);
    if (pid < 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

Lines logLines(const fs::path& file)
{
    Lines lines;
    const std::string text = kel::test::readWholeFile(file);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class UnattendedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(keltransit()))
            GTEST_SKIP() << "KelTransit is not built";
        for (const char* sub : {"home", "in", "out"})
            fs::create_directory(dir / sub);
        writeRaw("a.vmd", "2024-03-05T08:30:00");
        writeRaw("b.VMD", "2024-03-05T09:00:00");
        const auto vcd = kel::synth::SynthesizeVcd(kel::synth::DefaultVcdDescription());
        kel::test::writeWholeFile(dir / "in" / "s.vcd", std::string(vcd.begin(), vcd.end()));
    }

    void writeRaw(const std::string& name, const std::string& start, const std::string& extra = "")
    {
        kel::synth::Description d = kel::synth::DefaultDescription();
        d.samples = 40;
        EXPECT_EQ(kel::synth::ApplyItem(d, "start=" + start), "");
        if (!extra.empty()) {
            EXPECT_EQ(kel::synth::ApplyItem(d, extra), "");
        }
        const auto bytes = kel::synth::Synthesize(d);
        kel::test::writeWholeFile(dir / "in" / name, std::string(bytes.begin(), bytes.end()));
    }

    std::string in(const std::string& name) const { return (dir / "in" / name).string(); }
    std::string out(const std::string& name = "") const { return (dir / "out").string() + "/" + name; }

    kel::test::TempFolder dir;
};

TEST_F(UnattendedRun, ConvertsAndLogsWithoutADisplay)
{
    const int status = runKelTransit({"/dia", in("*"), out(), "-VCD", in("s.vcd"), out()}, dir / "home", dir / "stdout");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(logLines(dir / "home" / "KelTransit.log"),
              (Lines{in("a.vmd") + "      ->  " + out("240305_083000.dat") + "/.i16", " ",
                     in("b.VMD") + "      ->  " + out("240305_090000.dat") + "/.i16", " ",
                     in("s.vcd") + "      ->  " + out("110305_140709.txt"), " "}));
    for (const char* name : {"240305_083000.dat", "240305_083000.i16", "240305_090000.dat", "240305_090000.i16",
                             "110305_140709.txt"})
        EXPECT_TRUE(fs::exists(out(name))) << name;
    // The folders given on the command line are not written to the settings.
    EXPECT_FALSE(fs::exists(dir / "home" / "KelTransit.cfg"));
}

TEST_F(UnattendedRun, FailuresEndWithTheLogAndAFailureStatus)
{
    writeRaw("c.vmd", "2024-03-05T10:00:00", "crc=5");
    struct Case {
        const char* name;
        Lines args;
        Lines log;
    };
    const Case cases[] = {
        {"one file damaged", {"/dia", in("*"), out()},
         {in("a.vmd") + "      ->  " + out("240305_083000.dat") + "/.i16", " ",
          in("b.VMD") + "      ->  " + out("240305_090000.dat") + "/.i16", " ",
          in("c.vmd") + "     ***** File flawed", " "}},
        {"nothing found", {"/vcd", in("none")}, {in("none.vcd") + "     ***** Error: File not present", " "}},
        {"destination missing", {"/dia", in("a"), out("gone")},
         {"!!!!  Destination path not exist: \"" + out("gone") + "\"", " "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "home" / "KelTransit.log");
        EXPECT_EQ(runKelTransit(c.args, dir / "home", dir / "stdout"), 1);
        EXPECT_EQ(logLines(dir / "home" / "KelTransit.log"), c.log);
    }
}

// Outputs the converter must not write: a folder of the user's stands where
// a DIAdem file goes, or the start lies beyond the calendar, so that the
// outputs would have no name. Each is refused with a log line that names the
// file, the folder keeps its name and content, nothing hidden or dangling is
// left, and the run ends with a failure status. Names outside
// Windows-1252 read in the log as they are on this system.
TEST_F(UnattendedRun, RefusedOutputsAndNamesInTheLog)
{
    const std::string beyond = "startsec=300000000000"; // in the year 11496
    const std::string before = "startsec=-70000000000"; // before the year 1
    const auto vcdStartingAt = [this](const std::string& start, const std::string& name) {
        kel::synth::VcdDescription d = kel::synth::DefaultVcdDescription();
        EXPECT_EQ(kel::synth::ApplyVcdItem(d, start), "");
        const auto bytes = kel::synth::SynthesizeVcd(d);
        kel::test::writeWholeFile(dir / "in" / name, std::string(bytes.begin(), bytes.end()));
    };
    const std::string writeFailed = "     ***** Error while writing file";
    const std::string noDate = "Error in file structure: start time outside the years 1 to 9999";
    struct Case {
        const char* name;
        std::function<void()> prepare;
        Lines args;
        int status;
        Lines log;
        std::vector<std::string> outputs; // the entries of out afterwards
    };
    const Case cases[] = {
        {"a folder where the samples go", [this] { fs::create_directory(out("240305_083000.i16")); },
         {"/dia", in("a"), out()}, 1,
         {"      ->  " + out("240305_083000.i16") + writeFailed, " "},
         {"240305_083000.i16"}},
        {"a folder where the header goes", [this] { fs::create_directory(out("240305_083000.dat")); },
         {"/dia", in("a"), out()}, 1,
         {"      ->  " + out("240305_083000.dat") + writeFailed, " "},
         {"240305_083000.dat"}},
        {"a raw file beyond the calendar", [&] { writeRaw("late.vmd", "2024-03-05T08:30:00", beyond); },
         {"/dia", in("late"), out()}, 1, {in("late.vmd") + "     ***** " + noDate, " "}, {}},
        {"a raw file before the calendar", [&] { writeRaw("early.vmd", "2024-03-05T08:30:00", before); },
         {"/dia", in("early"), out()}, 1, {in("early.vmd") + "     ***** " + noDate, " "}, {}},
        {"a summary beyond the calendar", [&] { vcdStartingAt(beyond, "late.vcd"); },
         {"/vcd", in("late"), out()}, 1, {in("late.vcd") + "  **** " + noDate, " "}, {}},
        {"one bad file among good ones", [&] { writeRaw("late.vmd", "2024-03-05T08:30:00", beyond); },
         {"/dia", in("a"), in("late.vmd"), out()}, 1,
         {in("a.vmd") + "      ->  " + out("240305_083000.dat") + "/.i16", " ",
          in("late.vmd") + "     ***** " + noDate, " "},
         {"240305_083000.dat", "240305_083000.i16"}},
        {"names outside Windows-1252", [&] {
             writeRaw("測定ü.vmd", "2024-03-05T08:30:00");
             fs::create_directory(out("Ergebnisse Δ"));
         },
         {"/dia", in("測定ü"), out("Ergebnisse Δ")}, 0,
         {in("測定ü.vmd") + "      ->  " + out("Ergebnisse Δ/240305_083000.dat") + "/.i16", " "},
         {"Ergebnisse Δ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir / "out"))
            fs::remove_all(e.path());
        for (const char* name : {"late.vmd", "early.vmd", "late.vcd"})
            fs::remove(dir / "in" / name);
        // A folder in the way holds something of the user's.
        c.prepare();
        for (const auto& e : fs::directory_iterator(dir / "out"))
            if (e.is_directory() && e.path().filename() != "Ergebnisse Δ")
                kel::test::writeWholeFile(e.path() / "notes.txt", "mine");

        EXPECT_EQ(runKelTransit(c.args, dir / "home", dir / "stdout"), c.status);
        // The log's bytes: UTF-8 lines with CR LF.
        EXPECT_EQ(logLines(dir / "home" / "KelTransit.log"), c.log);
        std::vector<std::string> entries;
        for (const auto& e : fs::directory_iterator(dir / "out")) {
            entries.push_back(e.path().filename().string());
            if (e.is_directory() && e.path().filename() != "Ergebnisse Δ") {
                EXPECT_EQ(kel::test::readWholeFile(e.path() / "notes.txt"), "mine");
            }
        }
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, c.outputs);
    }
}

TEST_F(UnattendedRun, HelpPrintsAndConvertsNothing)
{
    for (const Lines& args : {Lines{"/?", "/dia", in("*"), out()}, Lines{"/dia", "/?"}, Lines{"/dia", in("*"), "/?"}}) {
        SCOPED_TRACE(args[1]);
        fs::remove(dir / "stdout");
        EXPECT_EQ(runKelTransit(args, dir / "home", dir / "stdout"), 0);
        EXPECT_EQ(kel::test::readWholeFile(dir / "stdout").rfind("Command line parameter:\n\n\tKelTransit  [ /dia", 0), 0u);
        EXPECT_TRUE(fs::is_empty(dir / "out"));
    }
}

// Hidden temporaries in a folder.
std::vector<std::string> temporaries(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(".") && name.ends_with(".tmp"))
            found.push_back(name);
    }
    return found;
}

// A conversion killed (SIGKILL) while it writes its pair over an older one,
// once as soon as it writes and once while it copies the samples (when a
// header replaced ahead of its samples would show): what stands under the
// final names belongs together, and the next run removes what the killed
// ones left, in the destination and beside its settings, and converts.
TEST_F(UnattendedRun, KilledInTheMiddleOfItsWritesTheNextRunCleansUp)
{
    ASSERT_EQ(runKelTransit({"/dia", in("a"), out()}, dir / "home", dir / "stdout"), 0);
    const std::string oldDat = kel::test::readWholeFile(out("240305_083000.dat"));
    const std::string oldI16 = kel::test::readWholeFile(out("240305_083000.i16"));

    // Same start as a.vmd, long enough to be caught while it is written.
    fs::create_directory(dir / "big");
    kel::synth::Description d = kel::synth::DefaultDescription();
    d.samples = 2'000'000;
    EXPECT_EQ(kel::synth::ApplyItem(d, "start=2024-03-05T08:30:00"), "");
    const auto bytes = kel::synth::Synthesize(d);
    kel::test::writeWholeFile(dir / "big" / "big.vmd", std::string(bytes.begin(), bytes.end()));
    const std::string newI16(bytes.begin() + 2460, bytes.end());
    const Lines convertBig = {"/dia", (dir / "big" / "big").string(), out()};

    const auto writing = [this](const std::string& prefix) {
        for (const std::string& name : temporaries(dir / "out"))
            if (name.starts_with(prefix))
                return true;
        return false;
    };
    // Stops a run once a temporary of that prefix shows and kills it; false
    // when the run ended before.
    const auto killWhenWriting = [&](const std::string& prefix) {
        const pid_t pid = startKelTransit(convertBig, dir / "home", dir / "stdout");
        if (pid <= 0)
            return false;
        int status = 0;
        bool ended = false;
        while (!writing(prefix) && !(ended = ::waitpid(pid, &status, WNOHANG) == pid))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (ended)
            return false;
        ::kill(pid, SIGSTOP);
        const bool caught = writing(prefix);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return caught;
    };
    for (const char* prefix : {".", ".240305_083000.i16."}) {
        SCOPED_TRACE(std::string("killed once a temporary shows that starts with ") + prefix);
        bool caught = false;
        for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
            caught = killWhenWriting(prefix);
            const bool header = fs::exists(out("240305_083000.dat"));
            ASSERT_TRUE(fs::exists(out("240305_083000.i16")));
            if (header) {
                const std::string dat = kel::test::readWholeFile(out("240305_083000.dat"));
                const std::string i16 = kel::test::readWholeFile(out("240305_083000.i16"));
                EXPECT_TRUE((dat == oldDat && i16 == oldI16) || (dat != oldDat && i16 == newI16))
                    << "the header stands beside samples of another conversion";
            }
        }
        ASSERT_TRUE(caught) << "the conversion was never caught in the middle of its writes";
    }
    // What a run killed while it saved its log or settings leaves beside them.
    kel::test::writeWholeFile(dir / "home" / ".KelTransit.log.4711.0.tmp", "left by a killed run");

    ASSERT_EQ(runKelTransit(convertBig, dir / "home", dir / "stdout"), 0);
    EXPECT_TRUE(temporaries(dir / "out").empty());
    EXPECT_TRUE(temporaries(dir / "home").empty());
    EXPECT_EQ(kel::test::readWholeFile(out("240305_083000.i16")), newI16);
}

} // namespace

namespace {

// The number after "key," on the first header line that starts so, or -1.
long long headerValue(const std::string& dat, const std::string& key)
{
    const std::size_t at = dat.find("\r\n" + key + ",");
    return at == std::string::npos ? -1 : std::atoll(dat.c_str() + at + 2 + key.size() + 1);
}

// Two unattended runs convert different recordings of the same names (the
// same starts) into one folder at the same time, round after round. Each
// run must end well, and after each round every pair in the folder must be
// one conversion's: the header's sample count and channel count describe
// the sample file beside it, and those samples are the recording it names.
TEST_F(UnattendedRun, TwoConvertersOnOneFolderLeaveWholePairs)
{
    constexpr int Files = 8;
    struct Source {
        const char* folder;
        const char* channels;
        int64_t samples;
        std::vector<std::string> i16; // per file
    };
    Source sources[] = {{"three", "X1,Y1,Z1", 20'000, {}}, {"one", "Z1", 50'000, {}}};
    for (Source& s : sources) {
        fs::create_directory(dir / s.folder);
        for (int i = 0; i < Files; ++i) {
            kel::synth::Description d = kel::synth::DefaultDescription();
            d.samples = s.samples;
            EXPECT_EQ(kel::synth::ApplyItem(d, std::string("channels=") + s.channels), "");
            EXPECT_EQ(kel::synth::ApplyItem(d, "start=2024-03-05T08:30:0" + std::to_string(i)), "");
            const auto bytes = kel::synth::Synthesize(d);
            kel::test::writeWholeFile(dir / s.folder / ("r" + std::to_string(i) + ".vmd"),
                                      std::string(bytes.begin(), bytes.end()));
            s.i16.emplace_back(bytes.begin() + 2460, bytes.end());
        }
    }

    for (const char* home : {"home0", "home1"})
        fs::create_directory(dir / home);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        pid_t pids[2];
        for (int k = 0; k < 2; ++k)
            pids[k] = startKelTransit({"/dia", (dir / sources[k].folder / "r*").string(), out()},
                                      dir / ("home" + std::to_string(k)), dir / ("stdout" + std::to_string(k)));
        for (pid_t pid : pids) {
            ASSERT_GT(pid, 0);
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        for (int i = 0; i < Files; ++i) {
            const std::string stem = "240305_08300" + std::to_string(i);
            const std::string dat = kel::test::readWholeFile(out(stem + ".dat"));
            const std::string i16 = kel::test::readWholeFile(out(stem + ".i16"));
            const long long count = headerValue(dat, "220");
            const long long channels = headerValue(dat, "222");
            EXPECT_EQ(static_cast<long long>(i16.size()), count * channels * 2) << stem;
            const Source& named = count == sources[0].samples ? sources[0] : sources[1];
            EXPECT_TRUE(i16 == named.i16[static_cast<std::size_t>(i)]) << stem << ": samples of another recording";
        }
        ASSERT_FALSE(HasFailure());
    }
    EXPECT_TRUE(temporaries(dir / "out").empty());
}

} // namespace

namespace {

// The parameter after the source is the destination whatever its name: a
// folder called like a source file, or a folder that does not exist (then
// nothing is converted, and nothing goes to the settings' folder).
TEST_F(UnattendedRun, TheParameterAfterTheSourceIsTheDestination)
{
    fs::create_directory(dir / "out" / "archive.vcd");
    fs::create_directory(dir / "out" / "raw.vmd");
    struct Case {
        const char* name;
        Lines args;
        int status;
        Lines log;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"a folder named like a summary source", {"/vcd", in("*.vcd"), out("archive.vcd")}, 0,
         {in("s.vcd") + "      ->  " + out("archive.vcd/110305_140709.txt"), " "}, {out("archive.vcd/110305_140709.txt")}},
        {"a folder named like a DIAdem source", {"/dia", in("a"), out("raw.vmd")}, 0,
         {in("a.vmd") + "      ->  " + out("raw.vmd/240305_083000.dat") + "/.i16", " "},
         {out("raw.vmd/240305_083000.dat"), out("raw.vmd/240305_083000.i16")}},
        {"a destination that does not exist", {"/vcd", in("s.vcd"), out("new.vcd")}, 1,
         {"!!!!  Destination path not exist: \"" + out("new.vcd") + "\"", " "}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* sub : {"archive.vcd", "raw.vmd"}) {
            fs::remove_all(dir / "out" / sub);
            fs::create_directory(dir / "out" / sub);
        }
        fs::remove_all(dir / "home");
        fs::create_directory(dir / "home");
        EXPECT_EQ(runKelTransit(c.args, dir / "home", dir / "stdout"), c.status);
        EXPECT_EQ(logLines(dir / "home" / "KelTransit.log"), c.log);
        for (const std::string& f : c.written)
            EXPECT_TRUE(fs::exists(f)) << f;
        for (const auto& e : fs::directory_iterator(dir / "home"))
            EXPECT_EQ(e.path().filename(), "KelTransit.log");
    }
}

// A settings folder that cannot be written: the unattended run reads its
// settings there when it can, converts, and drops its log; nothing is
// written anywhere else.
TEST_F(UnattendedRun, AnUnwritableSettingsFolderOnlyDropsTheLog)
{
    // A folder that cannot be made: a file stands where its parent goes.
    kel::test::writeWholeFile(dir / "file", "");
    EXPECT_EQ(runKelTransit({"/vcd", in("s.vcd"), out()}, dir / "file" / "home", dir / "stdout"), 0);
    EXPECT_TRUE(fs::exists(out("110305_140709.txt")));
    fs::remove(out("110305_140709.txt"));

    // A read-only folder with its settings (immutable, so that it holds for
    // root too; skipped where the file system cannot say so).
    kel::TConvSettings settings;
    settings.DestFolder = out();
    ASSERT_EQ(kel::SaveConfig(dir / "home" / "KelTransit.cfg", settings), kel::errOk);
    const int fd = ::open((dir / "home").c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    const bool immutable = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
                           && [&] { int f = flags | FS_IMMUTABLE_FL; return ::ioctl(fd, FS_IOC_SETFLAGS, &f) == 0; }();
    if (!immutable && ::geteuid() != 0)
        fs::permissions(dir / "home", fs::perms::owner_read | fs::perms::owner_exec);
    if (::access((dir / "home").c_str(), W_OK) == 0) {
        if (fd >= 0)
            ::close(fd);
        GTEST_SKIP() << "no read-only folder can be made here";
    }
    const int status = runKelTransit({"/vcd", in("s.vcd")}, dir / "home", dir / "stdout");
    if (immutable)
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    else
        fs::permissions(dir / "home", fs::perms::owner_all);
    ::close(fd);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(out("110305_140709.txt")));
    Lines home;
    for (const auto& e : fs::directory_iterator(dir / "home"))
        home.push_back(e.path().filename().string());
    EXPECT_EQ(home, Lines{"KelTransit.cfg"});
}

} // namespace
