#include "support/AtomicFile.h"
#include "support/Cp1252.h"
#include "support/ErrorCode.h"
#include "support/IniFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

using kel::IniDocument;

// A file as a user or an older version may have left it: comments, blank
// lines, a line without "=", keys nobody reads, odd spacing and case.
const std::string kSample =
    "; settings\r\n"
    "orphan=before any section\r\n"
    "[Global]\r\n"
    "PrintMarginLeft = 7 \r\n"
    "Unknown=keep me\r\n"
    "just text\r\n"
    "\r\n"
    "[ enviroment ]\r\n"
    ";PathMeasData=commented out\r\n"
    "PathMeasData=\"/data/mess ung/\"\r\n"
    "Quoted=' x '\r\n"
    "Mixed=\"x'\r\n"
    "Empty=\r\n"
    "Eq=a=b\r\n"
    "Twice=first\r\n"
    "TWICE=second\r\n"
    "[Global]\r\n"
    "PrintMarginTop=99\r\n";

TEST(IniDocument, ReadsByThePrivateProfileRules)
{
    const IniDocument doc = IniDocument::fromBytes(kSample);
    struct {
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    } const cases[] = {
        {"Global", "PrintMarginLeft", "7"},        // blanks around key and value trimmed
        {"GLOBAL", "printmarginleft", "7"},        // names ignore case
        {"Enviroment", "PathMeasData", "/data/mess ung/"}, // one pair of quotes removed
        {"Enviroment", "Quoted", " x "},           // blanks inside the quotes stay
        {"Enviroment", "Mixed", "\"x'"},           // quotes that do not match stay
        {"Enviroment", "Empty", ""},               // present but empty
        {"Enviroment", "Eq", "a=b"},               // the first "=" splits
        {"Enviroment", "twice", "first"},          // the first key of a name counts
        {"Global", "PrintMarginTop", std::nullopt},// only the first section of a name counts
        {"Global", "Missing", std::nullopt},
        {"Nowhere", "PrintMarginLeft", std::nullopt},
        {"", "orphan", std::nullopt},              // lines before any section belong to none
        {"Global", "just text", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << "/" << c.key);
        EXPECT_EQ(doc.value(c.section, c.key), c.expected);
    }
    EXPECT_EQ(doc.readString("Global", "Missing", "dflt"), "dflt");
    EXPECT_EQ(doc.readString("Enviroment", "Empty", "dflt"), "");
    EXPECT_EQ(doc.keyNames("enviroment"),
              (std::vector<std::string>{"PathMeasData", "Quoted", "Mixed", "Empty", "Eq", "Twice"}));
    EXPECT_EQ(doc.sectionNames(), (std::vector<std::string>{"Global", "enviroment"}));
}

TEST(IniDocument, RewriteChangesOnlyTheValuesWritten)
{
    IniDocument doc = IniDocument::fromBytes(kSample);
    doc.writeString("global", "printmarginleft", "12");   // replaced in place, key as given
    doc.writeString("Global", "LogFile", "1");            // after the last non-blank line of its section
    doc.writeString("Enviroment", "twice", "third");      // the first of the two
    doc.writeString("New", "Key", "v");                   // new section at the end
    const std::string expected =
        "; settings\r\n"
        "orphan=before any section\r\n"
        "[Global]\r\n"
        "printmarginleft=12\r\n"
        "Unknown=keep me\r\n"
        "just text\r\n"
        "LogFile=1\r\n"
        "\r\n"
        "[ enviroment ]\r\n"
        ";PathMeasData=commented out\r\n"
        "PathMeasData=\"/data/mess ung/\"\r\n"
        "Quoted=' x '\r\n"
        "Mixed=\"x'\r\n"
        "Empty=\r\n"
        "Eq=a=b\r\n"
        "twice=third\r\n"
        "TWICE=second\r\n"
        "[Global]\r\n"
        "PrintMarginTop=99\r\n"
        "[New]\r\n"
        "Key=v\r\n";
    EXPECT_EQ(doc.toBytes(), expected);
    // Read back without change: the text survives byte for byte.
    EXPECT_EQ(IniDocument::fromBytes(expected).toBytes(), expected);
}

TEST(IniDocument, EraseAndDeleteKeepTheRest)
{
    IniDocument doc = IniDocument::fromBytes("[A]\r\nx=1\r\n;c\r\nX=2\r\ny=3\r\n[B]\r\nz=4\r\n[a]\r\nw=5\r\n");
    EXPECT_TRUE(doc.deleteKey("a", "X"));
    EXPECT_EQ(doc.toBytes(), "[A]\r\n;c\r\ny=3\r\n[B]\r\nz=4\r\n[a]\r\nw=5\r\n");
    EXPECT_FALSE(doc.deleteKey("A", "x"));
    EXPECT_TRUE(doc.eraseSection("A")); // both sections of the name go
    EXPECT_EQ(doc.toBytes(), "[B]\r\nz=4\r\n");
    EXPECT_FALSE(doc.sectionExists("a"));
    EXPECT_FALSE(doc.eraseSection("A"));
}

