// Project files: the round trip of every field, the reading edges of both
// layouts, the weighting migration, the block exposure and the project
// dialog's checks.
#include "TempFolder.h"
#include "TestOutput.h"

#include "support/Cp1252.h"
#include "support/ErrorCode.h"
#include "tddata/LanguModul.h"
#include "tdeval/WeightDefs.h"
#include "tdview/Projekt.h"

#include <gtest/gtest.h>

#include <map>

namespace {

namespace fs = std::filesystem;
using kel::TProjektData;
using kel::test::TempFolder;

// Fixture that wires the project services to lambdas recording each call. Three knobs steer their
// outcome: blockReadable, blockSeconds and listCode. Tests flip these knobs to drive the loader
// down its failure paths.
class ProjektFile : public ::testing::Test {
protected:
    // weights is built from texts, which is declared earlier and therefore constructed first, as
    // member initialisation follows declaration order.
    ProjektFile() : weights(texts)
    {
        services.Weights = &weights;
        // Records the full path the loader asks about. It fails when blockReadable is false, and
        // otherwise yields blockSeconds, which defaults to 5400 s (90 minutes).
        services.BlockExposure = [this](const std::string& name, double& seconds) {
            exposureAsked.push_back(name);
            if (!blockReadable)
                return false;
            seconds = blockSeconds;
            return true;
        };
        // Records the file list handed over. A non-zero listCode is returned together with the
        // message "Liste kaputt", and otherwise the block only receives the file count.
        services.LoadFileList = [this](const std::vector<std::string>& files, kel::TMultiFileDataStru& block,
                                       std::string& message) {
            listLoaded = files;
            if (listCode != 0) {
                message = "Liste kaputt";
                return listCode;
            }
            block.FileCount = static_cast<int32_t>(files.size());
            return 0;
        };
        services.ShowError = [this](const std::string& m) { errors.push_back(m); };
    }

    // Returns the id of the weighting definition at the given position in the list.
    int64_t idAt(int index) const { return weights.Definitions[static_cast<std::size_t>(index)].Id; }

    // Writes the bytes exactly as given, since most tests here feed Windows-1252 text, and returns
    // the path for load.
    std::string write(const std::string& name, const std::string& cp1252)
    {
        const fs::path path = folder / name;
        kel::test::writeWholeFile(path, cp1252);
        return path.string();
    }

    // Checks the loader's return code but hands back the project even after a failed load, so
    // tests can inspect what a failure leaves behind.
    TProjektData load(const std::string& path, int expected = kel::errOk)
    {
        TProjektData p;
        EXPECT_EQ(kel::LoadProjectFile(path, p, services), expected);
        return p;
    }

