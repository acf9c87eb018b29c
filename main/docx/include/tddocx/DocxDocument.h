#pragma once
// A Word document (.docx) opened for filling: placeholder texts replaced,
// document variables and the fields that show them set, pictures found by
// their drawing's name and replaced or removed. Everything else of the
// document stays as it was: parts this class does not change are copied
// byte for byte (TDocxPackage), changed XML parts keep every element and
// attribute they had.
//
// Text: a placeholder is found in the text of a paragraph even when an editor
// split it across several runs (each with its own formatting, proofing marks
// or bookmarks in between); the replacement takes the formatting of the run
// where the placeholder starts. Tabs and line breaks (not page breaks) end
// a text stretch, so no placeholder is found across them. Comparison ignores the letter case of
// A-Z. The replacement is inserted literally (no special sequences, no length
// limit); the XML writer escapes it, and control characters that XML cannot
// hold (below 0x20 except TAB, LF, CR) are dropped. Body, headers, footers,
// notes and comments are searched; deleted revision text and field codes are not.
//
// Notes and comments (word/footnotes.xml, word/endnotes.xml,
// word/comments.xml) are searched and filled as the body is.
//
// Document variables live in word/settings.xml (w:docVars). A DOCVARIABLE
// field (simple or complex) shows the variable's value as its result;
// UpdateVariableFields writes those results, as Word's field update would.
//
// Pictures: the DrawingML pictures of the body (w:drawing), in document
// order, each with the name of its drawing (wp:docPr name) and its size on
// the page in EMU (914400 per inch). A replaced picture keeps that size and
// shows the new PNG; a removed picture disappears with its run.
//
// Every XML part that says it is UTF-8 (no UTF-16 byte order mark, no other
// encoding in its declaration) must be UTF-8; Open refuses a part that is
// not (PartDamaged, naming the part), as an office program would.
//
// Bounds: Open parses every XML part it may change and refuses
// (errFileStructure, the failure naming the part and the bound) a part that nests
// its elements deeper than 256 levels, or parts whose trees together would
// take more memory than TDocxLimits::MaxWorkingBytes; the cost of a tree is
// counted from the part's bytes before it is parsed. ToBytes and Save refuse
// a filled document that the same bounds would refuse to open again.
//
// Result codes (kel::TErrorCode): errOk; Open as TDocxPackage::Open, plus
// errFileStructure when word/document.xml is not a Word body or
// [Content_Types].xml is no list of types; Save as TDocxPackage::Save.
//
// No exception leaves this class. An operation that runs out of memory
// gives its empty result (0, false, nothing), and the document remembers it:
// ToBytes and Save then return errNoMemory with that failure and write nothing,
// so a half-filled report is never taken for a finished one.

#include "tddocx/DocxPackage.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kel {

struct TDocxPicture {
    std::string Name;   // wp:docPr name
    int64_t Cx = 0;     // EMU
    int64_t Cy = 0;     // EMU
    bool operator==(const TDocxPicture&) const = default;
};

inline constexpr int64_t EmuPerInch = 914400;
inline constexpr int64_t EmuPerPoint = 12700;

// Find text and its replacement.
using TTextReplacement = std::pair<std::string, std::string>;

class TDocxDocument {
public:
    TDocxDocument();
    ~TDocxDocument();
    TDocxDocument(const TDocxDocument&) = delete;
    TDocxDocument& operator=(const TDocxDocument&) = delete;

    int Open(const std::filesystem::path& file, TDocxFailure& failure, const TDocxLimits& limits = {});
    int OpenBytes(std::string bytes, TDocxFailure& failure, const TDocxLimits& limits = {});
    // A document from a package built in memory (TDocxBuilder).
    int OpenPackage(TDocxPackage package, TDocxFailure& failure);
    // As above, with the failure in the layer's German.
    int Open(const std::filesystem::path& file, std::string& message, const TDocxLimits& limits = {})
    {
        return inGerman(message, [&](TDocxFailure& f) { return Open(file, f, limits); });
    }
    int OpenBytes(std::string bytes, std::string& message, const TDocxLimits& limits = {})
    {
        return inGerman(message, [&](TDocxFailure& f) { return OpenBytes(std::move(bytes), f, limits); });
    }
    int OpenPackage(TDocxPackage package, std::string& message)
    {
        return inGerman(message, [&](TDocxFailure& f) { return OpenPackage(std::move(package), f); });
    }

