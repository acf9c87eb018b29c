/*
 * Tests the ini-file settings wrapper on a real file in a temporary folder. A getter whose key is
 * missing returns its default and writes it back. Stored text is parsed with case-insensitive
 * names, quotes and a '$' hex prefix, and values out of range fall back. Setters store what the
 * getters read back, paths longer than 255 characters are refused rather than cut, and a write
 * failure injected into the atomic writer leaves the old bytes in place. ini() builds a fresh
 * object over the same file each time, so every read after a write goes through the file on disk.
 */
#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "tddata/TdIniFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kel::TTdIniFile;

// The language list the program starts with (codes of languages 1..12).
const std::vector<std::string> kCodes = {"da", "de", "en", "fr", "nl", "it", "pt", "sv", "cs", "es", "fi", "gr"};
// This is the zero-based position of the default language in kCodes. A missing Language key yields
// kLangIndex + 1 = 3 and stores kCodes[2] "en". A code not found among the languages in use, such
// as "DE", returns kLangIndex itself.
constexpr int kLangIndex = 2;

// The fixture owns a temporary folder that serves as the program folder, and holds the settings
// file inside it.
class TdIniFileTest : public testing::Test {
protected:
    // Clears any injected write failure, so a failure point set by one test cannot make the next
    // test's writes fail.
    void TearDown() override { kel::setAtomicWriteFailurePoint(std::nullopt); }
    TTdIniFile ini() const { return TTdIniFile(file_, folder_); }
    void store(const std::string& text) const { kel::test::writeWholeFile(file_, text); }
    std::string bytes() const { return kel::test::readWholeFile(file_); }
    // Deletes the file, so the next getter finds no key at all and must take the default path.
    void reset() const { fs::remove(file_); }

    kel::test::TempFolder dir_;
    fs::path file_ = dir_ / "KelTremoda.ini";
    // The folder ends in "/" because the export path defaults must equal it exactly, and the
    // measurement folder default is this folder plus "DATA/".
    std::string folder_ = dir_.path().string() + "/";
};

