#include "support/ErrorCode.h"
#include "support/ProgramFolder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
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
        fs::permissions(install_ / "default_gk.pvd", fs::perms::owner_read | fs::perms::group_read);
    }

    static void put(const fs::path& p, const std::string& text) { kel::test::writeWholeFile(p, text); }
    static std::string get(const fs::path& p) { return kel::test::readWholeFile(p); }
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
    fs::path root_ = tmp_.path();
    fs::path install_ = root_ / "install";
};

TEST_F(ProgramFolderTest, ChoosesOverrideThenProgramFolderThenUserFolder)
{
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
            fs::create_directories(in.executableFolder);
        }
        if (std::string(c.xdg) == "xdg")
            in.xdgDataHome = (root_ / "xdg").string();
        else if (std::string(c.xdg) == "rel")
            in.xdgDataHome = "relative/path";
        kel::ProgramFolder pf(c.program, "");
        ASSERT_EQ(kel::ProgramFolder::resolve(in, pf), kel::errOk);
        EXPECT_EQ(pf.folder(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
        // The program folder itself is never seeded; the others are.
        EXPECT_EQ(fs::exists(c.expected / "Language" / "Tremoda_en.lng"), !c.writableExe || c.override);
    }
}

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
    const fs::perms p = fs::status(pf.file("default_gk.pvd")).permissions();
    EXPECT_NE(p & fs::perms::owner_write, fs::perms::none);
}

TEST_F(ProgramFolderTest, NamesAndFailure)
{
    const kel::ProgramFolder pf(kel::TProgramId::KelTremoda, "/opt/kel");
    EXPECT_EQ(pf.folderText(), "/opt/kel/");
    EXPECT_EQ(pf.programFile(".ini"), fs::path("/opt/kel/KelTremoda.ini"));
    EXPECT_EQ(pf.file("WorkTemp"), fs::path("/opt/kel/WorkTemp"));
    EXPECT_STREQ(kel::programHomeVariable(kel::TProgramId::KelTransit), "KELTRANSIT_HOME");

    // An override below a regular file cannot be created.
    put(root_ / "plain", "x");
    kel::ProgramFolderInputs in = inputs();
    in.homeOverride = (root_ / "plain" / "sub").string();
    kel::ProgramFolder out(kel::TProgramId::KelTremoda, "/unchanged");
    EXPECT_EQ(kel::ProgramFolder::resolve(in, out), kel::errFileWrite);
    EXPECT_EQ(out.folder(), fs::path("/unchanged"));
    in.homeOverride.clear();
    in.home.clear();
    EXPECT_EQ(kel::ProgramFolder::resolve(in, out), kel::errFileWrite);
}

} // namespace