TEST(IniDocument, ValuesAreCutAt255Characters)
{
    const std::string ascii(300, 'v');
    std::string umlauts;
    for (int i = 0; i < 300; ++i)
        umlauts += "\xC3\xA4"; // ä, one byte on disk
    for (const std::string& value : {ascii, umlauts}) {
        IniDocument doc;
        doc.writeString("S", "K", value);
        const std::string bytes = doc.toBytes();
        EXPECT_EQ(bytes.size(), std::string("[S]\r\nK=\r\n").size() + 255);
        const std::string back = *IniDocument::fromBytes(bytes).value("S", "K");
        EXPECT_EQ(back, value.substr(0, value.size() / 300 * 255));
    }
    // A longer value written by someone else reads cut as well.
    const IniDocument doc = IniDocument::fromBytes("[S]\r\nK=" + ascii + "\r\n");
    EXPECT_EQ(doc.value("S", "K")->size(), 255u);
}

TEST(IniDocument, TextIsWindows1252OnDiskAndLineBreaksCannotSplitALine)
{
    IniDocument doc;
    doc.writeString("Übersicht", "Größe", "20 \xE2\x82\xAC \xE4\xB8\xAD"); // "20 € 中"
    doc.writeString("S", "K", "a\r\n[Evil]\nx=1");
    EXPECT_EQ(doc.toBytes(), "[\xDC" "bersicht]\r\nGr\xF6\xDF" "e=20 \x80 ?\r\n[S]\r\nK=a  [Evil] x=1\r\n");
    const IniDocument back = IniDocument::fromBytes(doc.toBytes());
    EXPECT_EQ(back.value("übersicht", "GRÖSSE"), std::nullopt); // ß has no upper-case letter here
    EXPECT_EQ(back.value("übersicht", "GRÖßE"), "20 € ?");
    EXPECT_FALSE(back.sectionExists("Evil"));
    // LF-only files read as well.
    EXPECT_EQ(IniDocument::fromBytes("[S]\nK=v\n").value("s", "k"), "v");
}

class IniFileTest : public testing::Test {
protected:
    void TearDown() override { kel::setAtomicWriteFailurePoint(std::nullopt); }
    std::string bytes() const { return kel::test::readWholeFile(path_); }

    kel::test::TempFolder dir_;
    fs::path path_ = dir_ / "test.ini";
};

TEST_F(IniFileTest, MissingOrEmptyValuesWriteTheDefaultBack)
{
    const kel::IniFile ini(path_);
    EXPECT_EQ(ini.readString("S", "K", "d"), "d");
    EXPECT_FALSE(fs::exists(path_)); // a plain read never writes
    EXPECT_EQ(ini.readStringOrWriteDefault("S", "K", "20"), "20");
    EXPECT_EQ(bytes(), "[S]\r\nK=20\r\n");
    ASSERT_EQ(ini.writeString("S", "K", ""), kel::errOk);
    EXPECT_EQ(ini.readStringOrWriteDefault("s", "k", "5"), "5");
    EXPECT_EQ(bytes(), "[S]\r\nk=5\r\n");
    EXPECT_EQ(ini.readStringOrWriteDefault("S", "K", "7"), "5"); // a value is kept
    EXPECT_EQ(bytes(), "[S]\r\nk=5\r\n");
    kel::test::writeWholeFile(path_, "[S]\r\nE = \r\n");
    EXPECT_EQ(ini.readStringOrWriteDefault("S", "E", ""), "");
    EXPECT_EQ(bytes(), "[S]\r\nE = \r\n"); // nothing to write back
}

