/*
 * Tests the pure decision functions behind mouse handling in the diagram window, each checked
 * against expected values. They cover the gesture a button press starts for each role and
 * modifier, and how pan, wheel and rectangle zoom keep the x range inside the data. They also
 * cover which popup entries appear, how a dragged mask edge is held inside its file, how cursor
 * readouts are formatted, and the zoom suffix of a time-of-day axis title. Most tests are tables
 * whose rows are named through SCOPED_TRACE. The mask test needs a fixed order: file times are
 * computed, masks taken over, a mask added and marked as being edited, and only then is
 * ClampMaskEdge called.
 */
#include "tdview/DiaMouse.h"

#include "tddata/TimeBook.h"

#include "BlockFixture.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

using A = TDiaMouseAction;
using B = TDiaMouseButton;

// Judging by the row names, the five flags after the button read as Shift, Alt, inside a pane,
// over an edit line and zoom allowed; the rows show that the right button pans even when zoom is
// off, and that Shift places cursors only in the cursor graph.
TEST(DiaMouse, ButtonPressStartsTheGestureOfItsRole)
{
    struct Case {
        const char* name;
        TDiaMousePress press;
        A want;
    };
    // With Shift and Alt together, no cursor is placed and the press falls back to the rectangle
    // zoom. An edit line under the mouse only counts in the mask editor; elsewhere the same press
    // zooms.
    const Case cases[] = {
        {"left drags the zoom rectangle", {drMeasDiagram, B::Left, false, false, true, false, true}, A::RectZoom},
        {"right pans", {drMeasDiagram, B::Right, false, false, true, false, true}, A::Pan},
        {"no zoom while an evaluation runs", {drMeasDiagram, B::Left, false, false, true, false, false}, A::None},
        {"right still opens the menu without zoom", {drMeasDiagram, B::Right, false, false, true, false, false},
         A::Pan},
        {"outside the panes nothing", {drCursorGraph, B::Left, true, false, false, false, true}, A::None},
        {"Shift+left places cursor 1", {drCursorGraph, B::Left, true, false, true, false, true}, A::PlaceCursor1},
        {"Shift+right places cursor 2", {drCursorGraph, B::Right, true, false, true, false, true}, A::PlaceCursor2},
        {"Shift+Alt does not place", {drCursorGraph, B::Left, true, true, true, false, true}, A::RectZoom},
        {"Shift in the measurement diagram zooms", {drMeasDiagram, B::Left, true, false, true, false, true},
         A::RectZoom},
        {"an edit line is dragged", {drMaskEditor, B::Left, false, false, true, true, true}, A::DragEditLine},
        {"edit lines only in the mask editor", {drMeasDiagram, B::Left, false, false, true, true, true},
         A::RectZoom},
        {"middle button nothing", {drMeasDiagram, B::Other, false, false, true, false, true}, A::None},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE attaches the row name to any failure inside the loop, so a failing EXPECT
        // names its table row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiaMouseDown(c.press), c.want);
    }
}

