/*
 * Path and name rules for file dialogs. They derive folders, compare names without regard to
 * letter case, decide whether a chosen file may leave a preset folder, and build the message and
 * filter strings for project files. PresetFolderOf makes the preset absolute and normalized and
 * then passes it through FolderOfFileName. FolderChoiceAllowed passes the chosen file through the
 * same function, so both sides are formatted alike before the exact comparison.
 */
#include "tdview/FileDialogRules.h"

#include "tddata/Utility.h"

#include <cstddef>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kel {

namespace {

// Code points of a UTF-8 text; a byte that starts no valid sequence stands
// for itself (as U+DC00 + byte), so damaged names still compare exactly.
std::vector<char32_t> codePoints(const std::string& s)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<uint8_t>(s[i]);
        // The lead byte sets the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
        // 11110xxx four. A continuation byte or any other lead gives 0, which counts as invalid.
        const int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= s.size();
        char32_t cp = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; valid && k < length; ++k) {
            const auto c = static_cast<uint8_t>(s[i + static_cast<std::size_t>(k)]);
            // Each following byte must be 10xxxxxx. Its low six bits are appended, so C3 A9 gives
            // (0x03 << 6) | 0x29 = U+00E9.
            valid = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!valid) {
            // Only the lead byte is consumed. The next byte is then tried as a start of its own.
            out.push_back(0xDC00 + b);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

char32_t foldCase(char32_t c)
{
    // Folds only ASCII capitals and U+00C0..U+00DE except U+00D7, by adding 32, so U+00C4 becomes
    // U+00E4. Letters of other scripts must match exactly.
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    return c;
}

} // namespace

std::string FolderOfFileName(const std::string& fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    // Takes the text up to and including the last '/', or an empty text, and passes it through
    // TUtility::AddTrailingBackslash.
    return TUtility::AddTrailingBackslash(slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1));
}

std::string PresetFolderOf(const std::string& fileName)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(fileName), ec);
    // If the path cannot be made absolute, the name is used as given, without normalization.
    return FolderOfFileName(ec ? fileName : absolute.lexically_normal().string());
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b)
{
    const auto ca = codePoints(a);
    const auto cb = codePoints(b);
    // Texts of different code point length never match, even when folding would make them look
    // alike.
    if (ca.size() != cb.size())
        return false;
    for (std::size_t i = 0; i < ca.size(); ++i)
        if (foldCase(ca[i]) != foldCase(cb[i]))
            return false;
    return true;
}

bool FolderChoiceAllowed(const std::string& chosenFile, const std::string& presetFolder, bool allowOtherFolder)
{
    // Folders differing in letter case are different folders here.
    return allowOtherFolder || FolderOfFileName(chosenFile) == presetFolder;
}

std::string FolderChangeMessage(const TLangTable& texts, const std::string& presetLabel,
                                const std::string& presetFolder)
{
    // Text 250, a CRLF line break, then "label = folder".
    return texts.text(250) + "\r\n" + presetLabel + " = " + presetFolder;
}

std::string ProjectDefaultExt(uint8_t kind)
{
    // Only project and template kinds have an extension; any other kind gives an empty one.
    switch (kind) {
    case pfkProject: return "spj";
    case pfkTemplate: return "pvd";
    default: return {};
    }
}

std::string ProjectFilter(uint8_t kind, const TLangTable& texts)
{
    const std::string ext = ProjectDefaultExt(kind);
    if (ext.empty())
        return {};
    const std::string description = texts.text(kind == pfkProject ? 252 : 253);
    // For a project this gives the description followed by " (*.spj)|*.spj"; kinds without an
    // extension get an empty filter.
    return description + " (*" + "." + ext + ")|*" + "." + ext;
}

} // namespace kel