    // Replaces every occurrence of every find text in one pass over the text:
    // replaced text is never searched again, so a replacement that looks like
    // another find text stays as it is. Where two find texts start at the same
    // place the longer wins. Returns the number of replacements.
    int ReplaceAll(const std::vector<TTextReplacement>& replacements);
    int ReplaceAll(const std::string& find, const std::string& replacement)
    {
        return ReplaceAll(std::vector<TTextReplacement>{{find, replacement}});
    }

    // The document's text: paragraphs of body, headers, footers, notes and comments, each
    // ending with "\n"; a tab or line break shows as "\t".
    std::string Text() const;

    // The rows of the body's tables in document order (a nested table's
    // rows follow its cell's row), each as its cells' texts: a cell's
    // paragraphs joined by "\n", a tab or line break inside as "\t".
    std::vector<std::vector<std::string>> TableRows() const;
    // Cell `cell` of row `row` of TableRows() reads `text`: its first text
    // run takes it with its formatting, the cell's other text goes; false
    // for another index.
    bool SetTableCellText(std::size_t row, std::size_t cell, const std::string& text);

    // Variables in stored order.
    std::vector<std::pair<std::string, std::string>> Variables() const;
    bool GetVariable(const std::string& name, std::string& value) const;
    // Changes the variable or adds it at the end.
    void SetVariable(const std::string& name, const std::string& value);
    // Writes each DOCVARIABLE field's result from the variables (an unknown
    // variable gives an empty result); returns the number of fields.
    int UpdateVariableFields();

    std::vector<TDocxPicture> Pictures() const;
    // Picture `index` of Pictures() shows `image` (PNG, JPEG, GIF or BMP)
    // at its old size; false for another format or index.
    bool ReplacePicture(std::size_t index, const std::string& image);
    // Picture `index` gives way to a line of text in its paragraph.
    bool ReplacePictureByText(std::size_t index, const std::string& text);
    bool RemovePicture(std::size_t index);

    // Makes the package a plain document, as a new document based on a
    // template is: the macro project goes with what belongs to it (the parts
    // its relationships name: its data, its signature), as do the key
    // assignments and tool bars that call macros, each with its relationship
    // and content type; the main part gets the content type of a document
    // (not of a macro-enabled document nor of a template). Returns the
    // number of parts left out.
    int MakePlainDocument();

    int ToBytes(std::string& bytes, TDocxFailure& failure);
    int Save(const std::filesystem::path& file, TDocxFailure& failure);
    int ToBytes(std::string& bytes, std::string& message)
    {
        return inGerman(message, [&](TDocxFailure& f) { return ToBytes(bytes, f); });
    }
    int Save(const std::filesystem::path& file, std::string& message)
    {
        return inGerman(message, [&](TDocxFailure& f) { return Save(file, f); });
    }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Width and height in pixels and the resolution (pixels per metre, 0 when
// the file states none) of a PNG; false for bytes that are not a PNG.
bool ReadPngInfo(const std::string& png, uint32_t& width, uint32_t& height, uint32_t& pixelsPerMetreX,
                 uint32_t& pixelsPerMetreY);

// The picture formats a Word document shows, told by their first bytes.
enum class TDocxImageKind { Unknown, Png, Jpeg, Gif, Bmp };
TDocxImageKind DetectImageKind(const std::string& bytes);

// A PNG of one grey shade (8-bit greyscale), with its resolution stated when
// dpi > 0: stand-in pictures of a new template and test pictures.
std::string MakePlainPng(uint32_t width, uint32_t height, double dpi, uint8_t grey = 0xE0);

} // namespace kel
