/*
 * Opens a .docx as a report template, fills it and writes it back. XML parts are loaded lazily
 * from the TDocxPackage into pugixml trees held in Impl and edited there. Only the parts marked
 * dirty are serialised back by Flush before ToBytes or Save. OpenPackage parses the text parts,
 * settings, document relationships and content types up front, and checks every other XML part's
 * encoding, so a template beyond the memory, nesting or encoding bounds is refused before anything
 * is filled. Every public operation runs inside Impl::Guard, which turns an exception into a
 * stored failure that makes ToBytes and Save refuse the document afterwards. Placeholders,
 * DOCVARIABLE fields, table cells, document variables and pictures are all changed through these
 * trees, and small PNG helpers read and make picture headers.
 */
#include "tddocx/DocxDocument.h"

#include "support/Cp1252.h"
#include "support/ErrorCode.h"
#include "support/XmlText.h"

#include <pugixml.hpp>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace kel {

namespace {

// parse_declaration keeps the XML declaration, so it is written back on save. parse_ws_pcdata
// keeps whitespace-only text, so a w:t holding only a space is not lost.
constexpr unsigned ParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;
// Raw output adds no indentation or line breaks, which would otherwise become text inside w:t
// elements.
constexpr unsigned SaveFlags = pugi::format_raw;

constexpr const char* DocumentPart = "word/document.xml";
constexpr const char* SettingsPart = "word/settings.xml";
constexpr const char* DocumentRelsPart = "word/_rels/document.xml.rels";
constexpr const char* ContentTypesPart = "[Content_Types].xml";
constexpr const char* ImageRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr const char* SettingsRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
constexpr const char* WordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Children of w:settings that the schema puts after w:docVars.
constexpr const char* AfterDocVars[] = {
    "w:rsids", "m:mathPr", "w:attachedSchema", "w:themeFontLang", "w:clrSchemeMapping",
    "w:doNotIncludeSubdocsInStats", "w:doNotAutoCompressPictures", "w:forceUpgrade", "w:captions",
    "w:readModeInkLockDown", "w:smartTagType", "sl:schemaLibrary", "w:shapeDefaults",
    "w:doNotEmbedSmartTags", "w:decimalSymbol", "w:listSeparator",
};

// A text as a part may hold it: characters XML cannot hold (control
// characters, U+FFFE, U+FFFF) are dropped, and a byte that is no part of
// well-formed UTF-8 becomes U+FFFD, so that no value makes a report that no
// reader (this one included) opens.
std::string xmlText(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    // The lead byte decides the sequence length: 0xF0 and up is four, 0xE0 and up is three, else
    // two. validUtf8 then judges the whole sequence. A stray continuation byte, or a sequence cut
    // short at the end such as a final "\xC3", becomes one U+FFFD, and the scan resumes at the
    // next byte.
    for (std::size_t i = 0; i < s.size();) {
        const auto u = static_cast<unsigned char>(s[i]);
        if (u < 0x80) {
            if (u >= 0x20 || u == '\t' || u == '\n' || u == '\r')
                out += s[i];
            ++i;
            continue;
        }
        const std::size_t length = u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : 2;
        if (i + length <= s.size() && validUtf8(std::string_view(s).substr(i, length))) {
            out.append(s, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return XmlSafeText(out, "");
}

// Changes only A-Z, so bytes of multi-byte UTF-8 characters never change.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The notes and the comments of the document are paragraphs like the
// body's, and a user puts placeholders there as anywhere else.
constexpr const char* NoteParts[] = {"word/footnotes.xml", "word/endnotes.xml", "word/comments.xml"};

// Besides the body and the notes, it accepts header and footer parts lying directly in word/.
// "word/header1.xml" counts, while "word/header/a.xml" does not, because a slash after "word/"
// excludes it. The ".xml" suffix is matched case-sensitively here.
bool isTextPart(const std::string& name)
{
    if (name == DocumentPart)
        return true;
    for (const char* notes : NoteParts)
        if (name == notes)
            return true;
    const bool header = name.rfind("word/header", 0) == 0, footer = name.rfind("word/footer", 0) == 0;
    return (header || footer) && name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0
           && name.find('/', 5) == std::string::npos;
}

// end must be given in lower case, since only name is lowered.
bool endsWithNoCase(const std::string& name, std::string_view end)
{
    if (name.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i)
        if (lowerAscii(name[name.size() - end.size() + i]) != end[i])
            return false;
    return true;
}

bool isXmlPart(const std::string& name) { return endsWithNoCase(name, ".xml") || endsWithNoCase(name, ".rels"); }

// An XML part says UTF-8 unless it starts with a UTF-16 byte order mark or
// its declaration names another encoding. What says UTF-8 must be UTF-8: an
// office program refuses the document otherwise, and a report filled from it
// would be as unreadable.
bool holdsWhatItSays(const std::string& xml)
{
    // A UTF-16 byte order mark takes the part out of the check.
    if (xml.starts_with("\xFF\xFE") || xml.starts_with("\xFE\xFF"))
        return true;
    // A UTF-8 byte order mark is skipped before looking for the declaration.
    const std::size_t begin = xml.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    if (xml.compare(begin, 5, "<?xml") == 0) {
        const std::size_t end = xml.find("?>", begin);
        // Only an encoding attribute inside the declaration counts. For example,
        // encoding='Windows-1252' is lowered, is neither utf-8 nor utf8, and leaves the bytes
        // unchecked.
        const std::size_t at = xml.find("encoding", begin);
        if (at != std::string::npos && at < end) {
            const std::size_t quote = xml.find_first_of("\"'", at);
            const std::size_t close = quote < end ? xml.find(xml[quote], quote + 1) : std::string::npos;
            if (close != std::string::npos && close < end) {
                std::string named = xml.substr(quote + 1, close - quote - 1);
                std::transform(named.begin(), named.end(), named.begin(), lowerAscii);
                if (named != "utf-8" && named != "utf8")
                    return true;
            }
        }
    }
    // A part without a declaration, or one that names UTF-8, must be valid UTF-8 throughout.
    return validUtf8(xml);
}

// One stretch of paragraph text: its w:t nodes in order, with the place of
// each node's text in the concatenated string.
struct TextRun {
    // The concatenated text of the stretch's w:t nodes.
    std::string text;
    std::vector<pugi::xml_node> nodes;
    // For nodes "Na" and "me", text is "Name" and owner is 0,0,1,1. This is how a match is traced
    // back to the node holding its first byte.
    std::vector<int> owner; // per byte: index into nodes
};

// The text stretches of a paragraph. The walk goes through the paragraph's
// tree in document order without a call per level, so no nesting, however
// deep, can exhaust the stack.
std::vector<TextRun> paragraphStretches(pugi::xml_node paragraph)
{
    // Starts with one stretch. Each tab, line break, carriage return or positional tab opens a new
    // one, so a placeholder never matches across them.
    std::vector<TextRun> stretches(1);
    pugi::xml_node node = paragraph.first_child();
    while (node) {
        bool descend = false;
        if (node.type() == pugi::node_element) {
            const char* name = node.name();
            // These subtrees are not walked. This covers deleted text, field codes,
            // alternate-content fallbacks (only the other alternative is searched) and nested
            // paragraphs, which the callers' "//w:p" selection reaches on their own.
            if (std::strcmp(name, "w:p") == 0 || std::strcmp(name, "w:del") == 0
                || std::strcmp(name, "w:instrText") == 0 || std::strcmp(name, "w:delText") == 0
                || std::strcmp(name, "mc:Fallback") == 0) {
                // nested paragraphs are paragraphs of their own
            } else if (std::strcmp(name, "w:t") == 0) {
                TextRun& s = stretches.back();
                const std::string text = node.text().get();
                const int idx = static_cast<int>(s.nodes.size());
                s.nodes.push_back(node);
                s.text += text;
                s.owner.insert(s.owner.end(), text.size(), idx);
            } else if (std::strcmp(name, "w:br") == 0 && std::strcmp(node.attribute("w:type").value(), "page") == 0) {
                // a page break is no text
            } else if (std::strcmp(name, "w:tab") == 0 || std::strcmp(name, "w:br") == 0
                       || std::strcmp(name, "w:cr") == 0 || std::strcmp(name, "w:ptab") == 0) {
                stretches.emplace_back();
            } else {
                descend = true;
            }
        }
        // Goes down into the first child only when the element was not handled. Otherwise it
        // climbs through parents until a next sibling turns up. Reaching the paragraph itself ends
        // the walk with a null node.
        pugi::xml_node next = descend ? node.first_child() : pugi::xml_node();
        while (!next && node != paragraph) {
            next = node.next_sibling();
            if (!next)
                node = node.parent();
        }
        node = next;
    }
    return stretches;
}

// How deep a part may nest its elements. A report is a few dozen levels
// deep; beyond the bound lies no document, only a way to exhaust the stack
// of whatever walks the tree by calls (the XML library removes a node's
// subtree that way).
constexpr int MaxXmlDepth = 256;

// Stops at the first node whose walker depth reaches bound. Nodes directly under the document have
// depth 0, so a bound of 256 refuses a 257th level.
bool nestsDeeperThan(pugi::xml_document& doc, int bound)
{
    struct Walker : pugi::xml_tree_walker {
        int bound = 0;
        bool deeper = false;
        bool for_each(pugi::xml_node&) override
        {
            deeper = depth() >= bound;
            return !deeper;
        }
    } walker;
    walker.bound = bound;
    doc.traverse(walker);
    return walker.deeper;
}

// What a parsed part may hold at most, told from its bytes before parsing:
// every node but text starts with "<" not followed by "/", every text node
// follows a ">" and does not start with "<", every attribute has its "=".
// Each counts with the tree's record of it (and an XPath result entry).
// Each byte counts eight times: read, kept by the tree, a paragraph's text
// and the owner of each of its bytes while it is searched, written out.
uint64_t parseCost(const std::string& bytes)
{
    // Example: <a x="1">t</a> is 14 bytes. It has 3 nodes (the start 1, "<a" and the ">" before t)
    // and 1 attribute, so its cost is 8·14 + 3·96 + 48 = 448.
    constexpr uint64_t NodeCost = 96, AttributeCost = 48;
    uint64_t nodes = 1, attributes = 0;
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '<')
            nodes += i + 1 < n && bytes[i + 1] != '/';
        else if (c == '>')
            nodes += i + 1 < n && bytes[i + 1] != '<';
        else if (c == '=')
            ++attributes;
    }
    // The estimate is counted before parsing. A part that parses into less still counts in full.
    return 8 * uint64_t(n) + nodes * NodeCost + attributes * AttributeCost;
}

// xml:space="preserve" is set whether or not the attribute existed, so leading and trailing spaces
// of the new text survive.
void setRunText(pugi::xml_node t, const std::string& text)
{
    t.text().set(text.c_str());
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
    else
        t.attribute("xml:space") = "preserve";
}

// Longest find text that matches `text` at `pos`, ignoring A-Z case; -1 none.
class Matcher {
public:
    // Groups the find texts by their lowered first byte. Each group is sorted longest first; the
    // stable sort keeps equal lengths in list order. Empty find texts are left out, since they
    // would match at every position.
    explicit Matcher(const std::vector<TTextReplacement>& r) : r_(r)
    {
        for (std::size_t i = 0; i < r.size(); ++i)
            if (!r[i].first.empty())
                byFirst_[static_cast<unsigned char>(lowerAscii(r[i].first[0]))].push_back(i);
        for (auto& list : byFirst_)
            std::stable_sort(list.begin(), list.end(),
                             [&](std::size_t a, std::size_t b) { return r_[a].first.size() > r_[b].first.size(); });
    }
    // Tries the candidates longest first and returns the first one that fits. With finds "Kunde"
    // and "KundeNr", the text "kundenr 5" yields "KundeNr". Case differences are ignored only for
    // A-Z.
    int At(const std::string& text, std::size_t pos) const
    {
        for (const std::size_t i : byFirst_[static_cast<unsigned char>(lowerAscii(text[pos]))]) {
            const std::string& f = r_[i].first;
            if (pos + f.size() > text.size())
                continue;
            bool same = true;
            for (std::size_t k = 0; k < f.size() && same; ++k)
                same = lowerAscii(text[pos + k]) == lowerAscii(f[k]);
            if (same)
                return static_cast<int>(i);
        }
        return -1;
    }

private:
    const std::vector<TTextReplacement>& r_;
    // One group per byte value, indexed by the unsigned first byte.
    std::vector<std::size_t> byFirst_[256];
};

// Rebuilds each w:t's text from left to right; matches do not overlap. A replacement goes into the
// node that held the match's first byte, and the match's bytes in later nodes are dropped. For
// example, nodes "{Na" and "me}" with find "{Name}" and value "Eva" become "Eva" and "". Returns
// the number of replacements.
int replaceInStretch(TextRun& s, const Matcher& m, const std::vector<TTextReplacement>& r)
{
    int count = 0;
    std::vector<std::string> out(s.nodes.size());
    for (std::size_t i = 0; i < s.text.size();) {
        const int hit = m.At(s.text, i);
        if (hit >= 0) {
            // Values pass through xmlText, so no value can make the part unreadable.
            out[static_cast<std::size_t>(s.owner[i])] += xmlText(r[static_cast<std::size_t>(hit)].second);
            i += r[static_cast<std::size_t>(hit)].first.size();
            ++count;
        } else {
            out[static_cast<std::size_t>(s.owner[i])] += s.text[i];
            ++i;
        }
    }
    // Without a hit the tree is left untouched, so the part is not marked changed.
    if (count == 0)
        return 0;
    // Only nodes whose text differs are written, which keeps the xml:space attribute of the others
    // as it was.
    for (std::size_t k = 0; k < s.nodes.size(); ++k)
        if (out[k] != s.nodes[k].text().get())
            setRunText(s.nodes[k], out[k]);
    return count;
}

// Collects a part's XML. A string stream would swallow a failed allocation
// and cut the part short; this lets it through.
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// The variable name of a DOCVARIABLE field code, or "" for another field.
std::string docVariableName(const std::string& code)
{
    // Parsed by hand: a string stream would take a failed allocation for the
    // end of the code.
    constexpr const char* Space = " \t\n\v\f\r";
    // Examples: ` DOCVARIABLE  "Kunde Nr" \* MERGEFORMAT` gives "Kunde Nr", and `docvariable Name`
    // gives "Name". The keyword is compared in upper case. An unclosed quote takes the rest of the
    // code as the name.
    const std::size_t start = code.find_first_not_of(Space);
    if (start == std::string::npos)
        return {};
    // find_first_of gives npos when the code is only the keyword; min turns that into its end.
    const std::size_t end = std::min(code.find_first_of(Space, start), code.size());
    std::string word = code.substr(start, end - start);
    for (char& c : word)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (word != "DOCVARIABLE")
        return {};
    const std::size_t name = code.find_first_not_of(Space, end);
    if (name == std::string::npos)
        return {};
    if (code[name] == '"')
        return code.substr(name + 1, code.find('"', name + 1) - (name + 1));
    return code.substr(name, code.find_first_of(Space, name) - name);
}

pugi::xml_node firstRunProperties(pugi::xml_node run) { return run.child("w:rPr"); }

// The run that holds a drawing (also through markup-compatibility choices);
// empty when there is none.
pugi::xml_node runOfDrawing(pugi::xml_node drawing)
{
    // Climbs through every ancestor, such as mc:Choice and mc:AlternateContent, up to the nearest
    // w:r. It returns a null node when the drawing sits in no run.
    pugi::xml_node run = drawing.parent();
    while (run && std::strcmp(run.name(), "w:r") != 0)
        run = run.parent();
    return run;
}

} // namespace

struct TDocxDocument::Impl {
    TDocxPackage package;
    // Trees by part name. A name is present only once its part parsed within the bounds, or was
    // made here.
    std::map<std::string, std::unique_ptr<pugi::xml_document>> parts;
    // Parts whose trees changed since the last Flush. Every name is inserted after its tree was
    // found or created, so Flush can look it up with at.
    std::set<std::string> dirty;
    // The next candidate number for NewMediaName, shared by all extensions.
    int nextMedia = 1;
    // The first failure inside an operation (errNoMemory, errGeneral): the
    // document is then incomplete, and ToBytes and Save refuse it.
    int failure = errOk;
    // Why a part was refused (errFileStructure): nesting or memory beyond
    // the bounds.
    TDocxFailure refusal;
    // What each part read so far is counted to hold (parsed or not: a
    // reader counts it before it knows).
    std::map<std::string, uint64_t> costs;
    // The sum of costs, with each part counted once.
    uint64_t held = 0;