// The view never leaves the data of a time chart: a pan keeps its width and
// stops at 0 and at the end, a wheel step and a rectangle are cut.
TEST(DiaMouse, TimeViewsStayInsideTheData)
{
    // The data extent that every view is kept inside, with 0 as the start of time.
    const TXRange full{0.0, 100.0};
    struct Case {
        const char* name;
        TXRange shown;
        TXRange pan, wheel;
    };
    const Case cases[] = {
        {"inside", {10, 30}, {10, 30}, {10, 30}},
        {"into negative time", {-5, 15}, {0, 20}, {0, 15}},
        {"past the end", {95, 115}, {80, 100}, {95, 100}},
        {"wider than the data", {-10, 130}, {0, 100}, {0, 100}},
        {"wholly beside the data", {150, 170}, {80, 100}, {0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A pan shifts the view and keeps its width: 95..115 moves back by 15 to 80..100, and
        // -5..15 moves up to 0..20. A view wider than the data collapses to 0..100.
        EXPECT_EQ(DiaPanRange(0, c.shown, 20.0, full), c.pan);
        // A wheel step cuts instead of shifting: -5..15 becomes 0..15 and 95..115 becomes 95..100.
        // A view wholly beside the data, 150..170, falls back to the full 0..100.
        EXPECT_EQ(DiaWheelRange(1, c.shown, full), c.wheel);
    }
    // Spectra keep their own rule: not left of 0.001 Hz, the old width kept.
    EXPECT_EQ(DiaPanRange(2, {-3, 7}, 10.0, full), (TXRange{0.001, 10.0}));
    // Here only the lower bound is raised to 0.001, and 700 stays above the full range's end of
    // 100, so this kind is not held to the time data limit.
    EXPECT_EQ(DiaWheelRange(3, {0.0001, 700}, full), (TXRange{0.001, 700}));
    // Kinds without zoom stay as shown.
    EXPECT_EQ(DiaPanRange(4, {-3, 7}, 10.0, full), (TXRange{-3, 7}));

    // r is the output of the rectangle zoom and is only checked after a true result.
    TXRange r;
    // The two drag ends may come in either order; 40 then 25 gives 25..40.
    EXPECT_TRUE(DiaRectZoomRange(0, 40.0, 25.0, full, r)); // dragged leftwards
    EXPECT_EQ(r, (TXRange{25.0, 40.0}));
    // Kind 8 is cut at 0 too: -10..5 becomes 0..5.
    EXPECT_TRUE(DiaRectZoomRange(8, -10.0, 5.0, full, r));
    EXPECT_EQ(r, (TXRange{0.0, 5.0}));
    // A rectangle wholly past the data end (120..130) and a zero-width one (5..5) are both refused
    // with false.
    EXPECT_FALSE(DiaRectZoomRange(0, 120.0, 130.0, full, r));
    EXPECT_FALSE(DiaRectZoomRange(0, 5.0, 5.0, full, r));
    // Kind 2 cuts the start at 0.001 Hz instead of 0, so 0..50 becomes 0.001..50.
    EXPECT_TRUE(DiaRectZoomRange(2, 0.0, 50.0, full, r)); // spectra: not below 0.001 Hz
    EXPECT_EQ(r, (TXRange{0.001, 50.0}));
}

TEST(DiaMouse, PopupMenuOffersMaskActionsInTheMaskEditorOnly)
{
    struct Case {
        const char* name;
        uint8_t role;
        int32_t kind;
        bool zoom, hit;
        TDiaPopupState want;
    };
    // Read across the rows, the first flag stays set even during an evaluation, and the second
    // follows zoom. The mask entries appear only in the mask editor for kind 0: the third in both
    // places, the fourth only on a free place, and the fifth and sixth only on a mask. A kind that
    // does not zoom gets an all-false state.
    const Case cases[] = {
        {"mask editor, free place", drMaskEditor, 0, true, false, {true, true, true, true, false, false}},
        {"mask editor, on a mask", drMaskEditor, 0, true, true, {true, true, true, false, true, true}},
        {"measurement diagram", drMeasDiagram, 1, true, true, {true, true, false, false, false, false}},
        {"during an evaluation", drMeasDiagram, 1, false, false, {true, false, false, false, false, false}},
        {"mask editor on a spectrum", drMaskEditor, 2, true, false, {true, true, false, false, false, false}},
        {"a kind that does not zoom", drCursorGraph, 4, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiaPopupState(c.role, c.kind, c.zoom, c.hit), c.want);
    }
}

// A dragged edge stays inside the file of its mask: file 0 spans [0, 10],
// file 1 [10.1, 20.1].
TEST(DiaMouse, DraggedMaskEdgeIsHeldInsideItsFile)
{
    auto b = test::makeBlock({{101, 0.1}, {101, 0.1}});
    // File times are computed first, so the block's files have the spans that a dragged edge is
    // later held inside.
    CalcFileTimes(*b);
    TDiaMaskSet m;
    TakeOverMasks(m, *b);
    // With no mask being edited, the position passes through unchanged, even when negative.
    EXPECT_EQ(ClampMaskEdge(m, *b, -4.0), -4.0); // nothing in edit

    // file and index are outputs of AddMask; the mask 12..14 lies in file 1.
    int32_t file = -1, index = -1;
    double s = 12.0, e = 14.0;
    ASSERT_TRUE(AddMask(m, *b, file, s, e, index));
    // These fields mark the new mask as the one being edited, so clamping uses file 1's span
    // [10.1, 20.1].
    m.Editing = true;
    m.EditFile = file;
    m.EditIndex = index;
    struct Case {
        const char* name;
        double x, want;
    } cases[] = {
        {"inside", 15.0, 15.0},
        {"into the gap", 10.05, 10.1},
        {"into the file before", 3.0, 10.1},
        {"negative", -7.0, 10.1},
        {"beyond the end", 25.0, 20.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A position in the gap (10.05) or in the earlier file snaps up to file 1's start, 10.1,
        // and 25 snaps down to 20.1. EXPECT_NEAR is used because these decimals are not exact in
        // binary.
        EXPECT_NEAR(ClampMaskEdge(m, *b, c.x), c.want, 1e-9);
    }
}

TEST(DiaMouse, CursorReadoutsAndTheirDifferences)
{
    TCursorDataList list;
    // Cursor 1 is set with ',' as the decimal separator, so 2.5 reads "2,5" and -0.125 reads
    // "-0,125".
    SetCursorReadout(list, 1, 2.5, -0.125, ',');
    EXPECT_TRUE(list.X[1].Valid);
    EXPECT_EQ(list.X[1].Text, "2,5");
    EXPECT_EQ(list.Y[1].Text, "-0,125");
    // While only one cursor is valid, cursor 0 and both differences stay invalid, and the
    // difference text stays empty.
    EXPECT_FALSE(list.X[0].Valid);
    EXPECT_FALSE(list.DeltaX.Valid);
    EXPECT_EQ(list.DeltaX.Text, "");

    // The two optional strings replace the x text of cursor 0 and the x difference text. The
    // difference values are still computed: 4.0 - 2.5 = 1.5 and 0.5 - (-0.125) = 0.625, formatted
    // with this call's '.'.
    SetCursorReadout(list, 0, 4.0, 0.5, '.', "00:00:04.000", "00:00:01.500");
    EXPECT_TRUE(list.DeltaX.Valid);
    EXPECT_DOUBLE_EQ(list.DeltaX.Value, 1.5);
    EXPECT_EQ(list.X[0].Text, "00:00:04.000");
    EXPECT_EQ(list.DeltaX.Text, "00:00:01.500");
    EXPECT_DOUBLE_EQ(list.DeltaY.Value, 0.625);
    EXPECT_EQ(list.DeltaY.Text, "0.625");
    // 5 significant digits for values, 6 for x.
    SetCursorReadout(list, 0, 1.23456789, 1.23456789, '.');
    // x gets 6 significant digits (1.23457), while y gets 5 (1.2346).
    EXPECT_EQ(list.X[0].Text, "1.23457");
    EXPECT_EQ(list.Y[0].Text, "1.2346");

    // Index 2 is out of range and leaves the list untouched: X[0] keeps the value from the call
    // before.
    SetCursorReadout(list, 2, 9.0, 9.0, '.'); // no such cursor
    EXPECT_DOUBLE_EQ(list.X[0].Value, 1.23456789);
}

TEST(DiaMouse, TimeOfDayTitleCarriesTheZoomSuffix)
{
    TLangTable texts;
    // The built-in texts are loaded so the suffix used for a zoomed axis is present.
    texts.LoadBuiltin();
    EXPECT_EQ(DiaTimeOfDayAxisTitle("14.12.26", false, texts), "14.12.26");
    // Zoomed, the date text gains a run of spaces and the built-in "(Teilbereich)" suffix;
    // unzoomed, it is returned unchanged.
    EXPECT_EQ(DiaTimeOfDayAxisTitle("14.12.26", true, texts), "14.12.26         (Teilbereich)");
}

} // namespace
} // namespace kel
