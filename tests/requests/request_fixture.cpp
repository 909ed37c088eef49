// request_fixture.cpp: the shared set-up of the request tests.
#include "tests/requests/request_fixture.h"

#include "buffers/buffers.h"
#include "platform/resource.h"
#include "requests/requests.h"
#include "state/request_state.h"
#include "zovdq/zovdq.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Gives each request test its own surroundings and takes them down again. SetUp points the data
// and config directories at a new temporary directory, creates the main window, resets the request
// state and allocates the buffers; TearDown stops the test's system and removes the directory. An
// observer answers modal windows: the standing one presses OK on message boxes, while RunDialog
// puts in one that also works the dialog and then restores the standing one. The queue helpers
// call the library directly with the name in sys, so they set up or inspect queues without passing
// through Run_Command.
HINSTANCE RequestTest::inst = 0;
HWND RequestTest::mainWindow = 0;

namespace {

// Counts set-ups within the process. With process id 123456 the first test gets the system name
// RQ23456X1 and the next RQ23456X2.
int testCounter = 0;

LRESULT TestWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

} // namespace

void RequestTest::SetUp() {
    ASSERT_FALSE(dataDir.path().empty());
    setenv("XDG_DATA_HOME", dataDir.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", dataDir.path().c_str(), 1);
    // Unique per test as well, in case the library keeps a host open.
    sys = "RQ" + std::to_string(getpid() % 100000) + "X" + std::to_string(++testCounter);

    inst = win16test::StartForTests(AppResources());
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = TestWndProc;
        wc.hInstance = inst;
        wc.lpszClassName = "RequestTestMain";
        registered = RegisterClass(&wc) != 0;
    }
    mainWindow = CreateWindow("RequestTestMain", "Tarnel", WS_OVERLAPPEDWINDOW, 0, 15, 645, 318, 0,
                              0, inst, nullptr);
    ASSERT_NE(mainWindow, 0);
    ResetRequestState();
    hInst = inst;
    hWnd1 = mainWindow;
    alloc_bufs();
    strcpy(Sys_Name, sys.c_str());

    win16test::ClearModalLog();
    win16test::SetModalObserver([](const win16test::ModalBox &box) {
        if (box.isMessageBox)
            win16test::ClickButton(box.hwnd, IDOK);
    });
}

void RequestTest::TearDown() {
    win16test::SetModalObserver({});
    ZOVDQ_STOP(0, sys.c_str());
    DestroyWindow(mainWindow);
    mainWindow = 0;
}

int16_t RequestTest::RunDialog(WORD code, const char *tmpl, const std::function<void(HWND)> &fill,
                               int16_t button) {
    // The lambda holds references to this call's parameters, so it must be replaced before the
    // function returns. A message box raised by the dialog gets OK, not `button`.
    win16test::SetModalObserver([&](const win16test::ModalBox &box) {
        if (box.isMessageBox) {
            win16test::ClickButton(box.hwnd, IDOK);
            return;
        }
        if (fill)
            fill(box.hwnd);
        win16test::ClickButton(box.hwnd, button);
    });
    wType = code;
    int16_t result = DialogBox(inst, tmpl, hWnd1, ParmDlgProc);
    win16test::SetModalObserver([](const win16test::ModalBox &box) {
        if (box.isMessageBox)
            win16test::ClickButton(box.hwnd, IDOK);
    });
    return result;
}

int16_t RequestTest::Interactive(WORD code, const char *tmpl, const std::function<void(HWND)> &fill,
                                 int16_t button) {
    int16_t result = RunDialog(code, tmpl, fill, button);
    // A zero result leaves DQ_RC as it was and shows no result box.
    if (result) {
        DQ_RC = Run_Command((int16_t)wType);
        Show_Results();
    }
    return result;
}

void RequestTest::RunAndShow(WORD code) {
    wType = code;
    DQ_RC = Run_Command((int16_t)code);
    Show_Results();
}

std::vector<win16test::ModalBox> RequestTest::MessageBoxes() const {
    std::vector<win16test::ModalBox> boxes;
    for (const auto &box : win16test::ModalLog())
        if (box.isMessageBox)
            boxes.push_back(box);
    return boxes;
}

std::string RequestTest::ResultText() const {
    auto boxes = MessageBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    // ASSERT macros cannot be used in a function that returns a value, so this return keeps back()
    // off an empty vector.
    if (boxes.empty())
        return {};
    EXPECT_EQ(boxes.back().caption, "Results...");
    EXPECT_EQ(boxes.back().style, (UINT)MB_OK);
    EXPECT_EQ(boxes.back().owner, hWnd1);
    return boxes.back().text;
}

void RequestTest::CreateQueue(const char *queue, uint32_t maxLength, int16_t sendId) {
    ASSERT_EQ(ZOVDQ_CREATE(0, queue, sys.c_str(), maxLength, 0, 0, 0, sendId, "test queue"), 0);
}

void RequestTest::CreateKeyedQueue(const char *queue, int16_t keyLength, uint32_t maxLength) {
    ASSERT_EQ(ZOVDQ_CREATEKEYED(0, queue, sys.c_str(), maxLength, 0, 0, 1, "keyed", keyLength), 0);
}

void RequestTest::SendEntry(const char *queue, const std::string &data) {
    ASSERT_EQ(ZOVDQ_SEND(0, queue, sys.c_str(), data.data(), (uint32_t)data.size()), 0);
}

bool RequestTest::QueueEmpty(const char *queue) {
    char data[64];
    uint32_t length = sizeof data;
    char sender[36];
    int16_t rc = ZOVDQ_RECEIVE(0, queue, sys.c_str(), 0, 0, data, &length, sender);
    // Only the no-entry code counts as empty; any other failure, such as a missing queue, gives
    // false.
    return rc == ZOVDQ_RC_NO_ENTRY;
}

void RequestTest::PaintBuffer(char c) {
    memset(Buf, c, buf_size);
}
