/*
 * Turns a measurement file picked in a file dialog into a short text preview. PreviewDataFile
 * checks that the path is a regular file with a known extension and loads it through the caller's
 * loader into the caller's block. FillPreviewRows then asks the data module for the start, kind,
 * duration and channel caption texts and writes them into fixed rows. Every preview starts with
 * each row holding a single blank. The block is an output too, so it keeps whatever the loader put
 * there, even when the preview shows an error.
 */
#include "tdview/DataPreview.h"

#include "tddata/DataModul.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace kel {

namespace {

// Characters, not bytes: a caption with an umlaut must not close its row
// earlier than one without.
std::size_t characterCount(const std::string& utf8)
{
    // Only UTF-8 continuation bytes (10xxxxxx) are skipped, so each ASCII byte or lead byte counts
    // once; a two-byte umlaut adds one.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}

std::string lowerAscii(std::string s)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127, which a plain char
    // may hold as negative values.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string nameWithoutFolder(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

TDataPreview TDataPreview::Cleared()
{
    TDataPreview p;
    p.Values.fill(" ");
    return p;
}

std::string PreviewSelectionName(const std::string& dialogFileName)
{
    // Only the first pair of double quotes is removed, and anything after the closing quote is
    // dropped: "a.mfl" "b.mfl" gives a.mfl. An unclosed quote keeps the rest, so "a.mfl gives
    // a.mfl.
    const std::size_t first = dialogFileName.find('"');
    if (first == std::string::npos)
        return dialogFileName;
    const std::size_t second = dialogFileName.find('"', first + 1);
    const std::size_t end = second == std::string::npos ? dialogFileName.size() : second;
    return dialogFileName.substr(0, first) + dialogFileName.substr(first + 1, end - first - 1);
}

bool IsPreviewFileName(const std::string& fileName)
{
    const std::string name = nameWithoutFolder(fileName);
    // The extension comes from the name alone, so a dot in a folder never counts, and it is
    // compared case-insensitively: Run.MFL passes.
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    const std::string ext = lowerAscii(name.substr(dot));
    return ext == ".mfl" || ext == ".hhd" || ext == ".vmd" || ext == ".vlt";
}

void FillPreviewRows(const TMultiFileDataStru& block, const TDataModul& textSource, TDataPreview& preview)
{
    textSource.GetStartText(block, preview.Values[0]);
    textSource.GetMeasKindText(block, preview.Values[1]);
    textSource.GetDurationText(block, preview.Values[2]);

    // Rows from 3 on hold the channel captions and then the noise mark; writeRow keeps counting
    // past the end of Values, so surplus rows are dropped without error.
    std::size_t row = 3;
    auto writeRow = [&](const std::string& text) {
        if (row < preview.Values.size())
            preview.Values[row] = text;
        ++row;
    };
    const int32_t channels = block.FileCount > 0 ? std::clamp<int32_t>(block.Files[0].ChannelCount, 0, 6) : 0;
    std::string collected;
    for (int32_t c = 0; c < channels; ++c) {
        std::string caption;
        textSource.GetChannelCaption(c, block, caption);
        collected += caption + "  ";
        // A row is flushed only after its text has passed the width, so it can be longer than
        // PreviewChannelRowWidth by its last caption; the last channel flushes whatever remains.
        if (characterCount(collected) > PreviewChannelRowWidth || c == channels - 1) {
            writeRow(collected);
            collected.clear();
        }
    }
    if (block.AnyNoise)
        writeRow("Noise");
    preview.Comment = block.Comment;
}

TDataPreview PreviewDataFile(const std::string& fileName, const TPreviewLoader& loader,
                             const TDataModul& textSource, const TLangTable& texts, TMultiFileDataStru& block)
{
    TDataPreview preview = TDataPreview::Cleared();
    std::error_code ec;
    const auto status = std::filesystem::status(std::filesystem::path(fileName), ec);
    // Any failed check returns the cleared preview with an empty label and leaves the block
    // untouched.
    if (ec || !std::filesystem::is_regular_file(status) || !IsPreviewFileName(fileName) || !loader)
        return preview;

    preview.Label = nameWithoutFolder(fileName);
    // A nonzero loader result counts as failure; row 0 then shows language text 300 between
    // markers, while the label already shows the file name.
    if (loader(fileName, block) != 0) {
        preview.Values[0] = ">>> " + texts.text(300) + " <<<";
        return preview;
    }
    FillPreviewRows(block, textSource, preview);
    return preview;
}

} // namespace kel
