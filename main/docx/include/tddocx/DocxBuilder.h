#pragma once
// A new Word document (.docx) typed from start to end, the way one types
// into an empty document: text and paragraphs with the font and alignment
// set at that moment, page breaks, a table at the insertion point, pictures
// at their natural size, document variables. Build gives the package, which
// TDocxDocument can open further or TDocxPackage::Save writes.
//
// Page: A4 portrait with 2.5 cm margins. Texts are UTF-8; a TAB in a text
// becomes a tab stop, other control characters are dropped, everything is
// escaped for XML. A picture must be a PNG; its size on the page follows
// from its pixels and its stated resolution (96 dpi when it states none).

#include "tddocx/DocxPackage.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kel {

struct TDocxFont {
    double SizePt = 12.0;
    bool Bold = false;
    bool Underline = false; // single
};

enum class TDocxAlignment { Left, Center };

class TDocxBuilder {
public:
    // The font of the text typed next.
    void SetFont(const TDocxFont& font) { font_ = font; }
    // The alignment of the current paragraph and of those that follow.
    void SetAlignment(TDocxAlignment alignment) { alignment_ = alignment; }

    void TypeText(const std::string& text);
    // Ends the current paragraph and starts the next one.
    void TypeParagraph();
    void TypeParagraphs(int count)
    {
        for (int i = 0; i < count; ++i)
            TypeParagraph();
    }
    void PageBreak();
    // A table with fixed column width and row height (points), bordered, its
    // cells' texts in the current font; typing goes on after the table.
    // Rows may be shorter than the column count: missing cells stay empty.
    void AddTable(const std::vector<std::vector<std::string>>& cells, int columns, double columnWidthPt,
                  double rowHeightPt);
    // An inline picture whose drawing carries `name`; false for bytes that
    // are not a PNG (nothing is added).
    bool AddPicture(const std::string& name, const std::string& png);
    void AddVariable(const std::string& name, const std::string& value);

    TDocxPackage Build() const;

private:
    void FlushParagraph();
    std::string ParagraphXml(const std::string& runs) const;
    std::string RunProperties() const;

    TDocxFont font_;
    TDocxAlignment alignment_ = TDocxAlignment::Left;
    std::string body_;       // finished block elements
    std::string paragraph_;  // runs of the current paragraph
    std::vector<std::pair<std::string, std::string>> media_; // part name, bytes
    std::vector<std::pair<std::string, std::string>> variables_;
    int pictureCount_ = 0;
};

} // namespace kel