    // Keeps the first reason given and does not overwrite an earlier failure code, such as
    // errNoMemory.
    void Refuse(TDocxFailure why)
    {
        if (refusal.Reason == TDocxReason::None)
            refusal = std::move(why);
        if (failure == errOk)
            failure = errFileStructure;
    }

    // Runs one public operation; what it throws stays here and becomes the
    // failure, and the operation gives `fallback`.
    template <class R, class F>
    R Guard(R fallback, F&& operation) noexcept
    {
        // A failed allocation always wins and sets errNoMemory. Any other exception sets
        // errGeneral only when no failure was stored yet. In both cases the caller gets fallback
        // instead of a result.
        try {
            return operation();
        } catch (const std::bad_alloc&) {
            failure = errNoMemory;
        } catch (...) {
            if (failure == errOk)
                failure = errGeneral;
        }
        return fallback;
    }

    pugi::xml_document* Part(const std::string& name)
    {
        // Each part is parsed at most once; later calls return the cached tree.
        if (auto it = parts.find(name); it != parts.end())
            return it->second.get();
        std::string bytes;
        if (const int rc = package.LoadPart(name, bytes); rc != errOk) {
            if (rc == errNoMemory)
                failure = errNoMemory;
            return nullptr;
        }
        // The package is held as read and copied once more on writing.
        const uint64_t limit = package.Limits().MaxWorkingBytes;
        const uint64_t cost = parseCost(bytes);
        // The stored package counts four times. A 10 MB package reserves 40 MB, leaving 472 MB of
        // the default 512 MB for parsed parts.
        if (held + cost + 4 * uint64_t(package.StoredBytes()) > limit) {
            Refuse({TDocxReason::TooMuchMemory, {}, limit});
            return nullptr;
        }
        // The cost is recorded before the encoding and parse checks. A part that then fails stays
        // counted once, and OpenPackage treats it as already checked.
        if (costs.emplace(name, cost).second)
            held += cost;
        if (!holdsWhatItSays(bytes)) {
            Refuse({TDocxReason::PartDamaged, name});
            return nullptr;
        }
        auto doc = std::make_unique<pugi::xml_document>();
        const pugi::xml_parse_result parsed = doc->load_buffer(bytes.data(), bytes.size(), ParseFlags,
                                                                pugi::encoding_utf8);
        if (parsed.status == pugi::status_out_of_memory)
            failure = errNoMemory;
        // A part that is not well-formed gives nullptr without a failure of its own. The caller
        // decides what that means.
        if (!parsed)
            return nullptr;
        if (nestsDeeperThan(*doc, MaxXmlDepth)) {
            Refuse({TDocxReason::PartTooDeep, name, MaxXmlDepth});
            return nullptr;
        }
        return parts.emplace(name, std::move(doc)).first->second.get();
    }

