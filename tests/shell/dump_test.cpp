// dump_test.cpp: what a full paint of the buffer view draws.
#include "resources/ids.h"
#include "tests/support/tarnel_fixture.h"

#include <cstring>
#include <string>

namespace {

// The columns of the 16 hex fields and of the ruler's digits above them.
constexpr int kHexColumns[16] = {7, 9, 13, 15, 19, 21, 25, 27, 31, 33, 37, 39, 43, 45, 49, 51};
constexpr int kRulerDigitColumns[16] = {8,  10, 14, 16, 20, 22, 26, 28,
                                        32, 34, 38, 40, 44, 46, 50, 52};
const char kRuler[] = "       0 1   2 3   4 5   6 7   8 9   A B   C D   E F        ASCII     ";

std::string At(const TarnelTest::Cells &cells, int column, int row) {
    auto it = cells.find({column, row});
    return it == cells.end() ? "<none>" : it->second;
}

} // namespace

TEST_F(TarnelTest, HeaderRowsAndRulerStandAboveTheDump) {
    RunProgram([] {
        SetClientCells(90, 40);
        Cells cells = ByCell(FullPaint());
        EXPECT_EQ(At(cells, 1, 1), "Buffer Size : 512 ");
        EXPECT_EQ(At(cells, 51, 1), "Conversion Mode : OFF");
        EXPECT_EQ(At(cells, 1, 2), "Current Buffer: 1 ");
        ASSERT_EQ(At(cells, 1, 3), kRuler);

        // Each ruler digit stands over the right-hand digit of its hex field,
        // and "ASCII" over columns 61 to 65.
        const std::string ruler = kRuler;
        const char digits[] = "0123456789ABCDEF";
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(ruler[kRulerDigitColumns[k] - 1], digits[k]) << k;
            EXPECT_EQ(kHexColumns[k] + 1, kRulerDigitColumns[k]) << k;
        }
        EXPECT_EQ(ruler.substr(61 - 1, 5), "ASCII");

        // Nothing stands in row 0.
        for (const auto &[cell, text] : cells) {
            EXPECT_NE(cell.second, 0) << text;
        }

        current_mode = 1;
        cells = ByCell(FullPaint());
        EXPECT_EQ(At(cells, 51, 1), "Conversion Mode : ON");
    });
}

TEST_F(TarnelTest, DumpLineShowsEachByteInHexAndAsACharacter) {
    RunProgram([] {
        SetClientCells(90, 40);
        std::memset(Buf, 'a', 32);
        Buf[0] = '\x00';
        Buf[1] = '\x0A';
        Buf[2] = '\xFF';
        Buf[17] = '\x00';
        Cells cells = ByCell(FullPaint());

        EXPECT_EQ(At(cells, 1, 4), "    0");
        EXPECT_EQ(At(cells, 7, 4), " 0");
        EXPECT_EQ(At(cells, 9, 4), " A");
        EXPECT_EQ(At(cells, 13, 4), "FF");
        EXPECT_EQ(At(cells, 15, 4), "61");
        EXPECT_EQ(At(cells, 51, 4), "61");
        // A zero byte draws nothing in its character cell.
        EXPECT_EQ(At(cells, 59, 4), "<none>");
        EXPECT_EQ(At(cells, 60, 4), "\x0A");
        EXPECT_EQ(At(cells, 61, 4), "\xFF");
        EXPECT_EQ(At(cells, 62, 4), "a");
        EXPECT_EQ(At(cells, 74, 4), "a");

        // Line 1: the zero byte at offset 17.
        EXPECT_EQ(At(cells, 1, 5), "    1");
        EXPECT_EQ(At(cells, 9, 5), " 0");
        EXPECT_EQ(At(cells, 60, 5), "<none>");

        // Every item of line 0, and nothing else in its row: the line
        // number, 16 hex fields and 15 characters.
        int inRow = 0;
        for (const auto &[cell, text] : cells) {
            inRow += cell.second == 4;
        }
        EXPECT_EQ(inRow, 1 + 16 + 15);
        for (int k = 0; k < 16; ++k) {
            EXPECT_NE(At(cells, kHexColumns[k], 4), "<none>") << k;
        }
    });
}

TEST_F(TarnelTest, BufferOfFiveHundredTwelveBytesShowsThirtyTwoLines) {
    RunProgram([] {
        SetClientCells(90, 40); // taller than the 37 rows of the view
        EXPECT_EQ(nVscrollMax, 0);
        EXPECT_FALSE(win16test::GetScrollState(hWnd1, SB_VERT).visible);
        Cells cells = ByCell(FullPaint());
        EXPECT_EQ(At(cells, 1, 4), "    0");
        EXPECT_EQ(At(cells, 1, 4 + 0x1F), "   1F");
        EXPECT_EQ(At(cells, 1, 4 + 0x20), "<none>");
        EXPECT_EQ(At(cells, 7, 4 + 0x20), "<none>");
    });
}

TEST_F(TarnelTest, BufferOfOneHundredBytesShowsSixLines) {
    RunProgram([] {
        win16test::SetModalObserver([](const win16test::ModalBox &box) {
            ASSERT_EQ(box.templateName, "DLG_ADJUST");
            SetDlgItemText(box.hwnd, IDC_ADJUST_SIZE, "100");
            win16test::ClickButton(box.hwnd, IDC_OK);
        });
        SetClientCells(90, 40);
        Choose(IDM_ADJUST_BUFFER);
        ASSERT_EQ(buf_size, 100);
        EXPECT_EQ(NUMLINES, 6);
        Cells cells = ByCell(FullPaint());
        EXPECT_EQ(At(cells, 1, 1), "Buffer Size : 100 ");
        EXPECT_EQ(At(cells, 1, 9), "    5");
        EXPECT_EQ(At(cells, 51, 9), "20");
        // Bytes 96 to 99 make no line of their own.
        EXPECT_EQ(At(cells, 1, 10), "<none>");
        EXPECT_EQ(At(cells, 7, 10), "<none>");
    });
}

TEST_F(TarnelTest, HiddenViewDrawsNothingAndViewBringsItBackAtTheSamePlace) {
    RunProgram([] {
        SetClientCells(60, 10);
        SendMessage(hWnd1, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(7, 0));
        SendMessage(hWnd1, WM_HSCROLL, SB_LINEDOWN, 0);
        ASSERT_EQ(nVscrollPos, 7);
        ASSERT_EQ(nHscrollPos, 1);

        Choose(IDM_HIDE_BUFFER); // Hide buffer
        EXPECT_EQ(VIEW_BUF, 0);
        EXPECT_TRUE(FullPaint().items.empty());

        Choose(IDM_VIEW_BUFFER); // View buffer
        EXPECT_EQ(VIEW_BUF, 1);
        EXPECT_EQ(nVscrollPos, 7);
        EXPECT_EQ(nHscrollPos, 1);
        Cells cells = ByCell(FullPaint());
        EXPECT_EQ(At(cells, 1, 1), "Buffer Size : 512 ");
        EXPECT_EQ(At(cells, 1, 4), "    7");
    });
}