TEST_F(IniFileTest, FailuresLeaveTheFileAlone)
{
    const kel::IniFile ini(path_);
    ASSERT_EQ(ini.writeString("S", "K", "old"), kel::errOk);
    kel::setAtomicWriteFailurePoint(4);
    EXPECT_EQ(ini.writeString("S", "K", "new"), kel::errFileWrite);
    EXPECT_EQ(ini.readStringOrWriteDefault("S", "Other", "x"), "x");
    kel::setAtomicWriteFailurePoint(std::nullopt);
    EXPECT_EQ(bytes(), "[S]\r\nK=old\r\n");

    // A path that cannot be read is never replaced by what little was understood.
    const kel::IniFile folder(dir_.path());
    kel::IniDocument doc;
    EXPECT_EQ(folder.load(doc), kel::errFileRead);
    EXPECT_EQ(folder.writeString("S", "K", "v"), kel::errFileRead);
    EXPECT_EQ(kel::IniFile(dir_ / "none.ini").load(doc), kel::errFileMissing);
    EXPECT_TRUE(fs::is_directory(dir_.path()));

    // A file beyond the bound is damaged: not read, nothing taken from it,
    // never replaced.
    const std::string start = "[S]\r\nK=old\r\n";
    for (const std::uintmax_t size : {kel::kIniFileMaxBytes + 1, std::uintmax_t(3) << 30}) {
        SCOPED_TRACE(size);
        kel::test::writeWholeFile(path_, start);
        fs::resize_file(path_, size);
        EXPECT_EQ(ini.load(doc), kel::errFileDamaged);
        EXPECT_EQ(ini.readString("S", "K", "d"), "d");
        EXPECT_EQ(ini.readStringOrWriteDefault("S", "K", "d"), "d");
        EXPECT_EQ(ini.writeString("S", "K", "new"), kel::errFileDamaged);
        EXPECT_EQ(ini.eraseSection("S"), kel::errFileDamaged);
        EXPECT_EQ(fs::file_size(path_), size);
    }
    kel::test::writeWholeFile(path_, start);
    fs::resize_file(path_, kel::kIniFileMaxBytes);
    EXPECT_EQ(ini.readString("S", "K", "d"), "old");
}

// The 255 characters of a value are characters of the name in every
// script: a folder of 147 Cyrillic letters (297 bytes in its stored form)
// comes back whole, quoted or not; only a longer name is cut, at 255 of its
// characters.
TEST(IniDocument, NamesKeep255CharactersInEveryScript)
{
    const auto repeat = [](std::string_view piece, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += piece;
        return s;
    };
    const std::string cyrillic = "\xD0\x96"; // Ж
    const std::string greek = "\xCE\xA9";    // Ω
    const std::string han = "\xE6\xB8\xAC"; // 測
    struct Case {
        const char* what;
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"a folder of 147 Cyrillic letters", "/" + repeat(cyrillic, 146), "/" + repeat(cyrillic, 146)},
        {"255 Greek letters", repeat(greek, 255), repeat(greek, 255)},
        {"255 three-byte characters", repeat(han, 255), repeat(han, 255)},
        {"300 Greek letters: cut at 255 of them", repeat(greek, 300), repeat(greek, 255)},
        {"Windows-1252 text is cut as before", repeat("\xC3\xA4", 300), repeat("\xC3\xA4", 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kel::IniDocument doc;
        doc.writeString("Enviroment", "PathProjectData", kel::iniPathValue(c.name));
        doc.writeString("Data", "Quoted", "\"" + kel::iniPathValue(c.name, kel::kIniMaxValueChars - 2) + "\"");
        doc.writeString("Data", "Raw", kel::iniPathValue(c.name, 4000));
        const kel::IniDocument back = kel::IniDocument::fromBytes(doc.toBytes());
        EXPECT_EQ(back.readString("Enviroment", "PathProjectData", "-"), c.expected);
        EXPECT_EQ(back.readString("Data", "Raw", "-"), c.expected);
        const std::string quoted = back.readString("Data", "Quoted", "-");
        EXPECT_EQ(quoted, std::string(kel::cutToChars(c.expected, kel::kIniMaxValueChars - 2)));
    }
}

// A path written through iniPathValue comes back exactly, quoted or not,
// through the file's bytes; a name Windows-1252 holds stays plain text.
TEST(IniDocument, PathsComeBackExactly)
{
    const std::string paths[] = {"/home/u/out_\xC5\x82\xC3\xB3" "d\xC5\xBA/", "pomiar_\xC5\x82\xC3\xB3" "d\xC5\xBA.vmd",
                                 "\xE6\xB8\xAC\xE5\xAE\x9A.mfl", "/mess/Stra\xC3\x9F" "e/"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        kel::IniDocument doc;
        doc.writeString("Enviroment", "Path", kel::iniPathValue(path));
        doc.writeString("Data", "MflFile", "\"" + kel::iniPathValue(path) + "\"");
        const std::string bytes = doc.toBytes();
        const kel::IniDocument back = kel::IniDocument::fromBytes(bytes);
        EXPECT_EQ(back.readString("Enviroment", "Path", "-"), path);
        EXPECT_EQ(back.readString("Data", "MflFile", "-"), path);
        EXPECT_EQ(bytes.find("\xEF\xBB\xBF") == std::string::npos, kel::fitsCp1252(path));
    }
    // Older files keep what they hold.
    const kel::IniDocument old = kel::IniDocument::fromBytes(std::string_view("[E]\r\nPath=out_?\xF3" "d?/\r\n"));
    EXPECT_EQ(old.readString("E", "Path", ""), "out_?\xC3\xB3" "d?/");
}

} // namespace
