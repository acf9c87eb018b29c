/*
 * Fills string grids of characteristic values for a block of measurement files. TTableTabs lists a
 * summary tab and one tab per valid summed file and maps each tab to a file index, with -1 for the
 * summary. TKennValTable builds caption and unit columns in BuildRows, then FillValues writes one
 * tab's channel and exposure values into the value columns. TKBfKennValTable does the same for
 * KB-F rows, reading cycle values through the read buffer. While filling, both switch the data
 * module's current file and set it back to file 0 before returning.
 */
#include "tdview/KennValTable.h"

#include "instrument/KennValRows.h"
#include "support/Format.h"
#include "tddata/DataModul.h"
#include "tddata/RWBuf.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

constexpr int kTextKennwerte = 500;
constexpr int kTextKBfCaption = 504;

// Column 0 holds captions, column 1 units, and channel values start at column 2.
constexpr int kFirstValueColumn = 2;
constexpr int kMaxFiles = TMultiFileDataStru::FileCapacity;

// Channels in display order; the data module gives 6 for a code without a
// display place.
int ColumnOfDirection(uint8_t direction)
{
    // Display index 0 gives column 2; the index 6 for a code without a display place gives column
    // 8.
    return kFirstValueColumn + TDataModul::DirectionToDisplayIndex(direction);
}

// Keeps a channel count within 0..6.
int ClampedChannelCount(int32_t n) { return std::clamp<int32_t>(n, 0, 6); }

void Clear(TTableCells& cells, std::size_t rows)
{
    // Replaces every row with an empty row and sets the row count exactly.
    cells.assign(rows, TTableRow{});
}

} // namespace

bool TTableTabs::FileOfTab(int32_t tab, int32_t& fileIndex) const
{
    // An out-of-range tab returns false and leaves fileIndex unchanged. The summary tab yields -1.
    if (tab < 0 || static_cast<std::size_t>(tab) >= TabFiles.size())
        return false;
    fileIndex = TabFiles[static_cast<std::size_t>(tab)];
    return true;
}

void TTableTabs::Build(const TMultiFileDataStru& block)
{
    Names.clear();
    TabFiles.clear();
    Selected = -1;
    // Without entered minutes there are no tabs and Selected stays -1.
    if (!block.MinutesEntered)
        return;
    Names.emplace_back(SummaryTabText);
    TabFiles.push_back(-1);
    // Only the first FilesSummed files are considered, and invalid ones are skipped. With
    // FilesSummed 3 and file 1 invalid, the tabs map to -1, 0 and 2.
    const int summed = std::clamp<int32_t>(block.FilesSummed, 0, kMaxFiles);
    for (int p = 0; p < summed; ++p) {
        const TMeasFileInfo& file = block.Files[static_cast<std::size_t>(p)];
        if (!file.Valid)
            continue;
        Names.push_back(file.FileName);
        TabFiles.push_back(p);
    }
    Selected = 0;
}

// ---- result table ----

TKennValTable::TKennValTable(TDataModul& data, const TLangTable& texts, char decimalSeparator)
    : Cells(KennValRowCount), data_(data), texts_(texts), sep_(decimalSeparator)
{
}

std::string TKennValTable::Num(double value, int digits) const
{
    return FloatToStrF(value, TFloatFormat::ffGeneral, digits, 0, sep_);
}

std::string TKennValTable::Caption(const TMultiFileDataStru& block) const
{
    return texts_.text(kTextKennwerte) + "       " + block.SetName;
}

bool KennValCaptionRows(TTableCells& cells, uint8_t standard, TMeasKind kind, bool vdvMode, const TLangTable& texts,
                        bool levelData, bool velocityChannels)
{
    // Grows the grid to KennValRowCount but never shrinks it. Only rows named by KennValRows get a
    // caption and unit; a CaptionText of 0 passes an empty text.
    if (cells.size() < KennValRowCount)
        cells.resize(KennValRowCount);
    for (const TKennValRow& row : KennValRows(standard, kind, vdvMode, levelData, velocityChannels)) {
        TTableRow& r = cells[static_cast<std::size_t>(row.Row)];
        r[0] = KennValCaption(row, row.CaptionText ? texts.text(row.CaptionText) : std::string());
        r[1] = row.Unit;
    }
    return KennValBuildingRows(standard, kind);
}

