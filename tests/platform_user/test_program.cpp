// test_program.cpp: the fake program of the layer's tests.
#include "test_program.h"

#include <cstdlib>

namespace testprog {

namespace {

const MenuItemDef kFileItems[] = {
    {"&Open...", 100, MF_STRING, nullptr, 0},
    {nullptr, 0, MF_SEPARATOR, nullptr, 0},
    {"E&xit", 101, MF_STRING, nullptr, 0},
};
const MenuItemDef kViewItems[] = {
    {"&Refresh", 110, MF_STRING, nullptr, 0},
    {"&Greyed", 111, MF_GRAYED, nullptr, 0},
};
// Each popup entry points to its item table and gives the number of items. The counts 3 and 2 are
// written by hand, so they must change together with kFileItems and kViewItems.
const MenuItemDef kBar[] = {
    {"&File", 0, MF_POPUP, kFileItems, 3},
    {"&View", 0, MF_POPUP, kViewItems, 2},
};
// The window class in SetUp names its menu "TESTMENU", so the two strings must agree.
const MenuDef kMenus[] = {{"TESTMENU", kBar, 2}};

constexpr DWORD kVis = WS_VISIBLE;
// WS_GROUP starts a new group that lasts until the next control with that style. A and B therefore
// form one radio group and C and D another, which the list's WS_GROUP ends: choosing B clears A
// but leaves C and D as they are.
const DlgItemDef kAllControls[] = {
    {DLGC_STATIC, kLabel, "&Name:", 4, 4, 40, 8, kVis | SS_LEFT},
    {DLGC_EDIT, kEditScroll, "", 50, 4, 60, 12, kVis | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {DLGC_EDIT, kEditFixed, "", 50, 20, 30, 12, kVis | WS_BORDER | WS_TABSTOP},
    {DLGC_BUTTON, kCheck, "&Check", 4, 36, 50, 10, kVis | WS_TABSTOP | BS_AUTOCHECKBOX},
    {DLGC_BUTTON, kCheckLeft, "&Left", 60, 36, 50, 10,
     kVis | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT},
    {DLGC_BUTTON, kGroup, "Group", 2, 48, 110, 40, kVis | BS_GROUPBOX | WS_GROUP},
    {DLGC_BUTTON, kRadioA, "A", 6, 56, 30, 10, kVis | BS_AUTORADIOBUTTON | WS_GROUP},
    {DLGC_BUTTON, kRadioB, "B", 40, 56, 30, 10, kVis | BS_AUTORADIOBUTTON},
    {DLGC_BUTTON, kRadioC, "C", 6, 70, 30, 10, kVis | BS_AUTORADIOBUTTON | WS_GROUP},
    {DLGC_BUTTON, kRadioD, "D", 40, 70, 30, 10, kVis | BS_AUTORADIOBUTTON},
    {DLGC_LISTBOX, kList, "", 120, 4, 60, 60,
     kVis | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP | WS_GROUP},
    {DLGC_STATIC, kStaticDir, "", 120, 66, 60, 8, kVis | SS_LEFT},
    {DLGC_BUTTON, kOk, "OK", 120, 90, 30, 14, kVis | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {DLGC_BUTTON, kCancel, "Cancel", 154, 90, 30, 14, kVis | BS_PUSHBUTTON | WS_TABSTOP},
};
// The item count is taken from the array, so a control added to kAllControls is counted without a
// change here.
const DlgTemplateDef kDialogs[] = {
    {"ALLCTL", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 10, 20, 190, 110, "All", nullptr,
     0, kAllControls, static_cast<int>(std::size(kAllControls))},
};
const ResourceTable kResources = {kMenus, 1, kDialogs, 1};

// Each message is logged before it is handled, so messages sent during the handling stand after it
// in Log(). On WM_CREATE the handle is stored while CreateWindow is still running, which lets a
// test compare it with the value returned later.
LRESULT TestWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE)
        g_createdHwnd = hwnd;
    Log().push_back({hwnd, msg, wParam, lParam});
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint validates the update region. Without it the window would stay invalid and
        // WM_PAINT would keep coming.
        HDC dc = BeginPaint(hwnd, &ps);
        TEXTMETRIC tm;
        // The metrics are read before the fixed font is selected, so positions count in cells of
        // the system font while the text is drawn in the fixed one.
        GetTextMetrics(dc, &tm);
        SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
        for (const DrawItem &d : DrawItems())
            TextOut(dc, static_cast<int16_t>(d.col * tm.tmAveCharWidth),
                    static_cast<int16_t>(d.row * (tm.tmHeight + tm.tmExternalLeading)),
                    d.text.c_str(), static_cast<int16_t>(d.text.size()));
        EndPaint(hwnd, &ps);
        return 0;
    }
    // The 7 becomes the wParam of WM_QUIT, the value that ends a message loop.
    case WM_DESTROY: PostQuitMessage(7); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace

HWND g_createdHwnd = 0;

// The list is created on first use and shared by all tests of the process. Callers get a reference
// and may clear it.
std::vector<Logged> &Log() {
    static std::vector<Logged> l;
    return l;
}

// The result holds copies, so messages logged later do not change it.
std::vector<Logged> LoggedOf(UINT msg) {
    std::vector<Logged> out;
    for (const Logged &l : Log())
        if (l.msg == msg)
            out.push_back(l);
    return out;
}

std::vector<DrawItem> &DrawItems() {
    static std::vector<DrawItem> d;
    return d;
}

std::vector<Logged> &DialogCommands() {
    static std::vector<Logged> c;
    return c;
}

std::vector<int> &SelectionsAtNotify() {
    static std::vector<int> s;
    return s;
}

// Returning TRUE for WM_INITDIALOG leaves the initial focus to the dialog manager. Commands are
// logged before they are acted on, so the OK or Cancel that closes the dialog is in the log too;
// DialogBox then returns 1 or 0.
BOOL TestDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
        DialogCommands().push_back({hDlg, msg, wParam, lParam});
        // In the 16-bit message layout wParam is the control id and the high word of lParam the
        // notification code. The selection is read inside the notification, which shows what a
        // program would see at that moment.
        if (wParam == kList && HIWORD(lParam) == LBN_SELCHANGE)
            SelectionsAtNotify().push_back(
                static_cast<int>(SendDlgItemMessage(hDlg, kList, LB_GETCURSEL, 0, 0)));
        if (wParam == kOk) {
            EndDialog(hDlg, 1);
            return TRUE;
        }
        if (wParam == kCancel) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        return FALSE; // also the cancel command 2: the dialog stays open
    default: return FALSE;
    }
}

