/*
 * Computes the size and position of a window on a screen rectangle, with the title bar height and
 * frame border scaled from the text line height.
 */
#include "tdview/WindowFit.h"

#include <algorithm>

namespace kel {

int TitleBarHeight(int lineHeight)
{
    // Four pixels are added to the height of the title bar lines.
    return TitleBarLines * lineHeight + 4;
}

int FrameBorder(int lineHeight)
{
    // Half a line, but at least 2: a 3-pixel line gives 2, a 20-pixel line gives 10.
    return std::max(2, lineHeight / 2);
}

int CaptionNeedsWidth(int captionWidth, int lineHeight)
{
    return captionWidth + CaptionDecorationLines * lineHeight;
}

TWindowRect FitWindow(const TWindowFitInput& in)
{
    const int border = FrameBorder(in.LineHeight);
    const int titleBar = TitleBarHeight(in.LineHeight);
    const int roomWidth = in.Screen.Width - 2 * border;
    const int roomHeight = in.Screen.Height - titleBar - border;

    TWindowRect out = in.Window;
    // The width grows to fit the caption, but no further than the room; it is then held to the
    // room, and the minimum width wins over the room.
    out.Width = std::max(out.Width, std::min(CaptionNeedsWidth(in.CaptionWidth, in.LineHeight), roomWidth));
    out.Width = std::max(std::min(out.Width, roomWidth), in.MinimumWidth);
    out.Height = std::max(std::min(out.Height, roomHeight), in.MinimumHeight);
    // When the toolkit places the window, only its size is set and X and Y stay as given.
    if (in.ToolkitPlacesIt)
        return out;

    const int left = in.Screen.X + border;
    const int top = in.Screen.Y + titleBar;
    const int right = in.Screen.X + in.Screen.Width - border;
    const int bottom = in.Screen.Y + in.Screen.Height - border;
    // The position is first pulled left or up so the window fits, then held at the border and
    // below the title bar; a window larger than the room keeps its left and top edges.
    out.X = std::max(std::min(out.X, right - out.Width), left);
    out.Y = std::max(std::min(out.Y, bottom - out.Height), top);
    return out;
}

} // namespace kel
