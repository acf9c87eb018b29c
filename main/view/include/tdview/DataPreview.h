#pragma once
// What the preview panel of the measurement-file dialogs shows for the file
// the user has moved to: its name, the start, kind and duration of the
// measurement or data block, its channels and its comment. The dialogs only
// display a TDataPreview; everything it holds is decided here, without a
// widget.
//
// The file is loaded by a TPreviewLoader: the program passes the data block
// editor's loader (TEditFileListForm::LoadMeasFileOrBlock: a data block for
// ".mfl", else a measurement file with its continuation files), which may
// show its own error box while the dialog is open. The texts of start, kind,
// duration and channels are the data module's (TDataModul::GetStartText,
// GetMeasKindText, GetDurationText, GetChannelCaption), so the panel shows
// what the rest of the program shows for the same block.
//
// Texts are UTF-8. Paths are UTF-8 with "/" separators.

#include "instrument/Records.h"
#include "tddata/LanguModul.h"

#include <array>
#include <functional>
#include <string>

namespace kel {

class TDataModul;

// Loads fileName into block; 0 on success, else a negative result code.
using TPreviewLoader = std::function<int(const std::string& fileName, TMultiFileDataStru& block)>;

// Rows of the preview grid.
inline constexpr int PreviewRowCount = 7;
// Row captions (first grid column): texts 541..544 in rows 0..3, rows 4..6
// blank.
inline constexpr std::array<int, 4> PreviewCaptionTexts = {541, 542, 543, 544};
// A row of collected channel captions is written once it is longer than this
// many characters.
inline constexpr std::size_t PreviewChannelRowWidth = 40;

struct TDataPreview {
    std::string Label;                              // file name without folder; empty: not previewed
    std::array<std::string, PreviewRowCount> Values; // second grid column
    std::string Comment;                            // the block's comment

    // The cleared panel: no label, one blank in every row, no comment.
    static TDataPreview Cleared();
};

// The file name a selection stands for. A name the dialog gives with double
// quotes ("C:/x/\"a.vmd\" \"b.vmd\"" when several are marked) becomes the
// text before the first quote followed by the text between the first and
// the second quote; a name without quotes is taken as it is.
std::string PreviewSelectionName(const std::string& dialogFileName);

// True for the extensions the panel previews: ".mfl", ".hhd", ".vmd" and
// ".vlt", in any letter case.
bool IsPreviewFileName(const std::string& fileName);

// The preview of one file. A file that does not exist, is no regular file
// or has another extension gives the cleared panel (the loader is not
// called). Otherwise Label := the name without folder and the file is loaded
// into block; a failed load shows ">>> " + text 300 + " <<<" in row 0 and
// nothing else. A loaded block shows in rows 0..2 its start, kind and total
// duration; from row 3 on the captions of its first file's channels, each
// followed by two blanks, collected into one row until the row is longer
// than PreviewChannelRowWidth characters or the last channel is added; the
// next row "Noise" when the block has a noise channel (rows beyond the
// grid's seven are dropped); and its comment.
TDataPreview PreviewDataFile(const std::string& fileName, const TPreviewLoader& loader,
                             const TDataModul& textSource, const TLangTable& texts,
                             TMultiFileDataStru& block);

// The rows of a loaded block (PreviewDataFile without the loading).
void FillPreviewRows(const TMultiFileDataStru& block, const TDataModul& textSource, TDataPreview& preview);

} // namespace kel