    // word/document.xml always comes first, even if the package lacks it, followed by the other
    // text parts in package order.
    std::vector<std::string> TextParts() const
    {
        std::vector<std::string> names;
        names.push_back(DocumentPart);
        for (const auto& n : package.PartNames())
            if (n != DocumentPart && isTextPart(n))
                names.push_back(n);
        return names;
    }

    // Only drawings in document.xml that contain a wp:docPr somewhere below them are listed. A
    // picture's position in this list is the index that the picture methods take.
    std::vector<pugi::xml_node> Drawings()
    {
        std::vector<pugi::xml_node> out;
        pugi::xml_document* doc = Part(DocumentPart);
        if (!doc)
            return out;
        for (const auto& x : doc->select_nodes("//w:drawing"))
            if (x.node().find_node([](pugi::xml_node n) { return std::strcmp(n.name(), "wp:docPr") == 0; }))
                out.push_back(x.node());
        return out;
    }

    // Without create it returns null when there is no settings part. With create, a new part also
    // gets a document relationship and a content-type override, so that the package names it.
    pugi::xml_document* Settings(bool create)
    {
        if (pugi::xml_document* s = Part(SettingsPart))
            return s;
        if (!create)
            return nullptr;
        auto doc = std::make_unique<pugi::xml_document>();
        auto decl = doc->append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        decl.append_attribute("standalone") = "yes";
        doc->append_child("w:settings").append_attribute("xmlns:w") = WordNs;
        AddRelationship(SettingsRelType, "settings.xml");
        AddContentTypeOverride("/word/settings.xml",
                               "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml");
        dirty.insert(SettingsPart);
        return parts.emplace(SettingsPart, std::move(doc)).first->second.get();
    }

