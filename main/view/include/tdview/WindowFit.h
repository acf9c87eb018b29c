#pragma once
// Where a top-level window goes and how large it is, so that a window
// manager's frame shows its whole caption and the frame stays on the screen.
//
// The frame is not known before the window is mapped (and differs between
// window managers), so it is allowed for in units of the body font's line
// height: a title bar of TitleBarLines lines above the window, a border of
// half a line on the other sides, and beside the caption an icon, three
// buttons and their padding (CaptionDecorationLines lines). The caption is
// measured by the caller in the frame's title font, which is bold and often
// larger than the body font (TitleFontScale).
//
// All values are pixels; rectangles are client areas (the window without
// its frame) in screen coordinates.

namespace kel {

struct TWindowRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

inline constexpr double TitleFontScale = 1.2;
inline constexpr int TitleBarLines = 2;
inline constexpr int CaptionDecorationLines = 8;

struct TWindowFitInput {
    int CaptionWidth = 0;   // the caption in the title font
    int LineHeight = 0;     // the body font's line height
    TWindowRect Window;     // as the toolkit would show it
    int MinimumWidth = 0;   // what the window's contents need
    int MinimumHeight = 0;
    TWindowRect Screen;     // the screen's area for windows (no panels)
    bool ToolkitPlacesIt = false; // a dialog placed over its owner later
};

// The frame around a window of that line height: the title bar's height
// and the border of the other three sides.
int TitleBarHeight(int lineHeight);
int FrameBorder(int lineHeight);

// The width the frame needs to show the caption whole.
int CaptionNeedsWidth(int captionWidth, int lineHeight);

// The window as it should be shown:
// - at least as wide as the caption needs, never wider than the screen
//   allows (a longer caption is then shortened by the frame);
// - never larger than the screen's room inside the frame, unless its
//   contents need more;
// - unless the toolkit places it, moved so that its frame lies on the
//   screen (the top-left corner first when it cannot lie there whole).
TWindowRect FitWindow(const TWindowFitInput& in);

} // namespace kel
