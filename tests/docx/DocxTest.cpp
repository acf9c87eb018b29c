// The .docx layer: package round trip, refusal of what is not a Word
// document, placeholder replacement across runs, document variables and
// their fields, named pictures, and new documents.

#include "StrictXml.h"
#include "DocxFixtures.h"
#include "HostileDocx.h"
#include "TempFolder.h"

#include "support/ErrorCode.h"
#include "tddocx/DocxBuilder.h"
#include "tddocx/DocxDocument.h"
#include "tddocx/DocxPackage.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

namespace kel {
namespace {

using test::editorSavedDocxBytes;
using test::makePng;

// Saves the document to bytes and opens them in a fresh document, so callers check the text as
// written and not the state in memory. The checks are EXPECT and not ASSERT because gtest's fatal
// assertions need a function that returns void.
std::string reopenedText(TDocxDocument& doc)
{
    std::string bytes, message;
    EXPECT_EQ(doc.ToBytes(bytes, message), errOk) << message;
    TDocxDocument again;
    EXPECT_EQ(again.OpenBytes(bytes, message), errOk) << message;
    return again.Text();
}

// Opens a package from bytes and returns the raw contents of one part. A part that is missing is
// reported as a failure under its name, and the test goes on with whatever ReadPart left in the
// string.
std::string part(const std::string& docxBytes, const std::string& name)
{
    TDocxPackage p;
    std::string message, bytes;
    EXPECT_EQ(p.OpenBytes(docxBytes, message), errOk) << message;
    EXPECT_TRUE(p.ReadPart(name, bytes)) << name;
    return bytes;
}

TEST(DocxPackageTest, UnchangedPartsSurviveByteForByteAndChangedOnesAreReplaced)
{
    TDocxPackage p;
    std::string message;
    ASSERT_EQ(p.OpenBytes(editorSavedDocxBytes(), message), errOk) << message;
    // Taken before any SetPart, so the order check below compares against the package as stored.
    const auto namesBefore = p.PartNames();
    // Replacing an existing part and adding a new one tests both paths of SetPart in one save.
    p.SetPart("word/document.xml", "<w:document/>");
    p.SetPart("word/media/new.png", "png");
    std::string out;
    ASSERT_EQ(p.ToBytes(out, message), errOk) << message;

    // app.xml and the custom XML item are never set, so they must equal the fixtures' bytes
    // exactly.
    EXPECT_EQ(part(out, "docProps/app.xml"), test::EditorAppXml);
    EXPECT_EQ(part(out, "customXml/item1.xml"), test::EditorCustomXml);
    EXPECT_EQ(part(out, "word/document.xml"), "<w:document/>");
    EXPECT_EQ(part(out, "word/media/new.png"), "png");
    TDocxPackage q;
    ASSERT_EQ(q.OpenBytes(out, message), errOk);
    auto expected = namesBefore;
    expected.push_back("word/media/new.png");
    // The expected list is the stored list with the one new name appended; the replaced document
    // part keeps its place.
    EXPECT_EQ(q.PartNames(), expected) << "the stored order is kept, new parts go last";
}

TEST(DocxPackageTest, WhatIsNotAWordDocumentIsRefusedWithAMessage)
{
    // A zip that holds a type list but no word/document.xml. It is built through the package
    // writer, so the missing body is the only thing wrong with it.
    TDocxPackage noBody;
    noBody.SetPart("[Content_Types].xml", "<Types/>");
    noBody.SetPart("word/other.xml", "<x/>");
    std::string noBodyBytes, message;
    ASSERT_EQ(noBody.ToBytes(noBodyBytes, message), errOk);

    // A real package whose document part is well-formed XML but is not a Word body.
    TDocxPackage notWord = test::editorSavedDocx();
    notWord.SetPart("word/document.xml", "<html><body/></html>");
    std::string notWordBytes;
    ASSERT_EQ(notWord.ToBytes(notWordBytes, message), errOk);

    const std::string good = editorSavedDocxBytes();
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"text file", "#DataVal_1# is not a document"},
        {"old binary document", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0')},
        {"zip without a document part", noBodyBytes},
        {"document part that is not a Word body", notWordBytes},
        {"truncated package", good.substr(0, good.size() / 2)},
    };
    // Every case must fail with the structure code, and its message must name the .docx format the
    // open expected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDocxDocument doc;
        std::string msg;
        EXPECT_EQ(doc.OpenBytes(c.bytes, msg), errFileStructure);
        EXPECT_NE(msg.find(".docx"), std::string::npos) << msg;
    }
}

TEST(DocxPackageTest, OpenOfAMissingFileAndSaveIntoAMissingFolderFailCleanly)
{
    test::TempFolder dir;
    TDocxDocument doc;
    std::string message;
    // Opening a path that does not exist gives the missing-file code, not a structure error.
    EXPECT_EQ(doc.Open(dir / "none.docx", message), errFileMissing);
    ASSERT_EQ(doc.OpenBytes(editorSavedDocxBytes(), message), errOk);
    // Save does not create missing folders. It returns the write error code instead.
    EXPECT_EQ(doc.Save(dir.path() / "no" / "such" / "x.docx", message), errFileWrite);
    // After the failed save, no part of the missing path is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));
}

