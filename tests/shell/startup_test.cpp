// startup_test.cpp: the main window, its menu and the state after start-up.
#include "resources/ids.h"
#include "tests/support/tarnel_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Cuts trailing blanks only. For an empty or all-blank text find_last_not_of gives npos, and npos
// + 1 wraps to 0, so the whole text is erased.
std::string Trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// One line of a popup. The text includes the & before the mnemonic letter, so a changed mnemonic
// fails the test as well.
struct Expected {
    UINT id; // 0 for a separator
    const char *text;
};

// What each popup holds, in the order the user sees.
const std::vector<std::pair<std::string, std::vector<Expected>>> kMenu = {
    {"&High Level APIs",
     {{IDM_CREATE, "&Create data queue..."},
      {IDM_CREATE_KEYED, "Cr&eate keyed data queue..."},
      {IDM_CLEAR, "C&lear data queue..."},
      {IDM_DELETE, "&Delete data queue..."},
      {0, ""},
      {IDM_SEND, "&Send to data queue..."},
      {IDM_PUT, "&Put to data queue..."},
      {IDM_SEND_KEYED, "Se&nd to keyed data queue..."},
      {IDM_PUT_KEYED, "P&ut to keyed data queue..."},
      {0, ""},
      {IDM_RECEIVE, "&Receive from data queue..."},
      {IDM_RECEIVE_KEYED, "Receive &from keyed data queue..."},
      {IDM_RECEIVE_REQUEST, "Rece&ive request from data queue..."},
      {IDM_RECEIVE_REQUEST_KEYED, "Receive request from &keyed data queue..."},
      {IDM_RECEIVE_PREVIOUS, "Receive pre&vious request from data queue..."},
      {IDM_RECEIVE_PREVIOUS_KEYED, "Receive previous request from ke&yed data queue..."},
      {IDM_CANCEL_REQUEST, "Cance&l Request"},
      {IDM_CANCEL_REQUEST_KEYED, "Cancel Reques&t Keyed"},
      {0, ""},
      {IDM_QUERY, "&Query data queue..."},
      {IDM_SET_MODE, "Set conversion &mode..."},
      {IDM_GET_MESSAGE, "&Get message..."},
      {IDM_STOP, "St&op conversation..."},
      {IDM_FUNCTIONAL_LEVEL, "Get &Functional Level..."}}},
    {"&Buffer",
     {{IDM_ADJUST_BUFFER, "&Adjust buffer..."},
      {IDM_FLUSH_BUFFER, "&Flush buffer"},
      {IDM_HIDE_BUFFER, "&Hide buffer"},
      {IDM_VIEW_BUFFER, "&View buffer"},
      {IDM_SWITCH_BUFFERS, "&Switch buffers"}}},
    {"B&atch",
     {{IDM_GET_VARIATION, "&Get Variation..."}, {IDM_EXECUTE_BATCH, "&Execute batch file..."}}},
    {"&DDE",
     {{IDM_DDE_INIT, "&Init..."},
      {IDM_DDE_EXECUTE, "&Execute..."},
      {IDM_DDE_POKE, "&Poke..."},
      {IDM_DDE_REQUEST, "&Request..."},
      {IDM_DDE_ADVISE, "&Advise..."},
      {IDM_DDE_ACKNOWLEDGE, "Ac&knowledge..."},
      {IDM_DDE_UNADVISE, "&Unadvise..."},
      {IDM_DDE_TERMINATE, "&Terminate"}}},
};

} // namespace

// The menu is copied while the program runs and compared after it has ended, because the window
// does not outlive RunProgram.
TEST_F(TarnelTest, MenuBarHoldsEveryItemInOrder) {
    std::vector<win16test::MenuEntry> bar;
    EXPECT_EQ(RunProgram([&] { bar = win16test::MenuBar(hWnd1); }), 0);

    // The sizes are asserted, here and for each popup, because the loops index the program's menu
    // by the positions of kMenu.
    ASSERT_EQ(bar.size(), kMenu.size());
    for (size_t p = 0; p < kMenu.size(); ++p) {
        SCOPED_TRACE(kMenu[p].first);
        EXPECT_EQ(bar[p].text, kMenu[p].first);
        const auto &want = kMenu[p].second;
        ASSERT_EQ(bar[p].items.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            const win16test::MenuEntry &item = bar[p].items[i];
            // A separator has to match in both ways, by its flag and by the id 0.
            EXPECT_EQ(item.separator, want[i].id == 0) << i;
            EXPECT_EQ(item.id, want[i].id) << i;
            // Blanks at the end of an item are not compared; leading ones still are.
            EXPECT_EQ(Trimmed(item.text), want[i].text) << i;
        }
    }
}