void LayerTest::SetUp() {
    // The last argument 0 keeps a platform already set in the environment. The variable must be
    // set before StartForTests starts the layer.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    inst = win16test::StartForTests(&kResources);
    Log().clear();
    DrawItems().clear();
    DialogCommands().clear();
    win16test::ClearModalLog();
    // A window class stays registered for later tests, and registering the same name twice fails.
    // The flag is set only after the assertion, so a failed registration is tried again by the
    // next test.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = TestWndProc;
        wc.hInstance = inst;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        // By Windows convention a system colour is given as its index plus one, because 0 means no
        // background brush.
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszMenuName = "TESTMENU";
        wc.lpszClassName = "TestClass";
        ASSERT_NE(RegisterClass(&wc), 0);
        registered = true;
    }
}

// An observer may hold references to a test's local variables, so it is removed before another
// test can open a dialog.
void LayerTest::TearDown() {
    win16test::SetModalObserver({});
}

HWND LayerTest::MakeMainWindow() {
    HWND h = CreateWindow("TestClass", "Test", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 0, 15,
                          645, 318, 0, 0, inst, nullptr);
    ShowWindow(h, SW_SHOWNORMAL);
    // Runs the messages that creating and showing the window left pending, so callers get a window
    // that has settled.
    win16test::ProcessPending();
    return h;
}

} // namespace testprog
