// messages_test.cpp: the queue, the loop, posting and sending, window
// creation and keys.
#include "test_program.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace testprog {
namespace {

using Messages = LayerTest;

// Drives the message queue with posted messages, key events, wheel turns and callbacks, and
// compares what the window procedure logged with the expected order. A test either pumps
// GetMessage and DispatchMessage itself, when it looks at single messages, or calls ProcessPending
// to drain what is waiting. The log is shared, so tests clear it after making the window to drop
// the messages of creation. This one leaves it uncleared, because those messages are what it
// checks.
TEST_F(Messages, CreateSendsCreateThenSizeBeforeReturning) {
    HWND h = CreateWindow("TestClass", "T", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, 0, 300, 200, 0, 0,
                          inst, nullptr);
    ASSERT_NE(h, 0);
    EXPECT_EQ(g_createdHwnd, h);
    ASSERT_GE(Log().size(), 2u);
    EXPECT_EQ(Log()[0].msg, WM_CREATE);
    auto sizes = LoggedOf(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    RECT rc;
    GetClientRect(h, &rc);
    // WM_SIZE packs the client width in the low word and the height in the high word; the last one
    // sent must agree with the final client area.
    EXPECT_EQ(LOWORD(sizes.back().lParam), rc.right);
    EXPECT_EQ(HIWORD(sizes.back().lParam), rc.bottom);
    EXPECT_LT(rc.bottom, 200); // the menu bar is not client area
}

TEST_F(Messages, PostIsQueuedInOrderAndSendIsDirect) {
    HWND h = MakeMainWindow();
    Log().clear();
    PostMessage(h, WM_USER + 1, 1, 0);
    PostMessage(h, WM_USER + 2, 2, 0);
    SendMessage(h, WM_USER + 3, 3, 0);
    ASSERT_EQ(Log().size(), 1u); // the send ran at once, the posts wait
    EXPECT_EQ(Log()[0].msg, WM_USER + 3);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 1);
    DispatchMessage(&m);
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 2);
    EXPECT_EQ(m.wParam, 2);
    EXPECT_FALSE(PostMessage(0x7777, WM_USER, 0, 0)); // no such window
}

TEST_F(Messages, QuitEndsTheLoopAfterQueuedMessages) {
    HWND h = MakeMainWindow();
    PostMessage(h, WM_USER, 0, 0);
    PostQuitMessage(5);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    // The quit was posted after WM_USER and must not overtake it. GetMessage returns FALSE for it
    // but still fills in the message, which is how the loop's caller gets the exit code, 5 here.
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 5);
}

TEST_F(Messages, SystemCloseDestroysWindowThroughDefaultHandling) {
    HWND h = MakeMainWindow();
    Log().clear();
    PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    MSG m;
    int dispatched = 0;
    while (GetMessage(&m, 0, 0, 0)) {
        DispatchMessage(&m);
        ++dispatched;
    }
    EXPECT_EQ(m.wParam, 7); // WM_DESTROY posted the quit message
    EXPECT_FALSE(IsWindow(h));
    std::vector<UINT> seen;
    for (const Logged &l : Log())
        seen.push_back(l.msg);
    // The full list, in order: default handling turns the system command into WM_CLOSE, and that
    // into WM_DESTROY. An extra or repeated message fails too.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
}

TEST_F(Messages, KeysBecomeKeyDownWithVirtualKeys) {
    HWND h = MakeMainWindow();
    Log().clear();
    // Keys go to whichever widget has the focus, as real ones would, and must still be logged for
    // the main window.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    for (int key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End, Qt::Key_Up,
                    Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(focus, &e);
    }
    win16test::ProcessPending();
    std::vector<WPARAM> vks;
    for (const Logged &l : LoggedOf(WM_KEYDOWN)) {
        EXPECT_EQ(l.hwnd, h);
        vks.push_back(l.wParam);
    }
    // Compared as a sequence, so both the mapping and the order of the presses are checked.
    EXPECT_EQ(vks, (std::vector<WPARAM>{VK_NEXT, VK_PRIOR, VK_HOME, VK_END, VK_UP, VK_DOWN, VK_LEFT,
                                        VK_RIGHT}));
}

// Each notch of the wheel is three line scrolls through the scroll
// messages; parts of a notch add up; Shift turns it sideways.
TEST_F(Messages, WheelNotchesBecomeThreeLineScrolls) {
    struct Case {
        std::vector<int16_t> turns;
        bool shift;
        UINT msg;
        std::vector<WPARAM> codes;
    };
    const WPARAM up = SB_LINEUP, down = SB_LINEDOWN;
    // A notch is 120 units, negative towards the user. Turns of -60, -40 and -20 sum to -120 and
    // give three line downs, while -60 alone gives none: lines are sent for whole notches, not one
    // for each 40 units.
    const Case cases[] = {
        {{-120}, false, WM_VSCROLL, {down, down, down}},
        {{120}, false, WM_VSCROLL, {up, up, up}},
        {{-240}, false, WM_VSCROLL, {down, down, down, down, down, down}},
        {{-60, -40, -20}, false, WM_VSCROLL, {down, down, down}},
        {{-60}, false, WM_VSCROLL, {}},
        {{-120}, true, WM_HSCROLL, {down, down, down}},
        {{120}, true, WM_HSCROLL, {up, up, up}},
    };
    for (const Case &c : cases) {
        // A new window for each case, and the case after the lone -60 expects exactly three
        // scrolls, so the unfinished part must not carry over.
        HWND h = MakeMainWindow();
        Log().clear();
        for (int16_t t : c.turns)
            win16test::TurnWheel(h, t, c.shift);
        win16test::ProcessPending();
        std::vector<WPARAM> codes;
        // Walks the whole log rather than just the expected message, so a scroll along the wrong
        // axis is caught as well.
        for (const Logged &l : Log()) {
            if (l.msg == WM_VSCROLL || l.msg == WM_HSCROLL) {
                EXPECT_EQ(l.msg, c.msg);
                EXPECT_EQ(l.hwnd, h);
                codes.push_back(l.wParam);
            }
        }
        EXPECT_EQ(codes, c.codes) << c.turns.size() << " turns from " << c.turns[0];
    }
}

// Posting must not run the callback by itself; it runs when the queue is drained. Capturing `ran`
// by reference is fine because that happens before the test returns.
TEST_F(Messages, PostedCallbackRunsInTheLoop) {
    bool ran = false;
    win16test::PostCallback([&] { ran = true; });
    win16test::ProcessPending();
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace testprog