    // Creates the document relationships part when it is missing. The new id is the first free
    // "rIdKelN": with rIdKel1 taken, it returns rIdKel2. An id already in the part is never
    // reused.
    std::string AddRelationship(const char* type, const std::string& target)
    {
        pugi::xml_document* rels = Part(DocumentRelsPart);
        if (!rels) {
            auto doc = std::make_unique<pugi::xml_document>();
            auto decl = doc->append_child(pugi::node_declaration);
            decl.append_attribute("version") = "1.0";
            decl.append_attribute("encoding") = "UTF-8";
            decl.append_attribute("standalone") = "yes";
            doc->append_child("Relationships").append_attribute("xmlns") =
                "http://schemas.openxmlformats.org/package/2006/relationships";
            rels = parts.emplace(DocumentRelsPart, std::move(doc)).first->second.get();
        }
        pugi::xml_node root = rels->child("Relationships");
        std::set<std::string> ids;
        for (pugi::xml_node r : root.children("Relationship"))
            ids.insert(r.attribute("Id").value());
        std::string id;
        for (int n = 1;; ++n) {
            id = "rIdKel" + std::to_string(n);
            if (!ids.count(id))
                break;
        }
        pugi::xml_node r = root.append_child("Relationship");
        r.append_attribute("Id") = id.c_str();
        r.append_attribute("Type") = type;
        r.append_attribute("Target") = target.c_str();
        dirty.insert(DocumentRelsPart);
        return id;
    }

    // Does nothing without a content-types part; OpenPackage refuses a document that lacks one.
    void AddContentTypeOverride(const char* partName, const char* type)
    {
        pugi::xml_document* ct = Part(ContentTypesPart);
        if (!ct)
            return;
        pugi::xml_node types = ct->child("Types");
        pugi::xml_node o = types.append_child("Override");
        o.append_attribute("PartName") = partName;
        o.append_attribute("ContentType") = type;
        dirty.insert(ContentTypesPart);
    }

    // Compares extensions case-insensitively, so an existing "JPEG" default satisfies "jpeg". A
    // missing default is prepended before every other entry.
    void EnsureContentType(const char* extension, const char* type)
    {
        pugi::xml_document* ct = Part(ContentTypesPart);
        if (!ct)
            return;
        pugi::xml_node types = ct->child("Types");
        for (pugi::xml_node d : types.children("Default")) {
            std::string ext = d.attribute("Extension").value();
            std::transform(ext.begin(), ext.end(), ext.begin(), lowerAscii);
            if (ext == extension)
                return;
        }
        pugi::xml_node d = types.prepend_child("Default");
        d.append_attribute("Extension") = extension;
        d.append_attribute("ContentType") = type;
        dirty.insert(ContentTypesPart);
    }

    // Skips names already in the package and leaves the counter past the name it returns. With
    // kelreport1.png present, a call returns kelreport2.png and the counter moves to 3, so the
    // next call, even for JPEG, starts at kelreport3.
    std::string NewMediaName(const char* extension)
    {
        for (;; ++nextMedia) {
            const std::string name = "media/kelreport" + std::to_string(nextMedia) + "." + extension;
            if (!package.HasPart("word/" + name)) {
                ++nextMedia;
                return name;
            }
        }
    }

    // A filled document weighs more than its template: one that the next
    // Open would refuse (by the package of zipBytes and the trees of its
    // parts) is never written.
    int CheckReopen(uint64_t zipBytes, TDocxFailure& failure)
    {
        // The same reckoning as Part. Four times the written zip, plus the cost of every part
        // after Flush, must stay within MaxWorkingBytes. A 20 MB zip leaves 432 MB of the default
        // for the parsed parts.
        uint64_t total = 4 * zipBytes;
        for (const auto& [name, cost] : costs)
            total += cost;
        const uint64_t limit = package.Limits().MaxWorkingBytes;
        if (total <= limit)
            return errOk;
        failure = {TDocxReason::ReportTooMuchMemory, {}, limit};
        return errFileStructure;
    }

