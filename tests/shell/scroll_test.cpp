// scroll_test.cpp: scroll ranges, scroll moves and their keys.
#include "tests/support/tarnel_fixture.h"

#include <string>

// Scroll ranges follow the client size in whole cells: 32 lines of a
// 512-byte buffer under 4 header rows and one spare, 80 columns and two.
struct RangeCase {
    // Client size in character cells, as passed to SetClientCells.
    int columns, rows;
    // Expected range ends, never below 0: vmax is 32 + 4 + 1 - rows and hmax is 80 + 2 - columns.
    // For 60 x 10 cells that gives 37 - 10 = 27 and 82 - 60 = 22.
    int16_t vmax, hmax;
};

class ScrollRangeTest : public TarnelTest, public ::testing::WithParamInterface<RangeCase> {};

// Each size is checked twice, in the program's own variables and in the scroll bars of the window,
// since the two could drift apart. A bar may be visible only while its range is above 0.
TEST_P(ScrollRangeTest, RangesFollowTheClientSize) {
    const RangeCase c = GetParam();
    RunProgram([c] {
        SetClientCells(c.columns, c.rows);
        EXPECT_EQ(nVscrollMax, c.vmax);
        EXPECT_EQ(nHscrollMax, c.hmax);
        win16test::ScrollState v = win16test::GetScrollState(hWnd1, SB_VERT);
        win16test::ScrollState h = win16test::GetScrollState(hWnd1, SB_HORZ);
        EXPECT_EQ(v.min, 0);
        EXPECT_EQ(v.max, c.vmax);
        EXPECT_EQ(v.visible, c.vmax > 0);
        EXPECT_EQ(h.max, c.hmax);
        EXPECT_EQ(h.visible, c.hmax > 0);
    });
}

// 82 x 37 is the smallest size that needs no scrolling, and 81 x 36 is one cell short both ways,
// so both ranges become 1. 100 x 1 needs the vertical bar alone.
INSTANTIATE_TEST_SUITE_P(Sizes, ScrollRangeTest,
                         ::testing::Values(RangeCase{82, 37, 0, 0}, RangeCase{90, 50, 0, 0},
                                           RangeCase{81, 36, 1, 1}, RangeCase{60, 10, 27, 22},
                                           RangeCase{20, 3, 34, 62}, RangeCase{100, 1, 36, 0}));

// Growing the window shrinks the ranges under positions that stand at their old ends, 27 and 42.
// At 70 x 30 cells the ends are 37 - 30 = 7 and 82 - 70 = 12, and both positions must come back to
// them.
TEST_F(TarnelTest, ScrollPositionsAreClampedToANewRange) {
    RunProgram([] {
        SetClientCells(40, 10);
        SendMessage(hWnd1, WM_KEYDOWN, VK_END, 0);
        // The Win16 form of the message: wParam is the scroll code alone and the position travels
        // in the low word of lParam.
        SendMessage(hWnd1, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(42, 0));
        // The clamping below proves something only from beyond the new ends. A failed ASSERT
        // leaves just this lambda, not the whole test.
        ASSERT_EQ(nVscrollPos, 27);
        ASSERT_EQ(nHscrollPos, 42);

        SetClientCells(70, 30);
        EXPECT_EQ(nVscrollMax, 7);
        EXPECT_EQ(nVscrollPos, 7);
        EXPECT_EQ(nHscrollMax, 12);
        EXPECT_EQ(nHscrollPos, 12);
        EXPECT_EQ(win16test::GetScrollState(hWnd1, SB_VERT).pos, 7);
        EXPECT_EQ(win16test::GetScrollState(hWnd1, SB_HORZ).pos, 12);

        // A thumb position beyond the range stops at its end.
        SendMessage(hWnd1, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(500, 0));
        EXPECT_EQ(nVscrollPos, 7);
    });
}

