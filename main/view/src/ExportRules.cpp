/*
 * Keeps the state of an export dialog and turns it into an x range and file names.
 * PrepareExportDialog builds the state from the channel list, the diagram's traces, the two x
 * cursors and the previous dialog's choices. LeaveExportRangeField and AcceptExportDialog then
 * update the typed limits, and ExportRangeOf resolves the chosen range kind into x limits from
 * what those calls wrote. CursorXReadout makes the cursor records that PrepareExportDialog
 * expects. The remaining functions derive titles, spectrum sheet columns and workbook file names.
 */
#include "tdview/ExportRules.h"

#include <cctype>

#include "support/Format.h"
#include "tddata/DataModul.h"
#include "tddata/LanguModul.h"
#include "tddata/Utility.h"

#include <algorithm>
#include <utility>

namespace kel {

// Range, XMin and XMax are carried over from the previous state. Channels start unchecked, and
// only the diagram's traces check them.
TExportDialogState PrepareExportDialog(const std::vector<TExportChannelSource>& channels, const TDiaSetup& setup,
                                       const std::array<TCursorData, 2>& cursorX, double wholeMin, double wholeMax,
                                       const TExportDialogState& previous, char decimalSeparator)
{
    TExportDialogState s;
    s.Range = previous.Range;
    s.XMin = previous.XMin;
    s.XMax = previous.XMax;
    s.WholeMin = wholeMin;
    s.WholeMax = wholeMax;
    for (const TExportChannelSource& c : channels) s.Channels.push_back({c.Direction, c.Caption, false});
    // TraceCount is clamped to 0..Trace.size(), so a count of 9 with 4 entries loops 4 times and a
    // negative count loops none.
    const int32_t traces = std::clamp<int32_t>(setup.TraceCount, 0, static_cast<int32_t>(setup.Trace.size()));
    for (int32_t i = 0; i < traces; ++i) {
        const TDiaTraceEntry& t = setup.Trace[static_cast<std::size_t>(i)];
        // Only trace entries with Code below 6 and a channel index inside the list check a
        // channel. Several traces on one channel leave it simply checked.
        if (t.Code < 6 && t.Channel >= 0 && t.Channel < static_cast<int32_t>(s.Channels.size()))
            s.Channels[static_cast<std::size_t>(t.Channel)].Checked = true;
    }

    double x0 = 0.0, x1 = 0.0;
    // With both cursors valid, the smaller value becomes the minimum and its text follows it:
    // cursors at 7.5 and 2.0 give 2.0..7.5. On a tie, cursor 0 is taken as the low one.
    if (cursorX[0].Valid && cursorX[1].Valid) {
        const bool firstSmaller = cursorX[0].Value <= cursorX[1].Value;
        const TCursorData& lo = firstSmaller ? cursorX[0] : cursorX[1];
        const TCursorData& hi = firstSmaller ? cursorX[1] : cursorX[0];
        s.XMinText = lo.Text;
        s.XMaxText = hi.Text;
        s.CursorsValid = true;
        s.CursorChoiceEnabled = true;
        // x0 and x1 are set here, so the given-range limits become the cursor span whichever range
        // kind is chosen.
        s.CursorMin = x0 = lo.Value;
        s.CursorMax = x1 = hi.Value;
    } else {
        // The cursor range chosen in another window (the cursor graph) does
        // not exist here: the whole range takes its place rather than an
        // empty range the user could neither see nor change.
        if (s.Range == TExportRange::Cursor)
            s.Range = TExportRange::Whole;
        // With Given kept, x0 and x1 stay 0.0, so the given limits and their texts restart at 0.
        if (s.Range == TExportRange::Whole) {
            x0 = wholeMin;
            x1 = wholeMax;
        }
        // Texts use the general format with 6 significant digits and the caller's decimal
        // separator.
        s.XMinText = FloatToStrF(x0, TFloatFormat::ffGeneral, 6, 0, decimalSeparator);
        s.XMaxText = FloatToStrF(x1, TFloatFormat::ffGeneral, 6, 0, decimalSeparator);
    }
    s.XMin = x0;
    s.XMax = x1;
    return s;
}

// Returns false and leaves the state as it was when the text does not parse. Otherwise it stores
// the value and the parser's shown text on the max or min side. Order is not checked here;
// AcceptExportDialog does that.
bool LeaveExportRangeField(TExportDialogState& state, bool max, const std::string& text, char decimalSeparator)
{
    const TUtility utility(langTable(), nullptr, decimalSeparator);
    double value = 0;
    if (!utility.TryParseFloatField(text, value))
        return false;
    std::string shown;
    utility.ParseFloatField(text, shown);
    (max ? state.XMax : state.XMin) = value;
    (max ? state.XMaxText : state.XMinText) = shown;
    return true;
}

void AcceptExportDialog(TExportDialogState& state)
{
    // Values and texts are swapped together so each text stays with its number: 10 and 3 become 3
    // and 10.
    if (state.XMin > state.XMax) {
        std::swap(state.XMin, state.XMax);
        std::swap(state.XMinText, state.XMaxText);
    }
}

// Direction codes of the checked channels, in list order; empty when none is checked.
std::vector<uint8_t> CheckedDirections(const TExportDialogState& state)
{
    std::vector<uint8_t> codes;
    for (const TExportChannel& c : state.Channels)
        if (c.Checked) codes.push_back(c.Direction);
    return codes;
}

// The text is formatted even for an inactive cursor; only Valid tells whether it counts.
TCursorData CursorXReadout(bool active, double x, char decimalSeparator)
{
    TCursorData d;
    d.Valid = active;
    d.Value = x;
    d.Text = FloatToStrF(x, TFloatFormat::ffGeneral, 6, 0, decimalSeparator);
    return d;
}

// Whole and Given always succeed. Cursor succeeds only if both cursors were valid when the state
// was prepared. A false result leaves x0 and x1 untouched.
bool ExportRangeOf(const TExportDialogState& state, double& x0, double& x1)
{
    switch (state.Range) {
    case TExportRange::Whole:
        x0 = state.WholeMin;
        x1 = state.WholeMax;
        return true;
    case TExportRange::Given:
        x0 = state.XMin;
        x1 = state.XMax;
        return true;
    case TExportRange::Cursor:
        break;
    }
    if (!state.CursorsValid) return false;
    x0 = state.CursorMin;
    x1 = state.CursorMax;
    return true;
}

std::string GraphicExportTitle(uint8_t kind, const TLangTable& texts)
{
    std::string title = texts.text(448);
    // Only kinds 0..3 get a second text, 760 + kind after two spaces: kind 2 appends text 762.
    if (kind <= 3) title += "  " + texts.text(760 + kind);
    return title;
}

bool IsTimeDataExportKind(uint8_t kind)
{
    // True for kinds 0, 1 and 7 to 11.
    return kind == 0 || kind == 1 || (kind >= 7 && kind <= 11);
}

const std::array<std::string, 7>& SpectrumSheetHeadings()
{
    static const std::array<std::string, 7> headings = {" f", "X1", "Y1", "Z1", "X2", "Y2", "Z2"};
    return headings;
}

int32_t SpectrumSheetColumn(uint8_t direction)
{
    const int32_t index = TDataModul::DirectionToDisplayIndex(direction);
    // A display index below 6 maps to column 2 + index, so index 0 goes to column 2. Any other
    // index gives column 0.
    return index < 6 ? 2 + index : 0;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    // Keeps the folder up to and including the last '/', or nothing when there is none:
    // "/a/b.xlsx" gives "/a/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string WorkbookProposal(const std::string& rememberedPath, const std::string& sheetName)
{
    const std::string folder = FolderOf(rememberedPath);
    // An empty sheet name proposes only the folder; otherwise "/a/" with "Run" gives
    // "/a/Run.xlsx".
    return sheetName.empty() ? folder : folder + sheetName + ".xlsx";
}

std::string WorkbookFileNameWithExtension(const std::string& fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    const std::string name = fileName.substr(slash == std::string::npos ? 0 : slash + 1);
    // Only the last path component is examined, and its final five characters are compared in
    // lower case, so "Data.XLSX" is kept as it is.
    std::string ext = name.size() >= 5 ? name.substr(name.size() - 5) : std::string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A bare ".xlsx" name counts as having no name: "/d/.xlsx" becomes "/d/.xlsx.xlsx".
    return ext == ".xlsx" && name.size() > 5 ? fileName : fileName + ".xlsx";
}

} // namespace kel
