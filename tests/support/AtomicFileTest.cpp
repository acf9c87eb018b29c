#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public testing::Test {
protected:
    void TearDown() override
    {
        kel::setAtomicWriteFailurePoint(std::nullopt);
        kel::setPairStepHook({});
    }
    std::set<std::string> names() const
    {
        std::set<std::string> n;
        for (const auto& e : fs::directory_iterator(dir_.path()))
            n.insert(e.path().filename().string());
        return n;
    }
    static std::string read(const fs::path& p) { return kel::test::readWholeFile(p); }
    size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_.path()), {})); }
    // Replaces p.i16/p.dat by the new pair; `atStep` runs at each step.
    int commitNewPair(const kel::TPairStepHook& atStep = {})
    {
        kel::setPairStepHook(atStep);
        kel::TAtomicFileWriter first, last;
        if (first.Open(dir_ / "p.i16") != kel::errOk || last.Open(dir_ / "p.dat") != kel::errOk)
            return kel::errGeneral;
        first.Write(std::string_view("new samples"));
        last.Write(std::string_view("new header"));
        return kel::commitFilePair(first, last);
    }

    kel::test::TempFolder dir_;
};

TEST_F(AtomicFileTest, WritesNewAndReplacesOldWithoutLeftovers)
{
    const fs::path file = dir_ / "a.ini";
    EXPECT_EQ(kel::writeFileAtomically(file, std::string_view("first\r\n")), kel::errOk);
    EXPECT_EQ(read(file), "first\r\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(kel::writeFileAtomically(file, std::string_view("second")), kel::errOk);
    EXPECT_EQ(read(file), "second");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(kel::writeFileAtomically(file, std::string_view()), kel::errOk);
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, AFailedWriteKeepsTheOldFile)
{
    const fs::path file = dir_ / "b.ini";
    ASSERT_EQ(kel::writeFileAtomically(file, std::string_view("good old content")), kel::errOk);
    for (size_t failAfter : {0u, 3u, 100u}) {
        SCOPED_TRACE(failAfter);
        kel::setAtomicWriteFailurePoint(failAfter);
        EXPECT_EQ(kel::writeFileAtomically(file, std::string_view("new content that is cut short")),
                  kel::errFileWrite);
        EXPECT_EQ(read(file), "good old content");
        EXPECT_EQ(entries(), 1u); // no temporary file left behind
    }
    kel::setAtomicWriteFailurePoint(std::nullopt);
    EXPECT_EQ(kel::writeFileAtomically(file, std::string_view("new")), kel::errOk);
    EXPECT_EQ(read(file), "new");
}

TEST_F(AtomicFileTest, MissingFolderFails)
{
    EXPECT_EQ(kel::writeFileAtomically(dir_.path() / "no" / "such.ini", std::string_view("x")), kel::errFileWrite);
}

TEST_F(AtomicFileTest, TemporaryNames)
{
    for (const char* name : {".a.ini.123.0.tmp", ".KelTransit.log.9.77.tmp", "..x.1.2.tmp"})
        EXPECT_TRUE(kel::isAtomicTemporaryName(name)) << name;
    for (const char* name : {"a.ini.123.0.tmp", ".a.ini.tmp", ".a.ini.x.0.tmp", ".a.ini.1.0.txt", ".1.0.tmp", ".tmp"})
        EXPECT_FALSE(kel::isAtomicTemporaryName(name)) << name;
}

// Temporaries of writers that died are removed; a living writer's, whether in
// this process or in another, and files of other names are left alone.
TEST_F(AtomicFileTest, CleanUpTakesOnlyTheDeadWritersFiles)
{
    // Opened first: a writer clears its folder before its first write there.
    kel::TAtomicFileWriter living;
    ASSERT_EQ(living.Open(dir_ / "c.ini"), kel::errOk);
    ASSERT_EQ(living.Write(std::string_view("half")), kel::errOk);

    kel::test::writeWholeFile(dir_ / ".a.ini.4711.0.tmp", "left by a killed run");
    kel::test::writeWholeFile(dir_ / ".notes.tmp", "not ours");
    kel::test::writeWholeFile(dir_ / "b.dat", "an output");

    // A child that is killed in the middle of its write, and one that stays
    // alive until told. The living one says when its temporary is open and
    // locked: a clean-up that comes between its creation and its lock takes
    // it, and the writer makes another.
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const auto spawnWriter = [&](bool die) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            kel::TAtomicFileWriter w;
            w.Open(dir_ / (die ? "killed.ini" : "alive.ini"));
            w.Write(std::string_view("x"));
            if (die)
                ::raise(SIGKILL);
            ::write(fromChild[1], "o", 1);
            char c;
            ::read(toChild[0], &c, 1);
            ::_exit(0);
        }
        return pid;
    };
    const pid_t killed = spawnWriter(true);
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    const pid_t alive = spawnWriter(false);
    char opened = 0;
    ASSERT_EQ(::read(fromChild[0], &opened, 1), 1);

    EXPECT_EQ(kel::removeDeadTemporaries(dir_.path()), 2);
    std::set<std::string> left;
    for (const auto& n : names())
        left.insert(n.starts_with(".alive.ini.") ? ".alive" : n.starts_with(".c.ini.") ? ".c" : n);
    EXPECT_EQ(left, (std::set<std::string>{".alive", ".c", ".notes.tmp", "b.dat"}));

    ::write(toChild[1], "x", 1);
    ASSERT_EQ(::waitpid(alive, &status, 0), alive);
    for (const int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
        ::close(fd);
    EXPECT_EQ(living.Commit(), kel::errOk);
    EXPECT_EQ(read(dir_ / "c.ini"), "half");
}

