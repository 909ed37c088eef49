// buffers_fixture.cpp: set-up and helpers of the buffer tests.
#include "tests/buffers/buffers_fixture.h"

#include "buffers/buffer_slots.h"
#include "buffers/buffers.h"
#include "resources/ids.h"
#include "state/request_state.h"

namespace {

// Client height and character height: 20 visible rows.
constexpr int16_t kClientHeight = 320;
constexpr int16_t kCharHeight = 16;

LRESULT TestWndProc(HWND hWnd, UINT wMsgID, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, wMsgID, wParam, lParam);
}

// The window is created on the first call and shared by all later tests, so the class is
// registered only once. FreeBuffers therefore keeps hWnd1 instead of destroying the window.
HWND TestMainWindow(HINSTANCE hInstance) {
    static HWND hWnd = 0;
    if (hWnd == 0) {
        WNDCLASS wc{};
        wc.lpfnWndProc = TestWndProc;
        wc.hInstance = hInstance;
        wc.lpszClassName = "BuffersTestClass";
        RegisterClass(&wc);
        hWnd = CreateWindow("BuffersTestClass", "Tarnel", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, 15,
                            645, 318, 0, 0, hInstance, nullptr);
    }
    return hWnd;
}

} // namespace

void BuffersTest::SetUp() {
    HINSTANCE hInstance = win16test::StartForTests(AppResources());
    ResetRequestState();
    hInst = hInstance;
    hWnd1 = TestMainWindow(hInstance);
    ASSERT_NE(hWnd1, 0);
    cyChar = kCharHeight;
    cyClient = kClientHeight;
    win16test::ClearModalLog();
    win16test::SetModalObserver([](const win16test::ModalBox &box) {
        ADD_FAILURE() << "unexpected box: " << box.caption << " " << box.text;
        win16test::ClickButton(box.hwnd, box.isMessageBox ? IDOK : IDC_CANCEL);
    });
    alloc_bufs();
}

void BuffersTest::TearDown() {
    win16test::SetModalObserver({});
    FreeBuffers();
}

void BuffersTest::FreeBuffers() {
    for (WORD n = 1; n <= NUM_BUFFERS; ++n) {
        HGLOBAL hBlock = *buf_slot(n).handle;
        // Each GlobalUnlock takes off one lock, so the loop runs until the count is zero and the
        // block can be freed. A buffer without a block has handle 0 and is skipped.
        while (hBlock != 0 && (GlobalFlags(hBlock) & GMEM_LOCKCOUNT) != 0) {
            GlobalUnlock(hBlock);
        }
        if (hBlock != 0) {
            GlobalFree(hBlock);
        }
    }
    // The window outlives the reset, so its handle is saved here and put back afterwards.
    HWND hWnd = hWnd1;
    ResetRequestState();
    hInst = win16test::StartForTests(AppResources());
    hWnd1 = hWnd;
}

int16_t BuffersTest::RunAdjustDialog(const std::string &text, bool ok) {
    wType = 19;
    win16test::SetModalObserver([text, ok](const win16test::ModalBox &box) {
        if (box.isMessageBox) {
            win16test::ClickButton(box.hwnd, IDOK);
            return;
        }
        SetDlgItemText(box.hwnd, IDC_ADJUST_SIZE, text.c_str());
        win16test::ClickButton(box.hwnd, ok ? IDC_OK : IDC_CANCEL);
    });
    int16_t result = DialogBox(hInst, "DLG_ADJUST", hWnd1, Adjust_Dlg);
    if (result != 0 && buf_size_ok()) {
        adjust_buf();
    }
    return result;
}

std::vector<win16test::ModalBox> BuffersTest::MessageBoxes() const {
    std::vector<win16test::ModalBox> boxes;
    for (const auto &box : win16test::ModalLog()) {
        if (box.isMessageBox) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

UINT BuffersTest::LockCount(WORD buffer) {
    // GlobalFlags packs the lock count together with other flags, and the mask keeps the count
    // alone.
    return GlobalFlags(*buf_slot(buffer).handle) & GMEM_LOCKCOUNT;
}

std::string BuffersTest::Contents(WORD buffer) {
    BufferSlot slot = buf_slot(buffer);
    const char *data = static_cast<const char *>(GlobalLock(*slot.handle));
    // The length comes from the slot, as the data has no terminator. The copy is made before the
    // unlock, and the buffer must have a block.
    std::string contents(data, *slot.size);
    GlobalUnlock(*slot.handle);
    return contents;
}
