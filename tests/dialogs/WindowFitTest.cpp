// Where a window goes and how large it is: wide enough for its caption in
// the frame, and with its frame on the screen.
#include "tdview/WindowFit.h"

#include <gtest/gtest.h>

namespace {

using kel::TWindowFitInput;
using kel::TWindowRect;

// Every frame measure below is derived from this line height, so the expected rectangles follow it
// if it changes.
constexpr int kLine = 14;
// The screen is 1280 by 800 at the origin; every expected position and size is checked against it.
constexpr TWindowRect kScreen{0, 0, 1280, 800};

// Only the window is required; the caption width and minimum sizes default to zero, and the
// toolkit does not place the window.
TWindowFitInput input(TWindowRect window, int captionWidth = 0, int minWidth = 0, int minHeight = 0,
                      bool toolkitPlaces = false)
{
    TWindowFitInput in;
    in.CaptionWidth = captionWidth;
    in.LineHeight = kLine;
    in.Window = window;
    in.MinimumWidth = minWidth;
    in.MinimumHeight = minHeight;
    in.Screen = kScreen;
    in.ToolkitPlacesIt = toolkitPlaces;
    return in;
}

TEST(WindowFit, SizeAndPlace)
{
    const int border = kel::FrameBorder(kLine);
    const int titleBar = kel::TitleBarHeight(kLine);
    // The room left for a window: the screen width minus a border on each side, and the screen
    // height minus the title bar above and one border below.
    const int roomWidth = 1280 - 2 * border;
    const int roomHeight = 800 - titleBar - border;
    const int caption300 = kel::CaptionNeedsWidth(300, kLine);
    struct Case {
        const char* what;
        TWindowFitInput in;
        TWindowRect out;
    };
    // For example, the 738-high window at Y 77 ends past 800, so it is expected at Y 800 - border
    // - 738, with its lower border on the screen's edge.
    const Case cases[] = {
        {"fits as it is", input({100, 100, 400, 300}, 100), {100, 100, 400, 300}},
        {"widened for its caption", input({100, 100, 294, 92}, 300), {100, 100, caption300, 92}},
        {"a caption wider than the screen: as wide as the screen allows",
         input({100, 100, 294, 92}, 2000), {border, 100, roomWidth, 92}},
        {"taller than the screen: shortened, moved below the title bar",
         input({300, 60, 624, 900}, 100, 400, 300), {300, titleBar, 624, roomHeight}},
        {"its bottom past the screen: moved up",
         input({300, 77, 624, 738}, 100), {300, 800 - border - 738, 624, 738}},
        {"left and above the screen: moved in", input({-50, -20, 400, 300}), {border, titleBar, 400, 300}},
        {"contents need more than the screen: kept at that size, top-left first",
         input({0, 0, 1400, 900}, 0, 1400, 900), {border, titleBar, 1400, 900}},
        {"placed by the toolkit: only sized", input({0, 0, 624, 900}, 100, 0, 0, true), {0, 0, 624, roomHeight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each field is compared on its own, so a failure shows which of the four differs.
        const TWindowRect r = kel::FitWindow(c.in);
        EXPECT_EQ(r.X, c.out.X);
        EXPECT_EQ(r.Y, c.out.Y);
        EXPECT_EQ(r.Width, c.out.Width);
        EXPECT_EQ(r.Height, c.out.Height);
    }
}

} // namespace