std::vector<std::array<std::string, 2>> ResultTableCaptionsFor(uint8_t standard, TMeasKind kind,
                                                                const TLangTable& texts)
{
    TTableCells cells(KennValRowCount);
    // Captions here assume VDV mode off and take the other flags' defaults.
    KennValCaptionRows(cells, standard, kind, false, texts);
    std::vector<std::array<std::string, 2>> captions;
    for (std::size_t r = 0; r < ResultTableCaptionRows; ++r)
        captions.push_back({cells[r][0], cells[r][1]});
    return captions;
}

void TKennValTable::BuildRows(const TMultiFileDataStru& block)
{
    const uint8_t standard = block.NormCode;
    const TMeasKind kind = data_.GetMeasKind();
    // Order matters: the tabs are rebuilt and the grid cleared before the caption rows are
    // written. BuildingMode keeps what KennValCaptionRows returns.
    EvMode = KennValEvRows(standard);
    Tabs.Build(block);
    Clear(Cells, KennValRowCount);
    BuildingMode = KennValCaptionRows(Cells, standard, kind, block.A8.VdvMode, texts_, block.Files[0].IsLongTimeFile,
                                      KennValHasVelocityChannel(block.Files[0]));
}

void TKennValTable::FillValues(const TMultiFileDataStru& block, int32_t fileIndex)
{
    if (Cells.size() != KennValRowCount)
        Clear(Cells, KennValRowCount);
    data_.SetCurrentFile(0);
    // The row layout and the channel count are read while file 0 is current, so they follow the
    // first file. The chosen file's own kind, read below, formats the channel cells.
    const TMeasKind rowsKind = data_.GetMeasKind();
    const int n = ClampedChannelCount(data_.GetChannelCount());

    // Clears the value columns so that no values from a previously shown tab remain. Captions and
    // units stay.
    for (TTableRow& r : Cells)
        std::fill(r.begin() + kFirstValueColumn, r.end(), std::string());

    const TChanInfoList* list = nullptr;
    const TA8Data* a8 = nullptr;
    // -1 takes the block's sums. An index within min(FileCount, capacity) takes that file and
    // makes it current. Any other index returns with the value columns empty.
    if (fileIndex == -1) {
        list = &block.SumChanInfo;
        a8 = &block.A8;
    } else if (fileIndex >= 0 && fileIndex < std::min(block.FileCount, kMaxFiles)) {
        const TMeasFileInfo& file = block.Files[static_cast<std::size_t>(fileIndex)];
        list = &file.ChanInfo;
        a8 = &file.A8;
        data_.SetCurrentFile(fileIndex);
    } else {
        return;
    }
    const TMeasKind kind = data_.GetMeasKind();

    const auto cell = [this](int r, int c) -> std::string& {
        return Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    };

    // A file's own record never carries the regulation's mode (the file
    // evaluation leaves it off), so the rows follow the block's record.
    const std::vector<TKennValRow> rows =
        KennValRows(block.NormCode, rowsKind, block.A8.VdvMode, block.Files[0].IsLongTimeFile,
                    KennValHasVelocityChannel(block.Files[0]));
    for (int i = 0; i < n; ++i) {
        const TChanInfoStru& ch = (*list)[static_cast<std::size_t>(i)];
        // A channel's column comes from its direction code, not its position in the list.
        const int c = ColumnOfDirection(ch.Direction);
        // A channel without a display place would land beyond the grid or
        // on another channel's column; it is not shown.
        if (c >= KennValColCount)
            continue;
        // Row 0 of the channel's column receives the channel caption.
        data_.GetChannelCaption(i, block, cell(0, c));
        for (const TKennValRow& row : rows)
            if (IsChannelQuantity(row.Quantity))
                cell(row.Row, c) = ChannelCellText(row, ch, kind, sep_);
    }

    // Exposure rows need an entered exposure and at least one sensor.
    const bool exposure = a8->ExposureEntered && (a8->SensorPresent[0] || a8->SensorPresent[1]);
    // A file shows its stored minutes; the summary shows rounded block seconds, so 1800 s shows
    // 30.
    const int64_t minutes = fileIndex >= 0 ? block.Files[static_cast<std::size_t>(fileIndex)].ExposureMinutes
                                           : Round(block.ExposureTime / 60.0);
    for (const TKennValRow& row : rows) {
        switch (row.Quantity) {
        // Vector sum and reduction are written even without an exposure, into columns 3 and 2.
        case TKennQuantity::VectorSum: cell(row.Row, 3) = ExposureCellText(row.Quantity, *a8, 0, 0, sep_); break;
        case TKennQuantity::Reduction: cell(row.Row, 2) = ExposureCellText(row.Quantity, *a8, 0, 0, sep_); break;
        case TKennQuantity::NormName:
            // The regulation is the block's; a file's record names none.
            if (exposure)
                cell(row.Row, 2) = block.A8.NormName;
            break;
        case TKennQuantity::ExposureMinutes:
            if (exposure)
                cell(row.Row, 2) = ExposureCellText(row.Quantity, *a8, 0, minutes, sep_);
            break;
        // The remaining non-channel quantities go to column 3 for sensor 0 and column 6 for sensor
        // 1, only for sensors present.
        default:
            if (!exposure || IsChannelQuantity(row.Quantity))
                break;
            for (int s = 0; s < 2; ++s)
                if (a8->SensorPresent[static_cast<std::size_t>(s)])
                    cell(row.Row, s == 0 ? 3 : 6) = ExposureCellText(row.Quantity, *a8, s, minutes, sep_);
        }
    }
    data_.SetCurrentFile(0);
}

