#pragma once
// The contents of the two result tables as plain text grids, built from a
// data block and the data module, so the windows (TKennValForm,
// TKBfKennValForm) only copy cells into their widgets.
//
// Grid: Cells[row][column], 8 columns: 0 the quantity caption, 1 its unit
// in brackets, 2..7 the channels in display order X1, Y1, Z1, X2, Y2, Z2
// (column 2 + TDataModul::DirectionToDisplayIndex of the direction code).
// Row 0 holds the channel captions (TDataModul::GetChannelCaption of the
// block's first file). Texts are UTF-8.
//
// Numbers: general format with 4 significant digits and the decimal
// separator given at construction, unless a row says otherwise.
//
// Tabs: a block that came from a data block file (MinutesEntered) gets the
// summary tab SummaryTabText and one tab per valid summed file, named by its
// file name; any other block gets no tabs. TabFiles gives the file index of
// each tab (-1 the summary), which is the index FillValues wants: files that
// are not valid have no tab, so the tab position alone does not name a file.
//
// Both tables move the data module's current file while they read (it is 0
// afterwards) and read its current file's measurement kind and channel
// count, as the windows always did. The data module and the cache layer are
// not owned and must outlive the table.

#include "instrument/Records.h"
#include "tddata/LanguModul.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class TDataModul;
class TRWBuf;

inline constexpr int KennValColCount = 8;
inline constexpr int KennValRowCount = 18;
inline constexpr const char* SummaryTabText = "   >> Summary  <<   ";

using TTableRow = std::array<std::string, KennValColCount>;
using TTableCells = std::vector<TTableRow>;

// The tab list shared by both tables.
struct TTableTabs {
    std::vector<std::string> Names;
    std::vector<int32_t> TabFiles;  // file index per tab, -1 the summary
    int32_t Selected = -1;          // -1 without tabs
    // The file index of a tab; false for a tab outside the list.
    bool FileOfTab(int32_t tab, int32_t& fileIndex) const;
    void Build(const TMultiFileDataStru& block);
};

// The characteristic values of a block: 18 rows, one column per channel,
// the daily exposure rows below.
//
// Rows by the block's standard code (NormCode), the kind of the block's
// first file and the regulation's VDV mode, as KennValRows
// (instrument/KennValRows.h) lists them with their quantities and formats:
//   standard 9: a_w, a_ws, its time, E_v, t_e (the EvMode rows);
//   kind 5 (building) under another standard: v_w, the peak and its time
//     (BuildingMode);
//   the velocity standards (DIN 4150-2, DIN 4150-3, ISO 4866, BS 7385-1):
//     the velocity rows v_w, MTVV ... in mm/s, without A(8) rows;
//   standard 7: the velocity rows for level data and for a file with a
//     velocity channel, else the acceleration rows without A(8) rows;
//   otherwise: a_w, MTVV, its time, VDV, VDV/(a_w*T^1/4), MTVV/a_w, crest
//     factor, hand-arm vector sum (row 8), z reduction (row 9) and the A(8)
//     rows 11..17.
// A row the table does not list stays empty, values included.
class TKennValTable {
public:
    explicit TKennValTable(TDataModul& data, const TLangTable& texts = langTable(), char decimalSeparator = ',');

    // Text 500 + seven blanks + the block's SetName.
    std::string Caption(const TMultiFileDataStru& block) const;
    // Tabs, captions and units; every value cell empty.
    void BuildRows(const TMultiFileDataStru& block);
    // The values of the summary (fileIndex -1) or of file 0..FileCount-1
    // into columns 2..7 (emptied first). Another index leaves the
    // columns empty.
    void FillValues(const TMultiFileDataStru& block, int32_t fileIndex);

    TTableCells Cells;   // always KennValRowCount rows
    TTableTabs Tabs;
    bool EvMode = false;       // standard code 9
    bool BuildingMode = false; // building kind (5) under another standard than 9

private:
    std::string Num(double value, int digits = 4) const;
    TDataModul& data_;
    const TLangTable& texts_;
    char sep_;
};

// The caption and unit columns (0 and 1) of TKennValTable's rows for a
// standard code and a measurement kind, as BuildRows writes them (cells get
// at least KennValRowCount rows; other cells stay). True for the building
// rows (BuildingMode). levelData: the block's first file holds level data;
// velocityChannels: that file has a velocity channel (KennValRows).
bool KennValCaptionRows(TTableCells& cells, uint8_t standard, TMeasKind kind, bool vdvMode,
                        const TLangTable& texts = langTable(), bool levelData = false,
                        bool velocityChannels = false);

// The rows a report template's table takes from the result table.
inline constexpr std::size_t ResultTableCaptionRows = 8;
// Captions and units of the result table's first ResultTableCaptionRows
// rows as the table shows them for the standard and kind, before any
// evaluation.
std::vector<std::array<std::string, 2>> ResultTableCaptionsFor(uint8_t standard, TMeasKind kind,
                                                                const TLangTable& texts = langTable());

// The KB-F values of a block evaluated with the KB weighting: rows 1
// "KBfmax" and 2 "KBftm", row 3 empty, then one row per 30-s cycle,
// captioned "KBft_" + file number (counting valid files from 1) + "_" +
// cycle number (from 1). The cycle values are read from the cache (kind 1,
// weighted, the file's mask key) into the data module's KB records. Every
// value in general format with 4 digits.
class TKBfKennValTable {
public:
    TKBfKennValTable(TDataModul& data, TRWBuf& rwBuf, const TLangTable& texts = langTable(),
                     char decimalSeparator = ',');

    // Text 504 + seven blanks + SetName + eight blanks + the start of file 0
    // as "dd.mm.yyyy  hh:nn:ss".
    std::string Caption(const TMultiFileDataStru& block) const;
    // Tabs (the tab of fileIndex selected, the summary for -1), the row
    // count and the captions of rows 1, 2 and the cycle rows.
    void BuildRows(const TMultiFileDataStru& block, int32_t fileIndex);
    // Channel captions and values of the summary (-1) or of one file. The
    // block's CurrentFile is moved through the files read; a file whose
    // cache cannot be selected is left out, the next one's cycles follow
    // directly. A channel whose KB data cannot be read, or of unit kind 4,
    // keeps empty cells.
    void FillValues(TMultiFileDataStru& block, int32_t fileIndex);

    // At least 4 + the cycle count of channel 0; more when the captions or
    // the values of the files need more rows, so no value is cut off.
    TTableCells Cells;
    TTableTabs Tabs;

private:
    void EnsureRows(std::size_t rows);
    std::string Num(double value) const;
    TDataModul& data_;
    TRWBuf& rwBuf_;
    const TLangTable& texts_;
    char sep_;
};

} // namespace kel
