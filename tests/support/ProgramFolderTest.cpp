/*
 * The fixture builds a fake install folder holding a language file and a read-only template. Each
 * test fills in a ProgramFolderInputs and calls ProgramFolder::resolve, then checks which folder
 * was chosen, what was copied into it and the error code. The inputs stand in for the environment
 * (override variable, XDG data home, home, executable folder and an optional writeCheck), so every
 * branch of the choice can be driven case by case. The tests show that seeding copies only missing
 * files, is tracked by a ".seeded" marker and never overwrites.
 */
#include "support/ErrorCode.h"
#include "support/ProgramFolder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

class ProgramFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(install_ / "Language");
        put(install_ / "Language" / "Tremoda_en.lng", "english");
        put(install_ / "default_gk.pvd", "template");
        // The template is left without any write bit so that a later test can check that its
        // seeded copy becomes writable.
        fs::permissions(install_ / "default_gk.pvd", fs::perms::owner_read | fs::perms::group_read);
    }

    static void put(const fs::path& p, const std::string& text) { kel::test::writeWholeFile(p, text); }
    static std::string get(const fs::path& p) { return kel::test::readWholeFile(p); }
    // By default the executable folder does not exist, home is root/home, and there is no override
    // or XDG value. The program folder therefore loses unless a case supplies one.
    kel::ProgramFolderInputs inputs(kel::TProgramId program = kel::TProgramId::KelTremoda) const
    {
        kel::ProgramFolderInputs in;
        in.program = program;
        in.executableFolder = root_ / "missing-bin"; // neither there nor writable
        in.installDataFolder = install_;
        in.home = (root_ / "home").string();
        return in;
    }

    kel::test::TempFolder tmp_;
    // Members are initialised in declaration order, so tmp_ must come first: root_ and install_
    // are built from its path.
    fs::path root_ = tmp_.path();
    fs::path install_ = root_ / "install";
};