    // Puts the changed parts into the package; errOk, or the failure of an
    // earlier operation, which leaves the document unfit to be written.
    int Flush(TDocxFailure& why)
    {
        // Each changed tree is recounted from its written XML, so CheckReopen weighs the grown
        // part and not the template's.
        Guard(0, [&] {
            for (const auto& name : dirty) {
                StringWriter out;
                parts.at(name)->save(out, "", SaveFlags, pugi::encoding_utf8);
                costs[name] = parseCost(out.text);
                package.SetPart(name, std::move(out.text));
            }
            dirty.clear();
            return 0;
        });
        // The stored failure persists. Once an operation has failed, every later ToBytes or Save
        // refuses, with the reason chosen here.
        if (failure == errNoMemory)
            why = {TDocxReason::NoMemory};
        else if (failure == errFileStructure && refusal.Reason != TDocxReason::None)
            why = refusal;
        else if (failure != errOk)
            why = {TDocxReason::NotComposed};
        return failure;
    }
};

TDocxDocument::TDocxDocument() : impl_(std::make_unique<Impl>()) {}
TDocxDocument::~TDocxDocument() = default;

int TDocxDocument::Open(const std::filesystem::path& file, TDocxFailure& failure, const TDocxLimits& limits)
{
    // The package is opened on its own first. Its failures pass through unchanged, without the
    // file name.
    TDocxPackage package;
    if (const int rc = package.Open(file, failure, limits); rc != errOk)
        return rc;
    const int rc = OpenPackage(std::move(package), failure);
    // The file is named only for refusals that come after the package itself opened.
    if (rc != errOk)
        failure.File = file.string();
    return rc;
}

int TDocxDocument::OpenBytes(std::string bytes, TDocxFailure& failure, const TDocxLimits& limits)
{
    TDocxPackage package;
    if (const int rc = package.OpenBytes(std::move(bytes), failure, limits); rc != errOk)
        return rc;
    return OpenPackage(std::move(package), failure);
}

int TDocxDocument::OpenPackage(TDocxPackage package, TDocxFailure& failure)
{
    // All work goes into a separate Impl. The current document is replaced only on success; any
    // failure leaves it empty.
    Impl fresh;
    const TDocxFailure damaged = fresh.Guard(TDocxFailure{}, [&]() -> TDocxFailure {
        fresh.package = std::move(package);
        // Every part the document may parse is parsed now, so that a part
        // beyond the bounds refuses the template before anything is filled.
        for (const auto& name : fresh.TextParts())
            fresh.Part(name);
        for (const char* name : {SettingsPart, DocumentRelsPart, ContentTypesPart})
            fresh.Part(name);
        if (fresh.refusal.Reason != TDocxReason::None)
            return fresh.refusal;
        // The XML parts copied as they are are checked as those parsed, one
        // at a time: a report is no sounder than the template it copies.
        for (const auto& name : fresh.package.PartNames()) {
            // Parts already counted by Part are skipped. This includes those that failed there,
            // because their cost was recorded first.
            if (!isXmlPart(name) || fresh.costs.count(name))
                continue;
            std::string bytes;
            const int rc = fresh.package.LoadPart(name, bytes);
            if (rc == errNoMemory)
                fresh.failure = errNoMemory;
            // A part that cannot be unpacked counts as damaged too. A failed allocation is turned
            // into NoMemory below, ahead of this reason.
            if (rc != errOk || !holdsWhatItSays(bytes))
                return {TDocxReason::PartDamaged, name};
        }
        const pugi::xml_document* doc = fresh.Part(DocumentPart);
        if (!doc || !doc->child("w:document").child("w:body"))
            return {TDocxReason::NoWordBody, DocumentPart};
        // Every picture put in adds its type here; a report whose types are
        // lost is one that Word refuses to open.
        const pugi::xml_document* types = fresh.Part(ContentTypesPart);
        if (!types || !types->child("Types"))
            return {TDocxReason::NoTypeList, ContentTypesPart};
        return {};
    });
    // A failed allocation wins over any reason found.
    if (fresh.failure == errNoMemory) {
        *impl_ = Impl();
        failure = {TDocxReason::NoMemory};
        return errNoMemory;
    }
    if (damaged.Reason != TDocxReason::None || fresh.failure != errOk) {
        // A failure without a reason, such as an exception caught by Guard, is reported as
        // UnreadableContent.
        failure = damaged.Reason != TDocxReason::None ? damaged : TDocxFailure{TDocxReason::UnreadableContent};
        *impl_ = Impl();
        return errFileStructure;
    }
    *impl_ = std::move(fresh);
    return errOk;
}

// Searches every paragraph of every text part that parses. Because paragraphStretches skips nested
// paragraphs, each text is searched once. Returns the number of replacements, or 0 with the
// failure stored if an exception occurs.
int TDocxDocument::ReplaceAll(const std::vector<TTextReplacement>& replacements)
{
    return impl_->Guard(0, [&] {
        const Matcher matcher(replacements);
        int count = 0;
        for (const auto& name : impl_->TextParts()) {
            pugi::xml_document* doc = impl_->Part(name);
            if (!doc)
                continue;
            int here = 0;
            for (const auto& x : doc->select_nodes("//w:p"))
                for (TextRun& s : paragraphStretches(x.node()))
                    here += replaceInStretch(s, matcher, replacements);
            if (here > 0)
                impl_->dirty.insert(name);
            count += here;
        }
        return count;
    });
}

// Gives one line per paragraph, with stretches joined by tabs. A paragraph "a", w:br, "b" gives
// "a\tb\n", because a line break also opens a new stretch.
std::string TDocxDocument::Text() const
{
    return impl_->Guard(std::string(), [&] {
        std::string out;
        for (const auto& name : impl_->TextParts()) {
            pugi::xml_document* doc = impl_->Part(name);
            if (!doc)
                continue;
            for (const auto& x : doc->select_nodes("//w:p")) {
                const auto stretches = paragraphStretches(x.node());
                for (std::size_t i = 0; i < stretches.size(); ++i)
                    out += (i ? "\t" : "") + stretches[i].text;
                out += '\n';
            }
        }
        return out;
    });
}

namespace {

// Collects every row of every table in document.xml, nested tables included, into one flat list.
// The row index of TableRows and SetTableCellText is the position in this list.
std::vector<pugi::xml_node> tableRows(pugi::xml_document& doc)
{
    std::vector<pugi::xml_node> rows;
    for (const auto& x : doc.select_nodes("//w:tbl/w:tr"))
        rows.push_back(x.node());
    return rows;
}

// Only direct w:tc children of the row count as cells.
std::vector<pugi::xml_node> rowCells(pugi::xml_node row)
{
    std::vector<pugi::xml_node> cells;
    for (pugi::xml_node c = row.child("w:tc"); c; c = c.next_sibling("w:tc"))
        cells.push_back(c);
    return cells;
}

// The cell's own paragraphs (not those of a table nested in it).
std::vector<pugi::xml_node> cellParagraphs(pugi::xml_node cell)
{
    std::vector<pugi::xml_node> paragraphs;
    // A paragraph belongs to the cell only when the nearest w:tc above it is this cell.
    for (const auto& x : cell.select_nodes(".//w:p"))
        for (pugi::xml_node up = x.node().parent(); up; up = up.parent())
            if (std::strcmp(up.name(), "w:tc") == 0) {
                if (up == cell)
                    paragraphs.push_back(x.node());
                break;
            }
    return paragraphs;
}

} // namespace

std::vector<std::vector<std::string>> TDocxDocument::TableRows() const
{
    // A cell's text joins its paragraphs with "\n" and the stretches of each paragraph with "\t".
    return impl_->Guard(std::vector<std::vector<std::string>>(), [&] {
        std::vector<std::vector<std::string>> rows;
        pugi::xml_document* doc = impl_->Part(DocumentPart);
        if (!doc)
            return rows;
        for (const pugi::xml_node row : tableRows(*doc)) {
            std::vector<std::string>& texts = rows.emplace_back();
            for (const pugi::xml_node cell : rowCells(row)) {
                std::string text;
                const auto paragraphs = cellParagraphs(cell);
                for (std::size_t p = 0; p < paragraphs.size(); ++p) {
                    const auto stretches = paragraphStretches(paragraphs[p]);
                    text += p ? "\n" : "";
                    for (std::size_t i = 0; i < stretches.size(); ++i)
                        text += (i ? "\t" : "") + stretches[i].text;
                }
                texts.push_back(std::move(text));
            }
        }
        return rows;
    });
}

// Returns false for a row or cell out of range, or a cell without paragraphs. The text goes into
// the cell's first w:t, and every other w:t is emptied, so the first run's formatting stays. For
// example, runs "Alt" and "er Wert" with text "Neu" become "Neu" and "". A cell without any w:t
// gets a new plain run in its first paragraph.
bool TDocxDocument::SetTableCellText(std::size_t row, std::size_t cell, const std::string& text)
{
    return impl_->Guard(false, [&] {
        pugi::xml_document* doc = impl_->Part(DocumentPart);
        if (!doc)
            return false;
        const auto rows = tableRows(*doc);
        if (row >= rows.size())
            return false;
        const auto cells = rowCells(rows[row]);
        if (cell >= cells.size())
            return false;
        const auto paragraphs = cellParagraphs(cells[cell]);
        if (paragraphs.empty())
            return false;
        bool placed = false;
        for (const pugi::xml_node paragraph : paragraphs)
            for (TextRun& s : paragraphStretches(paragraph))
                for (const pugi::xml_node t : s.nodes) {
                    setRunText(t, placed ? std::string() : xmlText(text));
                    placed = true;
                }
        if (!placed) {
            pugi::xml_node first = paragraphs.front();
            pugi::xml_node t = first.append_child("w:r").append_child("w:t");
            setRunText(t, xmlText(text));
        }
        impl_->dirty.insert(DocumentPart);
        return true;
    });
}

// Gives the entries in stored order, with duplicates kept, or an empty list when there is no
// settings part.
std::vector<std::pair<std::string, std::string>> TDocxDocument::Variables() const
{
    return impl_->Guard(std::vector<std::pair<std::string, std::string>>(), [&] {
        std::vector<std::pair<std::string, std::string>> out;
        if (pugi::xml_document* s = impl_->Settings(false))
            for (pugi::xml_node v : s->child("w:settings").child("w:docVars").children("w:docVar"))
                out.emplace_back(v.attribute("w:name").value(), v.attribute("w:val").value());
        return out;
    });
}

// Names are compared exactly, case included, and the first entry found wins.
bool TDocxDocument::GetVariable(const std::string& name, std::string& value) const
{
    return impl_->Guard(false, [&] {
        for (const auto& [n, v] : Variables())
            if (n == name) {
                value = v;
                return true;
            }
        return false;
    });
}

// Creates the settings part and w:docVars when needed. An entry of that name gets its value
// replaced in place; otherwise a new entry is appended.
void TDocxDocument::SetVariable(const std::string& name, const std::string& value)
{
    impl_->Guard(0, [&] {
        pugi::xml_node settings = impl_->Settings(true)->child("w:settings");
        pugi::xml_node vars = settings.child("w:docVars");
        if (!vars) {
            pugi::xml_node before;
            // w:docVars goes before the first child that the schema puts after it, or at the end
            // when there is none.
            for (pugi::xml_node c : settings.children()) {
                for (const char* n : AfterDocVars)
                    if (std::strcmp(c.name(), n) == 0) {
                        before = c;
                        break;
                    }
                if (before)
                    break;
            }
            vars = before ? settings.insert_child_before("w:docVars", before) : settings.append_child("w:docVars");
        }
        pugi::xml_node v = vars.find_child_by_attribute("w:docVar", "w:name", name.c_str());
        if (!v) {
            v = vars.append_child("w:docVar");
            v.append_attribute("w:name") = xmlText(name).c_str();
            v.append_attribute("w:val");
        }
        v.attribute("w:val") = xmlText(value).c_str();
        impl_->dirty.insert(SettingsPart);
        return 0;
    });
}

// Writes each DOCVARIABLE field's value into its result, in simple and complex fields of every
// text part. A variable that is not set gives an empty result. Returns the number of fields
// written.
int TDocxDocument::UpdateVariableFields()
{
    return impl_->Guard(0, [&] {
        std::map<std::string, std::string> values;
        for (const auto& [n, v] : Variables())
            values[n] = v;
        const auto result = [&](const std::string& name) {
            const auto it = values.find(name);
            return it == values.end() ? std::string() : it->second;
        };
        // Puts the value into the first result text and empties the others.
        const auto setResult = [](const std::vector<pugi::xml_node>& texts, const std::string& value) {
            for (std::size_t i = 0; i < texts.size(); ++i)
                setRunText(texts[i], i == 0 ? value : std::string());
        };
        int count = 0;
        for (const auto& partName : impl_->TextParts()) {
            pugi::xml_document* doc = impl_->Part(partName);
            if (!doc)
                continue;
            int here = 0;
            for (const auto& x : doc->select_nodes("//w:fldSimple")) {
                pugi::xml_node f = x.node();
                const std::string name = docVariableName(f.attribute("w:instr").value());
                if (name.empty())
                    continue;
                std::vector<pugi::xml_node> texts;
                for (const auto& t : f.select_nodes(".//w:t"))
                    texts.push_back(t.node());
                // A simple field without result text gets a new run to hold the value.
                if (texts.empty())
                    texts.push_back(f.append_child("w:r").append_child("w:t"));
                setResult(texts, result(name));
                ++here;
            }
            // Complex fields: begin, code, separate, result runs, end; they nest.
            struct Open {
                std::string code;
                bool separated = false;
                std::vector<pugi::xml_node> texts;
            };
            // begin pushes a field. Field code text before separate adds to the innermost field's
            // code, and w:t after separate is collected as its result. end pops the field and
            // fills it. Each nested field keeps its own code and result.
            std::vector<Open> stack;
            // Runs are taken in document order, and every child is looked at, since one run may
            // hold several field characters.
            for (const auto& x : doc->select_nodes("//w:r")) {
                pugi::xml_node run = x.node();
                for (pugi::xml_node c : run.children()) {
                    if (std::strcmp(c.name(), "w:fldChar") == 0) {
                        const std::string type = c.attribute("w:fldCharType").value();
                        if (type == "begin") {
                            stack.emplace_back();
                        } else if (type == "separate" && !stack.empty()) {
                            stack.back().separated = true;
                        } else if (type == "end" && !stack.empty()) {
                            Open f = std::move(stack.back());
                            stack.pop_back();
                            const std::string name = docVariableName(f.code);
                            if (name.empty())
                                continue;
                            // For example, a field with begin, code "DOCVARIABLE Kunde" and end
                            // but no separate gets two runs inserted before the end run: a
                            // separate run and a result run. Both copy the end run's properties.
                            if (!f.separated) {
                                // A field without a result gets one before its end.
                                pugi::xml_node parent = run.parent();
                                pugi::xml_node sep = parent.insert_child_before("w:r", run);
                                if (pugi::xml_node rpr = firstRunProperties(run))
                                    sep.append_copy(rpr);
                                sep.append_child("w:fldChar").append_attribute("w:fldCharType") = "separate";
                                pugi::xml_node res = parent.insert_child_before("w:r", run);
                                if (pugi::xml_node rpr = firstRunProperties(run))
                                    res.append_copy(rpr);
                                f.texts.push_back(res.append_child("w:t"));
                            } else if (f.texts.empty()) {
                                pugi::xml_node res = run.parent().insert_child_before("w:r", run);
                                f.texts.push_back(res.append_child("w:t"));
                            }
                            setResult(f.texts, result(name));
                            ++here;
                        }
                    } else if (std::strcmp(c.name(), "w:instrText") == 0 && !stack.empty() && !stack.back().separated) {
                        stack.back().code += c.text().get();
                    } else if (std::strcmp(c.name(), "w:t") == 0 && !stack.empty() && stack.back().separated) {
                        stack.back().texts.push_back(c);
                    }
                }
            }
            if (here > 0)
                impl_->dirty.insert(partName);
            count += here;
        }
        return count;
    });
}

// Gives each picture's name from wp:docPr and its size from wp:extent; a missing value reads as 0.
std::vector<TDocxPicture> TDocxDocument::Pictures() const
{
    return impl_->Guard(std::vector<TDocxPicture>(), [&] {
        std::vector<TDocxPicture> out;
        for (pugi::xml_node d : impl_->Drawings()) {
            TDocxPicture p;
            pugi::xml_node frame = d.first_child(); // wp:inline or wp:anchor
            p.Name = frame.child("wp:docPr").attribute("name").value();
            p.Cx = frame.child("wp:extent").attribute("cx").as_llong();
            p.Cy = frame.child("wp:extent").attribute("cy").as_llong();
            out.push_back(p);
        }
        return out;
    });
}

// Accepts PNG, JPEG, GIF and BMP, recognised by their first bytes. The new image becomes its own
// media part with a new relationship and, if needed, a default content type. The drawing's first
// a:blip is pointed at it, and the earlier image part and relationship are left in the package.
bool TDocxDocument::ReplacePicture(std::size_t index, const std::string& image)
{
    return impl_->Guard(false, [&] {
        struct Format {
            const char* extension;
            const char* contentType;
        };
        Format format;
        switch (DetectImageKind(image)) {
        case TDocxImageKind::Png: format = {"png", "image/png"}; break;
        case TDocxImageKind::Jpeg: format = {"jpeg", "image/jpeg"}; break;
        case TDocxImageKind::Gif: format = {"gif", "image/gif"}; break;
        case TDocxImageKind::Bmp: format = {"bmp", "image/bmp"}; break;
        default: return false;
        }
        // Every check comes before the first change, so a false result leaves the document as it
        // was.
        const auto drawings = impl_->Drawings();
        if (index >= drawings.size())
            return false;
        pugi::xml_node blip =
            drawings[index].find_node([](pugi::xml_node n) { return std::strcmp(n.name(), "a:blip") == 0; });
        if (!blip)
            return false;
        const std::string media = impl_->NewMediaName(format.extension);
        impl_->package.SetPart("word/" + media, image);
        const std::string id = impl_->AddRelationship(ImageRelType, media);
        impl_->EnsureContentType(format.extension, format.contentType);
        // Removing r:link makes the picture embedded rather than linked to an outside file.
        blip.remove_attribute("r:link");
        if (!blip.attribute("r:embed"))
            blip.append_attribute("r:embed");
        blip.attribute("r:embed") = id.c_str();
        impl_->dirty.insert(DocumentPart);
        return true;
    });
}

// Puts a text run carrying the picture run's properties before that run, then removes the picture
// run along with anything else it holds.
bool TDocxDocument::ReplacePictureByText(std::size_t index, const std::string& text)
{
    return impl_->Guard(false, [&] {
        const auto drawings = impl_->Drawings();
        if (index >= drawings.size())
            return false;
        const pugi::xml_node run = runOfDrawing(drawings[index]);
        if (!run)
            return false;
        pugi::xml_node textRun = run.parent().insert_child_before("w:r", run);
        if (pugi::xml_node rpr = run.child("w:rPr"))
            textRun.append_copy(rpr);
        setRunText(textRun.append_child("w:t"), xmlText(text));
        run.parent().remove_child(run);
        impl_->dirty.insert(DocumentPart);
        return true;
    });
}

// The pictures after the removed one move down one index in the next call.
bool TDocxDocument::RemovePicture(std::size_t index)
{
    return impl_->Guard(false, [&] {
        const auto drawings = impl_->Drawings();
        if (index >= drawings.size())
            return false;
        pugi::xml_node d = drawings[index];
        // Its run goes with it, and with the run any fallback drawing beside it.
        const pugi::xml_node run = runOfDrawing(d);
        if (run)
            run.parent().remove_child(run);
        else
            d.parent().remove_child(d);
        impl_->dirty.insert(DocumentPart);
        return true;
    });
}

namespace {

// Relationship types whose targets MakePlainDocument removes.
constexpr const char* MacroRelTypes[] = {
    "http://schemas.microsoft.com/office/2006/relationships/vbaProject",
    "http://schemas.microsoft.com/office/2006/relationships/keyMapCustomizations",
    "http://schemas.microsoft.com/office/2006/relationships/attachedToolbars",
};
constexpr const char* MacroProjectType = "application/vnd.ms-office.vbaProject";
constexpr const char* DocumentMainType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

// The part a relationship of `source` names, or "" for an outside target.
std::string relationshipTarget(const std::string& source, pugi::xml_node relationship)
{
    // Examples with source word/document.xml: "vbaProject.bin" gives "word/vbaProject.bin",
    // "/word/x.bin" gives "word/x.bin", and "../customXml/item1.xml" gives "customXml/item1.xml".
    if (std::strcmp(relationship.attribute("TargetMode").value(), "External") == 0)
        return {};
    std::string target = relationship.attribute("Target").value();
    if (target.empty())
        return {};
    if (target[0] == '/')
        return target.substr(1);
    std::string folder = source.substr(0, source.rfind('/') + 1);
    // Each "../" drops one folder. Once at the package root, any further "../" stays in the name.
    while (target.starts_with("../") && !folder.empty()) {
        folder.pop_back();
        folder = folder.substr(0, folder.rfind('/') + 1);
        target = target.substr(3);
    }
    return folder + target;
}

// "word/vbaProject.bin" gives "word/_rels/vbaProject.bin.rels", and "a.xml" gives
// "_rels/a.xml.rels".
std::string relationshipsOf(const std::string& part)
{
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? "_rels/" + part + ".rels"
                                      : part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

} // namespace

// Removes the macro relationships of document.xml, the parts they name, those parts' own
// relationship parts and what they name, one level deep. It then tidies the content types: it
// drops overrides of removed parts, sets the document's main type, and drops a macro-project
// default that no remaining part needs. Returns the number of parts removed.
int TDocxDocument::MakePlainDocument()
{
    return impl_->Guard(0, [&] {
        std::set<std::string> gone;
        if (pugi::xml_document* rels = impl_->Part(DocumentRelsPart)) {
            pugi::xml_node root = rels->child("Relationships");
            for (pugi::xml_node r = root.first_child(), next; r; r = next) {
                next = r.next_sibling();
                const char* type = r.attribute("Type").value();
                if (std::none_of(std::begin(MacroRelTypes), std::end(MacroRelTypes),
                                 [&](const char* t) { return std::strcmp(t, type) == 0; }))
                    continue;
                if (const std::string target = relationshipTarget(DocumentPart, r); !target.empty())
                    gone.insert(target);
                root.remove_child(r);
                impl_->dirty.insert(DocumentRelsPart);
            }
        }
        // What the macro parts' own relationships name goes with them.
        for (const std::string& part : std::set<std::string>(gone)) {
            const std::string relsName = relationshipsOf(part);
            std::string bytes;
            if (impl_->package.LoadPart(relsName, bytes) != errOk)
                continue;
            gone.insert(relsName);
            pugi::xml_document own;
            // Parsed here directly, not through Part, so it is neither cached nor counted. When it
            // does not parse, only the relationship part itself goes.
            if (own.load_buffer(bytes.data(), bytes.size(), ParseFlags, pugi::encoding_utf8))
                for (pugi::xml_node r : own.child("Relationships").children("Relationship"))
                    if (const std::string target = relationshipTarget(part, r); !target.empty())
                        gone.insert(target);
        }
        int removed = 0;
        for (const std::string& part : gone)
            if (impl_->package.HasPart(part)) {
                impl_->package.RemovePart(part);
                ++removed;
            }
        pugi::xml_document* ct = impl_->Part(ContentTypesPart);
        if (!ct)
            return removed;
        pugi::xml_node types = ct->child("Types");
        // The parts that take their type from an extension's default.
        std::vector<std::string> byDefault;
        std::set<std::string> overridden;
        for (pugi::xml_node o : types.children("Override")) {
            std::string part = o.attribute("PartName").value();
            overridden.insert(part.starts_with("/") ? part.substr(1) : part);
        }
        for (const auto& name : impl_->package.PartNames())
            if (!overridden.count(name))
                byDefault.push_back(name);
        for (pugi::xml_node t = types.first_child(), next; t; t = next) {
            next = t.next_sibling();
            if (std::strcmp(t.name(), "Override") == 0) {
                std::string part = t.attribute("PartName").value();
                if (part.starts_with("/"))
                    part.erase(0, 1);
                if (gone.count(part)) {
                    types.remove_child(t);
                    impl_->dirty.insert(ContentTypesPart);
                } else if (part == DocumentPart && std::strcmp(t.attribute("ContentType").value(), DocumentMainType) != 0) {
                    t.attribute("ContentType") = DocumentMainType;
                    impl_->dirty.insert(ContentTypesPart);
                }
            } else if (std::strcmp(t.name(), "Default") == 0
                       && std::strcmp(t.attribute("ContentType").value(), MacroProjectType) == 0) {
                // For example, Extension "BIN" gives ".bin", which is matched against the
                // remaining parts' names case-insensitively.
                std::string extension = std::string(".") + t.attribute("Extension").value();
                std::transform(extension.begin(), extension.end(), extension.begin(), lowerAscii);
                if (std::none_of(byDefault.begin(), byDefault.end(),
                                 [&](const std::string& n) { return endsWithNoCase(n, extension); })) {
                    types.remove_child(t);
                    impl_->dirty.insert(ContentTypesPart);
                }
            }
        }
        return removed;
    });
}

// Order matters. Flush first puts the edited trees into the package and recounts them, then the
// package is composed, then the actual zip size is checked. bytes changes only on success.
int TDocxDocument::ToBytes(std::string& bytes, TDocxFailure& failure)
{
    if (const int rc = impl_->Flush(failure); rc != errOk)
        return rc;
    std::string out;
    if (const int rc = impl_->package.ToBytes(out, failure); rc != errOk)
        return rc;
    if (const int rc = impl_->CheckReopen(out.size(), failure); rc != errOk)
        return rc;
    bytes = std::move(out);
    return errOk;
}

int TDocxDocument::Save(const std::filesystem::path& file, TDocxFailure& failure)
{
    // Composing runs inside SaveComposed, so a refused document leaves no file, as the package's
    // own Save does.
    return TDocxPackage::SaveComposed(file, failure,
                                      [this](std::string& bytes, TDocxFailure& why) { return ToBytes(bytes, why); });
}

bool ReadPngInfo(const std::string& png, uint32_t& width, uint32_t& height, uint32_t& pixelsPerMetreX,
                 uint32_t& pixelsPerMetreY)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto be32 = [&](std::size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16)
               | (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    // 33 bytes is the signature plus a complete IHDR chunk, which must come first. Width and
    // height are read from its data, and zero for either is refused.
    if (png.size() < 33 || std::memcmp(png.data(), signature, 8) != 0 || png.compare(12, 4, "IHDR") != 0)
        return false;
    width = be32(16);
    height = be32(20);
    if (width == 0 || height == 0)
        return false;
    pixelsPerMetreX = pixelsPerMetreY = 0;
    // The resolution chunk must come before the image data.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const uint32_t len = be32(at);
        if (len > png.size() - at - 12)
            break;
        const std::string type = png.substr(at + 4, 4);
        if (type == "IDAT" || type == "IEND")
            break;
        // A pHYs unit of 1 means pixels per metre. Any other unit leaves the resolution at 0,
        // which AddPicture reads as 96 dpi.
        if (type == "pHYs" && len >= 9 && png[at + 16] == 1) {
            pixelsPerMetreX = be32(at + 8);
            pixelsPerMetreY = be32(at + 12);
        }
        at += 12 + len;
    }
    return true;
}

TDocxImageKind DetectImageKind(const std::string& bytes)
{
    if (bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0)
        return TDocxImageKind::Png;
    if (bytes.rfind("\xFF\xD8\xFF", 0) == 0)
        return TDocxImageKind::Jpeg;
    if (bytes.rfind("GIF87a", 0) == 0 || bytes.rfind("GIF89a", 0) == 0)
        return TDocxImageKind::Gif;
    // BMP needs more than its "BM" start.
    if (bytes.size() > 26 && bytes.rfind("BM", 0) == 0)
        return TDocxImageKind::Bmp;
    return TDocxImageKind::Unknown;
}

namespace {

void putBe32(std::string& s, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>((v >> shift) & 0xff);
}

// The checksum covers the type and the data, not the length.
void pngChunk(std::string& png, const char* type, const std::string& data)
{
    putBe32(png, static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    putBe32(png, static_cast<uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

} // namespace

// Makes an image of one grey value, 8 bits per pixel. A dpi above 0 adds a resolution: 300 dpi
// gives 11811.02 + 0.5, truncated to 11811, which ReadPngInfo's rounding turns back into 300.
// Returns an empty string when zlib fails.
std::string MakePlainPng(uint32_t width, uint32_t height, double dpi, uint8_t grey)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    putBe32(ihdr, width);
    putBe32(ihdr, height);
    ihdr += std::string("\x08\x00\x00\x00\x00", 5); // 8-bit grey, no interlace
    pngChunk(png, "IHDR", ihdr);
    if (dpi > 0) {
        std::string phys;
        const auto ppm = static_cast<uint32_t>(dpi / 0.0254 + 0.5);
        putBe32(phys, ppm);
        putBe32(phys, ppm);
        phys += '\x01'; // unit: metre
        pngChunk(png, "pHYs", phys);
    }
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (width + 1));
    // Each row starts with filter byte 0 followed by width bytes of grey.
    for (uint32_t y = 0; y < height; ++y) {
        raw += '\0'; // no filter
        raw.append(width, static_cast<char>(grey));
    }
    // compress writes the zlib stream that image data requires. The buffer is sized by
    // compressBound and cut to the actual length afterwards.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                 static_cast<uLong>(raw.size()))
        != Z_OK)
        return {};
    packed.resize(size);
    pngChunk(png, "IDAT", packed);
    pngChunk(png, "IEND", "");
    return png;
}

} // namespace kel