    TempFolder folder;
    kel::TLangTable texts;
    kel::TConfWeightForm weights;
    kel::TProjectServices services;
    bool blockReadable = true;
    double blockSeconds = 5400.0;
    std::vector<std::string> exposureAsked;
    int listCode = 0;
    std::vector<std::string> listLoaded;
    std::vector<std::string> errors;
};

TEST_F(ProjektFile, RoundTripKeepsEveryFieldAndItemLabelsTheIniWouldMangle)
{
    TProjektData p;
    // ClearProject fills the defaults, including a weighting from weights, before the fields under
    // test are overwritten.
    kel::ClearProject(p, &weights);
    p.Valid = true;
    p.Modified = true;
    p.TemplateDoc = "bericht.docx";
    p.MflFile = "messung.vmd";
    p.PictureFile1 = "bild 1.jpg";
    p.PictureFile2 = "Bild2.JPG";
    p.VibClass = 1;
    // -2^62 shows that a full 64-bit id survives, written as a quoted string.
    p.WeightID = -4611686018427387904LL;
    p.UseA8 = false;
    p.TiA8s = 7260;
    p.Comment = {"erste Zeile", "", "  \"zitiert\"  ", "", "Größe ä"};
    // Labels an ini reader would otherwise misread: names differing only in case, three copies of
    // one name, '=', a leading ';', brackets, surrounding blanks, percent signs, an empty name,
    // umlauts and quotes. They must all come back in order.
    const std::vector<std::pair<std::string, std::string>> items = {
        {"Messort", "Halle 3"},   {"messort", "Tor"},    {"Messort", "dritte"},   {"a=b", "x=y"},
        {";kein Kommentar", "1"}, {"[Abschnitt]", "2"},  {" Rand ", " blank "},   {"50 %", "%41"},
        {"Ende%-1", "e"},         {"", "ohne Namen"},    {"Größe", "groß"},       {"\"q\"", "\"\""},
    };
    p.ItemCount = static_cast<int32_t>(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        p.Items[i] = {items[i].first, items[i].second};

    const std::string path = (folder / "projekt.spj").string();
    // Sections nobody asks for survive a save.
    kel::test::writeWholeFile(path, "[Fremd]\r\nSchluessel=bleibt\r\n[Data]\r\nAlt=weg\r\n");
    ASSERT_EQ(kel::SaveProjectFile(path, p), kel::errOk);
    // A successful save clears Modified and splits the path into FileName and Dir, the directory
    // with its trailing slash.
    EXPECT_FALSE(p.Modified);
    EXPECT_EQ(p.FileName, "projekt.spj");
    EXPECT_EQ(p.Dir, folder.path().string() + "/");
    kel::test::keepTestOutput(path, "roundtrip_");

    const std::string bytes = kel::test::readWholeFile(path);
    EXPECT_NE(bytes.find("Schluessel=bleibt\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("Alt=weg"), std::string::npos);
    EXPECT_NE(bytes.find("Version=201\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Messort=\"Halle 3\"\r\n"), std::string::npos) << "ordinary labels are written plainly";
    EXPECT_NE(bytes.find("WeightID=\"-4611686018427387904\"\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("UseA8=0\r\n"), std::string::npos);
    // Comment line two is empty and gets no key, yet back.Comment equals p.Comment, so a missing
    // comment key reads back as an empty line.
    EXPECT_EQ(bytes.find("Comment2"), std::string::npos) << "empty comment lines are not written";

    const TProjektData back = load(path);
    EXPECT_TRUE(back.Valid);
    EXPECT_FALSE(back.Modified);
    EXPECT_EQ(back.Version, 201);
    EXPECT_EQ(back.TemplateDoc, p.TemplateDoc);
    EXPECT_EQ(back.MflFile, p.MflFile);
    // A .vmd data file is not a block file.
    EXPECT_FALSE(back.IsBlockFile);
    EXPECT_EQ(back.PictureFile1, p.PictureFile1);
    EXPECT_EQ(back.PictureFile2, p.PictureFile2);
    EXPECT_EQ(back.VibClass, 1);
    EXPECT_EQ(back.WeightID, p.WeightID);
    EXPECT_FALSE(back.UseA8);
    EXPECT_EQ(back.TiA8s, 7260);
    EXPECT_EQ(back.Comment, p.Comment);
    ASSERT_EQ(back.ItemCount, p.ItemCount);
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].first);
        EXPECT_EQ(back.Items[i], p.Items[i]);
    }
}

// File names of any characters in projects and project templates come
// back exactly; names Windows-1252 holds stay plain in the file.
TEST_F(ProjektFile, FileNamesOutsideWindows1252ComeBackExactly)
{
    // The Polish and CJK names lie outside Windows-1252, while "fits" uses only characters that
    // the code page holds (ö, ß, €).
    const struct {
        const char* name;
        std::string mfl, doc, picture;
    } cases[] = {
        {"Polish", "pomiar_\xC5\x82\xC3\xB3" "d\xC5\xBA.mfl", "raport_\xC5\x82\xC3\xB3" "d\xC5\xBA.docx",
         "zdj\xC4\x99" "cie.jpg"},
        {"CJK", "\xE6\xB8\xAC\xE5\xAE\x9A.vmd", "\xE5\xA0\xB1\xE5\x91\x8A.docx", "\xE5\x9B\xB3.png"},
        {"fits", "Gr\xC3\xB6\xC3\x9F" "e.mfl", "Bericht \xE2\x82\xAC.docx", "Bild.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TProjektData p;
        kel::ClearProject(p, &weights);
        p.MflFile = c.mfl;
        p.TemplateDoc = c.doc;
        p.PictureFile1 = c.picture;
        const std::string path = (folder / "projekt.spj").string();
        ASSERT_EQ(kel::SaveProjectFile(path, p), kel::errOk);
        const std::string bytes = kel::test::readWholeFile(path);
        // A UTF-8 byte order mark appears exactly when the data file name does not fit
        // Windows-1252. In each row the three names either all fit or all fail, so the data file
        // name alone decides.
        EXPECT_EQ(bytes.find("\xEF\xBB\xBF") == std::string::npos, kel::fitsCp1252(c.mfl));
        const TProjektData back = load(path);
        EXPECT_EQ(back.MflFile, c.mfl);
        EXPECT_EQ(back.TemplateDoc, c.doc);
        EXPECT_EQ(back.PictureFile1, c.picture);

        kel::TProjektTemplateData t;
        // The template starts from defaults and only its document name is changed, so the round
        // trip tests that name alone.
        kel::MakeDefaultTemplate(0, t, texts);
        t.TemplateDoc = c.doc;
        const std::string pvd = (folder / "vorlage.pvd").string();
        ASSERT_EQ(kel::SaveTemplateFile(pvd, t), kel::errOk);
        kel::TProjektTemplateData tBack;
        ASSERT_EQ(kel::LoadTemplateFile(pvd, tBack), kel::errOk);
        EXPECT_EQ(tBack.TemplateDoc, c.doc);
    }
}

// What a user types into a project (its items and comment lines) and a
// template (its labels) comes back as typed whatever its characters, up to
// the 253 characters a quoted value keeps; text Windows-1252 holds stays
// plain in the file.
TEST_F(ProjektFile, TypedTextsOutsideWindows1252ComeBackExactly)
{
    const auto repeat = [](std::string_view piece, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += piece;
        return out;
    };
    const struct {
        const char* name;
        std::string label, value, comment;
    } cases[] = {
        {"Greek, CJK and Polish", "Messort \xCE\xA9", "\xCE\x94\xCE\xBF\xCE\xBA\xCE\xB9\xCE\xBC\xCE\xAE \xE6\xB8\xAC \xC5\xBA",
         "\xCE\xA3\xCF\x87\xCF\x8C\xCE\xBB\xCE\xB9\xCE\xBF \xC5\x82 \xE6\xB8\xAC"},
        {"a label of escapes and a script", "50 % \xE6\xB8\xAC=", "=\xE6\xB8\xAC", "  \"\xE6\xB8\xAC\"  "},
        {"253 Greek letters", repeat("\xCE\xA9", 253), repeat("\xCE\xA9", 253), repeat("\xCE\xA9", 253)},
        {"253 letters that fit", repeat("\xC3\xA4", 253), repeat("x", 253), repeat("\xC3\xA4", 253)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string* text : {&c.label, &c.value, &c.comment})
            EXPECT_TRUE(kel::ProjectTextFits(*text));
        TProjektData p;
        kel::ClearProject(p, &weights);
        p.MflFile = "messung.vmd";
        p.ItemCount = 2;
        p.Items[0] = {c.label, c.value};
        p.Items[1] = {"Feld 2", c.value};
        p.Comment[0] = c.comment;
        const std::string path = (folder / "projekt.spj").string();
        ASSERT_EQ(kel::SaveProjectFile(path, p), kel::errOk);
        const std::string bytes = kel::test::readWholeFile(path);
        // No input contains '?', so any '?' in the file would be a character replaced during
        // conversion.
        EXPECT_EQ(bytes.find('?'), std::string::npos);
        const TProjektData back = load(path);
        ASSERT_EQ(back.ItemCount, 2);
        EXPECT_EQ(back.Items[0], p.Items[0]);
        EXPECT_EQ(back.Items[1], p.Items[1]);
        EXPECT_EQ(back.Comment[0], c.comment);

        kel::TProjektTemplateData t;
        kel::MakeDefaultTemplate(0, t, texts);
        t.Items[0].Key = c.label;
        const std::string pvd = (folder / "vorlage.pvd").string();
        ASSERT_EQ(kel::SaveTemplateFile(pvd, t), kel::errOk);
        kel::TProjektTemplateData tBack;
        ASSERT_EQ(kel::LoadTemplateFile(pvd, tBack), kel::errOk);
        EXPECT_EQ(tBack.Items[0].Key, c.label);
    }
    // What the files cannot keep whole: the field refuses it as it is typed.
    for (const std::string& text : {repeat("x", 254), repeat("\xCE\xA9", 254), std::string("a\nb"),
                                    std::string("\xCE"), std::string("\xC3\xAF\xC2\xBB\xC2\xBFx")}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(kel::ProjectTextFits(text));
    }
}

TEST_F(ProjektFile, ReadingEdgesOfTheCurrentLayout)
{
    // 45 items are written but only 40 are kept, the first ones in file order.
    std::string many = "[Data]\r\nVersion=201\r\n[Items]\r\n";
    for (int i = 1; i <= 45; ++i)
        many += "Feld " + std::to_string(i) + "=\"Wert " + std::to_string(i) + "\"\r\n";
    TProjektData p = load(write("many.spj", many));
    ASSERT_EQ(p.ItemCount, 40);
    EXPECT_EQ(p.Items[39].Key, "Feld 40");
    EXPECT_EQ(p.Items[39].Value, "Wert 40");

    struct Case {
        const char* name;
        std::string data;
        int64_t weightId;
        int vibClass;
        std::string picture1, mfl, templateDoc;
    };
    // A non-numeric WeightID reads as 0. Class 7 and class -1 both fall back to 0. Continuation
    // keys Line0001, Line0002 are joined and reading stops at the first gap, so Line0004 is
    // ignored. A plain key beats its continuations. Windows paths keep only the part after the
    // last backslash, ".." becomes empty, and a control character empties the template document
    // name.
    const Case cases[] = {
        {"non-numeric id, class 7", "WeightID=\"abc\"\r\nVibClass=7\r\n", 0, 0, "", "", ""},
        {"negative class", "VibClass=-1\r\nWeightID=\"12\"\r\n", 12, 0, "", "", ""},
        {"continued picture name",
         "PictureFile1 Line0001=\"teil\"\r\nPictureFile1 Line0002=\"eins.jpg\"\r\nPictureFile1 Line0004=\"nie\"\r\n",
         0, 0, "teileins.jpg", "", ""},
        {"the key itself wins", "PictureFile1=\"a.jpg\"\r\nPictureFile1 Line0001=\"b.jpg\"\r\n", 0, 0, "a.jpg", "", ""},
        {"names from Windows paths",
         "MflFile=\"C:\\daten\\Fahrt.VMD\"\r\nTemplateDoc=\"..\\vorlagen\\gk.doc\"\r\nPictureFile1=\"..\"\r\n", 0,
         0, "", "Fahrt.VMD", "gk.doc"},
        {"a template document name with a control character", "TemplateDoc=\"a\x01.doc\"\r\n", 0, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p = load(write("edge.spj", "[Data]\r\nVersion=201\r\n" + c.data));
        EXPECT_EQ(p.WeightID, c.weightId);
        EXPECT_EQ(p.VibClass, c.vibClass);
        EXPECT_EQ(p.PictureFile1, c.picture1);
        EXPECT_EQ(p.MflFile, c.mfl);
        EXPECT_EQ(p.TemplateDoc, c.templateDoc);
        // No row mentions exposure, so the defaults hold: UseA8 on and 28800 s (8 hours).
        EXPECT_TRUE(p.UseA8);
        EXPECT_EQ(p.TiA8s, 28800);
    }

    // The tenth continuation key ends in 00010.
    std::string ten = "[Data]\r\nVersion=201\r\n";
    // "Line000" plus "10" forms the tenth key. n % 10 makes its value "0", so the joined name ends
    // in 0 only if that key is read.
    for (int n = 1; n <= 10; ++n)
        ten += "PictureFile2 Line000" + std::to_string(n) + "=\"" + std::to_string(n % 10) + "\"\r\n";
    EXPECT_EQ(load(write("ten.spj", ten)).PictureFile2, "1234567890");

    // A file that does not exist reports errFileMissing.
    load((folder / "fehlt.spj").string(), kel::errFileMissing);
}

TEST_F(ProjektFile, BlockExposureComesFromTheDescription)
{
    // The .MFL extension, in capitals here, marks a block file. Its exposure is asked from the
    // description at Dir plus MflFile, and the 5400 s answer replaces the stored 100.
    const std::string path = write("block.spj", "[Data]\r\nVersion=201\r\nMflFile=\"tag.MFL\"\r\nTiA8s=100\r\n");
    TProjektData p = load(path);
    EXPECT_TRUE(p.IsBlockFile);
    EXPECT_EQ(p.TiA8s, 5400);
    ASSERT_EQ(exposureAsked.size(), 1u);
    EXPECT_EQ(exposureAsked[0], folder.path().string() + "/tag.MFL");

    // When the description cannot be read, the load returns errGeneral and the stored 100 s stays.
    blockReadable = false;
    p = load(path, kel::errGeneral);
    EXPECT_EQ(p.TiA8s, 100);
}

TEST_F(ProjektFile, OldLayoutOfBothClasses)
{
    // Windows-1252 on disk: "Tägl. Einwirkdauer", "Messgerät".
    const std::string wholeBody = "[Data]\r\nProjectTyp=Ganzk\xF6rper\r\nMeasFile1=\"C:\\alt\\fahrt.hhd\"\r\n"
                                  "Comment1=\"Notiz\"\r\n[Items]\r\nMessstelle=\"Grube\"\r\nMessger\xE4t=\"Qv9\"\r\n"
                                  "Datum=\"1.2.1999\"\r\n";
    // The file has no Version key, so it reads as 0. ProjectTyp "Ganzkörper" selects class 0 and
    // the document schwmess_gk.doc. MeasFile1 is reduced to its file name and moved to MflFile.
    // The items are placed at set positions in a list of 24.
    TProjektData p = load(write("gk.spj", wholeBody));
    EXPECT_EQ(p.Version, 0);
    EXPECT_EQ(p.VibClass, 0);
    EXPECT_EQ(p.TemplateDoc, "schwmess_gk.doc");
    EXPECT_EQ(p.MflFile, "fahrt.hhd");
    EXPECT_TRUE(p.MeasFile1.empty());
    EXPECT_EQ(p.Comment[0], "Notiz");
    ASSERT_EQ(p.ItemCount, 24);
    EXPECT_EQ(p.Items[0], (kel::TReportToken{"Messstelle", "Grube"}));
    EXPECT_EQ(p.Items[4], (kel::TReportToken{"Messgerät", "Qv9"}));
    EXPECT_EQ(p.Items[23], (kel::TReportToken{"Datum", "1.2.1999"}));
    EXPECT_TRUE(p.UseA8);
    EXPECT_EQ(p.TiA8s, 28800);
    // The class default, migrated to the older instrument's variant.
    EXPECT_EQ(p.WeightID, idAt(kel::TConfWeightForm::Qv9WholeBodyIndex));
    // A .hhd file is not a block, so no exposure is asked from a description.
    EXPECT_TRUE(exposureAsked.empty());

    struct Exposure {
        const char* typ;
        const char* minutes; // nullptr: key missing
        int vibClass;
        int itemCount;
        int32_t seconds;
    };
    // ProjectTyp is matched against Hand-Arm without regard to case, giving class 1 and 15 items.
    // Anything else gives class 0 and 24 items. The minutes are multiplied by 60: 30 gives 1800,
    // 90 gives 5400, and "45 min" gives 2700 from its leading number. A value of 0, a negative
    // value, text or a missing key each leave 28800.
    const Exposure cases[] = {
        {"Hand-Arm", "30", 1, 15, 1800}, {"hand-arm", "0", 1, 15, 28800}, {"HAND-ARM", "90", 0, 24, 5400},
        {"whole-body", "-5", 0, 24, 28800}, {"Hand-Arm", "zehn", 1, 15, 28800}, {"Hand-Arm", nullptr, 1, 15, 28800},
        {"Hand-Arm", "45 min", 1, 15, 2700},
    };
    for (const Exposure& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + " " + (c.minutes ? c.minutes : "-"));
        std::string text = std::string("[Data]\r\nProjectTyp=") + c.typ + "\r\n[Items]\r\nMessort=\"Werk\"\r\n";
        if (c.minutes)
            text += std::string("T\xE4gl. Einwirkdauer=") + c.minutes + "\r\n";
        p = load(write("old.spj", text));
        EXPECT_EQ(p.VibClass, c.vibClass);
        EXPECT_EQ(p.ItemCount, c.itemCount);
        EXPECT_EQ(p.TiA8s, c.seconds);
        // In the hand-arm list, Messort sits at position 12 and the class default becomes its
        // older-instrument variant.
        if (c.vibClass == 1) {
            EXPECT_EQ(p.TemplateDoc, "schwmess_ha.doc");
            EXPECT_EQ(p.Items[12], (kel::TReportToken{"Messort", "Werk"}));
            EXPECT_EQ(p.WeightID, idAt(kel::TConfWeightForm::Qv9HandArmIndex));
        }
    }
}

TEST_F(ProjektFile, OldLayoutWithSeveralFilesBuildsTheBlockAndKeepsItThroughASave)
{
    // MeasFile2 is split over continuation keys. All three names are joined to Dir and handed to
    // LoadFileList in order, the result is kept as OldBlock, and MflFile stays empty.
    const std::string path =
        write("drei.spj", "[Data]\r\nMeasFile1=\"a.hhd\"\r\nMeasFile2 Line0001=\"b\"\r\nMeasFile2 Line0002=\".hhd\"\r\n"
                          "MeasFile3=\"c.hhd\"\r\n");
    TProjektData p = load(path);
    const std::string dir = folder.path().string() + "/";
    EXPECT_EQ(listLoaded, (std::vector<std::string>{dir + "a.hhd", dir + "b.hhd", dir + "c.hhd"}));
    ASSERT_TRUE(p.OldBlock);
    EXPECT_EQ(p.OldBlock->FileCount, 3);
    EXPECT_TRUE(p.MflFile.empty());
    // The data field shows the file names separated by two spaces.
    EXPECT_EQ(kel::ProjectDataFieldText(p), "a.hhd  b.hhd  c.hhd");

    // One save must not lose the project's data.
    ASSERT_EQ(kel::SaveProjectFile(path, p), kel::errOk);
    // Cleared so the second load shows the list read back from the saved file. The save writes
    // Version 201 yet keeps the MeasFile keys, so the old block is rebuilt.
    listLoaded.clear();
    const TProjektData saved = load(path);
    EXPECT_EQ(saved.Version, 201);
    EXPECT_EQ(listLoaded, (std::vector<std::string>{dir + "a.hhd", dir + "b.hhd", dir + "c.hhd"}));
    EXPECT_TRUE(saved.OldBlock);
    EXPECT_EQ(saved.MeasFile2, "b.hhd");
    EXPECT_EQ(saved.MeasFile3, "c.hhd");

    // When the list fails to load, its code is returned, the project is not valid, and the
    // loader's message goes to ShowError exactly once.
    listCode = kel::errFileMissing;
    p = load(path, kel::errFileMissing);
    EXPECT_FALSE(p.Valid);
    EXPECT_EQ(errors, (std::vector<std::string>{"Liste kaputt"}));
}

TEST_F(ProjektFile, WeightingMigrationFollowsTheInstrumentOfTheData)
{
    const int64_t wb = idAt(kel::TConfWeightForm::WholeBodyIndex);
    const int64_t wbQv9 = idAt(kel::TConfWeightForm::Qv9WholeBodyIndex);
    const int64_t ha = idAt(kel::TConfWeightForm::HandArmIndex);
    const int64_t haQv9 = idAt(kel::TConfWeightForm::Qv9HandArmIndex);
    // Index 5 serves as a definition unrelated to either class.
    const int64_t other = idAt(5);
    struct Case {
        int32_t version;
        const char* mfl;
        int vibClass;
        int64_t before, after;
    };
    // Version 100 moves the class's plain definition to its older-instrument variant whatever the
    // data. Version 200 follows the data: .hhd, in any case, gives the variant, while .vmd or .mfl
    // give the plain definition. An id that belongs to another class, an unrelated id, or class 2
    // is left alone.
    const Case cases[] = {
        {100, "x.vmd", 0, wb, wbQv9},    {200, "x.HHD", 0, wb, wbQv9}, {200, "x.vmd", 0, wbQv9, wb},
        {200, "x.mfl", 0, wbQv9, wb},    {200, "x.vmd", 0, wb, wb},    {100, "", 1, ha, haQv9},
        {200, "y.hhd", 1, haQv9, haQv9}, {200, "y.vmd", 1, haQv9, ha}, {200, "y.vmd", 0, ha, ha},
        {100, "", 0, other, other},      {100, "", 2, wb, wb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.mfl + " class " + std::to_string(c.vibClass));
        TProjektData p;
        p.Version = c.version;
        p.MflFile = c.mfl;
        // Only the .mfl row is a block file, as the loader would mark it.
        p.IsBlockFile = std::string(c.mfl) == "x.mfl";
        p.VibClass = static_cast<kel::TVibClass>(c.vibClass);
        p.WeightID = c.before;
        kel::MigrateWeighting(p, weights);
        EXPECT_EQ(p.WeightID, c.after);
    }

    // Version 201 files are not migrated when read.
    const std::string text = "[Data]\r\nVersion=201\r\nMflFile=\"x.hhd\"\r\nWeightID=\"" + std::to_string(wb) + "\"\r\n";
    EXPECT_EQ(load(write("neu.spj", text)).WeightID, wb);
    const std::string older = "[Data]\r\nVersion=200\r\nMflFile=\"x.hhd\"\r\nWeightID=\"" + std::to_string(wb) + "\"\r\n";
    // The same file with Version 200 is migrated while reading, because of its .hhd data.
    EXPECT_EQ(load(write("v200.spj", older)).WeightID, wbQv9);
}

TEST_F(ProjektFile, ExposureReachesTheBlock)
{
    // A block with one valid file lasting 100 s.
    auto block = std::make_unique<kel::TMultiFileDataStru>();
    block->FileCount = 1;
    block->Files[0].Valid = true;
    block->Files[0].Duration = 100.0;
    TProjektData p;
    p.MflFile = "a.vmd";
    p.TiA8s = 3600;
    p.UseA8 = true;
    // For a single data file with UseA8, the project's seconds go both to the block and to its
    // file.
    kel::ApplyProjectExposure(p, *block);
    EXPECT_EQ(block->ExposureTime, 3600.0);
    EXPECT_EQ(block->Files[0].ExposureTime, 3600.0);

    block->ExposureTime = 60.0;
    p.MflFile = "a.mfl"; // the description's minutes stay
    kel::ApplyProjectExposure(p, *block);
    EXPECT_EQ(block->ExposureTime, 60.0);

    // With the block already at 3600 s and UseA8 on, nothing changes. Once UseA8 is off, both the
    // sums and the entered flag are cleared.
    block->SumValid = true;
    block->A8.ExposureEntered = true;
    block->ExposureTime = 3600.0;
    kel::SetBlockExposureFromProject(p, *block);
    EXPECT_TRUE(block->SumValid) << "nothing changed";
    p.UseA8 = false;
    kel::SetBlockExposureFromProject(p, *block);
    EXPECT_FALSE(block->SumValid);
    EXPECT_FALSE(block->A8.ExposureEntered);
}

TEST_F(ProjektFile, ClearProjectKeepsExposureAndModified)
{
    TProjektData p;
    p.Valid = p.Modified = true;
    p.Version = 100;
    p.MflFile = "x";
    p.ItemCount = 3;
    p.Comment[2] = "c";
    p.UseA8 = false;
    p.TiA8s = 17;
    p.OldBlock = std::make_shared<kel::TMultiFileDataStru>();
    // ClearProject empties the content, drops OldBlock, sets Version 201 and the default
    // whole-body weighting, but leaves Modified, UseA8 and TiA8s untouched.
    kel::ClearProject(p, &weights);
    EXPECT_FALSE(p.Valid);
    EXPECT_TRUE(p.Modified);
    EXPECT_EQ(p.Version, 201);
    EXPECT_TRUE(p.MflFile.empty());
    EXPECT_EQ(p.ItemCount, 0);
    EXPECT_TRUE(p.Comment[2].empty());
    EXPECT_FALSE(p.OldBlock);
    EXPECT_EQ(p.WeightID, idAt(weights.DefaultWholeBody));
    EXPECT_FALSE(p.UseA8);
    EXPECT_EQ(p.TiA8s, 17);
}

TEST(ProjektTexts, CaptionClassNamesAndComments)
{
    kel::TLangTable texts;
    TProjektData p;
    // Without a file name the caption shows "(neu)". With one, the name follows two spaces, and
    // Modified does not alter it.
    EXPECT_EQ(kel::ProjectDialogCaption(p, texts), "Projekt:   (neu)");
    p.FileName = "a.spj";
    p.Modified = true;
    EXPECT_EQ(kel::ProjectDialogCaption(p, texts), "Projekt:  a.spj");
    p.Comment = {"", "b", "", "", ""};
    // Trailing empty comment lines are dropped; inner empty ones are kept.
    EXPECT_EQ(kel::ProjectCommentLines(p), (std::vector<std::string>{"", "b"}));
    // The flag chooses between a capitalised and a lower-case name. A class outside the known ones
    // gives "? ? ?".
    EXPECT_EQ(kel::VibClassName(2, true), "Gebäude");
    EXPECT_EQ(kel::VibClassName(1, false), "hand-arm");
    EXPECT_EQ(kel::VibClassName(3, true), "? ? ?");
}

// The project dialog's checks: one row per input, its verdict and box.
TEST(ProjektCheck, ValidationTable)
{
    kel::TLangTable texts;
    const std::string doc = "/prog/vorlage.docx";
    struct Case {
        const char* name;
        std::string data;
        int32_t version;
        bool weightSelected;
        std::vector<std::string> pictures;
        bool docExists;
        bool acceptable;
        std::string box; // "" none
    };
    // Box texts are built from pieces: each section starts with a header line, its entries are
    // indented three spaces, and a blank line separates sections.
    const std::string dataError = "Fehler bei Projekt-Angaben:\r\n   ungültige Messdaten-Vorgabe";
    const std::string missingData = dataError + "\r\n   /p/fehlt.vmd";
    const std::string docWarning = "Achtung:\r\n   Erforderlich Word-Vorlage-Datei nicht gefunden:\r\n   " + doc +
                                   "\r\n\r\n(Hinweis: Neuerstellung über \"Projektvorgaben/Vorlagedaten bearbeiten\")";
    const Case cases[] = {
        {"all fine", "gk.vmd", 201, true, {"a.jpg"}, true, true, ""},
        {"missing data file", "fehlt.vmd", 201, true, {}, true, false, missingData},
        {"no data file", "", 201, true, {}, true, false, dataError},
        // The loader's reason is in the check's one box.
        {"data that do not load", "kaputt.vmd", 201, true, {}, true, false,
         dataError + "\r\n\r\nFehler in Messdatei  (Datei fehlerhaft)\r\n/p/kaputt.vmd"},
        {"data of another class", "ha.vmd", 201, true, {}, true, false,
         "Fehler bei Projekt-Angaben:\r\n   Messdaten entsprechen nicht Ganzkörper"},
        {"old layout skips the data", "fehlt.vmd", 100, true, {}, true, true, ""},
        {"no weighting", "gk.vmd", 201, false, {}, true, false,
         "Fehler bei Projekt-Angaben:\r\n   ungültige Bewertungsnorm"},
        {"missing picture", "gk.vmd", 201, true, {"a.jpg", "weg.jpg"}, true, false,
         "Fehler bei Projekt-Angaben:\r\n   ungültige Bilddaten-Vorgabe\r\n   /p/weg.jpg"},
        // Each missing file is named.
        {"missing data file and pictures", "fehlt.vmd", 201, true, {"weg.jpg", "a.jpg", "fort.jpg"}, true, false,
         missingData + "\r\n\r\n   ungültige Bilddaten-Vorgabe\r\n   /p/weg.jpg\r\n   /p/fort.jpg"},
        {"missing template document only warns", "gk.vmd", 201, true, {}, false, true, docWarning},
        // A later passing check must not make the input acceptable.
        {"bad data and missing document", "fehlt.vmd", 201, true, {}, false, false, missingData},
        {"bad data and no weighting: both reasons", "fehlt.vmd", 201, false, {}, true, false,
         missingData + "\r\n\r\n   ungültige Bewertungsnorm"},
    };
    // Only whether a path is present counts for FileExists; the numbers in the map are not read.
    const std::map<std::string, int> files = {{"/p/gk.vmd", 1}, {"/p/ha.vmd", 0}, {"/p/kaputt.vmd", 2},
                                              {"/p/a.jpg", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kel::TProjectCheckInput in;
        in.Version = c.version;
        in.Dir = "/p/";
        in.DataFile = c.data;
        in.VibClass = 0;
        in.ClassText = "Ganzkörper";
        in.WeightSelected = c.weightSelected;
        in.Pictures = c.pictures;
        in.TemplateDocPath = doc;
        kel::TProjectCheckServices s;
        // The template document path answers from docExists, and every other path from the map.
        s.FileExists = [&](const std::string& path) { return path == doc ? c.docExists : files.count(path) > 0; };
        // kaputt.vmd fails with errFileDamaged and a reason. ha.vmd reports kind 0 and the rest
        // kind 1, so for class 0 only ha.vmd is the wrong class.
        s.LoadData = [](const std::string& path, kel::TMultiFileDataStru& block, std::string& why) {
            if (path == "/p/kaputt.vmd") {
                why = "Fehler in Messdatei  (Datei fehlerhaft)\r\n/p/kaputt.vmd";
                return kel::errFileDamaged + 0;
            }
            block.FileCount = 1;
            block.Files[0].MeasKind = path == "/p/ha.vmd" ? kel::TMeasKind(0) : kel::TMeasKind(1);
            return 0;
        };
        // All failed checks land in one box. A missing template document only warns and keeps the
        // input acceptable, but after an error the box shows the errors alone. Version 100 skips
        // the data file check.
        const kel::TProjectCheckResult r = kel::CheckProjectInput(in, s, texts);
        EXPECT_EQ(r.Acceptable, c.acceptable);
        EXPECT_EQ(r.BoxText, c.box);
    }
}

} // namespace