TEST(DocxPackageTest, ATemplateFilledBehindItsMiddleIsSavedWithoutHarmToItsBytes)
{
    // Where only parts behind the middle of the file change, libzip keeps the
    // front of the old bytes and hands them on: the case of the crash.
    const std::string templateBytes = test::bytesOf(test::smallTemplate());
    // Guards the precondition of the test. If the document part's local header did not lie past
    // the middle of the file, the kept-front save described above would not be exercised.
    ASSERT_GT(test::zipEntry(templateBytes, "word/document.xml").local, templateBytes.size() / 2);
    // Read before any change, so it can be compared after the two saves.
    const std::string properties = part(templateBytes, "docProps/core.xml");

    test::TempFolder dir;
    TDocxDocument doc;
    std::string message, first, second;
    ASSERT_EQ(doc.OpenBytes(templateBytes, message), errOk) << message;
    // With a single pair, ReplaceAll returns the number of replacements made: one here.
    EXPECT_EQ(doc.ReplaceAll("#DataVal_1#", "Halle 3"), 1);
    ASSERT_EQ(doc.ToBytes(first, message), errOk) << message;
    // A second ToBytes from the same document must not depend on bytes that the first save handed
    // on.
    ASSERT_EQ(doc.ToBytes(second, message), errOk) << message;
    EXPECT_EQ(first, second) << "the second save starts from the same bytes";
    ASSERT_EQ(doc.Save(dir / "report.docx", message), errOk) << message;

    TDocxDocument again;
    // Reading the saved file back from disk proves that the file itself holds the fill, not only
    // the bytes in memory.
    ASSERT_EQ(again.Open(dir / "report.docx", message), errOk) << message;
    EXPECT_EQ(again.Text(), "Name: Halle 3\n\n");
    // The untouched properties part survives both rewrites byte for byte.
    EXPECT_EQ(part(second, "docProps/core.xml"), properties);
}

// A zip stamp from the format's definition: seconds / 2, minutes and hours
// in the time; day, month and years since 1980 in the date; local time.
uint32_t dosStamp(std::time_t t)
{
    // localtime_r (POSIX) gives local time, because zip stamps carry no time zone. tm starts
    // zeroed, so fields the call does not set hold no garbage.
    std::tm tm{};
    localtime_r(&t, &tm);
    // Seconds are halved into five bits. For 14:35:07 that gives 7 / 2 = 3, plus 35 << 5 = 1120
    // and 14 << 11 = 28672, so 29795. 14:35:06 gives the same value, which is why the test steps
    // its clock by two seconds.
    const uint32_t time = tm.tm_sec / 2 | tm.tm_min << 5 | tm.tm_hour << 11;
    // tm_mon counts from 0 and tm_year from 1900. So 2024-03-05 gives 5 | 3 << 5 | 44 << 9 = 5 +
    // 96 + 22528 = 22629.
    const uint32_t date = tm.tm_mday | (tm.tm_mon + 1) << 5 | (tm.tm_year - 80) << 9;
    // The date fills the high 16 bits and the time the low 16, the same layout the stored stamps
    // in the test below use.
    return time | date << 16;
}

TEST(DocxPackageTest, UntouchedPartsKeepTheirStampsAndWrittenOnesCarryTheirChangeNotTheSave)
{
    // Stamps as editors and zip tools leave them, some no valid date at all.
    const std::pair<const char*, uint32_t> stored[] = {
        {"[Content_Types].xml", 0},                          // all zero
        {"_rels/.rels", 0x0021u << 16},                      // 1980-01-01 00:00
        {"docProps/core.xml", 0xC800u | (46u << 9 | 15u << 5 | 10u) << 16}, // hour 25 of month 15
        {"word/document.xml", 0x7BC1u | 0x5A8Fu << 16},      // 2025-04-15 15:30:02
    };
    // Starts from the small template and overwrites each listed entry's stamp with the value from
    // the table.
    std::string stamped = test::bytesOf(test::smallTemplate());
    for (const auto& [name, stamp] : stored)
        stamped = test::withStamp(stamped, name, stamp);
    // 2001-09-09, and one step of the DOS clock later: the step two saves
    // took by the clock used to make them differ.
    const std::time_t changed = 1'000'000'000;

    // The document part lies last, so libzip keeps the front of the package
    // and writes only its directory anew; the type list lies first, so every
    // entry behind it is written anew.
    for (const char* written : {"word/document.xml", "[Content_Types].xml"}) {
        // The trace names the part that the failing pass wrote.
        SCOPED_TRACE(written);
        TDocxPackage p;
        std::string message, before;
        ASSERT_EQ(p.OpenBytes(stamped, message), errOk) << message;
        // The part is read and then set to itself plus a blank, so it counts as changed but keeps
        // its content.
        ASSERT_TRUE(p.ReadPart(written, before));
        p.SetPart(written, before + " ");
        std::string atChange, twoSecondsLater;
        // SetChangedAt fixes the time that written parts are stamped with, so the result does not
        // depend on the clock during the save.
        p.SetChangedAt(changed);
        ASSERT_EQ(p.ToBytes(atChange, message), errOk) << message;
        // Two seconds later is exactly one step of the DOS clock, so the second save must stamp
        // the written part differently.
        p.SetChangedAt(changed + 2);
        ASSERT_EQ(p.ToBytes(twoSecondsLater, message), errOk) << message;

        // Every part that was not written keeps its stored stamp exactly, even the all-zero and
        // invalid ones, in both stamps the helper reads.
        for (const auto& [name, stamp] : stored) {
            if (name != std::string(written))
                EXPECT_EQ(test::zipStamp(atChange, name), (test::ZipStamp{stamp, stamp})) << name;
        }
        // The written part carries the change time set above, not the time of the save.
        EXPECT_EQ(test::zipStamp(atChange, written), (test::ZipStamp{dosStamp(changed), dosStamp(changed)}));
        // Putting the first stamp back into the second save's written entry must give exactly the
        // first save's bytes.
        EXPECT_TRUE(test::withStamp(twoSecondsLater, written, dosStamp(changed)) == atChange)
            << "the saves differ in the written part's stamp only";
        // Whichever part was rewritten, the result must still open.
        TDocxPackage again;
        EXPECT_EQ(again.OpenBytes(atChange, message), errOk) << message;
    }
}

