#pragma once
// Word templates damaged or built to harm, made in code by changing the zip
// bytes of a small, sound template: directory sizes that disagree with the
// entries, sizes that claim hundreds of MB, streams that inflate beyond
// their stated size, and two parts of one name. Used by the docx tests and
// to seed the docx fuzz target.

#include "tddocx/DocxPackage.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>
#include <utility>

namespace kel::test {

inline constexpr const char* SmallContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";

inline std::string documentXmlWithBody(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
           + body + "</w:body></w:document>";
}

inline std::string repeated(const std::string& s, std::size_t times)
{
    std::string out;
    out.reserve(s.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += s;
    return out;
}

// A paragraph whose placeholder lies `depth` elements down.
inline std::string deepParagraph(std::size_t depth)
{
    return "<w:p>" + repeated("<w:hyperlink>", depth) + "<w:r><w:t>#DataVal_1#</w:t></w:r>"
           + repeated("</w:hyperlink>", depth) + "</w:p>";
}

// Empty paragraphs, `bytes` of them: the tree holds about ten times more.
inline std::string denseParagraphs(std::size_t bytes) { return repeated("<w:p/>", bytes / 6); }

inline std::string smallDocumentXml(const std::string& filler = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
           "<w:p><w:r><w:t>Name: #DataVal_1#</w:t></w:r></w:p><w:p><w:r><w:t xml:space=\"preserve\">"
           + filler + "</w:t></w:r></w:p></w:body></w:document>";
}

// Text that deflate cannot shrink much (a fixed pseudo-random sequence).
inline std::string incompressibleText(std::size_t size)
{
    std::string s;
    uint32_t x = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        s += static_cast<char>('a' + (x >> 16) % 26);
    }
    return s;
}

// A small template as an editor leaves it: the type list, the package
// relations, document properties, then the document with "#DataVal_1#".
// The properties are the bulk, so the document part, the one a report
// changes, lies in the back half of the file.
inline TDocxPackage smallTemplate(const std::string& documentXml = smallDocumentXml())
{
    TDocxPackage p;
    p.SetPart("[Content_Types].xml", SmallContentTypes);
    p.SetPart("_rels/.rels",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    p.SetPart("docProps/core.xml", "<cp:coreProperties xmlns:cp=\"urn:c\"><cp:keywords>"
                                       + incompressibleText(400) + "</cp:keywords></cp:coreProperties>");
    p.SetPart("word/document.xml", documentXml);
    return p;
}

inline std::string bytesOf(const TDocxPackage& p)
{
    std::string bytes, message;
    if (p.ToBytes(bytes, message) != errOk)
        throw std::runtime_error(message);
    return bytes;
}

// Where an entry's headers lie in zip bytes.
struct ZipEntryAt {
    std::string name;
    std::size_t central = 0; // its central directory header
    std::size_t local = 0;   // its local header
};

inline uint32_t le(const std::string& b, std::size_t at, int size)
{
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b.at(at + static_cast<std::size_t>(i)));
    return v;
}

inline void putLe32(std::string& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + static_cast<std::size_t>(i)) = static_cast<char>(v >> (8 * i));
}

inline std::vector<ZipEntryAt> zipEntries(const std::string& zip)
{
    const std::size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos)
        throw std::runtime_error("no zip");
    std::vector<ZipEntryAt> entries;
    std::size_t at = le(zip, end + 16, 4);
    for (uint32_t i = 0, n = le(zip, end + 10, 2); i < n; ++i) {
        const std::size_t nameLength = le(zip, at + 28, 2);
        entries.push_back({zip.substr(at + 46, nameLength), at, le(zip, at + 42, 4)});
        at += 46 + nameLength + le(zip, at + 30, 2) + le(zip, at + 32, 2);
    }
    return entries;
}

inline ZipEntryAt zipEntry(const std::string& zip, const std::string& name)
{
    for (const auto& e : zipEntries(zip))
        if (e.name == name)
            return e;
    throw std::runtime_error("no entry " + name);
}

enum class ZipHeaders { Central, Both };

// States other sizes for an entry: in the central directory only (the
// local header keeps the true ones), or in both headers alike.
inline std::string withStatedSizes(std::string zip, const std::string& name, uint32_t compressed,
                                   uint32_t uncompressed, ZipHeaders where)
{
    const ZipEntryAt e = zipEntry(zip, name);
    putLe32(zip, e.central + 20, compressed);
    putLe32(zip, e.central + 24, uncompressed);
    if (where == ZipHeaders::Both) {
        putLe32(zip, e.local + 18, compressed);
        putLe32(zip, e.local + 22, uncompressed);
    }
    return zip;
}

inline uint32_t statedCompressedSize(const std::string& zip, const std::string& name)
{
    return le(zip, zipEntry(zip, name).central + 20, 4);
}

// Renames an entry in both headers; the names must be of one length.
inline std::string withRenamedEntry(std::string zip, const std::string& from, const std::string& to)
{
    const ZipEntryAt e = zipEntry(zip, from);
    if (from.size() != to.size())
        throw std::runtime_error("names of different length");
    zip.replace(e.central + 46, to.size(), to);
    zip.replace(e.local + 30, to.size(), to);
    return zip;
}

// An entry's stamp as its central and its local header state it: the DOS
// time in the low half, the DOS date in the high half.
struct ZipStamp {
    uint32_t central = 0;
    uint32_t local = 0;
    bool operator==(const ZipStamp&) const = default;
};

