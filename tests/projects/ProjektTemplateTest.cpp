// Project template files, the default template and the template dialog's
// closing of gaps.
#include "TempFolder.h"

#include "support/ErrorCode.h"
#include "tddata/LanguModul.h"
#include "tdview/Projekt.h"
#include "tdview/ProjektTemplSel.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace {

using kel::TProjektTemplateData;
using kel::test::TempFolder;

// Collects the Key of the first ItemCount items in order, so comparisons see only the items in use
// and never the unused slots behind them; a count of 0 gives an empty list.
std::vector<std::string> labelsOf(const TProjektTemplateData& t)
{
    std::vector<std::string> labels;
    for (int i = 0; i < t.ItemCount; ++i)
        labels.push_back(t.Items[static_cast<std::size_t>(i)].Key);
    return labels;
}

TEST(ProjektTemplate, ReadingClosesGapsAndLimitsTheClass)
{
    TempFolder folder;
    struct Case {
        const char* name;
        std::string text;
        int vibClass;
        std::vector<std::string> labels;
        std::string doc;
    };
    // In the first case the file lists Item_40, Item_1, Item_3, Item_41 and an empty Item_2, and
    // the expected labels are eins, drei, vierzig: items come back ordered by number with gaps
    // closed, the empty label is dropped and Item_41 is not read, so 40 is the highest number
    // kept. The other cases expect a class of 3 or a non-number to read as 0 and a document path
    // to keep only its file name.
    const Case cases[] = {
        {"gaps close up",
         "[Data]\r\nTemplateDoc=\"gk.docx\"\r\nVibClass=1\r\n[Items]\r\nItem_40=\"vierzig\"\r\nItem_1=\"eins\"\r\n"
         "Item_3=\"drei\"\r\nItem_41=\"zu viel\"\r\nItem_2=\"\"\r\n",
         1, {"eins", "drei", "vierzig"}, "gk.docx"},
        {"class 3 reads as 0", "[Data]\r\nVibClass=3\r\n", 0, {}, ""},
        {"a class that is no number", "[Data]\r\nVibClass=zwei\r\n", 0, {}, ""},
        {"a document in another folder", "[Data]\r\nTemplateDoc=\"C:\\x\\bl.doc\"\r\nVibClass=2\r\n", 2, {}, "bl.doc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes its own text to the same file before loading, so no case sees an
        // earlier one's data.
        const auto path = folder / "t.pvd";
        kel::test::writeWholeFile(path, c.text);
        TProjektTemplateData t;
        // The count is preset to 7 so that a case expecting no labels shows the loader sets the
        // count itself rather than keeping what was there.
        t.ItemCount = 7;
        ASSERT_EQ(kel::LoadTemplateFile(path.string(), t), kel::errOk);
        // No case text holds a Version key, yet every load is expected to give 100.
        EXPECT_EQ(t.Version, 100);
        EXPECT_EQ(t.VibClass, c.vibClass);
        EXPECT_EQ(labelsOf(t), c.labels);
        EXPECT_EQ(t.TemplateDoc, c.doc);
    }
    TProjektTemplateData t;
    EXPECT_EQ(kel::LoadTemplateFile((folder / "fehlt.pvd").string(), t), kel::errFileMissing);
}

TEST(ProjektTemplate, SaveRewritesItemsAndKeepsOtherDataKeys)
{
    TempFolder folder;
    const auto path = folder / "v.pvd";
    // The file starts with a Data key of its own and two old items, one of them Item_9, beyond the
    // items the saved template will write.
    kel::test::writeWholeFile(path, "[Data]\r\nEigen=1\r\n[Items]\r\nItem_1=\"alt\"\r\nItem_9=\"alt 9\"\r\n");
    kel::TLangTable texts;
    TProjektTemplateData t;
    // With an empty language table class 2 yields ten items labelled "Feld 1" to "Feld 10".
    kel::MakeDefaultTemplate(2, t, texts);
    EXPECT_EQ(t.ItemCount, 10);
    EXPECT_EQ(t.Items[9].Key, "Feld 10");
    // An equals sign, quotes and a non-ASCII letter in one label test that saving and loading give
    // the label back unchanged.
    t.Items[3].Key = "Größe = \"x\"";
    t.TemplateDoc = "v.docx";
    ASSERT_EQ(kel::SaveTemplateFile(path.string(), t), kel::errOk);
    const std::string bytes = kel::test::readWholeFile(path);
    // The foreign Data key survives the save, while no trace of "alt" means the old items are
    // replaced, not merged.
    EXPECT_NE(bytes.find("Eigen=1\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("alt"), std::string::npos);
    TProjektTemplateData back;
    ASSERT_EQ(kel::LoadTemplateFile(path.string(), back), kel::errOk);
    EXPECT_EQ(back, t);

    // The folder "kein" does not exist, so the write fails and reports errFileWrite.
    EXPECT_EQ(kel::SaveTemplateFile((folder / "kein" / "x.pvd").string(), t), kel::errFileWrite);
}

TEST(ProjektTemplate, NamesOfDocumentsAndDefaults)
{
    EXPECT_EQ(kel::DefaultTemplateFileName(0), "default_gk.pvd");
    EXPECT_EQ(kel::DefaultTemplateFileName(1), "default_ha.pvd");
    EXPECT_EQ(kel::DefaultTemplateFileName(2), "default_bl.pvd");
    // The document name keeps only the file name of the template and replaces its extension with
    // .docx.
    EXPECT_EQ(kel::TemplateWordDocName("/prog/Werk A.pvd"), "Werk A.docx");
    // A .doc extension in either case becomes .docx after joining the folder; a .docx name is kept
    // as it is.
    EXPECT_EQ(kel::GetTemplateDocPath("/prog/", "schwmess_gk.doc"), "/prog/schwmess_gk.docx");
    EXPECT_EQ(kel::GetTemplateDocPath("/prog/", "a.DOC"), "/prog/a.docx");
    EXPECT_EQ(kel::GetTemplateDocPath("/prog/", "b.docx"), "/prog/b.docx");

    TProjektTemplateData t;
    t.TemplateDoc = "t.docx";
    t.ItemCount = 2;
    t.Items[0].Key = "A";
    t.Items[1].Key = "B";
    kel::TProjektData p;
    // The project starts with five items, the fifth filled; taking the template leaves two items
    // with blank values and resets the fifth slot to an empty token.
    p.ItemCount = 5;
    p.Items[4] = {"alt", "wert"};
    kel::TakeTemplateItems(t, p);
    EXPECT_EQ(p.ItemCount, 2);
    EXPECT_EQ(p.Items[1], (kel::TReportToken{"B", ""}));
    EXPECT_EQ(p.Items[4], kel::TReportToken{});
    EXPECT_EQ(p.TemplateDoc, "t.docx");
}

TEST(ProjektTemplate, DialogTrimsAndClosesGaps)
{
    // Row 2 holds only spaces and row 4 is padded: after trimming, the blank row counts as a gap,
    // so three labels move to the top and the count returned is 3.
    std::vector<std::string> rows(40);
    rows[1] = "zwei";
    rows[4] = "  fünf ";
    rows[8] = "neun";
    rows[2] = "   ";
    EXPECT_EQ(kel::CloseTemplateGaps(rows), 3);
    EXPECT_EQ(rows[0], "zwei");
    EXPECT_EQ(rows[1], "fünf");
    EXPECT_EQ(rows[2], "neun");
    for (std::size_t i = 3; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i].empty()) << i;
}

TEST(ProjektTemplateSelection, StartUpRecreatesDefaultsAndReadsTheChosenFiles)
{
    TempFolder folder;
    const std::string prog = folder.path().string() + "/";
    kel::TLangTable texts;
    kel::TActiveTemplates active;
    // With no file chosen for any class, the three defaults are written and no failure is
    // reported.
    EXPECT_TRUE(kel::InitActiveTemplates(active, prog, {"", "", ""}, texts).empty());
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        TProjektTemplateData onDisk;
        ASSERT_EQ(kel::LoadTemplateFile(prog + kel::DefaultTemplateFileName(c), onDisk), kel::errOk);
        EXPECT_EQ(onDisk.VibClass, c);
        EXPECT_EQ(onDisk.ItemCount, 10);
        EXPECT_EQ(active.Templates[static_cast<std::size_t>(c)], onDisk);
    }

    // A removed default comes back; a chosen file replaces the default; a
    // chosen file that is missing is reported and the default stays.
    std::filesystem::remove(folder / "default_ha.pvd");
    // The chosen file for class 0 has only Item_2, so after closing gaps it offers the single
    // label "Ort".
    kel::test::writeWholeFile(folder / "werk.pvd", "[Data]\r\nVibClass=0\r\n[Items]\r\nItem_2=\"Ort\"\r\n");
    // Class 0 gets a file that exists, class 1 the default and class 2 a file that does not exist.
    const auto failures = kel::InitActiveTemplates(active, prog, {"werk.pvd", "", "weg.pvd"}, texts);
    EXPECT_TRUE(std::filesystem::exists(folder / "default_ha.pvd"));
    EXPECT_EQ(labelsOf(active.Templates[0]), (std::vector<std::string>{"Ort"}));
    EXPECT_EQ(active.Paths[0], prog + "werk.pvd");
    EXPECT_EQ(active.Templates[1].ItemCount, 10);
    ASSERT_EQ(failures.size(), 1u);
    // A failure names the class index, the error and the full path that was tried.
    EXPECT_EQ(failures[0], (kel::TTemplateFailure{2, kel::errFileMissing, prog + "weg.pvd"}));
    EXPECT_EQ(active.Templates[2].VibClass, 2);
    EXPECT_EQ(active.Templates[2].ItemCount, 10);
}

TEST(ProjektTemplateSelection, ListsPerClassAndWhatOkDoes)
{
    TempFolder folder;
    const std::string prog = folder.path().string() + "/";
    kel::TLangTable texts;
    kel::TActiveTemplates active;
    kel::InitActiveTemplates(active, prog, {"", "", ""}, texts);
    // Files for the lists: an upper-case extension, a class-3 file, one without a Data section, a
    // .txt file and a folder ending in .pvd; the expected lists show that only the first two are
    // offered, each under its class.
    kel::test::writeWholeFile(folder / "B.PVD", "[Data]\r\nVibClass=1\r\n[Items]\r\nItem_1=\"b\"\r\n");
    kel::test::writeWholeFile(folder / "a.pvd", "[Data]\r\nVibClass=0\r\n");
    kel::test::writeWholeFile(folder / "drei.pvd", "[Data]\r\nVibClass=3\r\n");
    kel::test::writeWholeFile(folder / "ohne.pvd", "[Items]\r\nItem_1=\"x\"\r\n");
    kel::test::writeWholeFile(folder / "x.txt", "[Data]\r\nVibClass=0\r\n");
    std::filesystem::create_directory(folder / "ordner.pvd");
    // With its default gone, class 2 has an empty list and Selected is -1.
    std::filesystem::remove(folder / "default_bl.pvd");

    const auto lists = kel::FillTemplateLists(prog, active);
    EXPECT_EQ(lists[0].Names, (std::vector<std::string>{"a.pvd", "default_gk.pvd"}));
    EXPECT_EQ(lists[0].Selected, 1);
    EXPECT_EQ(lists[1].Names, (std::vector<std::string>{"B.PVD", "default_ha.pvd"}));
    EXPECT_EQ(lists[1].Selected, 1);
    EXPECT_TRUE(lists[2].Names.empty()) << "class 3 is listed nowhere";
    EXPECT_EQ(lists[2].Selected, -1);

    std::vector<std::pair<int, std::string>> stored;
    const auto store = [&](int c, const std::string& name) { stored.emplace_back(c, name); };
    // An empty list keeps its class's template instead of blocking OK.
    auto failures = kel::AcceptTemplateChoice(active, prog, {"default_gk.pvd", "B.PVD", ""}, store);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(stored, (std::vector<std::pair<int, std::string>>{{1, "B.PVD"}}));
    EXPECT_EQ(labelsOf(active.Templates[1]), (std::vector<std::string>{"b"}));
    EXPECT_EQ(active.Templates[2].ItemCount, 10);

    std::filesystem::remove(folder / "a.pvd");
    stored.clear();
    // The chosen a.pvd was removed just before, so class 0 reports errFileMissing and keeps
    // default_gk.pvd as its path, while class 1 is still stored.
    failures = kel::AcceptTemplateChoice(active, prog, {"a.pvd", "default_ha.pvd", ""}, store);
    EXPECT_EQ(failures, (std::vector<kel::TTemplateFailure>{{0, kel::errFileMissing, prog + "a.pvd"}}));
    EXPECT_EQ(stored, (std::vector<std::pair<int, std::string>>{{1, "default_ha.pvd"}}));
    EXPECT_EQ(active.Paths[0], prog + "default_gk.pvd");
}

// The program's own documents, built by a stand-in that writes what it was
// given: the sources of the language in use and the template's items.
struct ProgramDocs {
    // The builder writes a text file beside the given template with a .docx extension, holding the
    // current sources, a bar and each label followed by a semicolon, then names that file in the
    // template; while fail is set it returns errFileWrite and writes nothing.
    ProgramDocs()
    {
        kel::InitActiveTemplates(active, prog, {"", "", ""}, texts);
        maker.Build = [this](const std::string& file, TProjektTemplateData& t) {
            if (fail)
                return kel::errFileWrite;
            std::string text = sources + "|";
            for (const std::string& label : labelsOf(t))
                text += label + ";";
            const std::filesystem::path doc = std::filesystem::path(file).replace_extension(".docx");
            kel::test::writeWholeFile(doc, text);
            t.TemplateDoc = doc.filename().string();
            return kel::errOk;
        };
        maker.Sources = [this](kel::TVibClass) { return sources; };
    }
    std::vector<kel::TTemplateFailure> start() { return kel::UpdateProgramTemplateDocs(active, prog, texts, maker); }
    std::string doc(const char* name) const { return kel::test::readWholeFile(folder / name); }

    // Members are initialised in declaration order, so folder must come before prog, whose
    // initialiser reads the folder's path.
    TempFolder folder;
    std::string prog = folder.path().string() + "/";
    kel::TLangTable texts;
    kel::TActiveTemplates active;
    kel::TTemplateDocMaker maker;
    std::string sources = "de";
    bool fail = false;
};

TEST(ProgramTemplateDocs, AFailedRenewalKeepsTheOlderDocumentUntilOneSucceeds)
{
    ProgramDocs p;
    EXPECT_TRUE(p.start().empty());
    const std::string german = p.doc("default_gk.docx");
    // The first start builds from the German default labels and the sources "de".
    EXPECT_EQ(german, "de|Feld 1;Feld 2;Feld 3;Feld 4;Feld 5;Feld 6;Feld 7;Feld 8;Feld 9;Feld 10;");

    // After this text changes, newly made default labels read "Field 1" and so on, as the later
    // checks show.
    p.texts.setText(402, "Field");
    p.sources = "en";
    p.fail = true;
    const auto failures = p.start();
    // Five failures: one per document the start renews, three for the default templates and two
    // for the schwmess documents; the first belongs to class 0.
    ASSERT_EQ(failures.size(), 5u);
    EXPECT_EQ(failures[0], (kel::TTemplateFailure{0, kel::errFileWrite, p.prog + "default_gk.docx"}));
    // A failed build leaves the older document and the template's German labels in place and
    // leaves no ".older" file behind.
    EXPECT_EQ(p.doc("default_gk.docx"), german);
    EXPECT_EQ(labelsOf(p.active.Templates[0])[0], "Feld 1");
    EXPECT_FALSE(std::filesystem::exists(p.folder / ".default_gk.docx.older"));

    p.fail = false;
    EXPECT_TRUE(p.start().empty());
    // Once the build succeeds, the documents and the class-0 labels switch to English.
    EXPECT_EQ(p.doc("default_gk.docx").substr(0, 12), "en|Field 1;F");
    EXPECT_EQ(p.doc("schwmess_ha.docx").substr(0, 3), "en|");
    EXPECT_EQ(labelsOf(p.active.Templates[0])[0], "Field 1");
}

TEST(ProgramTemplateDocs, NothingWithoutARecordCountsAsTheProgramsOwn)
{
    struct Case {
        const char* name;
        std::function<void(ProgramDocs&)> change;
    };
    // Each case leaves the folder without a usable record: the record removed, a folder in its
    // place, or each template pointed at a copied document with the schwmess documents
    // overwritten.
    const Case cases[] = {
        {"made before the record was kept",
         [](ProgramDocs& p) { std::filesystem::remove(p.folder / kel::ProgramMadeTemplatesFile); }},
        {"a record that cannot be read",
         [](ProgramDocs& p) {
             std::filesystem::remove(p.folder / kel::ProgramMadeTemplatesFile);
             std::filesystem::create_directory(p.folder / kel::ProgramMadeTemplatesFile);
         }},
        {"a template moved to another document",
         [](ProgramDocs& p) {
             for (const char* name : {"default_gk.pvd", "default_ha.pvd", "default_bl.pvd"}) {
                 const std::string file = p.prog + name;
                 TProjektTemplateData t;
                 ASSERT_EQ(kel::LoadTemplateFile(file, t), kel::errOk);
                 std::filesystem::copy_file(p.prog + t.TemplateDoc, p.prog + "eigen_" + t.TemplateDoc);
                 t.TemplateDoc = "eigen_" + t.TemplateDoc;
                 ASSERT_EQ(kel::SaveTemplateFile(file, t), kel::errOk);
             }
             for (const char* name : {"schwmess_gk.docx", "schwmess_ha.docx"})
                 kel::test::writeWholeFile(p.folder / name, "own");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramDocs p;
        ASSERT_TRUE(p.start().empty());
        c.change(p);
        std::map<std::string, std::string> before;
        // Snapshot of every regular file; the folder standing in for the record is not a regular
        // file and is skipped.
        for (const auto& e : std::filesystem::directory_iterator(p.folder.path()))
            if (e.is_regular_file())
                before[e.path().filename().string()] = kel::test::readWholeFile(e.path());
        p.texts.setText(402, "Field");
        p.sources = "en";
        EXPECT_TRUE(p.start().empty());
        std::map<std::string, std::string> after;
        for (const auto& e : std::filesystem::directory_iterator(p.folder.path()))
            if (e.is_regular_file())
                after[e.path().filename().string()] = kel::test::readWholeFile(e.path());
        // The start in English changes no byte in the folder: with no record, none of the German
        // files is treated as the program's own.
        EXPECT_EQ(after, before);
        EXPECT_EQ(labelsOf(p.active.Templates[0])[0], "Feld 1");
    }
}

// A first start killed before it wrote its record (or a record lost later)
// leaves the program's templates and documents without a mark. The next
// start records those that are still what the program makes now, so they
// follow the next language; one a user changed stays as it is.
TEST(ProgramTemplateDocs, ALostRecordIsMadeAgainForTheProgramsUnchangedFiles)
{
    struct Row {
        const char* name;
        // Applied after the record is removed and before the next start in the same language.
        std::function<void(ProgramDocs&)> change; // after the record was lost
        std::vector<std::string> kept;            // documents that stay German
    };
    const Row rows[] = {
        {"nothing changed", [](ProgramDocs&) {}, {}},
        {"a document edited",
         [](ProgramDocs& p) { kel::test::writeWholeFile(p.folder / "default_ha.docx", "eigen"); },
         {"default_ha.docx"}},
        {"an old projects' document edited",
         [](ProgramDocs& p) { kel::test::writeWholeFile(p.folder / "schwmess_gk.docx", "eigen"); },
         {"schwmess_gk.docx"}},
        {"a template's items edited",
         [](ProgramDocs& p) {
             TProjektTemplateData t;
             ASSERT_EQ(kel::LoadTemplateFile(p.prog + "default_bl.pvd", t), kel::errOk);
             t.Items[0].Key = "Ort";
             ASSERT_EQ(kel::SaveTemplateFile(p.prog + "default_bl.pvd", t), kel::errOk);
         },
         {"default_bl.docx"}},
        {"killed before the template named its document",
         [](ProgramDocs& p) {
             TProjektTemplateData t;
             ASSERT_EQ(kel::LoadTemplateFile(p.prog + "default_gk.pvd", t), kel::errOk);
             t.TemplateDoc.clear();
             ASSERT_EQ(kel::SaveTemplateFile(p.prog + "default_gk.pvd", t), kel::errOk);
         },
         {}},
    };
    const char* const docs[] = {"default_gk.docx", "default_ha.docx", "default_bl.docx", "schwmess_gk.docx",
                                "schwmess_ha.docx"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProgramDocs p;
        ASSERT_TRUE(p.start().empty());
        // The record from the first start is removed to act as a lost one.
        std::filesystem::remove(p.folder / kel::ProgramMadeTemplatesFile);
        row.change(p);
        std::map<std::string, std::string> german;
        for (const char* doc : docs)
            german[doc] = p.doc(doc);

        // A start in the same language writes the record again and leaves no rebuild marker, while
        // every document keeps its German bytes.
        ASSERT_TRUE(p.start().empty());
        EXPECT_TRUE(std::filesystem::exists(p.folder / kel::ProgramMadeTemplatesFile));
        EXPECT_FALSE(std::filesystem::exists(p.folder / ".default_templates.rebuild"));
        for (const char* doc : docs)
            EXPECT_EQ(p.doc(doc), german[doc]) << doc << ": the same language builds nothing anew";

        p.texts.setText(402, "Field");
        p.sources = "en";
        ASSERT_TRUE(p.start().empty());
        // After switching to English a document keeps its German bytes exactly when the row lists
        // it as kept, for example default_bl.docx once its template's first item was relabelled
        // "Ort".
        for (const char* doc : docs) {
            const bool kept = std::find(row.kept.begin(), row.kept.end(), doc) != row.kept.end();
            EXPECT_EQ(p.doc(doc) == german[doc], kept) << doc;
        }
        // Even with its TemplateDoc cleared before the record was remade, the class-0 template
        // names its document again and carries the English labels.
        TProjektTemplateData gk;
        ASSERT_EQ(kel::LoadTemplateFile(p.prog + "default_gk.pvd", gk), kel::errOk);
        EXPECT_EQ(gk.TemplateDoc, "default_gk.docx");
        EXPECT_EQ(labelsOf(gk)[0], "Field 1");
    }
}

} // namespace
