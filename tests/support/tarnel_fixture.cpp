// tarnel_fixture.cpp: runs the real program in the test process.
#include "tests/support/tarnel_fixture.h"

#include "tests/support/temp_dir.h"

#include <cstdlib>

namespace {

// The data queue library keeps its host stores under the data directory:
// each test process gets its own, made by its first test.
void Use_Private_Data_Home() {
    static const TempDir home;
    static const bool set = [] {
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
        return true;
    }();
    (void)set;
}

} // namespace

void TarnelTest::SetUp() {
    Use_Private_Data_Home();
    hInstance = win16test::StartForTests(AppResources());
    ResetRequestState();
    win16test::SetModalObserver({});
    win16test::ClearModalLog();
}

void TarnelTest::TearDown() {
    win16test::SetModalObserver({});
}

int16_t TarnelTest::RunProgram(const std::function<void()> &body) {
    // A later run in the same process is a second instance: the class is
    // registered already.
    WNDCLASS wc{};
    HINSTANCE prev = GetClassInfo(hInstance, "TarnelClass", &wc) ? hInstance : 0;
    win16test::PostCallback([&body] {
        win16test::ProcessPending();
        body();
        if (IsWindow(hWnd1)) {
            DestroyWindow(hWnd1);
        }
    });
    char cmdLine[] = "";
    return WinMain(hInstance, prev, cmdLine, SW_SHOWNORMAL);
}

win16test::PaintRecord TarnelTest::FullPaint() {
    win16test::RecordPaints(hWnd1, true);
    win16test::ClearPaints(hWnd1);
    InvalidateRect(hWnd1, nullptr, TRUE);
    win16test::PaintNow(hWnd1);
    const auto &paints = win16test::Paints(hWnd1);
    return paints.empty() ? win16test::PaintRecord{} : paints.back();
}

TarnelTest::Cells TarnelTest::ByCell(const win16test::PaintRecord &paint) {
    Cells cells;
    for (const win16test::TextItem &item : paint.items) {
        EXPECT_EQ(item.x % cxChar, 0) << item.text;
        EXPECT_EQ(item.y % cyChar, 0) << item.text;
        int column = item.x / cxChar + nHscrollPos;
        int row = item.y / cyChar;
        EXPECT_TRUE(cells.emplace(std::pair{column, row}, item.text).second)
            << "two items at column " << column << ", row " << row;
    }
    return cells;
}

void TarnelTest::SetClientCells(int columns, int rows) {
    SetClient(columns * cxChar, rows * cyChar);
}

void TarnelTest::SetClient(int width, int height) {
    // Scroll bars that appear or go with the new ranges take their room from
    // the client area; sizing again with them in place gives the size asked.
    for (int attempt = 0; attempt < 3; ++attempt) {
        win16test::SetClientSize(hWnd1, (int16_t)width, (int16_t)height);
        win16test::ProcessPending();
        if (cxClient == width && cyClient == height) {
            return;
        }
    }
    ADD_FAILURE() << "the client area is " << cxClient << " x " << cyClient << ", not " << width
                  << " x " << height;
}

void TarnelTest::Choose(UINT id) {
    win16test::ChooseMenuItem(hWnd1, id);
    win16test::ProcessPending();
}

void AnswerDialogsWith(int16_t button, const std::function<void(HWND)> &fill) {
    win16test::SetModalObserver([button, fill](const win16test::ModalBox &box) {
        if (!box.isMessageBox && fill)
            fill(box.hwnd);
        win16test::ClickButton(box.hwnd, box.isMessageBox ? (int16_t)IDOK : button);
    });
}