// ---- KB-F table ----

TKBfKennValTable::TKBfKennValTable(TDataModul& data, TRWBuf& rwBuf, const TLangTable& texts, char decimalSeparator)
    : data_(data), rwBuf_(rwBuf), texts_(texts), sep_(decimalSeparator)
{
}

std::string TKBfKennValTable::Num(double value) const
{
    // KB-F values use four significant digits.
    return FloatToStrF(value, TFloatFormat::ffGeneral, 4, 0, sep_);
}

std::string TKBfKennValTable::Caption(const TMultiFileDataStru& block) const
{
    // The date and time are the first file's start time.
    return texts_.text(kTextKBfCaption) + "       " + block.SetName + "        " +
           FormatDateTime("dd.mm.yyyy  hh:nn:ss", block.Files[0].StartTime);
}

void TKBfKennValTable::EnsureRows(std::size_t rows)
{
    // Only ever grows the grid.
    if (Cells.size() < rows)
        Cells.resize(rows);
}

void TKBfKennValTable::BuildRows(const TMultiFileDataStru& block, int32_t fileIndex)
{
    Tabs.Build(block);
    // Selects the tab that shows fileIndex. If none matches, Selected stays where Build left it, 0
    // or -1.
    for (std::size_t t = 0; t < Tabs.TabFiles.size(); ++t)
        if (Tabs.TabFiles[t] == fileIndex)
            Tabs.Selected = static_cast<int32_t>(t);

    const int fileCount = std::clamp<int32_t>(block.FileCount, 0, kMaxFiles);
    const TChanInfoList* list = nullptr;
    if (fileIndex == -1)
        list = &block.SumChanInfo;
    else if (fileIndex >= 0 && fileIndex < fileCount)
        list = &block.Files[static_cast<std::size_t>(fileIndex)].ChanInfo;
    // An unknown file index leaves list null and gives 0 cycle rows. Otherwise the first channel's
    // KBCount, clamped to KBCycleCount, sets the initial size.
    const int32_t count = list ? std::clamp<int32_t>((*list)[0].KBCount, 0, KBCycleCount) : 0;

    // Row 0 holds channel captions, rows 1 and 2 the maximum and mean, row 3 stays empty, and
    // cycle rows start at row 4.
    Clear(Cells, 4 + static_cast<std::size_t>(count));
    Cells[1][0] = "KBfmax";
    Cells[1][1] = "[mm/s]";
    Cells[2][0] = "KBftm";
    Cells[2][1] = "[mm/s]";
    if (!list)
        return;

    std::size_t r = 4;
    int fileNumber = 0;
    for (int p = 0; p < fileCount; ++p) {
        const TMeasFileInfo& file = block.Files[static_cast<std::size_t>(p)];
        if (!file.Valid)
            continue;
        // fileNumber counts every valid file, including those skipped for a single-file view. So
        // the second valid file's first cycle is still named KBft_2_1.
        ++fileNumber;
        if (fileIndex != -1 && p != fileIndex)
            continue;
        const int32_t cycles = std::clamp<int32_t>(file.ChanInfo[0].KBCount, 0, KBCycleCount);
        // The grid grows when the files' cycle counts together exceed the initial size.
        EnsureRows(r + static_cast<std::size_t>(cycles));
        for (int k = 0; k < cycles; ++k, ++r) {
            Cells[r][0] = "KBft_" + std::to_string(fileNumber) + "_" + std::to_string(k + 1);
            Cells[r][1] = "[mm/s]";
        }
    }
}