inline ZipStamp zipStamp(const std::string& zip, const std::string& name)
{
    const ZipEntryAt e = zipEntry(zip, name);
    return {le(zip, e.central + 12, 4), le(zip, e.local + 10, 4)};
}

inline std::string withStamp(std::string zip, const std::string& name, uint32_t stamp)
{
    const ZipEntryAt e = zipEntry(zip, name);
    putLe32(zip, e.central + 12, stamp);
    putLe32(zip, e.local + 10, stamp);
    return zip;
}

// The damaged template of the field report: the central directory gives
// [Content_Types].xml a size of 0, its local header the true one.
inline std::string contentTypesSizedZero()
{
    return withStatedSizes(bytesOf(smallTemplate()), "[Content_Types].xml", 0, 0, ZipHeaders::Central);
}

// word/document.xml twice: a second, unfilled copy follows the first.
inline std::string documentPartTwice()
{
    TDocxPackage p = smallTemplate();
    p.SetPart("word/documenX.xml", smallDocumentXml("second"));
    return withRenamedEntry(bytesOf(p), "word/documenX.xml", "word/document.xml");
}

// Parts whose headers claim `claimed` bytes each when inflated (both
// headers alike, so only the claim is wrong): `count` media parts beside
// the document, or the document itself when count is 0.
inline std::string claimingBomb(uint32_t claimed, int count)
{
    TDocxPackage p = smallTemplate();
    for (int i = 0; i < count; ++i)
        p.SetPart("word/media/part" + std::to_string(i) + ".bin", std::string(4096, '\0'));
    std::string zip = bytesOf(p);
    if (count == 0)
        return withStatedSizes(zip, "word/document.xml", statedCompressedSize(zip, "word/document.xml"), claimed,
                               ZipHeaders::Both);
    for (int i = 0; i < count; ++i) {
        const std::string name = "word/media/part" + std::to_string(i) + ".bin";
        zip = withStatedSizes(zip, name, statedCompressedSize(zip, name), claimed, ZipHeaders::Both);
    }
    return zip;
}

// A document part of `inflated` bytes whose headers state only `stated`.
inline std::string inflatingBomb(uint32_t inflated, uint32_t stated)
{
    const std::string filler(inflated - smallDocumentXml().size(), ' ');
    const std::string zip = bytesOf(smallTemplate(smallDocumentXml(filler)));
    return withStatedSizes(zip, "word/document.xml", statedCompressedSize(zip, "word/document.xml"), stated,
                           ZipHeaders::Both);
}

// The small template with other body parts: `extra` holds further parts
// (headers and footers) by name.
inline std::string templateWith(const std::string& documentXml,
                                const std::vector<std::pair<std::string, std::string>>& extra = {})
{
    TDocxPackage p = smallTemplate(documentXml);
    for (const auto& [name, xml] : extra)
        p.SetPart(name, xml);
    return bytesOf(p);
}

// A document saved with a password as an office program saves it: a
// compound file (signature D0 CF 11 E0 A1 B1 1A E1, 512-byte sectors) whose
// directory holds the streams "EncryptionInfo" and "EncryptedPackage"
// (names in UTF-16, 128 bytes per entry). Only the header and the
// directory are written; the encrypted bytes are left out.
inline std::string encryptedDocx()
{
    std::string file(1024, '\0');
    file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    file[26] = 3;    // major version 3
    file[28] = '\xFE'; // little-endian byte order mark FFFE
    file[29] = '\xFF';
    file[30] = 9;    // 2^9 bytes per sector
    putLe32(file, 48, 0); // the directory starts in sector 0, at byte 512
    const char* names[] = {"Root Entry", "EncryptionInfo", "EncryptedPackage", "\x06" "DataSpaces"};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = 512 + 128 * i;
        std::size_t n = 0;
        for (const char* c = names[i]; *c; ++c, ++n)
            file[at + 2 * n] = *c;
        file[at + 64] = static_cast<char>(2 * (n + 1)); // with its terminating zero
        file[at + 66] = i == 0 ? 5 : i == 3 ? 1 : 2;   // root, stream or storage
    }
    return file;
}

// The crashing template of the field report: 40,000 levels, 1.6 KB.
inline std::string deepTemplate(std::size_t depth = 40000)
{
    return templateWith(documentXmlWithBody(deepParagraph(depth)));
}

// Four text parts (the body and three headers) of `bytes` each, packed to a
// few hundred KB: within the unpacked bounds, ten times beyond as a tree.
inline std::string denseTemplate(std::size_t bytes, int parts = 4)
{
    const std::string xml = documentXmlWithBody(denseParagraphs(bytes));
    std::vector<std::pair<std::string, std::string>> extra;
    for (int i = 1; i < parts; ++i)
        extra.emplace_back("word/header" + std::to_string(i) + ".xml",
                           "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                               + denseParagraphs(bytes) + "</w:hdr>");
    return templateWith(xml, extra);
}

// Paragraphs of one placeholder each: a fill with a short value still
// grows every text element (it must keep its blanks).
inline std::string placeholderParagraphs(std::size_t count)
{
    return repeated("<w:p><w:r><w:t>#A8_1#</w:t></w:r></w:p>", count);
}

} // namespace kel::test
