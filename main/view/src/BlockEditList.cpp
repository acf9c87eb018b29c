/*
 * Keeps the two lists of a block editor: the source rows, one per measurement chain found in a
 * folder, and the selected rows that will form the block. Both list rows, and each row points
 * through its First index into SourceInfos, where a chain's files lie one after another and share
 * that index. ScanDirectory fills the source; MoveSelected, MoveAll, PreselectByName and MoveRow
 * shift rows between and within the lists. UpdateBlockSummary then rebuilds SelectedInfos in
 * selection order, and ToEntries turns that into the block's file list, so ToEntries reflects the
 * last summary, not later moves.
 */
#include "tdview/BlockEditList.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

namespace kel {
namespace {

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// Adding 30 before dividing by 60 and rounding means about half a minute or more counts as a whole
// minute: 29 s gives 59 / 60 = 0.98, so 1. 90 s gives 2.0, so 2. An exact half rounds to even: 60
// s gives 90 / 60 = 1.5, so 2.
int32_t TBlockEditList::ChainMinutes(double totalSeconds)
{
    // nearbyint under the default rounding mode rounds halves to even.
    return static_cast<int32_t>(std::nearbyint((totalSeconds + 30.0) / 60.0));
}

// Starts a new scan; an empty source counts as sorted, so AddChain inserts by caption again.
void TBlockEditList::Clear()
{
    SourceInfos.clear();
    SelectedInfos.clear();
    Source.clear();
    Selection.clear();
    SourceSorted = true;
}

// Returns the index in SourceInfos of the chain's first file, or -1 for an empty chain.
int32_t TBlockEditList::AddChain(const std::vector<TMeasFileInfo>& chain, double totalSeconds,
                                 const std::string& startText, const std::string& durationText,
                                 const std::string& channelText)
{
    if (chain.empty())
        return -1;
    const auto first = static_cast<int32_t>(SourceInfos.size());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        TMeasFileInfo info = chain[i];
        info.ChainFirstIndex = first;
        // The chain's exposure minutes live on its first file only; the other files carry 0, so
        // summing over all files counts them once.
        info.ExposureMinutes = i == 0 ? ChainMinutes(totalSeconds) : 0;
        SourceInfos.push_back(std::move(info));
    }
    TBlockEditRow row{first, chain[0].FileName, startText, durationText, channelText, false};
    auto at = Source.end();
    // upper_bound puts a row after any rows of equal caption. Once rows have been moved back from
    // the selection, the source is no longer in order and new rows are only appended.
    if (SourceSorted)
        at = std::upper_bound(Source.begin(), Source.end(), row,
                              [](const TBlockEditRow& a, const TBlockEditRow& b) { return a.Caption < b.Caption; });
    Source.insert(at, std::move(row));
    return first;
}

// Returns the number of source rows, or -9 when the folder cannot be opened; a failure partway
// through the listing keeps the files found so far.
int TBlockEditList::ScanDirectory(const std::string& folder, int mode, const TChainLoader& load,
                                  const TChainTexts& texts)
{
    Clear();
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec)
        return -9;
    std::vector<fs::path> files;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const std::string ext = lowerCase(it->path().extension().string());
        // The extension test ignores case, so ".VMD" counts as well.
        if ((ext == ".vmd" || ext == ".hhd") && it->is_regular_file(ec))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    struct TLoaded {
        std::vector<TMeasFileInfo> Chain;
        double Seconds;
        std::string Start, Duration, Channels;
    };
    std::vector<TLoaded> loaded;
    // Continuation files of an older recording are listed in their chain,
    // not as rows of their own.
    std::set<std::string> continuations;
    // The block is large; one scratch copy serves every file.
    auto block = std::make_unique<TMultiFileDataStru>();
    // Chains are added only after every file is loaded, because a continuation file may sort
    // before the first file of its own chain.
    for (const auto& path : files) {
        *block = TMultiFileDataStru{};
        if (!load || load(path.string(), *block) != 0 || block->FileCount < 1)
            continue;
        const TMeasKind kind = block->Files[0].MeasKind;
        // Mode 1 takes kinds 1 and 4; any other mode takes kinds 0 and 3. Files of other kinds,
        // files the loader refuses and files with no records are skipped.
        const bool fits = mode == 1 ? (kind == 1 || kind == 4) : (kind == 0 || kind == 3);
        if (!fits)
            continue;
        TLoaded l;
        if (texts)
            texts(*block, l.Start, l.Duration, l.Channels);
        // Never copies more records than the block can hold, even when FileCount says more.
        const int n = std::min<int>(block->FileCount, TMultiFileDataStru::FileCapacity);
        l.Chain.assign(block->Files.begin(), block->Files.begin() + n);
        for (int i = 1; i < n; ++i)
            continuations.insert(lowerCase(l.Chain[static_cast<std::size_t>(i)].FileName));
        l.Seconds = block->TotalDuration;
        loaded.push_back(std::move(l));
    }
    for (const auto& l : loaded)
        if (!continuations.contains(lowerCase(l.Chain[0].FileName)))
            AddChain(l.Chain, l.Seconds, l.Start, l.Duration, l.Channels);
    return static_cast<int>(Source.size());
}