// Each getter on a file without its key: the default it returns and the line
// it leaves behind (defaults from the settings table of the program's
// documentation).
TEST_F(TdIniFileTest, FirstReadReturnsAndWritesTheDefault)
{
    // Each row wraps its getter so that it returns a string, which lets int and string getters
    // share one table. It also gives the expected result and the exact bytes of the file
    // afterwards.
    struct Row {
        const char* name;
        std::function<std::string(const TTdIniFile&)> get;
        std::string result;
        std::string file;
    };
    auto n = [](auto v) { return std::to_string(v); };
    const std::vector<Row> rows = {
        {"PrintMarginLeft", [&](auto& s) { return n(s.GetPrintMarginLeft()); }, "5", "[Global]\r\nPrintMarginLeft=5\r\n"},
        {"PrintMarginRight", [&](auto& s) { return n(s.GetPrintMarginRight()); }, "5", "[Global]\r\nPrintMarginRight=5\r\n"},
        {"PrintMarginTop", [&](auto& s) { return n(s.GetPrintMarginTop()); }, "20", "[Global]\r\nPrintMarginTop=20\r\n"},
        {"PrintMarginBottom", [&](auto& s) { return n(s.GetPrintMarginBottom()); }, "5", "[Global]\r\nPrintMarginBottom=5\r\n"},
        {"PrintOrientation", [&](auto& s) { return n(s.GetPrintOrientation()); }, "1", "[Global]\r\nPrintOrientation=1\r\n"},
        {"LogFile", [&](auto& s) { return n(s.GetLogFile()); }, "0", "[Global]\r\nLogFile=0\r\n"},
        {"Language", [&](auto& s) { return n(s.GetLanguage(kCodes, 12, kLangIndex)); }, "3", "[Global]\r\nLanguage=en\r\n"},
        {"MeasMode", [&](auto& s) { return n(s.GetMeasMode()); }, "1", "[Enviroment]\r\nMeasMode=1\r\n"},
        {"A8Norm", [&](auto& s) { return n(s.GetA8Norm()); }, "2", "[Enviroment]\r\nA8Norm=2\r\n"},
        {"WeightConfID hand-arm", [&](auto& s) { return n(s.GetWeightConfID(3)); }, "-1", "[Enviroment]\r\nWeightConfID_HA=-1\r\n"},
        {"WeightConfID whole-body", [&](auto& s) { return n(s.GetWeightConfID(1)); }, "-1", "[Enviroment]\r\nWeightConfID_GK=-1\r\n"},
        {"WeightConfID building", [&](auto& s) { return n(s.GetWeightConfID(5)); }, "-1", "[Enviroment]\r\nWeightConfID_BL=-1\r\n"},
        {"ConfDataFile", [&](auto& s) { return s.GetConfDataFile(); }, "", "[Enviroment]\r\nConfDataFile=\r\n"},
        {"ProjektTemplate_GK", [&](auto& s) { return s.GetProjektTemplate(0); }, "", "[Enviroment]\r\nProjektTemplate_GK=\r\n"},
        {"ProjektTemplate_HA", [&](auto& s) { return s.GetProjektTemplate(1); }, "", "[Enviroment]\r\nProjektTemplate_HA=\r\n"},
        {"ProjektTemplate_BL", [&](auto& s) { return s.GetProjektTemplate(2); }, "", "[Enviroment]\r\nProjektTemplate_BL=\r\n"},
        {"ProjektTemplate other", [&](auto& s) { return s.GetProjektTemplate(9); }, "", "[Enviroment]\r\nProjektTemplate=\r\n"},
        {"PathProjectData", [&](auto& s) { return s.GetPathProjectData(); }, "", "[Enviroment]\r\nPathProjectData=\r\n"},
        {"PathExportDia", [&](auto& s) { return s.GetPathExportDia(); }, folder_, "[Enviroment]\r\nPathExportDia=" + folder_ + "\r\n"},
        {"PathExportData", [&](auto& s) { return s.GetPathExportData(); }, folder_, "[Enviroment]\r\nPathExportData=" + folder_ + "\r\n"},
        {"PathExportResVal", [&](auto& s) { return s.GetPathExportResVal(); }, folder_, "[Enviroment]\r\nPathExportResVal=" + folder_ + "\r\n"},
        {"PathMeasData", [&](auto& s) { return s.GetPathMeasData(); }, folder_ + "DATA/", "[Enviroment]\r\nPathMeasData=\r\n"},
    };
    // Each row starts from no file, so the file afterwards holds just the section header and the
    // single default line, both ending in CRLF.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        EXPECT_EQ(row.get(ini()), row.result);
        EXPECT_EQ(bytes(), row.file);
    }
    // The PathMeasData row returns folder_ + "DATA/" while storing an empty value, and that getter
    // must also have created the DATA folder.
    EXPECT_TRUE(fs::is_directory(dir_ / "DATA"));
}