TEST_F(ProgramFolderTest, ChoosesOverrideThenProgramFolderThenUserFolder)
{
    // xdg "" leaves xdgDataHome unset, "xdg" sets an absolute folder, and "rel" sets a relative
    // one, which resolve must ignore in favour of home/.local/share/<program>.
    struct {
        const char* name;
        kel::TProgramId program;
        bool override;
        bool writableExe;
        const char* xdg;
        fs::path expected;
    } const cases[] = {
        {"override wins", kel::TProgramId::KelTremoda, true, true, "", root_ / "override"},
        {"writable program folder", kel::TProgramId::KelTremoda, false, true, "", root_ / "bin"},
        {"xdg data home", kel::TProgramId::KelTransit, false, false, "xdg", root_ / "xdg" / "KelTransit"},
        {"home fallback", kel::TProgramId::KelTremoda, false, false, "", root_ / "home/.local/share/KelTremoda"},
        {"relative xdg ignored", kel::TProgramId::KelTremoda, false, false, "rel",
         root_ / "home/.local/share/KelTremoda"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kel::ProgramFolderInputs in = inputs(c.program);
        if (c.override)
            in.homeOverride = (root_ / "override").string();
        if (c.writableExe) {
            in.executableFolder = root_ / "bin";
            // The folder is created so that it exists and can be chosen.
            fs::create_directories(in.executableFolder);
        }
        if (std::string(c.xdg) == "xdg")
            in.xdgDataHome = (root_ / "xdg").string();
        else if (std::string(c.xdg) == "rel")
            in.xdgDataHome = "relative/path";
        // The starting folder is empty; resolve replaces it with the chosen one.
        kel::ProgramFolder pf(c.program, "");
        ASSERT_EQ(kel::ProgramFolder::resolve(in, pf), kel::errOk);
        EXPECT_EQ(pf.folder(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
        // The program folder itself is never seeded; the others are.
        EXPECT_EQ(fs::exists(c.expected / "Language" / "Tremoda_en.lng"), !c.writableExe || c.override);
    }
}

// A default_gk.pvd that the user already has must survive the first seeding, while the missing
// language file is copied in.
TEST_F(ProgramFolderTest, SeedsMissingFilesOnceAndNeverOverwrites)
{
    kel::ProgramFolderInputs in = inputs();
    in.homeOverride = (root_ / "user").string();
    fs::create_directories(root_ / "user");
    put(root_ / "user" / "default_gk.pvd", "edited by the user");

    kel::ProgramFolder pf(kel::TProgramId::KelTremoda, "");
    ASSERT_EQ(kel::ProgramFolder::resolve(in, pf), kel::errOk);
    EXPECT_EQ(get(pf.file("Language/Tremoda_en.lng")), "english");
    EXPECT_EQ(get(pf.file("default_gk.pvd")), "edited by the user");

    // A completed seeding is not repeated: a file the user removed stays away.
    fs::remove(pf.file("Language/Tremoda_en.lng"));
    // This file is added to the install after seeding has completed; it must not appear while the
    // marker is present.
    put(install_ / "new.pvd", "new");
    ASSERT_EQ(kel::ProgramFolder::resolve(in, pf), kel::errOk);
    EXPECT_FALSE(fs::exists(pf.file("Language/Tremoda_en.lng")));
    EXPECT_FALSE(fs::exists(pf.file("new.pvd")));

    // An interrupted one (no marker) is completed.
    fs::remove(pf.file(".seeded"));
    ASSERT_EQ(kel::ProgramFolder::resolve(in, pf), kel::errOk);
    EXPECT_EQ(get(pf.file("new.pvd")), "new");
    EXPECT_EQ(get(pf.file("default_gk.pvd")), "edited by the user");
}

TEST_F(ProgramFolderTest, SeededCopiesOfReadOnlyFilesAreWritable)
{
    kel::ProgramFolderInputs in = inputs();
    kel::ProgramFolder pf(kel::TProgramId::KelTremoda, "");
    ASSERT_EQ(kel::ProgramFolder::resolve(in, pf), kel::errOk);
    // The source has only read bits, yet the copy must carry owner_write.
    const fs::perms p = fs::status(pf.file("default_gk.pvd")).permissions();
    EXPECT_NE(p & fs::perms::owner_write, fs::perms::none);
}

TEST_F(ProgramFolderTest, NamesAndFailure)
{
    const kel::ProgramFolder pf(kel::TProgramId::KelTremoda, "/opt/kel");
    // folderText ends with a separator, programFile appends the extension to the program's name,
    // and file joins a relative path to the folder.
    EXPECT_EQ(pf.folderText(), "/opt/kel/");
    EXPECT_EQ(pf.programFile(".ini"), fs::path("/opt/kel/KelTremoda.ini"));
    EXPECT_EQ(pf.file("WorkTemp"), fs::path("/opt/kel/WorkTemp"));
    EXPECT_STREQ(kel::programHomeVariable(kel::TProgramId::KelTransit), "KELTRANSIT_HOME");

}

// The folder the user chose through the variable is the one in use even
// when it cannot be written or made: the program reads what it holds and
// writes nowhere else; nothing is seeded into it, and its writeError says
// why. Only without a choice does an unwritable folder give way.
TEST_F(ProgramFolderTest, AChosenFolderThatCannotBeWrittenStaysInUse)
{
    // "plain" is a regular file, so a folder below it cannot be made, and the case expects
    // ENOTDIR.
    put(root_ / "plain", "x");
    fs::create_directories(root_ / "readonly");
    put(root_ / "readonly" / "KelTremoda.ini", "[Global]\r\nA8Norm=4\r\n");
    fs::create_directories(root_ / "bin");
    // Stands in for a read-only mount without changing permissions: "readonly" and "bin" report
    // EROFS and every other folder reports 0.
    const auto readOnly = [this](const fs::path& folder) {
        return folder == root_ / "readonly" || folder == root_ / "bin" ? EROFS : 0;
    };
    struct Case {
        const char* name;
        std::string homeOverride;
        fs::path executable;
        std::string home;
        fs::path expected;
        int writeError;
    };
    // In the last case there is no override and no home, so the read-only bin stays the folder and
    // resolve returns errFileWrite. With a home, the user folder is used instead and the error
    // clears.
    const Case cases[] = {
        {"chosen, read-only", (root_ / "readonly").string(), root_ / "bin", "", root_ / "readonly", EROFS},
        {"chosen, below a file", (root_ / "plain" / "sub").string(), root_ / "bin", "", root_ / "plain" / "sub",
         ENOTDIR},
        {"chosen, writable", (root_ / "override").string(), root_ / "bin", "", root_ / "override", 0},
        {"not chosen, read-only program folder", "", root_ / "bin", (root_ / "home").string(),
         root_ / "home/.local/share/KelTremoda", 0},
        {"not chosen, nowhere to write", "", root_ / "bin", "", root_ / "bin", EROFS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kel::ProgramFolderInputs in = inputs();
        in.homeOverride = c.homeOverride;
        in.executableFolder = c.executable;
        in.home = c.home;
        in.writeCheck = readOnly;
        // Starts from the executable folder; in the last case that is also the expected result.
        kel::ProgramFolder out(kel::TProgramId::KelTremoda, c.executable);
        EXPECT_EQ(kel::ProgramFolder::resolve(in, out), c.writeError == 0 ? kel::errOk : kel::errFileWrite);
        EXPECT_EQ(out.folder(), c.expected);
        EXPECT_EQ(out.writeError(), c.writeError);
        // Seeded only where the program may write.
        EXPECT_EQ(fs::exists(c.expected / "Language" / "Tremoda_en.lng"), c.writeError == 0);
        // Nothing is ever written into the read-only program folder, neither seed files nor a
        // marker.
        EXPECT_TRUE(fs::is_empty(root_ / "bin"));
    }
    // The chosen read-only folder keeps its settings file byte for byte.
    EXPECT_EQ(get(root_ / "readonly" / "KelTremoda.ini"), "[Global]\r\nA8Norm=4\r\n");
    // It also holds exactly one entry: no seeded file and no marker were added to it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "readonly"), fs::directory_iterator()), 1);
}

} // namespace