void TKBfKennValTable::FillValues(TMultiFileDataStru& block, int32_t fileIndex)
{
    // Rows 0 to 3 must exist before any value row is written.
    if (Cells.size() < 4)
        EnsureRows(4);
    data_.SetCurrentFile(0);
    const int n = ClampedChannelCount(data_.GetChannelCount());
    const int fileCount = std::clamp<int32_t>(block.FileCount, 0, kMaxFiles);
    const TChanInfoList* list = nullptr;
    if (fileIndex == -1) {
        list = &block.SumChanInfo;
    } else if (fileIndex >= 0 && fileIndex < fileCount) {
        list = &block.Files[static_cast<std::size_t>(fileIndex)].ChanInfo;
        data_.SetCurrentFile(fileIndex);
    } else {
        data_.SetCurrentFile(0);
        return;
    }

    std::size_t r = 0;
    for (int p = 0; p < fileCount; ++p) {
        const TMeasFileInfo& file = block.Files[static_cast<std::size_t>(p)];
        if (!file.Valid || (fileIndex != -1 && p != fileIndex))
            continue;
        // CurrentFile selects the file for SetSource. A file that fails to open is skipped without
        // advancing the row offset.
        block.CurrentFile = p;
        if (rwBuf_.SetSource(block) != 0)
            continue;
        // The mask ID is passed only while masking is on, and 0 otherwise.
        const uint16_t mask = file.MaskOn ? file.MaskID : 0;
        int32_t lastCount = 0;
        for (int i = 0; i < n; ++i) {
            const TChanInfoStru& ch = (*list)[static_cast<std::size_t>(i)];
            TKBData& kb = data_.KBData[static_cast<std::size_t>(i)];
            // Channels whose KB data cannot be read, and channels with UnitKind 4, are left empty.
            if (rwBuf_.ReadKBData(ch.Direction, kb, mask) != 0 || ch.UnitKind == 4)
                continue;
            // The column is clamped to the last grid column, so a channel without a display place
            // writes there.
            const int c = std::min(ColumnOfDirection(ch.Direction), KennValColCount - 1);
            data_.GetChannelCaption(i, block, Cells[0][static_cast<std::size_t>(c)]);
            const bool summary = fileIndex == -1;
            // The summary shows the block's stored sums; a file shows the values just read.
            Cells[1][static_cast<std::size_t>(c)] = Num(summary ? ch.KBFmax : kb.KBfmax);
            Cells[2][static_cast<std::size_t>(c)] = Num(summary ? ch.KBFTm : kb.KBftm);
            const int32_t cycles = std::clamp<int32_t>(kb.Count, 0, KBCycleCount);
            EnsureRows(4 + r + static_cast<std::size_t>(cycles));
            for (int k = 0; k < cycles; ++k)
                Cells[4 + r + static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] =
                    Num(kb.KBft[static_cast<std::size_t>(k)]);
            lastCount = cycles;
        }
        // The next file's cycles start after as many rows as the last channel read in this file
        // had cycles.
        r += static_cast<std::size_t>(lastCount);
    }
    data_.SetCurrentFile(0);
}

} // namespace kel
