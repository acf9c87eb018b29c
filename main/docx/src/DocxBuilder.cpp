/*
 * Builds a new Word document from a sequence of calls, with no template involved. Typed text, page
 * breaks and pictures go as WordprocessingML runs into the open paragraph (paragraph_). Paragraph
 * marks and tables go into the finished body (body_). Document variables and PNG bytes are
 * collected on the side. Each run and paragraph mark takes the font and alignment current when it
 * is written, so a change to them affects only what follows. Build wraps the body into
 * word/document.xml and adds fixed content types, relationships, styles and settings, plus one
 * media part per picture. It returns a TDocxPackage in which every part is newly set.
 */
#include "tddocx/DocxBuilder.h"

#include "tddocx/DocxDocument.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

// Each XML part that Build writes begins with this declaration; the CR LF after it is part of the
// text.
constexpr const char* XmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Escapes the characters that would end a text or a double-quoted attribute value. Drops control
// bytes below 0x20 except tab, newline and carriage return, which XML cannot hold. Bytes from 0x80
// up pass unchanged, so UTF-8 input stays as it is but is not checked.
std::string escape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += c;
        }
    }
    return out;
}

// Word lengths are in twentieths of a point: 10.5 pt gives 210, and 0.6 pt gives 12.
long twips(double points) { return std::lround(points * 20.0); }

} // namespace

// Font size is written in half-points for both normal and complex-script text, so 10.5 pt gives 21
// and 11.3 pt rounds 22.6 to 23.
std::string TDocxBuilder::RunProperties() const
{
    std::string p = "<w:rPr>";
    if (font_.Bold)
        p += "<w:b/><w:bCs/>";
    if (font_.Underline)
        p += "<w:u w:val=\"single\"/>";
    const long halfPoints = std::lround(font_.SizePt * 2.0);
    p += "<w:sz w:val=\"" + std::to_string(halfPoints) + "\"/><w:szCs w:val=\"" + std::to_string(halfPoints)
         + "\"/></w:rPr>";
    return p;
}

// Appends one run to the open paragraph. Each tab ends the text collected so far and becomes its
// own w:tab element. For example, "a\tb" gives w:t a, w:tab, w:t b. Other control bytes are
// dropped by escape, except newline and carriage return, which stay inside w:t.
void TDocxBuilder::TypeText(const std::string& text)
{
    std::string run = "<w:r>" + RunProperties();
    std::string pending;
    // Skips empty pieces, so two tabs in a row give no empty w:t between them. preserve keeps
    // leading and trailing spaces of each piece.
    const auto flushText = [&] {
        if (!pending.empty())
            run += "<w:t xml:space=\"preserve\">" + escape(pending) + "</w:t>";
        pending.clear();
    };
    for (const char c : text) {
        if (c == '\t') {
            flushText();
            run += "<w:tab/>";
        } else {
            pending += c;
        }
    }
    flushText();
    paragraph_ += run + "</w:r>";
}

// Only centred alignment is written; any other alignment leaves the paragraph without w:jc.
std::string TDocxBuilder::ParagraphXml(const std::string& runs) const
{
    std::string p = "<w:p><w:pPr>";
    if (alignment_ == TDocxAlignment::Center)
        p += "<w:jc w:val=\"center\"/>";
    // The paragraph mark carries the font, so an empty line has its height.
    return p + RunProperties() + "</w:pPr>" + runs + "</w:p>";
}

// Moves the open paragraph into the body, even when it is empty, so each paragraph mark gives
// exactly one paragraph.
void TDocxBuilder::FlushParagraph()
{
    body_ += ParagraphXml(paragraph_);
    paragraph_.clear();
}

void TDocxBuilder::TypeParagraph() { FlushParagraph(); }

// The break stays inside the open paragraph until the next paragraph mark or Build closes it.
void TDocxBuilder::PageBreak() { paragraph_ += "<w:r><w:br w:type=\"page\"/></w:r>"; }

void TDocxBuilder::AddTable(const std::vector<std::vector<std::string>>& cells, int columns, double columnWidthPt,
                            double rowHeightPt)
{
    // A table replaces the empty paragraph it is inserted into; text typed
    // before it in that paragraph stays above it.
    if (!paragraph_.empty())
        FlushParagraph();
    // Every column gets the same width. For example, 3 columns of 100 pt give 2000 twips each and
    // a table width of 6000.
    const std::string width = std::to_string(twips(columnWidthPt));
    std::string t = "<w:tbl><w:tblPr><w:tblW w:w=\"" + std::to_string(twips(columnWidthPt) * columns)
                    + "\" w:type=\"dxa\"/><w:tblBorders>";
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        t += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
    t += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid>";
    for (int c = 0; c < columns; ++c)
        t += "<w:gridCol w:w=\"" + width + "\"/>";
    t += "</w:tblGrid>";
    // A row with fewer strings than columns is padded with empty cells. Strings beyond the column
    // count are ignored. Every cell still gets a paragraph carrying the current font.
    for (const auto& row : cells) {
        // Every row gets the same height value.
        t += "<w:tr><w:trPr><w:trHeight w:val=\"" + std::to_string(twips(rowHeightPt)) + "\"/></w:trPr>";
        for (int c = 0; c < columns; ++c) {
            t += "<w:tc><w:tcPr><w:tcW w:w=\"" + width + "\" w:type=\"dxa\"/></w:tcPr><w:p><w:pPr>"
                 + RunProperties() + "</w:pPr>";
            if (c < static_cast<int>(row.size()) && !row[static_cast<std::size_t>(c)].empty())
                t += "<w:r>" + RunProperties() + "<w:t xml:space=\"preserve\">"
                     + escape(row[static_cast<std::size_t>(c)]) + "</w:t></w:r>";
            t += "</w:p></w:tc>";
        }
        t += "</w:tr>";
    }
    body_ += t + "</w:tbl>";
}