// Stored values and what the getters make of them.
TEST_F(TdIniFileTest, GettersInterpretStoredValues)
{
    // fileAfter names the bytes expected after the read. nullptr means the getter must not rewrite
    // the file.
    struct Row {
        const char* stored;
        std::function<int64_t(const TTdIniFile&)> get;
        int64_t expected;
        const char* fileAfter; // nullptr: unchanged
    };
    // Text that is not a number, such as "abc", an empty value or 99999999999 past the int range,
    // gives the default and is rewritten. A number that parses but lies out of range, such as
    // A8Norm=7 or PrintOrientation=5, is mapped by the getter while the file keeps what was
    // stored. "$10" reads as hex, 16.
    const std::vector<Row> rows = {
        {"[Global]\r\nPrintMarginTop=abc\r\n", [](auto& s) { return s.GetPrintMarginTop(); }, 20,
         "[Global]\r\nPrintMarginTop=20\r\n"},
        {"[Global]\r\nPrintMarginTop=\r\n", [](auto& s) { return s.GetPrintMarginTop(); }, 20,
         "[Global]\r\nPrintMarginTop=20\r\n"},
        {"[global]\r\nprintmarginleft = \"12\" \r\n", [](auto& s) { return s.GetPrintMarginLeft(); }, 12, nullptr},
        {"[Global]\r\nPrintMarginLeft=$10\r\n", [](auto& s) { return s.GetPrintMarginLeft(); }, 16, nullptr},
        {"[Global]\r\nPrintMarginLeft=99999999999\r\n", [](auto& s) { return s.GetPrintMarginLeft(); }, 5,
         "[Global]\r\nPrintMarginLeft=5\r\n"},
        {"[Global]\r\nPrintOrientation=5\r\n", [](auto& s) { return s.GetPrintOrientation(); }, 1, nullptr},
        {"[Global]\r\nPrintOrientation=0\r\n", [](auto& s) { return s.GetPrintOrientation(); }, 0, nullptr},
        {"[Global]\r\nPrintOrientation=256\r\n", [](auto& s) { return s.GetPrintOrientation(); }, 0, nullptr},
        {"[Global]\r\nLogFile=2\r\n", [](auto& s) { return s.GetLogFile(); }, 1, nullptr},
        {"[Enviroment]\r\nA8Norm=7\r\n", [](auto& s) { return s.GetA8Norm(); }, 2, nullptr},
        {"[Enviroment]\r\nA8Norm=-1\r\n", [](auto& s) { return s.GetA8Norm(); }, 2, nullptr},
        {"[Enviroment]\r\nA8Norm=4\r\n", [](auto& s) { return s.GetA8Norm(); }, 4, nullptr},
        {"[Enviroment]\r\nMeasMode=3\r\n", [](auto& s) { return s.GetMeasMode(); }, 0, nullptr},
        {"[Enviroment]\r\nMeasMode=0\r\n", [](auto& s) { return s.GetMeasMode(); }, 0, nullptr},
        {"[Enviroment]\r\nMeasMode=2\r\n", [](auto& s) { return s.GetMeasMode(); }, 1, nullptr},
        {"[Enviroment]\r\nMeasMode=259\r\n", [](auto& s) { return s.GetMeasMode(); }, 0, nullptr}, // low byte 3
        {"[Enviroment]\r\nWeightConfID_GK=123456789012\r\n", [](auto& s) { return s.GetWeightConfID(4); },
         123456789012, nullptr},
        {"[Enviroment]\r\nWeightConfID_BL=x\r\n", [](auto& s) { return s.GetWeightConfID(5); }, -1,
         "[Enviroment]\r\nWeightConfID_BL=-1\r\n"},
        {"[Global]\r\nLanguage=DE\r\n", [](auto& s) { return s.GetLanguage(kCodes, 12, kLangIndex); }, kLangIndex,
         nullptr},
        {"[Global]\r\nLanguage=fr\r\n", [](auto& s) { return s.GetLanguage(kCodes, 12, kLangIndex); }, 4, nullptr},
        // Only the languages in use count.
        {"[Global]\r\nLanguage=fr\r\n", [](auto& s) { return s.GetLanguage(kCodes, 3, kLangIndex); }, kLangIndex,
         nullptr},
    };
    // store() writes the exact bytes, so comparing them afterwards shows whether the getter wrote
    // anything back.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        store(row.stored);
        EXPECT_EQ(row.get(ini()), row.expected);
        EXPECT_EQ(bytes(), row.fileAfter ? row.fileAfter : row.stored);
    }
}

// Keys appear in the order of the setter calls, under a section created by its first write. Kind 0
// writes WeightConfID_HA, which GetWeightConfID(3) reads back. SetLanguage(4) stores kCodes[3]
// "fr".
TEST_F(TdIniFileTest, SettersStoreWhatTheGettersRead)
{
    const TTdIniFile s = ini();
    EXPECT_EQ(s.SetPrintMarginTop(12), kel::errOk);
    EXPECT_EQ(s.SetMeasMode(200), kel::errOk);        // 200 and 0x7F = 72
    EXPECT_EQ(s.SetA8Norm(130), kel::errOk);          // 130 and 0x7F = 2
    EXPECT_EQ(s.SetWeightConfID(0, 1234567890123), kel::errOk);
    EXPECT_EQ(s.SetProjektTemplate(1, "handarm.pvd"), kel::errOk);
    EXPECT_EQ(s.SetLanguage(4, kCodes), kel::errOk);
    EXPECT_EQ(s.SetPathExportDia("/exports/"), kel::errOk);
    EXPECT_EQ(s.SetPathMeasData("/mess/daten/"), kel::errOk);
    EXPECT_EQ(bytes(), "[Global]\r\nPrintMarginTop=12\r\nLanguage=fr\r\n"
                       "[Enviroment]\r\nMeasMode=72\r\nA8Norm=2\r\nWeightConfID_HA=1234567890123\r\n"
                       "ProjektTemplate_HA=handarm.pvd\r\nPathExportDia=/exports/\r\nPathMeasData=/mess/daten/\r\n");
    EXPECT_EQ(s.GetPrintMarginTop(), 12);
    EXPECT_EQ(s.GetA8Norm(), 2);
    EXPECT_EQ(s.GetWeightConfID(3), 1234567890123);
    EXPECT_EQ(s.GetProjektTemplate(1), "handarm.pvd");
    EXPECT_EQ(s.GetLanguage(kCodes, 12, kLangIndex), 4);
    EXPECT_EQ(s.GetPathExportDia(), "/exports/");
    EXPECT_EQ(s.GetPathMeasData(), "/mess/daten/");
}