TEST(DocxPackageTest, DamagedAndHostilePackagesAreRefusedWithAMessage)
{
    const std::string sound = test::bytesOf(test::smallTemplate());
    // Adds a second document part whose name differs from the real one only in letter case.
    TDocxPackage caseTwins = test::smallTemplate();
    caseTwins.SetPart("Word/Document.xml", test::smallDocumentXml());
    // The type list is set to zero bytes.
    TDocxPackage emptyTypes = test::smallTemplate();
    emptyTypes.SetPart("[Content_Types].xml", "");
    // As the messages below show, the first field bounds one part unpacked and the second bounds
    // all parts together. 64 << 10 is 65536 bytes and 1 << 20 is 1 MB. The third field, set in
    // later cases, bounds the memory that editing needs.
    const TDocxLimits lowered{64 << 10, 1 << 20};
    constexpr uint32_t MB = 1u << 20;

    struct Case {
        const char* name;
        std::string bytes;
        TDocxLimits limits;
        const char* says; // nullptr: opens
    } cases[] = {
        {"sound template", sound, {}, nullptr},
        {"sound template under lowered bounds", sound, lowered, nullptr},
        {"directory gives [Content_Types].xml size 0", test::contentTypesSizedZero(), {}, "widersprechen sich"},
        {"directory and local header disagree on a part never read",
         test::withStatedSizes(sound, "docProps/core.xml", test::statedCompressedSize(sound, "docProps/core.xml"), 7,
                               test::ZipHeaders::Central),
         {},
         "widersprechen sich"},
        {"empty type list", test::bytesOf(emptyTypes), {}, "\"[Content_Types].xml\" ist beschädigt"},
        {"document part twice", test::documentPartTwice(), {}, "Teil \"word/document.xml\" kommt zweimal vor"},
        {"names that differ in letter case only", test::bytesOf(caseTwins), {}, "kommt zweimal vor"},
        {"document claims 500 MB", test::claimingBomb(500 * MB, 0), {},
         "Teil \"word/document.xml\" ist entpackt größer als 64 MB"},
        {"eight parts claim 400 MB each", test::claimingBomb(400 * MB, 8), {}, "ist entpackt größer als 64 MB"},
        {"eight parts of 40 MB, too much together", test::claimingBomb(40 * MB, 8), {},
         "die Teile sind entpackt zusammen größer als 256 MB"},
        {"document of 1 MB", test::inflatingBomb(MB, MB), {}, nullptr},
        {"document inflates beyond its stated size", test::inflatingBomb(MB, 2000), {},
         "Teil \"word/document.xml\" ist beschädigt"},
        {"document beyond a lowered part bound", test::inflatingBomb(MB, MB), lowered,
         "Teil \"word/document.xml\" ist entpackt größer als 65536 Bytes"},
        {"parts beyond a lowered total", test::claimingBomb(60 << 10, 20), lowered,
         "zusammen größer als 1 MB"},
        {"paragraph nested 40,000 deep", test::deepTemplate(), {},
         "Teil \"word/document.xml\" ist tiefer als 256 Ebenen verschachtelt"},
        {"header nested 40,000 deep",
         test::templateWith(test::smallDocumentXml(),
                            {{"word/header2.xml", "<w:hdr>" + test::deepParagraph(40000) + "</w:hdr>"}}),
         {}, "Teil \"word/header2.xml\" ist tiefer als 256 Ebenen"},
        {"document nested 250 deep", test::deepTemplate(250), {}, nullptr},
        {"one text part of 40 MB in empty paragraphs", test::denseTemplate(40 * MB, 1), {},
         "die Teile brauchen zum Bearbeiten mehr als 512 MB Speicher"},
        {"four text parts of 1 MB under a lowered memory bound", test::denseTemplate(MB),
         {64 * MB, 256 * MB, 32 * MB}, "mehr als 32 MB Speicher"},
        {"one of them under that bound", test::denseTemplate(MB, 1), {64 * MB, 256 * MB, 32 * MB}, nullptr},
        {"3 MB of text in one paragraph under that bound", test::inflatingBomb(3 * MB, 3 * MB),
         {64 * MB, 256 * MB, 32 * MB}, nullptr},
        // XML that says UTF-8 (by its declaration, or by having none) must be
        // UTF-8; what says another encoding is left to it.
        {"document in UTF-8 with umlauts", test::templateWith(test::smallDocumentXml("Prüfung")), {}, nullptr},
        {"document says UTF-8 and holds Latin-1", test::templateWith(test::smallDocumentXml("Pr\xFC" "fung")), {},
         "Teil \"word/document.xml\" ist beschädigt"},
        {"footer without a declaration holds a cut sequence",
         test::templateWith(test::smallDocumentXml(), {{"word/footer1.xml", "<w:ftr><w:p><w:r><w:t>\xC3</w:t></w:r></w:p></w:ftr>"}}),
         {}, "Teil \"word/footer1.xml\" ist beschädigt"},
        {"a part copied as it is holds an overlong form",
         test::templateWith(test::smallDocumentXml(), {{"word/styles.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><w:styles>\xC0\xAF</w:styles>"}}),
         {}, "Teil \"word/styles.xml\" ist beschädigt"},
        {"relationships hold a surrogate",
         test::templateWith(test::smallDocumentXml(), {{"word/_rels/document.xml.rels", "<Relationships xmlns=\"urn:r\">\xED\xA0\x80</Relationships>"}}),
         {}, "Teil \"word/_rels/document.xml.rels\" ist beschädigt"},
        {"a part that says Latin-1 holds it",
         test::templateWith(test::smallDocumentXml(), {{"customXml/item1.xml", "<?xml version='1.0' encoding='ISO-8859-1'?><x>Pr\xFC" "fung</x>"}}),
         {}, nullptr},
        {"a part in UTF-16", test::templateWith(test::smallDocumentXml(), {{"customXml/item2.xml", std::string("\xFF\xFE<\0x\0/\0>\0", 10)}}),
         {}, nullptr},
    };
    // Each case opens with its own limits. A null expected message means the package must open.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDocxDocument doc;
        std::string message;
        // The limits go to OpenBytes as its third argument and apply to this open.
        const int rc = doc.OpenBytes(c.bytes, message, c.limits);
        if (!c.says) {
            EXPECT_EQ(rc, errOk) << message;
            continue;
        }
        // A refusal gives the structure code, and the message holds both the general
        // not-a-Word-document text and the case's own detail.
        EXPECT_EQ(rc, errFileStructure);
        EXPECT_NE(message.find("kein Word-Dokument (.docx)"), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        // A refused open leaves no text behind in the document.
        EXPECT_TRUE(doc.Text().empty());
    }
}

