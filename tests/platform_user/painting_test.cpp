// painting_test.cpp: update regions, paints and their text, scrolling,
// scroll bars and the fonts.
#include "test_program.h"

#include "tests/support/read_file.h"

#include <filesystem>

namespace testprog {
namespace {

using win16test::Paints;

// The threads of Qt's pool in this process: its painter hands fills of many
// lines to them.
int PooledThreads() {
    int n = 0;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task"))
        n += Read_File((task.path() / "comm").string()) == "Thread (pooled)\n";
    return n;
}

// Tests read the paint list by index, so it has to start empty. MakeMainWindow has already run the
// pending messages when recording is switched on, and the list is cleared as well, so Paints(h)[0]
// is the first paint the test itself causes.
class Painting : public LayerTest {
  protected:
    HWND Window() {
        HWND h = MakeMainWindow();
        win16test::RecordPaints(h, true);
        win16test::ClearPaints(h);
        return h;
    }
};

TEST_F(Painting, InvalidateAndUpdateDrawTheRegionAtOnce) {
    HWND h = Window();
    // TestWndProc multiplies column and row by the system font's cell of 7 by 15 pixels, so these
    // items land at (7, 15) and (7, 45). They must be set before the paint, because the window
    // procedure reads them while it handles WM_PAINT.
    DrawItems() = {{1, 1, "Buffer Size : 512 "}, {1, 3, "ruler"}};
    RECT part{10, 20, 110, 60};
    InvalidateRect(h, &part, TRUE);
    UpdateWindow(h); // synchronous
    ASSERT_EQ(Paints(h).size(), 1u);
    const auto &p = Paints(h)[0];
    EXPECT_EQ(p.update.left, 10);
    EXPECT_EQ(p.update.top, 20);
    EXPECT_EQ(p.update.right, 110);
    EXPECT_EQ(p.update.bottom, 60);
    ASSERT_EQ(p.items.size(), 2u);
    EXPECT_EQ(p.items[0].text, "Buffer Size : 512 ");
    EXPECT_EQ(p.items[0].x, 7);  // one cell of the system font
    EXPECT_EQ(p.items[0].y, 15); // one row
    // Nothing is left to paint.
    win16test::PaintNow(h);
    EXPECT_EQ(Paints(h).size(), 1u);
}

TEST_F(Painting, FullInvalidateRepaintsWholeClientFromTheLoop) {
    HWND h = Window();
    // No UpdateWindow follows, so the paint has to come from the message loop in ProcessPending. A
    // null rectangle stands for the whole client area.
    InvalidateRect(h, nullptr, TRUE);
    win16test::ProcessPending();
    ASSERT_EQ(Paints(h).size(), 1u);
    RECT rc;
    GetClientRect(h, &rc);
    EXPECT_EQ(Paints(h)[0].update.right, rc.right);
    EXPECT_EQ(Paints(h)[0].update.bottom, rc.bottom);
}

TEST_F(Painting, ScrollWindowInvalidatesOnlyTheUncoveredBand) {
    HWND h = Window();
    RECT rc;
    GetClientRect(h, &rc);
    // The content moves up by 15 pixels, so only the lowest 15 rows have nothing valid to show:
    // the update runs from rc.bottom - 15 to rc.bottom over the full width.
    ScrollWindow(h, 0, -15, nullptr, nullptr); // one line up
    UpdateWindow(h);
    ASSERT_EQ(Paints(h).size(), 1u);
    EXPECT_EQ(Paints(h)[0].update.top, rc.bottom - 15);
    EXPECT_EQ(Paints(h)[0].update.bottom, rc.bottom);
    EXPECT_EQ(Paints(h)[0].update.left, 0);
    EXPECT_EQ(Paints(h)[0].update.right, rc.right);
    // The first band was painted by UpdateWindow above, so it cannot merge with this one. Moving
    // right by 14 uncovers the columns from 0 to 14.
    ScrollWindow(h, 14, 0, nullptr, nullptr); // two columns right
    UpdateWindow(h);
    ASSERT_EQ(Paints(h).size(), 2u);
    EXPECT_EQ(Paints(h)[1].update.left, 0);
    EXPECT_EQ(Paints(h)[1].update.right, 14);
}

TEST_F(Painting, EmptyScrollRangeHidesTheBarAndGrowsTheClient) {
    HWND h = Window();
    SetScrollRange(h, SB_VERT, 0, 20, FALSE);
    // Position 25 lies above the range 0 to 20 and is stored as 20.
    SetScrollPos(h, SB_VERT, 25, TRUE); // clamped
    auto v = win16test::GetScrollState(h, SB_VERT);
    EXPECT_TRUE(v.visible);
    EXPECT_EQ(v.max, 20);
    EXPECT_EQ(v.pos, 20);
    RECT before;
    GetClientRect(h, &before);
    // Drops the messages logged so far, so that a WM_SIZE found below must come from the range
    // change.
    Log().clear();
    // Minimum equal to maximum means there is nothing to scroll. The bar goes away and its width
    // is added to the client area, which the program learns from WM_SIZE with the new width in the
    // low word of lParam.
    SetScrollRange(h, SB_VERT, 0, 0, FALSE);
    EXPECT_FALSE(win16test::GetScrollState(h, SB_VERT).visible);
    RECT after;
    GetClientRect(h, &after);
    EXPECT_GT(after.right, before.right);
    auto sizes = LoggedOf(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(LOWORD(sizes.back().lParam), after.right);
}

TEST_F(Painting, ClientSizeChangeSendsSize) {
    HWND h = Window();
    // Both bars are hidden first. Their removal can send WM_SIZE too, so the log is cleared only
    // afterwards.
    SetScrollRange(h, SB_VERT, 0, 0, FALSE);
    SetScrollRange(h, SB_HORZ, 0, 0, FALSE);
    Log().clear();
    win16test::SetClientSize(h, 400, 250);
    auto sizes = LoggedOf(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(LOWORD(sizes.back().lParam), 400);
    EXPECT_EQ(HIWORD(sizes.back().lParam), 250);
}

TEST_F(Painting, FontsHaveTheChosenMetrics) {
    HWND h = Window();
    HDC dc = GetDC(h);
    TEXTMETRIC sys, fixed;
    ASSERT_TRUE(GetTextMetrics(dc, &sys));
    // SelectObject returns the font it replaces, which is selected again before the DC is
    // released.
    HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    ASSERT_TRUE(GetTextMetrics(dc, &fixed));
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    EXPECT_EQ(sys.tmAveCharWidth, 7);
    EXPECT_EQ(sys.tmHeight + sys.tmExternalLeading, 15);
    EXPECT_EQ(fixed.tmAveCharWidth, sys.tmAveCharWidth); // the dump's cells line up
    // In spite of its Windows name, TMPF_FIXED_PITCH, this low bit is set for a variable-pitch
    // font and clear for a fixed one.
    EXPECT_EQ(fixed.tmPitchAndFamily & 1, 0);            // fixed pitch
    EXPECT_EQ(sys.tmPitchAndFamily & 1, 1);
    // 80 columns fit the 645-pixel window beside its vertical scroll bar.
    RECT rc;
    GetClientRect(h, &rc);
    // With the 7-pixel cell, 80 columns need 560 pixels of client width.
    EXPECT_GE(rc.right, 80 * sys.tmAveCharWidth);
}

// A window of text with its scroll bars is painted with the one thread of
// Qt's pool that the layer starts, not the five or more Qt would make on
// that paint (which cost a window this size more than they save).
TEST_F(Painting, AWindowIsPaintedWithOneThreadAtMost) {
    HWND h = Window();
    SetScrollRange(h, SB_VERT, 0, 20, TRUE);
    SetScrollRange(h, SB_HORZ, 0, 20, TRUE);
    for (int row = 0; row < 20; ++row)
        DrawItems().push_back({1, row, "    1F 2020   2020   2020   2020   2020   2020"});
    InvalidateRect(h, nullptr, TRUE);
    win16test::ProcessPending();
    ASSERT_EQ(Paints(h).size(), 1u);
    EXPECT_LE(PooledThreads(), 1);
}

TEST_F(Painting, WaitCursorAndShowCount) {
    EXPECT_EQ(win16test::CurrentCursor(), LoadCursor(0, IDC_ARROW));
    HCURSOR prev = SetCursor(LoadCursor(0, IDC_WAIT));
    EXPECT_EQ(prev, LoadCursor(0, IDC_ARROW));
    // ShowCursor returns the new display count, here 0 + 1 = 1, and the call with FALSE below
    // takes it back to 0. The count is separate from the cursor's shape, which stays the wait
    // cursor throughout.
    EXPECT_EQ(ShowCursor(TRUE), 1);
    EXPECT_EQ(win16test::CurrentCursor(), LoadCursor(0, IDC_WAIT));
    EXPECT_EQ(ShowCursor(FALSE), 0);
    SetCursor(prev);
    EXPECT_EQ(win16test::CursorShowCount(), 0);
    EXPECT_EQ(win16test::CurrentCursor(), LoadCursor(0, IDC_ARROW));
}

} // namespace
} // namespace testprog