// Selected rows are appended to the end of the other list in their current order and keep their
// Selected flag.
void TBlockEditList::MoveSelected(bool toRight)
{
    auto& from = Rows(!toRight);
    auto& to = Rows(toRight);
    std::vector<TBlockEditRow> kept;
    for (auto& row : from) {
        if (row.Selected)
            to.push_back(row);
        else
            kept.push_back(row);
    }
    from = std::move(kept);
    if (!toRight)
        SourceSorted = false;
}

void TBlockEditList::MoveAll(bool toRight)
{
    for (auto& row : Rows(!toRight))
        row.Selected = true;
    MoveSelected(toRight);
}

// An index outside the list clears every selection in it.
void TBlockEditList::SelectOnly(bool right, int index)
{
    auto& rows = Rows(right);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].Selected = static_cast<int>(i) == index;
}

// Only the first row whose caption matches exactly is taken. Its minutes go to the chain's first
// file, and SelectOnly leaves it as the only selected source row, so only it moves.
bool TBlockEditList::PreselectByName(const std::string& name, int32_t minutes)
{
    const auto it = std::find_if(Source.begin(), Source.end(), [&](const TBlockEditRow& r) { return r.Caption == name; });
    if (it == Source.end())
        return false;
    SourceInfos[static_cast<std::size_t>(it->First)].ExposureMinutes = minutes;
    SelectOnly(false, static_cast<int>(it - Source.begin()));
    MoveSelected(true);
    return true;
}

// delta may be any distance; the row swaps places with the one at index + delta. Returns the new
// index, or -1 when either index is outside the selection.
int TBlockEditList::MoveRow(int index, int delta)
{
    const int other = index + delta;
    const int n = static_cast<int>(Selection.size());
    if (index < 0 || index >= n || other < 0 || other >= n)
        return -1;
    std::swap(Selection[static_cast<std::size_t>(index)], Selection[static_cast<std::size_t>(other)]);
    SelectOnly(true, other);
    return other;
}

int32_t TBlockEditList::RowMinutes(int index) const
{
    if (index < 0 || index >= static_cast<int>(Selection.size()))
        return -1;
    return SourceInfos[static_cast<std::size_t>(Selection[static_cast<std::size_t>(index)].First)].ExposureMinutes;
}

// Minutes are limited to 0..65535 because ToEntries stores them in 16 bits.
bool TBlockEditList::SetRowMinutes(int index, int32_t minutes)
{
    if (index < 0 || index >= static_cast<int>(Selection.size()) || minutes < 0 || minutes > 65535)
        return false;
    SourceInfos[static_cast<std::size_t>(Selection[static_cast<std::size_t>(index)].First)].ExposureMinutes = minutes;
    return true;
}