// The start must lie within 0 ... 27 and 0 ... 42, or the thumb moves that set it are clamped and
// the test stops before the key. The name becomes part of the test's name, so it has to be unique
// and made of letters and digits.
struct KeyCase {
    const char *name;
    int16_t startV, startH;
    WPARAM vk;
    int16_t endV, endH;
};

class ScrollKeyTest : public TarnelTest, public ::testing::WithParamInterface<KeyCase> {};

// In a window of 40 x 10 cells: vertical range 0 ... 27, a page of 10 lines;
// horizontal range 0 ... 42.
TEST_P(ScrollKeyTest, KeyMovesTheViewAndStopsAtTheEnds) {
    const KeyCase c = GetParam();
    RunProgram([c] {
        SetClientCells(40, 10);
        SendMessage(hWnd1, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(c.startV, 0));
        SendMessage(hWnd1, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(c.startH, 0));
        ASSERT_EQ(nVscrollPos, c.startV);
        ASSERT_EQ(nHscrollPos, c.startH);
        // SendMessage returns after the window procedure has handled the key, so the positions can
        // be read at once.
        SendMessage(hWnd1, WM_KEYDOWN, c.vk, 0);
        // Both axes are compared for every key, so a key that also moves the other axis fails:
        // Home from 13, 5 must end at 0, 5.
        EXPECT_EQ(nVscrollPos, c.endV);
        EXPECT_EQ(nHscrollPos, c.endH);
        EXPECT_EQ(win16test::GetScrollState(hWnd1, SB_VERT).pos, c.endV);
        EXPECT_EQ(win16test::GetScrollState(hWnd1, SB_HORZ).pos, c.endH);
    });
}

// A page is 10 lines and a step to the side 8 columns. Page down from 3 gives 13, but from 20 it
// would give 30 and stops at 27; Right from 38 would give 46 and stops at 42. The space key stands
// for keys that do not scroll.
INSTANTIATE_TEST_SUITE_P(
    Keys, ScrollKeyTest,
    ::testing::Values(
        KeyCase{"Home", 13, 5, VK_HOME, 0, 5}, KeyCase{"End", 3, 5, VK_END, 27, 5},
        KeyCase{"PageDown", 3, 0, VK_NEXT, 13, 0},
        KeyCase{"PageDownAtTheEnd", 27, 0, VK_NEXT, 27, 0},
        KeyCase{"PageDownNearTheEnd", 20, 0, VK_NEXT, 27, 0},
        KeyCase{"PageUp", 15, 0, VK_PRIOR, 5, 0}, KeyCase{"PageUpNearTheTop", 4, 0, VK_PRIOR, 0, 0},
        KeyCase{"Down", 0, 0, VK_DOWN, 1, 0}, KeyCase{"UpAtTheTop", 0, 0, VK_UP, 0, 0},
        KeyCase{"Up", 9, 0, VK_UP, 8, 0}, KeyCase{"Right", 0, 0, VK_RIGHT, 0, 8},
        KeyCase{"RightNearTheEnd", 0, 38, VK_RIGHT, 0, 42}, KeyCase{"Left", 0, 20, VK_LEFT, 0, 12},
        KeyCase{"LeftNearTheStart", 0, 3, VK_LEFT, 0, 0},
        KeyCase{"OtherKey", 9, 9, VK_SPACE, 9, 9}),
    [](const ::testing::TestParamInfo<KeyCase> &param) { return std::string(param.param.name); });

TEST_F(TarnelTest, PageMovesAtLeastOneLineInAWindowLowerThanALine) {
    RunProgram([] {
        // Half a line holds no whole row, so the range is the full 37 - 0, and a page counted in
        // whole rows would be 0 lines. Without a minimum of one line the page moves would leave
        // the view stuck.
        SetClient(40 * cxChar, cyChar / 2);
        ASSERT_EQ(nVscrollMax, 37);
        SendMessage(hWnd1, WM_VSCROLL, SB_PAGEDOWN, 0);
        EXPECT_EQ(nVscrollPos, 1);
        SendMessage(hWnd1, WM_VSCROLL, SB_PAGEUP, 0);
        EXPECT_EQ(nVscrollPos, 0);
    });
}

