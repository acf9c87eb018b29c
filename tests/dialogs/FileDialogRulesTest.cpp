// The folder rule of confined file dialogs and the file kinds of the project
// dialogs.
#include "tdview/FileDialogRules.h"
#include "tddata/LanguModul.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FileDialogRules, FolderRule)
{
    struct Case {
        const char* chosen;
        const char* preset;
        bool allowOther;
        bool allowed;
    };
    const Case cases[] = {
        {"/data/mess/a.vmd", "/data/mess/", false, true},
        {"/DATA/Mess/a.vmd", "/data/mess/", false, false},         // Linux folders differ by letter case
        {"/data/Müß/a.vmd", "/data/MÜß/", false, false},
        {"/data/mess/sub/a.vmd", "/data/mess/", false, false},      // a sub-folder is another folder
        {"/data/other/a.vmd", "/data/mess/", false, false},
        {"/data/other/a.vmd", "/data/mess/", true, true},            // no check when allowed
        {"/data/Ωmega/a.vmd", "/data/ωmega/", false, false},         // beyond Latin-1: exact
        {"/data/\xC3/a.vmd", "/data/\xC4/", false, false},           // broken UTF-8 stays distinct
    };
    for (const Case& c : cases)
        EXPECT_EQ(kel::FolderChoiceAllowed(c.chosen, c.preset, c.allowOther), c.allowed) << c.chosen;

    EXPECT_EQ(kel::FolderOfFileName("/a/b.mfl"), "/a/");
    EXPECT_EQ(kel::FolderOfFileName("b.mfl"), "/");
    // Relative presets are taken from the working folder, as the dialogs
    // give absolute names.
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(kel::PresetFolderOf("/a/./x/../b.mfl"), "/a/");
    EXPECT_EQ(kel::PresetFolderOf("./b.mfl"), cwd + "/");
    EXPECT_EQ(kel::PresetFolderOf("b.mfl"), cwd + "/");
    EXPECT_TRUE(kel::FolderChoiceAllowed(cwd + "/c.mfl", kel::PresetFolderOf("./b.mfl"), false));
    EXPECT_EQ(kel::FolderChangeMessage(kel::langTable(), kel::langTable().text(251), "/data/mess/"),
              "Verzeichnis-Wechsel hier nicht erlaubt!\r\nVorgabe = /data/mess/");
}

TEST(FileDialogRules, ProjectKinds)
{
    struct Case {
        uint8_t kind;
        const char* ext;
        const char* filter;
    };
    const Case cases[] = {
        {0, "spj", "Projektdateien (*.spj)|*.spj"},
        {1, "pvd", "Projekt-Vorlagen (*.pvd)|*.pvd"},
        {2, "", ""},
        {255, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kel::ProjectDefaultExt(c.kind), c.ext) << int(c.kind);
        EXPECT_EQ(kel::ProjectFilter(c.kind, kel::langTable()), c.filter) << int(c.kind);
    }
}

} // namespace