// The walk from row.First stops at the first file of another chain, which relies on AddChain
// storing each chain contiguously. RecordCount counts files, not rows. Channels are judged equal
// only when every file's mask matches the first file's; without axisMask all masks are 0.
TBlockEditSummary TBlockEditList::UpdateBlockSummary(const std::function<uint8_t(const TMeasFileInfo&)>& axisMask)
{
    TBlockEditSummary s;
    SelectedInfos.clear();
    bool haveFirst = false;
    uint8_t firstMask = 0;
    for (const auto& row : Selection) {
        for (auto i = static_cast<std::size_t>(row.First); i < SourceInfos.size(); ++i) {
            const TMeasFileInfo& info = SourceInfos[i];
            if (info.ChainFirstIndex != row.First)
                break;
            SelectedInfos.push_back(info);
            s.TotalSeconds += info.Duration;
            s.Minutes += info.ExposureMinutes;
            const uint8_t mask = axisMask ? axisMask(info) : 0;
            if (!haveFirst) {
                firstMask = mask;
                haveFirst = true;
            } else if (mask != firstMask) {
                s.ChannelsEqual = false;
            }
        }
    }
    s.RecordCount = static_cast<int32_t>(SelectedInfos.size());
    return s;
}

// Returns two lines: duration, then either the unequal-channels warning or the minutes. A third
// line is added only when there are more than MaxRecords files.
std::vector<std::string> TBlockEditList::SummaryLines(const TBlockEditSummary& s, const std::string& durationText,
                                                      const TLangTable& texts)
{
    std::vector<std::string> lines;
    lines.push_back(texts.text(292) + "  " + durationText);
    if (!s.ChannelsEqual)
        lines.push_back("  !!! " + texts.text(293) + "!!!");
    else
        lines.push_back(texts.text(294) + "   " + std::to_string(s.Minutes) + " min");
    if (s.RecordCount > MaxRecords)
        lines.push_back(texts.text(305) + "   " + std::to_string(s.RecordCount) + " (max. " +
                        std::to_string(MaxRecords) + ")");
    return lines;
}

// The count is checked first: -4 for no files or more than MaxRecords, then -1 for unequal
// channels, else 0.
int TBlockEditList::CheckAccept(const TBlockEditSummary& s)
{
    if (s.RecordCount < 1 || s.RecordCount > MaxRecords)
        return -4;
    return s.ChannelsEqual ? 0 : -1;
}

void TBlockEditList::ToEntries(int blockMode, TDataBlockHeader& header, TMeasFileNameList& list) const
{
    list.clear();
    double total = 0.0;
    for (const auto& info : SelectedInfos) {
        TMeasFileNameEntry e;
        e.FileName = info.FileName;
        e.FileId = info.HeaderCrc;
        e.Active = info.Valid ? 1 : 0;
        e.Masked = info.MaskOn ? 1 : 0;
        // The clamp keeps any out-of-range minutes within the 16-bit field instead of wrapping.
        e.ExposureMinutes = static_cast<uint16_t>(std::clamp<int32_t>(info.ExposureMinutes, 0, 65535));
        list.push_back(std::move(e));
        total += info.Duration;
    }
    header.Kind = blockMode == 1 ? 1 : 0;
    header.TotalSeconds = total;
    header.FileCount = static_cast<int32_t>(list.size());
}

} // namespace kel

namespace kel {

std::string TBlockEditList::Caption(const std::string& fileName, bool exists, const TLangTable& texts)
{
    if (exists)
        return texts.text(270) + ":    " + std::filesystem::path(fileName).filename().string();
    return texts.text(271) + "  ";
}

int TBlockEditList::ComboIndexOfKind(int kind)
{
    // Kinds 0 and 3 map to entry 1, which BlockModeOfCombo turns back into mode 0, the mode whose
    // scan accepts those kinds.
    return kind == 0 || kind == 3 ? 1 : 0;
}

int TBlockEditList::BlockModeOfCombo(int index)
{
    return index == 1 ? 0 : 1;
}

std::string TBlockEditList::TooManyText(int32_t count, const TLangTable& texts)
{
    return texts.text(305) + "   " + std::to_string(count) + "   (max. " + std::to_string(MaxRecords) + ")";
}

// The directory is joined by plain concatenation, so it must end in a separator. Any folder part
// of name is dropped.
std::string TBlockEditList::BlockFileName(const std::string& directory, const std::string& name)
{
    return directory + std::filesystem::path(name).filename().string();
}

} // namespace kel