// At 40 x 10 cells both axes have room to move, so a position that stays 0 shows that the code was
// ignored and not merely clamped.
TEST_F(TarnelTest, ThumbTrackingAndEndScrollMoveNothing) {
    RunProgram([] {
        SetClientCells(40, 10);
        SendMessage(hWnd1, WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(9, 0));
        SendMessage(hWnd1, WM_VSCROLL, SB_ENDSCROLL, 0);
        SendMessage(hWnd1, WM_HSCROLL, SB_THUMBTRACK, MAKELPARAM(9, 0));
        // SB_BOTTOM has the same value as SB_RIGHT, so on the horizontal bar this is the jump to
        // the far right.
        SendMessage(hWnd1, WM_HSCROLL, SB_BOTTOM, 0);
        EXPECT_EQ(nVscrollPos, 0);
        EXPECT_EQ(nHscrollPos, 0);
    });
}

// A line scroll repaints only the band that it uncovers, with the lines that
// now stand there; the header rows stay, and a full paint shows the layout.
TEST_F(TarnelTest, LineScrollRepaintsTheUncoveredBandOnly) {
    RunProgram([] {
        SetClientCells(90, 10);
        FullPaint();
        // The log has to be empty before the scroll, or the full paint above would be counted with
        // the band's.
        win16test::ClearPaints(hWnd1);
        SendMessage(hWnd1, WM_VSCROLL, SB_LINEDOWN, 0);
        ASSERT_EQ(nVscrollPos, 1);

        const auto &paints = win16test::Paints(hWnd1);
        ASSERT_EQ(paints.size(), 1u) << "the band is painted before the scroll returns";
        EXPECT_GE(paints[0].update.top, 4 * cyChar);
        // One line is uncovered, and up to one more may be repainted with it. In a window of rows
        // 0 to 9 that leaves rows 8 and 9.
        EXPECT_LE(paints[0].update.bottom - paints[0].update.top, 2 * cyChar);
        Cells band = ByCell(paints[0]);
        ASSERT_FALSE(band.empty());
        // The key of a cell is its column and then its row, so cell.second is the row.
        for (const auto &[cell, text] : band) {
            EXPECT_GE(cell.second, 8) << text;
        }
        // Row 9 now shows line 1 + 9 - 4 = 6.
        EXPECT_EQ(band.at({1, 9}), "    6");

        Cells all = ByCell(FullPaint());
        EXPECT_EQ(all.at({1, 1}), "Buffer Size : 512 ");
        EXPECT_EQ(all.at({1, 4}), "    1");
    });
}

// The wheel moves the view by three lines a notch, and with Shift by three
// columns, through the view's own scrolling: clamped at the ends.
TEST_F(TarnelTest, WheelScrollsTheViewThreeLinesANotch) {
    RunProgram([] {
        SetClientCells(40, 10);
        // 120 units are one notch, and a negative turn moves the view down.
        win16test::TurnWheel(hWnd1, -120);
        win16test::ProcessPending();
        EXPECT_EQ(nVscrollPos, 3);
        EXPECT_EQ(win16test::GetScrollState(hWnd1, SB_VERT).pos, 3);
        // Two notches up would lead from 3 to -3; the view stops at 0.
        win16test::TurnWheel(hWnd1, 120);
        win16test::TurnWheel(hWnd1, 120);
        win16test::ProcessPending();
        EXPECT_EQ(nVscrollPos, 0);
        win16test::TurnWheel(hWnd1, -120, true);
        win16test::ProcessPending();
        EXPECT_EQ(nHscrollPos, 3);
        EXPECT_EQ(nVscrollPos, 0);
        // One line before the end, so a notch would reach 29 and has to stop at 27.
        SendMessage(hWnd1, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(26, 0));
        win16test::TurnWheel(hWnd1, -120);
        win16test::ProcessPending();
        EXPECT_EQ(nVscrollPos, 27);
    });
}
