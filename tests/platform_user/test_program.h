// test_program.h: a small program on the layer for its tests: a window
// class that logs its messages and draws text, a menu and dialogs.
#pragma once

#include "platform/resource.h"
#include "platform/testhooks.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testprog {

// Control ids of the dialog "ALLCTL".
enum : int16_t {
    kOk = 120,
    kCancel = 121,
    kLabel = 200,
    kEditScroll = 201,
    kEditFixed = 202,
    kCheck = 203,
    kCheckLeft = 204,
    kRadioA = 205,
    kRadioB = 206,
    kRadioC = 207, // starts a second group
    kRadioD = 208,
    kGroup = 209,
    kList = 210,
    kStaticDir = 211,
};

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages the test window received, in order.
std::vector<Logged> &Log();
// Messages of one kind from the log.
std::vector<Logged> LoggedOf(UINT msg);
// Text items the window draws on WM_PAINT: (column, row, text) in cells of
// the system font; set by a test before painting.
struct DrawItem {
    int col, row;
    std::string text;
};
std::vector<DrawItem> &DrawItems();
// The window procedure's WM_CREATE saw hwnd == this value (set to the
// CreateWindow result afterwards for comparison).
extern HWND g_createdHwnd;

// Commands of the test dialog procedure: each WM_COMMAND it gets is logged.
std::vector<Logged> &DialogCommands();
// The list's selection as LB_GETCURSEL read it when each LBN_SELCHANGE came.
std::vector<int> &SelectionsAtNotify();
BOOL TestDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

class LayerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Creates and shows the main test window (645 x 318, both scroll bars).
    HWND MakeMainWindow();
    HINSTANCE inst = 0;
};

} // namespace testprog
