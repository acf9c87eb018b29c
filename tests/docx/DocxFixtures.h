#pragma once
// Small Word documents and pictures built inside the tests.
//
// editorSavedDocx: a document as an office editor saves it after the user
// touched the placeholders: runs split in the middle of a placeholder, spell
// checking marks and a bookmark between the pieces, a DOCVARIABLE field in
// both the simple and the complex form, a named picture, settings with
// revision ids after the compatibility block, and parts this layer never
// reads (document properties, custom XML) that must survive unchanged.

#include "tddocx/DocxDocument.h"
#include "tddocx/DocxPackage.h"

#include <cstdint>
#include <string>

namespace kel::test {

// A real greyscale PNG; dpi 0 states no resolution.
inline std::string makePng(uint32_t width, uint32_t height, double dpi = 0.0, uint8_t grey = 0x80)
{
    return MakePlainPng(width, height, dpi, grey);
}

inline constexpr const char* EditorAppXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Properties><Pages>1</Pages></Properties>";
inline constexpr const char* EditorCustomXml = "<x:data xmlns:x=\"urn:k\">  keep   me  </x:data>";

inline std::string editorDocumentXml()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
           " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
           " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><w:body>"
           // "Name: #DataVal_1#" split after "#Data" with a spelling mark and a bookmark in between.
           "<w:p><w:r><w:t xml:space=\"preserve\">Name: </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>#Data</w:t></w:r>"
           "<w:proofErr w:type=\"spellStart\"/><w:bookmarkStart w:id=\"0\" w:name=\"m\"/>"
           "<w:r><w:rPr><w:i/></w:rPr><w:t>Val_</w:t></w:r><w:bookmarkEnd w:id=\"0\"/>"
           "<w:proofErr w:type=\"spellEnd\"/><w:r><w:t>1# end</w:t></w:r></w:p>"
           // Two placeholders in one run, one of them in lower case; a tab between two halves.
           "<w:p><w:r><w:t>#aw_X1#/#AW_y1#</w:t></w:r><w:r><w:t>#MaskI</w:t></w:r><w:r><w:tab/><w:t>D#</w:t></w:r></w:p>"
           // A table cell holding a placeholder inside a hyperlink.
           "<w:tbl><w:tr><w:tc><w:p><w:hyperlink r:id=\"rId9\"><w:r><w:t>#Chan_</w:t></w:r><w:r><w:t>Z1#</w:t></w:r>"
           "</w:hyperlink></w:p></w:tc></w:tr></w:tbl>"
           // Fields showing the variable ResultAction_1: a simple field and a complex one.
           "<w:p><w:fldSimple w:instr=\" DOCVARIABLE ResultAction_1 \\* MERGEFORMAT \"><w:r><w:t>old</w:t></w:r>"
           "</w:fldSimple></w:p>"
           "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> DOCVAR"
           "</w:instrText></w:r><w:r><w:instrText>IABLE \"ResultExpos_1\" </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>was</w:t></w:r><w:r><w:t> here</w:t></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
           // A picture named a_t.wmf, 4 x 3 inches.
           "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"3657600\" cy=\"2743200\"/>"
           "<wp:docPr id=\"1\" name=\"a_t.wmf\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
           "<a:graphicData><pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:blipFill>"
           "<a:blip r:link=\"rId5\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>"
           "<w:r><w:t>after picture</w:t></w:r></w:p>"
           "<w:sectPr/></w:body></w:document>";
}

inline TDocxPackage editorSavedDocx()
{
    TDocxPackage p;
    p.SetPart("[Content_Types].xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
              "<Override PartName=\"/word/settings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
              "</Types>");
    p.SetPart("_rels/.rels",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
              "</Relationships>");
    p.SetPart("word/document.xml", editorDocumentXml());
    p.SetPart("word/_rels/document.xml.rels",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" Target=\"settings.xml\"/>"
              "<Relationship Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"file:///old/a_t.wmf\" TargetMode=\"External\"/>"
              "</Relationships>");
    p.SetPart("word/settings.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
              "<w:zoom w:percent=\"100\"/><w:compat/><w:rsids><w:rsidRoot w:val=\"00A1\"/></w:rsids></w:settings>");
    p.SetPart("docProps/app.xml", EditorAppXml);
    p.SetPart("customXml/item1.xml", EditorCustomXml);
    return p;
}

inline std::string editorSavedDocxBytes()
{
    std::string bytes, message;
    editorSavedDocx().ToBytes(bytes, message);
    return bytes;
}

} // namespace kel::test