// Folders and template names of any characters come back exactly, also
// to a later run reading the file anew.
TEST_F(TdIniFileTest, PathsOutsideWindows1252ComeBackExactly)
{
    // Written through one object and read through a fresh one built from the file, so these bytes
    // must survive a save and a reload unchanged.
    const std::string folder = "/home/u/pomiar_\xC5\x82\xC3\xB3" "d\xC5\xBA/";
    const std::string name = "szablon_\xC5\x9B.pvd";
    const TTdIniFile s = ini();
    ASSERT_EQ(s.SetPathMeasData(folder), kel::errOk);
    ASSERT_EQ(s.SetPathProjectData(folder + "p/"), kel::errOk);
    ASSERT_EQ(s.SetPathExportDia(folder + "d/"), kel::errOk);
    ASSERT_EQ(s.SetProjektTemplate(1, name), kel::errOk);
    const TTdIniFile later = ini();
    EXPECT_EQ(later.GetPathMeasData(), folder);
    EXPECT_EQ(later.GetPathProjectData(), folder + "p/");
    EXPECT_EQ(later.GetPathExportDia(), folder + "d/");
    EXPECT_EQ(later.GetProjektTemplate(1), name);
}

// Every remembered folder and file name keeps 255 characters of any script
// whole; a longer one (a folder from a file dialog) is not stored cut: the
// one before stays.
TEST_F(TdIniFileTest, PathsBeyond255CharactersAreNotStoredCut)
{
    // Joins n copies of a piece, which builds paths whose character count differs from their byte
    // count.
    const auto repeat = [](std::string_view piece, int n) {
        std::string r;
        for (int i = 0; i < n; ++i)
            r += piece;
        return r;
    };
    using Setter = int (TTdIniFile::*)(std::string_view) const;
    using Getter = std::string (TTdIniFile::*)() const;
    // Member pointers let every path key run through the same folder cases with one loop.
    const struct {
        const char* key;
        Setter set;
        Getter get;
    } keys[] = {
        {"PathProjectData", &TTdIniFile::SetPathProjectData, &TTdIniFile::GetPathProjectData},
        {"PathMeasData", &TTdIniFile::SetPathMeasData, &TTdIniFile::GetPathMeasData},
        {"PathExportDia", &TTdIniFile::SetPathExportDia, &TTdIniFile::GetPathExportDia},
        {"PathExportData", &TTdIniFile::SetPathExportData, &TTdIniFile::GetPathExportData},
        {"PathExportResVal", &TTdIniFile::SetPathExportResVal, &TTdIniFile::GetPathExportResVal},
    };
    // Each two-byte piece is one character, so "/" + 253 pieces + "/" is 255 characters in 508
    // bytes and is kept, while 254 pieces make 256 characters and are refused. The 255 ASCII case
    // is kept too, so the limit counts characters, not bytes.
    const struct {
        const char* what;
        std::string folder;
        bool kept;
    } folders[] = {
        {"255 Cyrillic characters", "/" + repeat("\xD0\x96", 253) + "/", true},
        {"255 ASCII characters", "/" + std::string(253, 'a') + "/", true},
        {"256 Cyrillic characters", "/" + repeat("\xD0\x96", 254) + "/", false},
        {"300 Windows-1252 characters", "/" + repeat("\xC3\xA4", 298) + "/", false},
    };
    for (const auto& k : keys)
        for (const auto& f : folders) {
            SCOPED_TRACE(std::string(k.key) + ", " + f.what);
            const TTdIniFile s = ini();
            // Stores a short path first, so a refused value can be seen to leave the earlier one
            // in place.
            ASSERT_EQ((s.*k.set)("/before/"), kel::errOk);
            EXPECT_EQ((s.*k.set)(f.folder), f.kept ? kel::errOk : kel::errFileStructure);
            // Reads through a new object, so the check is against the file and not against any
            // state held by s.
            EXPECT_EQ((ini().*k.get)(), f.kept ? f.folder : "/before/");
        }
    const TTdIniFile s = ini();
    ASSERT_EQ(s.SetProjektTemplate(1, "vorlage.pvd"), kel::errOk);
    // A 256-character template name is refused like a path, and the previous name stays.
    EXPECT_EQ(s.SetProjektTemplate(1, std::string(256, 'v')), kel::errFileStructure);
    EXPECT_EQ(ini().GetProjektTemplate(1), "vorlage.pvd");
}