// Before this process first writes into a folder, what killed runs left
// there goes, whichever writer comes first; other files stay.
TEST_F(AtomicFileTest, AWriterClearsItsFolderOfDeadTemporariesFirst)
{
    const struct {
        const char* name;
        std::function<int(const fs::path&)> write;
    } writers[] = {
        {"whole file", [](const fs::path& f) { return kel::writeFileAtomically(f, std::string_view("x")); }},
        {"stream", [](const fs::path& f) {
             kel::TAtomicFileWriter w;
             return w.Open(f) == kel::errOk && w.Write(std::string_view("x")) == kel::errOk ? w.Commit()
                                                                                          : kel::errFileWrite;
         }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        const fs::path folder = dir_.path() / w.name;
        fs::create_directories(folder);
        kel::test::writeWholeFile(folder / ".User.uwd.4711.3.tmp", "left by a killed run");
        kel::test::writeWholeFile(folder / ".Werte.xlsx.4711.part", "not of our kind");
        ASSERT_EQ(w.write(folder / "a.ini"), kel::errOk);
        std::set<std::string> left;
        for (const auto& e : fs::directory_iterator(folder))
            left.insert(e.path().filename().string());
        EXPECT_EQ(left, (std::set<std::string>{".Werte.xlsx.4711.part", "a.ini"}));
    }
}

// A pair replaced as one: a failure at any step leaves the older pair as it
// was and nothing temporary; without one the new pair stands.
TEST_F(AtomicFileTest, PairFailureAtEveryStepKeepsTheOlderPair)
{
    using kel::TPairStep;
    const TPairStep steps[] = {TPairStep::Prepared, TPairStep::Journaled, TPairStep::LastRemoved,
                               TPairStep::FirstKept, TPairStep::FirstPublished};
    for (const bool older : {true, false}) {
        for (const TPairStep failAt : steps) {
            SCOPED_TRACE(std::string(older ? "older pair, " : "no older pair, ") + "step "
                         + std::to_string(static_cast<int>(failAt)));
            fs::remove(dir_ / "p.i16");
            fs::remove(dir_ / "p.dat");
            if (older) {
                kel::test::writeWholeFile(dir_ / "p.i16", "old samples");
                kel::test::writeWholeFile(dir_ / "p.dat", "old header");
            }
            EXPECT_EQ(commitNewPair([failAt](TPairStep s) { return s == failAt ? kel::errFileWrite : kel::errOk; }),
                      kel::errFileWrite);
            if (older) {
                EXPECT_EQ(names(), (std::set<std::string>{"p.dat", "p.i16"}));
                EXPECT_EQ(read(dir_ / "p.i16"), "old samples");
                EXPECT_EQ(read(dir_ / "p.dat"), "old header");
            } else {
                EXPECT_TRUE(names().empty());
            }
        }
    }
    EXPECT_EQ(commitNewPair(), kel::errOk);
    EXPECT_EQ(names(), (std::set<std::string>{"p.dat", "p.i16"}));
    EXPECT_EQ(read(dir_ / "p.i16"), "new samples");
    EXPECT_EQ(read(dir_ / "p.dat"), "new header");
}

// A folder standing where a file goes is the user's: every kind of write
// fails with EISDIR and leaves the folder under its name with its content,
// and nothing else in the parent folder. A folder made under a name after
// the writers opened stops the pair before it moves anything.
TEST_F(AtomicFileTest, AFolderUnderTheTargetNameStaysWhereItIs)
{
    struct Case {
        const char* name;
        const char* folder;
        std::function<int()> write;
    };
    const auto pairWithFolderMadeAt = [this](const char* made) {
        return [this, made]() -> int {
            kel::TAtomicFileWriter first, last;
            if (first.Open(dir_ / "p.i16") != kel::errOk || last.Open(dir_ / "p.dat") != kel::errOk)
                return kel::errGeneral;
            first.Write(std::string_view("new samples"));
            last.Write(std::string_view("new header"));
            fs::create_directory(dir_ / made);
            kel::test::writeWholeFile(dir_ / made / "inside.txt", "kept");
            return kel::commitFilePair(first, last);
        };
    };
    const Case cases[] = {
        {"whole-file write", "a.ini", [this] { return kel::writeFileAtomically(dir_ / "a.ini", std::string_view("x")); }},
        {"streamed write", "a.ini",
         [this]() -> int {
             kel::TAtomicFileWriter w;
             const int r = w.Open(dir_ / "a.ini");
             EXPECT_EQ(w.SystemError(), EISDIR);
             return r;
         }},
        {"pair, folder at the samples", "p.i16", [this] { return commitNewPair(); }},
        {"pair, folder at the header", "p.dat", [this] { return commitNewPair(); }},
        {"pair, samples folder made while writing", "p.i16", pairWithFolderMadeAt("p.i16")},
        {"pair, header folder made while writing", "p.dat", pairWithFolderMadeAt("p.dat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir_.path()))
            fs::remove_all(e.path());
        const bool madeLater = std::string(c.name).find("made") != std::string::npos;
        if (!madeLater) {
            fs::create_directory(dir_ / c.folder);
            kel::test::writeWholeFile(dir_ / c.folder / "inside.txt", "kept");
        }
        EXPECT_NE(c.write(), kel::errOk);
        EXPECT_EQ(names(), std::set<std::string>{c.folder});
        ASSERT_TRUE(fs::is_directory(dir_ / c.folder));
        EXPECT_EQ(read(dir_ / c.folder / "inside.txt"), "kept");
    }
}

// Another process replacing a pair in the folder holds it: a replacement
// waits for it, and fails without touching the older pair when the other
// keeps the folder beyond the wait bound.
TEST_F(AtomicFileTest, APairReplacementWaitsForTheFolder)
{
    kel::test::writeWholeFile(dir_ / "p.i16", "old samples");
    kel::test::writeWholeFile(dir_ / "p.dat", "old header");
    kel::setPairWaitBound(std::chrono::milliseconds(200));
    // The folder's holder, as another process's replacement takes it.
    const int holder = ::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(commitNewPair(), kel::errFileWrite);
    EXPECT_EQ(names(), (std::set<std::string>{"p.dat", "p.i16"}));
    EXPECT_EQ(read(dir_ / "p.dat"), "old header");

    kel::setPairWaitBound(std::chrono::seconds(30));
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::close(holder);
    });
    EXPECT_EQ(commitNewPair(), kel::errOk);
    release.join();
    EXPECT_EQ(names(), (std::set<std::string>{"p.dat", "p.i16"}));
    EXPECT_EQ(read(dir_ / "p.i16"), "new samples");
    EXPECT_EQ(read(dir_ / "p.dat"), "new header");
    kel::setPairWaitBound(std::chrono::seconds(60));
}

class PairRecovery : public AtomicFileTest {
protected:
    void olderPair(bool older)
    {
        for (const auto& e : fs::directory_iterator(dir_.path()))
            fs::remove(e.path());
        if (older) {
            kel::test::writeWholeFile(dir_ / "p.i16", "old samples");
            kel::test::writeWholeFile(dir_ / "p.dat", "old header");
        }
    }
    // "old", "new" or "none" for a matching pair and nothing else in the
    // folder; what is there otherwise.
    std::string pairState() const
    {
        const std::set<std::string> n = names();
        if (n.empty())
            return "none";
        if (n == std::set<std::string>{"p.dat", "p.i16"}) {
            const std::string samples = read(dir_ / "p.i16"), header = read(dir_ / "p.dat");
            if (samples == "old samples" && header == "old header")
                return "old";
            if (samples == "new samples" && header == "new header")
                return "new";
        }
        std::string listing;
        for (const auto& name : n)
            listing += name + (name.starts_with('.') ? " " : "=" + read(dir_ / name) + " ");
        return listing;
    }
    static const std::vector<kel::TPairStep>& allSteps()
    {
        using kel::TPairStep;
        static const std::vector<TPairStep> steps = {TPairStep::Prepared,      TPairStep::Journaled,
                                                     TPairStep::LastRemoved,   TPairStep::FirstKept,
                                                     TPairStep::FirstPublished, TPairStep::LastPublished};
        return steps;
    }
};

// A writer killed at any step of the replacement: the next clean-up of the
// folder leaves a matching pair (the older one until the new first file
// stands, the new one from then on) and nothing temporary.
TEST_F(PairRecovery, KilledAtEveryStepTheCleanUpLeavesAMatchingPair)
{
    for (const bool older : {true, false}) {
        for (const kel::TPairStep step : allSteps()) {
            SCOPED_TRACE(std::string(older ? "older pair, " : "no older pair, ") + "killed at step "
                         + std::to_string(static_cast<int>(step)));
            olderPair(older);
            const pid_t pid = ::fork();
            if (pid == 0) {
                commitNewPair([step](kel::TPairStep s) {
                    if (s == step)
                        ::raise(SIGKILL);
                    return kel::errOk;
                });
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status));
            kel::removeDeadTemporaries(dir_.path());
            const bool published = step >= kel::TPairStep::FirstPublished;
            EXPECT_EQ(pairState(), published ? "new" : older ? "old" : "none");
            // A second clean-up finds nothing more to do.
            EXPECT_EQ(kel::removeDeadTemporaries(dir_.path()), 0);
        }
    }
}