TEST(DocxReplaceTest, PlaceholdersSplitAcrossRunsAreFoundAndTakeTheFirstRunsFormat)
{
    TDocxDocument doc;
    std::string message;
    ASSERT_EQ(doc.OpenBytes(editorSavedDocxBytes(), message), errOk) << message;
    // Five pairs, four replacements. #MaskID# is split by a tab in the template, and a tab breaks
    // a match, so that pair counts nothing.
    EXPECT_EQ(doc.ReplaceAll({{"#DataVal_1#", "Halle 3"},
                              {"#aw_X1#", "0,123"},
                              {"#aw_Y1#", "0,5"},
                              {"#Chan_Z1#", "Z1 Sitz"},
                              {"#MaskID#", "never"}}),
              4);
    // Checked after a save and reopen, so the runs the placeholders were split over must have been
    // rewritten in the saved XML.
    const std::string text = reopenedText(doc);
    EXPECT_NE(text.find("Name: Halle 3 end\n"), std::string::npos) << text;
    EXPECT_NE(text.find("0,123/0,5#MaskI\tD#\n"), std::string::npos) << "no match across a tab: " << text;
    EXPECT_NE(text.find("Z1 Sitz\n"), std::string::npos) << text;

    std::string bytes;
    ASSERT_EQ(doc.ToBytes(bytes, message), errOk);
    const std::string xml = part(bytes, "word/document.xml");
    // The filled run carries bold, the format of the run the placeholder began in.
    // xml:space="preserve" keeps the blank inside the value.
    EXPECT_NE(xml.find("<w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Halle 3</w:t>"), std::string::npos) << xml;
    // The bookmark inside the placeholder's paragraph survives the rewrite of its runs.
    EXPECT_NE(xml.find("<w:bookmarkStart w:id=\"0\" w:name=\"m\"/>"), std::string::npos) << "marks stay";
    // Parts other than the ones holding text are left as they were by ReplaceAll.
    EXPECT_EQ(part(bytes, "docProps/app.xml"), test::EditorAppXml);
}

