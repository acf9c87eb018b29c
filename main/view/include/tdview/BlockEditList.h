#pragma once
// What the data block editor decides, without widgets: the two lists of
// measurement files (available on the left, chosen in block order on the
// right), the effect of every arrow and order button, the exposure minutes
// per chosen file, the summary shown under the lists, the checks before a
// block is accepted and the entries written for it. The Qt form shows the
// rows and forwards clicks here.
//
// Files come in chains (a recording and its continuation files). A chain is
// one row; its records sit together in SourceInfos and every record carries
// the index of the chain's first record in TMeasFileInfo.ChainFirstIndex.
// The chain's exposure minutes live in the first record's ExposureMinutes;
// the other records of the chain carry 0.

#include "instrument/Records.h"
#include "tddata/DataBlockFile.h"
#include "tddata/LanguModul.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

// One row of either list.
struct TBlockEditRow {
    int32_t First = 0;          // index in SourceInfos of the chain's first record
    std::string Caption;        // the first file's name
    std::string StartText;
    std::string DurationText;
    std::string ChannelText;    // direction names, each followed by a blank
    bool Selected = false;
};

// Totals of the chosen chains (UpdateBlockSummary).
struct TBlockEditSummary {
    double TotalSeconds = 0.0;  // sum of Duration over the chosen records, s
    int64_t Minutes = 0;        // sum of the chosen records' exposure minutes
    int32_t RecordCount = 0;    // chosen records (files), not rows
    bool ChannelsEqual = true;
};

class TBlockEditList {
public:
    // The most records a block can hold.
    static constexpr int32_t MaxRecords = MaxBlockEntries;

    // Minutes a chain of totalSeconds starts with: Round((s + 30) / 60),
    // halves to even (29 s give 1, 90 s give 2, 150 s give 3).
    static int32_t ChainMinutes(double totalSeconds);

    // Empties both lists and both record lists; the left list sorts again.
    void Clear();

    // Appends a chain (chain[0] is the first file) as a row of the left
    // list, sorted by caption while that list sorts. The first record gets
    // ChainMinutes(totalSeconds), the others 0. Returns the row's First, or
    // -1 (nothing changed) for an empty chain.
    int32_t AddChain(const std::vector<TMeasFileInfo>& chain, double totalSeconds, const std::string& startText,
                     const std::string& durationText, const std::string& channelText);

    // Loads one file with its continuation files into block; 0 on success.
    using TChainLoader = std::function<int(const std::string& path, TMultiFileDataStru& block)>;
    // The start, duration and channel texts of a loaded chain's row.
    using TChainTexts = std::function<void(const TMultiFileDataStru& block, std::string& start,
                                           std::string& duration, std::string& channels)>;

    // Clear, then every regular file of folder whose extension is ".vmd"
    // or ".hhd" (any case), in name order, except the continuation files of
    // a chain listed, loaded with load: a chain that fails to
    // load or whose first file's kind does not fit mode (0: kinds 0 and 3,
    // 1: kinds 1 and 4; kinds 2 and 5 never) is left out without a message.
    // Returns the number of rows; -9 when folder cannot be listed.
    int ScanDirectory(const std::string& folder, int mode, const TChainLoader& load, const TChainTexts& texts);

    // Moves every selected row of one list to the end of the other, in list
    // order; the receiving list no longer sorts. Moved rows stay selected.
    void MoveSelected(bool toRight);
    // ">>" and "<<": selects every row of the list, then moves them.
    void MoveAll(bool toRight);
    // Selects only the row index of a list (out of range: nothing selected).
    void SelectOnly(bool right, int index);

    // Selects the first left row whose caption equals name exactly, sets its
    // minutes and moves it right. False (nothing changed) when not listed.
    bool PreselectByName(const std::string& name, int32_t minutes);

    // "Up" (delta -1) and "Dn" (+1) on the right row index: exchanges it
    // with its neighbour and selects only the neighbour position. Returns
    // the new current index, or -1 (nothing changed) at the list's end or
    // for an index outside the list.
    int MoveRow(int index, int delta);

    // The minutes of the right row index (its chain's first record); -1 for
    // an index outside the list.
    int32_t RowMinutes(int index) const;
    // Sets them; false for an index outside the list or minutes outside
    // 0..65535 (the range an entry stores).
    bool SetRowMinutes(int index, int32_t minutes);

    // Rebuilds SelectedInfos from the right rows in order and sums them.
    // Channels are equal when every chosen record's axis mask equals that
    // of the first.
    TBlockEditSummary UpdateBlockSummary(const std::function<uint8_t(const TMeasFileInfo&)>& axisMask);

    // The memo lines for a summary; durationText is the total formatted.
    static std::vector<std::string> SummaryLines(const TBlockEditSummary& s, const std::string& durationText,
                                                 const TLangTable& texts = langTable());

    // Before "Übernehmen": 0 when the block can be accepted; -4 for no
    // chosen record or more than MaxRecords; -1 for differing channels.
    static int CheckAccept(const TBlockEditSummary& s);

    // The block's entries, one per record of SelectedInfos (call
    // UpdateBlockSummary first), and header Kind := blockMode (1 whole-body, 0
    // hand-arm), TotalSeconds and FileCount. The Comment is left alone.
    void ToEntries(int blockMode, TDataBlockHeader& header, TMeasFileNameList& list) const;

    // The window's caption: text 270 and the block file's name when that
    // file exists, else text 271 ("<neu>").
    static std::string Caption(const std::string& fileName, bool exists, const TLangTable& texts = langTable());
    // The kind combo box (0 "Ganzkörper", 1 "Hand-Arm") of a measurement
    // kind, and the block mode (1 whole-body, 0 hand-arm) of a combo index.
    static int ComboIndexOfKind(int kind);
    static int BlockModeOfCombo(int index);
    // The error box of "Übernehmen" with more records than a block holds.
    static std::string TooManyText(int32_t count, const TLangTable& texts = langTable());
    // The accepted block file: the editor's folder and the name's file part.
    static std::string BlockFileName(const std::string& directory, const std::string& name);

    const std::vector<TBlockEditRow>& Rows(bool right) const { return right ? Selection : Source; }
    std::vector<TBlockEditRow>& Rows(bool right) { return right ? Selection : Source; }

    std::vector<TMeasFileInfo> SourceInfos;
    std::vector<TMeasFileInfo> SelectedInfos;
    std::vector<TBlockEditRow> Source;
    std::vector<TBlockEditRow> Selection;
    bool SourceSorted = true;
};

} // namespace kel