// A clean-up while a living writer waits at any step takes none of its
// files and leaves the pair as the writer has it; the writer then finishes.
TEST_F(PairRecovery, TheCleanUpLeavesALivingReplacementAlone)
{
    for (const kel::TPairStep step : allSteps()) {
        SCOPED_TRACE("clean-up at step " + std::to_string(static_cast<int>(step)));
        olderPair(true);
        int toChild[2], fromChild[2];
        ASSERT_EQ(::pipe(toChild), 0);
        ASSERT_EQ(::pipe(fromChild), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int r = commitNewPair([&](kel::TPairStep s) {
                if (s == step) {
                    char c = 's';
                    ::write(fromChild[1], &c, 1);
                    ::read(toChild[0], &c, 1);
                }
                return kel::errOk;
            });
            ::_exit(r == kel::errOk ? 0 : 1);
        }
        char c = 0;
        ASSERT_EQ(::read(fromChild[0], &c, 1), 1);
        const std::set<std::string> before = names();
        EXPECT_EQ(kel::removeDeadTemporaries(dir_.path()), 0);
        EXPECT_EQ(names(), before);
        ::write(toChild[1], "g", 1);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (const int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            ::close(fd);
        EXPECT_EQ(pairState(), "new");
    }
}

// A journal that is damaged or names files outside the folder is an
// ordinary dead temporary: removed, and nothing it names is touched.
TEST_F(PairRecovery, AJournalThatIsNotOursMovesNothing)
{
    const auto journal = [](std::initializer_list<std::string> fields) {
        std::string text("KelPair 1", 9);
        text.push_back('\0');
        for (const std::string& f : fields) {
            text += f;
            text.push_back('\0');
        }
        return text;
    };
    const std::string aside = ".p.dat.77.3.tmp";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"aside outside the folder", journal({"p.i16", "p.dat", ".p.i16.77.1.tmp", "0", ".p.dat.77.2.tmp", "0", "",
                                              "../victim.77.4.tmp", "end"})},
        {"target outside the folder", journal({"p.i16", "../p.dat", ".p.i16.77.1.tmp", "0", ".p.dat.77.2.tmp", "0",
                                               "", aside, "end"})},
        {"target is a temporary", journal({"p.i16", ".x.77.9.tmp", ".p.i16.77.1.tmp", "0", ".p.dat.77.2.tmp", "0",
                                           "", aside, "end"})},
        {"size not a number", journal({"p.i16", "p.dat", ".p.i16.77.1.tmp", "x", ".p.dat.77.2.tmp", "0", "", aside,
                                       "end"})},
        {"cut short", journal({"p.i16", "p.dat", ".p.i16.77.1.tmp", "0"})},
        {"no end", journal({"p.i16", "p.dat", ".p.i16.77.1.tmp", "0", ".p.dat.77.2.tmp", "0", "", aside, "more"})},
        {"other magic", "KelPair 2" + journal({}).substr(9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        olderPair(true);
        fs::create_directories(dir_.path() / "sub");
        kel::test::writeWholeFile(dir_.path() / "sub" / "keep", "x");
        kel::test::writeWholeFile(dir_ / ".p.dat.pair.77.5.tmp", c.text);
        EXPECT_EQ(kel::removeDeadTemporaries(dir_.path()), 1);
        EXPECT_EQ(names(), (std::set<std::string>{"p.dat", "p.i16", "sub"}));
        EXPECT_EQ(read(dir_ / "p.dat"), "old header");
        fs::remove_all(dir_.path() / "sub");
    }
}

} // namespace