// Placeholders in the notes and comments are filled as those of the body,
// and their fields show the variables.
TEST(DocxReplaceTest, NotesAndCommentsAreFilledAsTheBodyIs)
{
    // The WordprocessingML namespace is declared on the root of each note part, as Word writes it.
    const std::string ns = " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    // The note splits #A8_1# over two runs and holds a simple DOCVARIABLE field whose old text
    // must give way to the variable's value.
    const std::string note = "<w:p><w:r><w:t>FN: #DataVal_1# #A8_</w:t></w:r><w:r><w:t>1#</w:t></w:r></w:p>"
                             "<w:p><w:fldSimple w:instr=\" DOCVARIABLE ResultAction_1 \"><w:r><w:t>old</w:t></w:r>"
                             "</w:fldSimple></w:p>";
    struct Case {
        const char* part;
        std::string xml;
    } cases[] = {
        {"word/footnotes.xml", "<w:footnotes" + ns + "><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r>"
                                   "<w:separator/></w:r></w:p></w:footnote><w:footnote w:id=\"1\">" + note
                                   + "</w:footnote></w:footnotes>"},
        {"word/endnotes.xml", "<w:endnotes" + ns + "><w:endnote w:id=\"1\">" + note + "</w:endnote></w:endnotes>"},
        {"word/comments.xml", "<w:comments" + ns + "><w:comment w:id=\"0\" w:author=\"K\">" + note
                                  + "</w:comment></w:comments>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        TDocxDocument doc;
        std::string message, bytes;
        ASSERT_EQ(doc.OpenBytes(test::templateWith(test::smallDocumentXml(), {{c.part, c.xml}}), message), errOk)
            << message;
        // Three replacements: one in the body and two in the note part. The separator footnote
        // holds no text and is left as it is.
        EXPECT_EQ(doc.ReplaceAll({{"#DataVal_1#", "Halle 3"}, {"#A8_1#", "0,46"}}), 3) << "body and note";
        doc.SetVariable("ResultAction_1", "True");
        // One field, the one in the note part, is updated.
        EXPECT_EQ(doc.UpdateVariableFields(), 1);
        ASSERT_EQ(doc.ToBytes(bytes, message), errOk) << message;
        const std::string xml = part(bytes, c.part);
        EXPECT_NE(xml.find(">FN: Halle 3 0,46</w:t>"), std::string::npos) << xml;
        EXPECT_NE(xml.find(">True</w:t>"), std::string::npos) << xml;
        // No placeholder mark is left anywhere in the part.
        EXPECT_EQ(xml.find('#'), std::string::npos) << xml;
    }
}

TEST(DocxReplaceTest, APlaceholderDeepInItsParagraphIsFound)
{
    TDocxDocument doc;
    std::string message;
    // The two halves of the placeholder lie inside 250 nested smart tags. This is below the 256
    // levels that an open refuses beyond, so the document opens and the search must reach that
    // depth.
    ASSERT_EQ(doc.OpenBytes(test::templateWith(test::documentXmlWithBody(
                                "<w:p><w:r><w:t>vor</w:t></w:r>" + test::repeated("<w:smartTag>", 250)
                                + "<w:r><w:t>#Data</w:t></w:r><w:r><w:t>Val_1#</w:t></w:r>"
                                + test::repeated("</w:smartTag>", 250) + "<w:r><w:tab/><w:t>nach</w:t></w:r></w:p>")),
                            message),
              errOk)
        << message;
    EXPECT_EQ(doc.ReplaceAll("#DataVal_1#", "Halle 3"), 1);
    // The tab in the last run comes out as a tab character, and the paragraph ends with a newline.
    EXPECT_EQ(reopenedText(doc), "vorHalle 3\tnach\n");
}

TEST(DocxReplaceTest, AFillThatWouldOutgrowTheBoundsIsNeverWritten)
{
    // Each filled text element keeps its blanks, so "0" for "#A8_1#" makes
    // the part larger: 1300 of them are 51 KB of template, 78 KB filled.
    const TDocxLimits lowered{64 << 10, 1 << 20};
    struct Case {
        const char* name;
        std::size_t placeholders;
        std::string value;
        const char* says; // nullptr: written
        TDocxLimits limits;
    } cases[] = {
        {"part within its bound", 1000, "0", nullptr, lowered},
        {"value that pushes the part past its bound", 1300, "0",
         "Teil \"word/document.xml\" wäre entpackt größer als 65536 Bytes", lowered},
        {"long values", 40, std::string(2000, 'x'), "wäre entpackt größer als 65536 Bytes", lowered},
        {"values that would take more memory when opened again", 200, std::string(2000, 'x'),
         "der gefüllte Bericht bräuchte zum Bearbeiten mehr als 2 MB Speicher", {64 << 20, 256 << 20, 2 << 20}},
    };
    // In the last case, 200 values of 2000 bytes make about 400 KB of text. That is far below its
    // 64 MB part bound, so only its 2 MB memory bound can refuse the fill.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes =
            test::templateWith(test::documentXmlWithBody(test::placeholderParagraphs(c.placeholders)));
        TDocxDocument doc;
        std::string message, out;
        // Every template opens within its bounds; only the filled result may outgrow them.
        ASSERT_EQ(doc.OpenBytes(bytes, message, c.limits), errOk) << message;
        // Each placeholder paragraph counts once in the return value.
        EXPECT_EQ(doc.ReplaceAll("#A8_1#", c.value), static_cast<int>(c.placeholders));
        // ToBytes checks the filled size against the limits that were given at open.
        const int rc = doc.ToBytes(out, message);
        if (!c.says) {
            ASSERT_EQ(rc, errOk) << message;
            TDocxDocument again;
            // A fill that was written must also open again under the same limits.
            EXPECT_EQ(again.OpenBytes(out, message, c.limits), errOk) << message;
            continue;
        }
        EXPECT_EQ(rc, errFileStructure);
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        const test::TempFolder dir;
        // Save refuses the same fill with the same code and leaves the folder empty, with no file
        // of any size in it.
        EXPECT_EQ(doc.Save(dir.path() / "r.docx", message), errFileStructure);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

TEST(DocxReplaceTest, ReplacementsAreLiteralEscapedAndNeverSearchedAgain)
{
    struct Case {
        const char* name;
        std::vector<TTextReplacement> replacements;
        std::string expectedLine;
    } cases[] = {
        {"markup characters", {{"#DataVal_1#", "<b>&amp; \"x\" 'y'"}}, "Name: <b>&amp; \"x\" 'y' end"},
        {"value that looks like a token", {{"#DataVal_1#", "#aw_X1#"}, {"#aw_X1#", "1,0"}}, "Name: #aw_X1# end"},
        {"Word's special sequences stay text", {{"#DataVal_1#", "^p^t\\1"}}, "Name: ^p^t\\1 end"},
        {"long value", {{"#DataVal_1#", std::string(2000, 'x')}}, "Name: " + std::string(2000, 'x') + " end"},
        {"control characters dropped", {{"#DataVal_1#", std::string("a\x01\x0b" "b")}}, "Name: ab end"},
        {"U+FFFE and U+FFFF dropped", {{"#DataVal_1#", std::string("a\xEF\xBF\xBE" "b\xEF\xBF\xBF")}}, "Name: ab end"},
        {"bytes that are no UTF-8 become U+FFFD", {{"#DataVal_1#", "Pr\xFC" "fung \xE2\x82"}},
         "Name: Pr\xEF\xBF\xBD" "fung \xEF\xBF\xBD\xEF\xBF\xBD end"},
        {"UTF-8 stays", {{"#DataVal_1#", "Prüfung €"}}, "Name: Prüfung € end"},
        {"empty value", {{"#DataVal_1#", ""}}, "Name:  end"},
        {"longer token wins", {{"#Data", "?"}, {"#DataVal_1#", "long"}}, "Name: long end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDocxDocument doc;
        std::string message;
        ASSERT_EQ(doc.OpenBytes(editorSavedDocxBytes(), message), errOk);
        // The list form takes all pairs together. A value that was put in is not searched for the
        // later pairs, and where tokens overlap the longer one is used.
        doc.ReplaceAll(c.replacements);
        const std::string text = reopenedText(doc);
        // Only the first line, the one that held #DataVal_1#, is compared.
        EXPECT_EQ(text.substr(0, text.find('\n')), c.expectedLine);
        std::string bytes;
        ASSERT_EQ(doc.ToBytes(bytes, message), errOk);
        // Whatever the value held (markup, control characters or bytes that are not UTF-8), the
        // written document part must pass the strict XML check.
        EXPECT_EQ(test::strictXmlProblem(part(bytes, "word/document.xml")), "");
    }
}

TEST(DocxVariablesTest, VariablesAreSetInSchemaOrderAndFieldsShowThem)
{
    TDocxDocument doc;
    std::string message;
    ASSERT_EQ(doc.OpenBytes(editorSavedDocxBytes(), message), errOk);
    // The later call for ResultAction_1 overwrites this value instead of adding a second entry.
    doc.SetVariable("ResultAction_1", "False");
    doc.SetVariable("ResultExpos_1", "True");
    doc.SetVariable("ResultAction_1", "True");
    // Two fields in the template show variables, one simple and one complex, and both are updated.
    EXPECT_EQ(doc.UpdateVariableFields(), 2);

    std::string bytes;
    ASSERT_EQ(doc.ToBytes(bytes, message), errOk);
    const std::string settings = part(bytes, "word/settings.xml");
    // docVars stands between compat and rsids, the place the settings schema gives it, and each
    // name appears once.
    EXPECT_NE(settings.find("<w:compat/><w:docVars><w:docVar w:name=\"ResultAction_1\" w:val=\"True\"/>"
                            "<w:docVar w:name=\"ResultExpos_1\" w:val=\"True\"/></w:docVars><w:rsids>"),
              std::string::npos)
        << settings;
    TDocxDocument again;
    ASSERT_EQ(again.OpenBytes(bytes, message), errOk);
    const std::vector<std::pair<std::string, std::string>> expected = {{"ResultAction_1", "True"},
                                                                       {"ResultExpos_1", "True"}};
    // Variables returns the entries in their stored order.
    EXPECT_EQ(again.Variables(), expected);
    const std::string text = again.Text();
    EXPECT_NE(text.find("\nTrue\n"), std::string::npos) << "simple field: " << text;
    // The complex field's result goes into its first result run, and its second result run is
    // emptied.
    EXPECT_NE(text.find("\nTrue\nafter picture"), std::string::npos) << "complex field, second run emptied: " << text;
    // The text the fields showed before the update is gone.
    EXPECT_EQ(text.find("was"), std::string::npos);
}

TEST(DocxVariablesTest, ADocumentWithoutSettingsGetsThem)
{
    // The editor's package with its settings part removed, so the document has no place for
    // variables yet.
    TDocxPackage p = test::editorSavedDocx();
    p.RemovePart("word/settings.xml");
    std::string bytes, message;
    ASSERT_EQ(p.ToBytes(bytes, message), errOk);
    TDocxDocument doc;
    ASSERT_EQ(doc.OpenBytes(bytes, message), errOk);
    // With no settings part, the variable list is empty.
    EXPECT_TRUE(doc.Variables().empty());
    doc.SetVariable("ResultExpos_2", "False");
    ASSERT_EQ(doc.ToBytes(bytes, message), errOk);
    // Setting a variable creates the settings part and registers it in the content type list.
    EXPECT_NE(part(bytes, "[Content_Types].xml").find("/word/settings.xml"), std::string::npos);
    TDocxDocument again;
    ASSERT_EQ(again.OpenBytes(bytes, message), errOk);
    std::string value;
    EXPECT_TRUE(again.GetVariable("ResultExpos_2", value));
    EXPECT_EQ(value, "False");
}

TEST(DocxPictureTest, ANamedPictureIsReplacedAtItsSizeOrRemovedWithItsRun)
{
    TDocxDocument doc;
    std::string message;
    ASSERT_EQ(doc.OpenBytes(editorSavedDocxBytes(), message), errOk);
    // The template holds one picture, named a_t.wmf, 4 by 3 inches in EMU.
    const std::vector<TDocxPicture> pictures = {{"a_t.wmf", 4 * EmuPerInch, 3 * EmuPerInch}};
    ASSERT_EQ(doc.Pictures(), pictures);
    // Bytes that are not a recognised image are refused.
    EXPECT_FALSE(doc.ReplacePicture(0, "not a png"));
    // Index 1 is past the only picture.
    EXPECT_FALSE(doc.ReplacePicture(1, makePng(4, 3)));
    const std::string png = makePng(1200, 900, 300);
    ASSERT_TRUE(doc.ReplacePicture(0, png));

    std::string bytes;
    ASSERT_EQ(doc.ToBytes(bytes, message), errOk);
    TDocxDocument again;
    ASSERT_EQ(again.OpenBytes(bytes, message), errOk);
    EXPECT_EQ(again.Pictures(), pictures) << "the size on the page is kept";
    const std::string xml = part(bytes, "word/document.xml");
    // The picture now points at a new relationship id, rIdKel1, and that relationship points at
    // media/kelreport1.png.
    EXPECT_NE(xml.find("<a:blip r:embed=\"rIdKel1\"/>"), std::string::npos) << xml;
    const std::string rels = part(bytes, "word/_rels/document.xml.rels");
    EXPECT_NE(rels.find("Id=\"rIdKel1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                        "image\" Target=\"media/kelreport1.png\""),
              std::string::npos)
        << rels;
    // The PNG is stored unchanged.
    EXPECT_EQ(part(bytes, "word/media/kelreport1.png"), png);
    // A default content type for the png extension is added.
    EXPECT_NE(part(bytes, "[Content_Types].xml").find("Extension=\"png\""), std::string::npos);

    // RemovePicture takes the picture out together with its run. A second call finds no picture at
    // index 0 and returns false.
    ASSERT_TRUE(again.RemovePicture(0));
    EXPECT_TRUE(again.Pictures().empty());
    EXPECT_FALSE(again.RemovePicture(0));
    // The text after the picture stays in place.
    EXPECT_NE(reopenedText(again).find("\nafter picture\n"), std::string::npos);
}

TEST(DocxPictureTest, PhotosOfOtherFormatsAndMissingPicturesAsText)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* extension;
        const char* contentType;
    } cases[] = {
        {"jpeg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10), "jpeg", "image/jpeg"},
        {"gif", "GIF89a\x01\0\x01\0", "gif", "image/gif"},
    };
    // Only the first bytes of each format are given, and ReplacePicture accepts them and stores
    // them under the matching extension and content type.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDocxDocument doc;
        std::string message, bytes;
        ASSERT_EQ(doc.OpenBytes(editorSavedDocxBytes(), message), errOk);
        ASSERT_TRUE(doc.ReplacePicture(0, c.bytes));
        ASSERT_EQ(doc.ToBytes(bytes, message), errOk);
        EXPECT_EQ(part(bytes, std::string("word/media/kelreport1.") + c.extension), c.bytes);
        EXPECT_NE(part(bytes, "[Content_Types].xml").find(std::string("ContentType=\"") + c.contentType),
                  std::string::npos);
    }
    TDocxDocument doc;
    std::string message;
    ASSERT_EQ(doc.OpenBytes(editorSavedDocxBytes(), message), errOk);
    // The picture becomes this text, angle brackets included, and no longer counts as a picture.
    ASSERT_TRUE(doc.ReplacePictureByText(0, "Grafik fehlt: <a_t>"));
    EXPECT_TRUE(doc.Pictures().empty());
    EXPECT_NE(reopenedText(doc).find("\nGrafik fehlt: <a_t>after picture\n"), std::string::npos);
}

TEST(DocxBuilderTest, ANewDocumentHoldsItsTextTablePicturesAndVariables)
{
    TDocxBuilder b;
    b.SetAlignment(TDocxAlignment::Center);
    b.SetFont({14, true, true});
    // Markup characters in typed text must come back exactly as typed.
    b.TypeText(">> Kopf & \"Titel\" <<");
    b.TypeParagraph();
    b.SetAlignment(TDocxAlignment::Left);
    b.SetFont({12, false, false});
    b.TypeText("\tLabel\t#DataVal_1#");
    b.TypeParagraph();
    b.AddTable({{"a", "b"}, {"", "#aw_X1#"}}, 3, 60, 25);
    // A bare GIF header without image data is refused.
    EXPECT_FALSE(b.AddPicture("broken", "GIF89a"));
    // 300 by 150 pixels at 300 dpi gives 1 by 0.5 inch.
    ASSERT_TRUE(b.AddPicture("a_t.png", makePng(300, 150, 300)));
    // 96 by 48 pixels with no resolution falls back to 96 dpi, which is also 1 by 0.5 inch.
    ASSERT_TRUE(b.AddPicture("pic_1.png", makePng(96, 48)));
    b.AddVariable("ResultAction_1", "False");

    test::TempFolder dir;
    std::string message;
    // Build returns a document, which is saved and then reopened from disk.
    ASSERT_EQ(b.Build().Save(dir / "new.docx", message), errOk) << message;
    TDocxDocument doc;
    ASSERT_EQ(doc.Open(dir / "new.docx", message), errOk) << message;
    // Each paragraph and each table cell ends with a newline in Text(), and the placeholders stay
    // as typed.
    EXPECT_EQ(doc.Text(), ">> Kopf & \"Titel\" <<\n\tLabel\t#DataVal_1#\na\nb\n\n\n#aw_X1#\n\n\n");
    const std::vector<TDocxPicture> pictures = {{"a_t.png", EmuPerInch, EmuPerInch / 2},
                                                {"pic_1.png", EmuPerInch, EmuPerInch / 2}};
    EXPECT_EQ(doc.Pictures(), pictures) << "300 dpi and the 96 dpi default";
    std::string value;
    EXPECT_TRUE(doc.GetVariable("ResultAction_1", value));
    EXPECT_EQ(value, "False");
    // The placeholder in the table cell can still be found and filled in the new document.
    EXPECT_EQ(doc.ReplaceAll("#aw_X1#", "7"), 1);
}

TEST(DocxPngTest, SizeAndResolutionAreRead)
{
    uint32_t w = 0, h = 0, px = 0, py = 0;
    // makePng's third argument is dots per inch, while PNG stores pixels per metre: 300 / 0.0254 =
    // 11811.02, read back as 11811.
    ASSERT_TRUE(ReadPngInfo(makePng(640, 480, 300), w, h, px, py));
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_EQ(px, 11811u);
    EXPECT_EQ(py, 11811u);
    ASSERT_TRUE(ReadPngInfo(makePng(2, 1), w, h, px, py));
    // A PNG made without a resolution reads as 0.
    EXPECT_EQ(px, 0u);
    const std::string good = makePng(2, 1);
    // Twenty bytes hold the 8-byte signature and the header chunk up to the width, but not the
    // height, so the read fails.
    EXPECT_FALSE(ReadPngInfo(good.substr(0, 20), w, h, px, py));
    // Empty input is refused as well.
    EXPECT_FALSE(ReadPngInfo("", w, h, px, py));
}

} // namespace
} // namespace kel
