#pragma once
// The decisions of the export dialog (TExportForm), without widgets: the
// channel list and range it starts with, what OK does to the range fields,
// which range and channels an export then uses, the texts of its save
// dialogs, and where each channel of a spectrum goes in the worksheet.
//
// Ranges are in the diagram's x unit: seconds for time data, hertz for
// spectra. The form shows a TExportDialogState and hands the user's changes
// back; the exports read their range through ExportRangeOf.

#include "tdview/DiaMasks.h"
#include "tdview/DiaSetup.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class TLangTable;

enum class TExportRange : int { Whole = 0, Cursor = 1, Given = 2 };

struct TExportChannel {
    uint8_t Direction = 0;
    std::string Caption;
    bool Checked = false;
};

struct TExportDialogState {
    std::vector<TExportChannel> Channels;
    TExportRange Range = TExportRange::Whole;
    bool CursorChoiceEnabled = false;
    // The range fields and their values (XMin, XMax are kept across uses).
    std::string XMinText, XMaxText;
    double XMin = 0.0, XMax = 0.0;
    // The two cursors' range when both are valid, smaller first.
    bool CursorsValid = false;
    double CursorMin = 0.0, CursorMax = 0.0;
    // The whole range of what is exported.
    double WholeMin = 0.0, WholeMax = 0.0;
};

// One channel of the current file: its direction code and caption.
struct TExportChannelSource {
    uint8_t Direction = 0;
    std::string Caption;
};

// The dialog as it opens: one unchecked entry per channel, checked where
// one of the set-up's first TraceCount entries (codes below 6) shows the
// channel row; with two valid cursors their range (fields show the cursors'
// texts, smaller first) and the cursor choice enabled; otherwise the cursor
// choice disabled and, when the whole range is chosen (or the cursor range
// was, which then falls back to the whole range), the whole range in the
// fields (general format, 6 digits). previous: the state of the last use
// (its range choice and XMin/XMax are kept).
TExportDialogState PrepareExportDialog(const std::vector<TExportChannelSource>& channels, const TDiaSetup& setup,
                                       const std::array<TCursorData, 2>& cursorX, double wholeMin, double wholeMax,
                                       const TExportDialogState& previous, char decimalSeparator);

// A range field left: its text read as a typed number (trimmed, the part
// before the first blank), the field's text the value in general format
// with 7 digits, and XMin (max: XMax) the value. Text that reads as no
// number changes nothing and gives false: the field says so and shows its
// value before, rather than a 0 nobody typed.
bool LeaveExportRangeField(TExportDialogState& state, bool max, const std::string& text, char decimalSeparator);

// OK: a given range entered the wrong way round is swapped, fields included.
void AcceptExportDialog(TExportDialogState& state);

// The direction codes of the checked entries in list order.
std::vector<uint8_t> CheckedDirections(const TExportDialogState& state);

// A cursor's x readout: valid once placed, its text the value in general
// format with 6 digits.
TCursorData CursorXReadout(bool active, double x, char decimalSeparator);

// The range an export uses. False (range untouched) when the cursor range
// is chosen but the cursors are not both valid: there is nothing to export.
bool ExportRangeOf(const TExportDialogState& state, double& x0, double& x1);

// Save-dialog title of the graphic export: text 448, for chart kinds 0 to 3
// followed by two blanks and text 760 + kind.
std::string GraphicExportTitle(uint8_t kind, const TLangTable& texts);

// Kinds the time-data export serves: 0, 1 and 7 to 11.
bool IsTimeDataExportKind(uint8_t kind);

// Spectrum worksheet: the heading row and the column of a channel (2 + its
// display index: X1 Y1 Z1 X2 Y2 Z2 give 2 to 7; 0 for the noise channel and
// unknown codes).
const std::array<std::string, 7>& SpectrumSheetHeadings();
int32_t SpectrumSheetColumn(uint8_t direction);

// The folder of a remembered path, with a trailing separator ("" for none).
std::string FolderOf(const std::string& path);

// The workbook file proposed in its save dialog: the block's name with
// ".xlsx" in the folder of the remembered path (the folder alone when the
// name is empty).
std::string WorkbookProposal(const std::string& rememberedPath, const std::string& sheetName);

// A chosen workbook name ends in ".xlsx" (in any case); others get it.
std::string WorkbookFileNameWithExtension(const std::string& fileName);

} // namespace kel