TEST_F(TdIniFileTest, KindsAndLanguagesOutsideTheirRangeTouchNothing)
{
    const TTdIniFile s = ini();
    // Kind 2 has no key. Its getter returns -1, its setter returns errOk, and neither of them
    // touches the file.
    EXPECT_EQ(s.GetWeightConfID(2), -1); // "Sondermessung": not read
    EXPECT_EQ(s.SetWeightConfID(2, 5), kel::errOk);
    EXPECT_EQ(s.SetLanguage(0, kCodes), kel::errGeneral);
    EXPECT_EQ(s.SetLanguage(13, kCodes), kel::errGeneral);
    EXPECT_FALSE(fs::exists(s.FileName()));
}

TEST_F(TdIniFileTest, EmptyExportFolderIsFilledOnlyUnderItsOwnKey)
{
    // Only the empty PathExportData is filled with the program folder and rewritten. PathExportDia
    // keeps its own stored value.
    store("[Enviroment]\r\nPathExportDia=/dia/\r\nPathExportData=\r\n");
    EXPECT_EQ(ini().GetPathExportData(), folder_);
    EXPECT_EQ(bytes(), "[Enviroment]\r\nPathExportDia=/dia/\r\nPathExportData=" + folder_ + "\r\n");
}

TEST_F(TdIniFileTest, MeasDataFolderFallsBackToTheProgramFolder)
{
    // A plain file named DATA blocks creating the folder. The getter then falls back to the
    // program folder itself and stores an empty value.
    std::ofstream(dir_ / "DATA") << "a file in the way";
    EXPECT_EQ(ini().GetPathMeasData(), folder_);
    EXPECT_EQ(bytes(), "[Enviroment]\r\nPathMeasData=\r\n");
}

TEST_F(TdIniFileTest, StringsAreCutToMaxLen)
{
    const TTdIniFile s = ini();
    // 300 characters are stored and read back cut to 255. ReadStr cuts to its own length argument.
    // For a missing key it returns the default cut to 3 characters but writes the default whole,
    // which is why the later ReadString with an empty default finds "default".
    s.WriteString("S", "K", std::string(300, 'x'));
    EXPECT_EQ(s.ReadString("S", "K", "").size(), 255u);
    EXPECT_EQ(s.ReadStr("S", "K", 10, ""), std::string(10, 'x'));
    EXPECT_EQ(s.ReadStr("S", "Missing", 3, "default"), "def");
    EXPECT_EQ(s.ReadString("S", "Missing", ""), "default"); // written back whole
}

TEST_F(TdIniFileTest, ACrashDuringAWriteKeepsTheOldFile)
{
    const TTdIniFile s = ini();
    ASSERT_EQ(s.SetPrintMarginLeft(8), kel::errOk);
    ASSERT_EQ(s.SetPathProjectData("/projekte/"), kel::errOk);
    const std::string before = bytes();
    // The write is made to fail at byte offsets 0, 10 and 40. At each one the setter reports
    // errFileWrite and a getter still returns its default. Once the failure point is cleared, the
    // file is byte for byte what it was and still reads 8.
    for (std::size_t cut : {0u, 10u, 40u}) {
        SCOPED_TRACE(cut);
        kel::setAtomicWriteFailurePoint(cut);
        EXPECT_EQ(s.SetPrintMarginLeft(9), kel::errFileWrite);
        EXPECT_EQ(s.GetA8Norm(), 2); // the default cannot be written back; the read still works
        kel::setAtomicWriteFailurePoint(std::nullopt);
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(s.GetPrintMarginLeft(), 8);
    }
}

TEST(TdIniFileCreate, UsesTheProgramsIniInTheProgramFolder)
{
    // The settings file of a program lies directly in its folder, named KelTremoda.ini.
    const TTdIniFile s(kel::ProgramFolder(kel::TProgramId::KelTremoda, "/opt/kel"));
    EXPECT_EQ(s.FileName(), fs::path("/opt/kel/KelTremoda.ini"));
}

} // namespace