// Takes PNG only and returns false when ReadPngInfo rejects the header. The size follows from the
// pixels and the resolution. For example, 600×300 px at 11811 ppm gives 299.9994, rounded to 300
// dpi, so the picture is 2 by 1 inch. A PNG without resolution is taken as 96 dpi. max keeps a
// tiny ppm from giving 0 dpi and a division by zero.
bool TDocxBuilder::AddPicture(const std::string& name, const std::string& png)
{
    uint32_t w, h, px, py;
    if (!ReadPngInfo(png, w, h, px, py))
        return false;
    // Pixels per metre are whole numbers (300 dpi is stored as 11811, 96 as
    // 3780), so the resolution is taken to the whole dot per inch again.
    const auto dpi = [](uint32_t ppm) { return ppm ? std::max(1.0, std::round(ppm * 0.0254)) : 96.0; };
    const double dpiX = dpi(px), dpiY = dpi(py);
    const long long cx = std::llround(w / dpiX * EmuPerInch), cy = std::llround(h / dpiY * EmuPerInch);
    // Numbering starts at 1. The number gives the media file name, the rIdPicN relationship id and
    // the docPr id. Build relies on media_ growing in step with pictureCount_.
    ++pictureCount_;
    const std::string n = std::to_string(pictureCount_);
    const std::string rid = "rIdPic" + n;
    // The name is relative to word/, which is how document.xml.rels addresses it.
    media_.emplace_back("media/image" + n + ".png", png);
    const std::string ext = "cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"";
    paragraph_ += "<w:r>" + RunProperties() + "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
                  "<wp:extent " + ext + "/><wp:docPr id=\"" + n + "\" name=\"" + escape(name) + "\"/>"
                  "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
                  "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                  "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + n + "\" name=\"" + escape(name) + "\"/><pic:cNvPicPr/>"
                  "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + rid + "\"/><a:stretch><a:fillRect/></a:stretch>"
                  "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " + ext + "/></a:xfrm>"
                  "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
                  "</a:graphic></wp:inline></w:drawing></w:r>";
    return true;
}

void TDocxBuilder::AddVariable(const std::string& name, const std::string& value)
{
    variables_.emplace_back(name, value);
}

// Const, so the builder can be built again after more typing. The open paragraph is closed only in
// the copy put into document.xml, never in paragraph_ itself.
TDocxPackage TDocxBuilder::Build() const
{
    TDocxPackage p;
    p.SetPart("[Content_Types].xml",
              std::string(XmlDecl)
                  + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                    "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                    "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                    "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
                    "<Override PartName=\"/word/settings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
                    "</Types>");
    p.SetPart("_rels/.rels",
              std::string(XmlDecl)
                  + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
                    "</Relationships>");
    // The typed text after the last paragraph mark is a paragraph of its own.
    const std::string body = body_ + ParagraphXml(paragraph_);
    p.SetPart("word/document.xml",
              std::string(XmlDecl)
                  + "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
                    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
                    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
                    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>"
                  + body
                  + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1417\" w:right=\"1417\""
                    " w:bottom=\"1134\" w:left=\"1417\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
                    "</w:sectPr></w:body></w:document>");
    p.SetPart("word/styles.xml",
              std::string(XmlDecl)
                  + "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:docDefaults>"
                    "<w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>"
                    "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:lang w:val=\"de-DE\"/></w:rPr></w:rPrDefault>"
                    "<w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>"
                    "</w:pPrDefault></w:docDefaults><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
                    "<w:name w:val=\"Normal\"/></w:style></w:styles>");
    // w:docVars is written only when variables exist. Entries come in the order added, and a name
    // added twice appears twice.
    std::string vars;
    if (!variables_.empty()) {
        vars = "<w:docVars>";
        for (const auto& [n, v] : variables_)
            vars += "<w:docVar w:name=\"" + escape(n) + "\" w:val=\"" + escape(v) + "\"/>";
        vars += "</w:docVars>";
    }
    p.SetPart("word/settings.xml",
              std::string(XmlDecl)
                  + "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                    "<w:defaultTabStop w:val=\"708\"/><w:compat/>"
                  + vars + "</w:settings>");
    // The picture relationship ids are rebuilt from the index. The i-th entry of media_ was added
    // as picture i+1, so rIdPic1 names media/image1.png, matching the r:embed written by
    // AddPicture.
    std::string rels = std::string(XmlDecl)
                       + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
                         "<Relationship Id=\"rIdSettings\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" Target=\"settings.xml\"/>";
    for (std::size_t i = 0; i < media_.size(); ++i)
        rels += "<Relationship Id=\"rIdPic" + std::to_string(i + 1)
                + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\""
                + media_[i].first + "\"/>";
    p.SetPart("word/_rels/document.xml.rels", rels + "</Relationships>");
    // Each picture becomes its own part under word/media. Per the package rules, PNG is stored
    // rather than deflated.
    for (const auto& [name, bytes] : media_)
        p.SetPart("word/" + name, bytes);
    return p;
}

} // namespace kel