// The checks run inside the program, while its window exists; the outer comparison adds that the
// program then ends with 0.
TEST_F(TarnelTest, MainWindowStandsWhereAndAsTheProgramMadeIt) {
    EXPECT_EQ(RunProgram([this] {
                  ASSERT_NE(hWnd1, 0);
                  EXPECT_EQ(hInst, hInstance);
                  char title[32] = {};
                  GetWindowText(hWnd1, title, sizeof title);
                  EXPECT_STREQ(title, "Tarnel");
                  EXPECT_TRUE(IsWindowVisible(hWnd1));

                  RECT rc{};
                  GetWindowRect(hWnd1, &rc);
                  EXPECT_EQ(rc.left, 0);
                  EXPECT_EQ(rc.top, 15);
                  // The window system may add a frame of its own around
                  // the 645 x 318 pixels.
                  EXPECT_NEAR(rc.right - rc.left, 645, 8);
                  // A tolerance of 8 pixels accepts heights from 310 to 326.
                  EXPECT_NEAR(rc.bottom - rc.top, 318, 8);

                  // The view's size fields follow the client area.
                  RECT client{};
                  GetClientRect(hWnd1, &client);
                  EXPECT_EQ(cxClient, client.right);
                  EXPECT_EQ(cyClient, client.bottom);

                  WNDCLASS wc{};
                  ASSERT_TRUE(GetClassInfo(hInstance, "TarnelClass", &wc));
                  // With these two styles a change of width or height repaints the whole client
                  // area.
                  EXPECT_EQ(wc.style, CS_VREDRAW | CS_HREDRAW);
                  // A class may name a system colour in place of a brush, as the colour's index
                  // plus one.
                  EXPECT_EQ(wc.hbrBackground, COLOR_WINDOW + 1);
                  // The menu must be named by a string; a numeric resource id in this field could
                  // not be read as text.
                  EXPECT_STREQ(wc.lpszMenuName, "DQMENU");
              }),
              0);
}

// Checks the fields of the current buffer first, then the five blocks behind them, so that a
// switch to any buffer finds one of 512 blanks with nothing received.
TEST_F(TarnelTest, StartsWithFiveBlankBuffersAndBufferOneCurrent) {
    RunProgram([] {
        EXPECT_GT(cxChar, 0);
        EXPECT_GT(cyChar, 0);
        EXPECT_EQ(nMaxWidth, 80 * cxChar);
        // Comparing the addresses relies on MakeProcInstance giving the same result for the same
        // procedure and instance.
        EXPECT_EQ(lpfnParmDlgProc, MakeProcInstance(ParmDlgProc, hInst));
        EXPECT_EQ(lpfnFileDlgProc, MakeProcInstance(FileDlgProc, hInst));

        EXPECT_EQ(wCurrentBuf, 1);
        EXPECT_EQ(buf_size, 512);
        // A line shows 16 bytes of the buffer: 512 / 16 = 32.
        EXPECT_EQ(NUMLINES, 32);
        EXPECT_EQ(VIEW_BUF, 1);
        // The current record length, sender information and key name are pointers to buffer 1's
        // own variables, so the addresses are compared, not the contents.
        EXPECT_EQ(lplRecLength, &RecLength1);
        EXPECT_EQ(lpachSenderInfo, SenderInfo1);
        EXPECT_EQ(lpszRecKey_Name, RecKey_Name1);

        // Index 0 stands for buffer 1; the trace below adds one to name the buffer that failed.
        const HGLOBAL blocks[] = {hBuf1, hBuf2, hBuf3, hBuf4, hBuf5};
        const WORD sizes[] = {buf_size1, buf_size2, buf_size3, buf_size4, buf_size5};
        const DWORD lengths[] = {RecLength1, RecLength2, RecLength3, RecLength4, RecLength5};
        std::string blanks(512, ' ');
        for (int b = 0; b < 5; ++b) {
            SCOPED_TRACE(b + 1);
            ASSERT_NE(blocks[b], 0);
            EXPECT_EQ(sizes[b], 512);
            EXPECT_EQ(lengths[b], 0u);
            // Each lock taken here is given back at the end of the round, so the test leaves the
            // lock counts as it found them. If the lock fails, the ASSERT leaves before the unlock
            // with nothing held.
            const char *bytes = static_cast<const char *>(GlobalLock(blocks[b]));
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(std::string(bytes, 512), blanks);
            GlobalUnlock(blocks[b]);
        }
        // Locking the block again yields the address it already has, which Buf must hold. The
        // unlock after it balances this extra lock.
        EXPECT_EQ(Buf, GlobalLock(hBuf1));
        GlobalUnlock(hBuf1);
    });
}

TEST_F(TarnelTest, WinMainReturnsTheQuitCodeOfTheDestroyedWindow) {
    // The first run registers the class, the second runs as a later
    // instance and registers nothing; both create their own window.
    HWND first = 0, second = 0;
    // The handle is copied out during the run so that it can be tested afterwards, when the window
    // must be gone.
    EXPECT_EQ(RunProgram([&] { first = hWnd1; }), 0);
    EXPECT_FALSE(IsWindow(first));
    // Both runs share one process, so global state from the first run is still there when the
    // second begins.
    ResetRequestState();
    EXPECT_EQ(RunProgram([&] { second = hWnd1; }), 0);
    // Shows that the second run did create a window; IsWindow is also false for a handle of 0, so
    // the next check alone would not.
    EXPECT_NE(second, 0);
    EXPECT_FALSE(IsWindow(second));
}
