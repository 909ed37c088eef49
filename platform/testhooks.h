// testhooks.h: hooks of the layer for tests.
//
// A test starts the window system once (StartForTests, under
// QT_QPA_PLATFORM=offscreen), runs the program's real code and acts on every
// modal dialog and message box through an observer, which is called each time
// one has opened and is waiting for the user. Paints can be recorded: every
// TextOut of a paint with its position and text.
#pragma once

#include "win16.h"
#include "resource.h"

#include <functional>
#include <string>
#include <vector>

namespace win16test {

// Creates the application object (once per process) and registers the
// resources for the returned instance handle. Safe to call repeatedly.
HINSTANCE StartForTests(const ResourceTable *resources);

// A modal dialog or message box that has just opened.
struct ModalBox {
    HWND hwnd = 0;             // the dialog or message box window
    bool isMessageBox = false; // true for MessageBox
    std::string templateName;  // dialog template name (dialogs only)
    std::string caption;       // current caption, ANSI
    std::string text;          // message box text, ANSI (message boxes only)
    UINT style = 0;            // message box style (message boxes only)
    HWND owner = 0;            // the owner given to DialogBox / MessageBox
};

// Called once for each modal dialog or message box, after WM_INITDIALOG and
// before its nested loop waits. The observer acts through the functions
// below and the ordinary API (GetDlgItemText, SetDlgItemText,
// CheckDlgButton, SendDlgItemMessage, ...). If it leaves the box open, the
// nested loop runs on; a test must then close it from a posted callback.
// Pass an empty function to remove the observer. Without an observer a modal
// box under the offscreen platform waits for real input.
using ModalObserver = std::function<void(const ModalBox &)>;
void SetModalObserver(ModalObserver observer);

// Every modal box opened since the last ClearModalLog, in order.
const std::vector<ModalBox> &ModalLog();
void ClearModalLog();

// Clicks a push button, check box or radio button of a dialog (by control
// id) or a message box (IDOK, IDCANCEL) as the user would: through the
// control, so the dialog procedure gets its WM_COMMAND.
void ClickButton(HWND box, int16_t id);
// Types a key into the focused control of a dialog or box (VK_RETURN,
// VK_ESCAPE, ...), through the real key handling.
void PressKey(HWND box, int16_t vk);
// Closes a window as its title bar's Close or a window manager's close
// request does (a dialog, a box or a program window).
void CloseFromSystemMenu(HWND box);
// Turns the mouse wheel over a program window's client area by `delta`
// (120 is one notch; positive turns away from the user), with Shift held
// or not.
void TurnWheel(HWND hwnd, int16_t delta, bool shift = false);
// Selects entry `index` of a list box as a click would (LBN_SELCHANGE), and
// with doubleClick also double-clicks it (LBN_DBLCLK).
void SelectListItem(HWND dlg, int16_t id, int16_t index, bool doubleClick = false);
// The entries of a list box, in order.
std::vector<std::string> ListItems(HWND dlg, int16_t id);
// Whether the control is visible / enabled.
bool IsControlVisible(HWND dlg, int16_t id);
bool IsControlEnabled(HWND dlg, int16_t id);
// The control that has the focus in a dialog, 0 if none.
int16_t FocusedControlId(HWND dlg);
// The lines of text a window shows, read from its drawing: every line
// drawn wholly inside the part of it that its window shows, top to bottom,
// without trailing blanks (a line cut off by an edge is not shown). For a
// message box, the lines of its text; for a control, its own.
std::vector<std::string> ShownLines(HWND hwnd);
// The tool tip of a control, ANSI.
std::string ToolTipOf(HWND dlg, int16_t id);
// Whether the handle stands for a window of another process that the layer
// still knows; a process that has gone away is forgotten once the bus says so.
bool IsRemoteWindow(HWND hwnd);
// Called on the main thread each time this process takes in a message that
// another process posts held (platform/delivery.h), before that process is
// told that it is held: msg is the message. Pass an empty function to
// remove it.
void SetHeldObserver(std::function<void(UINT msg)> observer);
// Position and size of a control in pixels, relative to the dialog's client area.
RECT ControlRect(HWND dlg, int16_t id);
// Selection of an edit field (start, end).
std::pair<int, int> EditSelection(HWND dlg, int16_t id);

// Paint recording. While recording is on for a window, each paint of it is
// kept: its update rectangle and every TextOut with its position and text.
struct TextItem {
    int16_t x = 0, y = 0;
    std::string text; // ANSI bytes as passed to TextOut
};
struct PaintRecord {
    RECT update{};
    std::vector<TextItem> items;
};
void RecordPaints(HWND hwnd, bool on);
const std::vector<PaintRecord> &Paints(HWND hwnd);
void ClearPaints(HWND hwnd);
// Forces a paint of the window's pending update region now.
void PaintNow(HWND hwnd);

// Resizes a window's client area to width x height pixels (WM_SIZE follows).
void SetClientSize(HWND hwnd, int16_t width, int16_t height);

// Runs the message loop until no message is pending (posted messages, paints,
// Qt events), then returns.
void ProcessPending();
// Posts a callback that runs inside the message loop (of whatever loop is
// running: the main loop or a nested modal one).
void PostCallback(std::function<void()> fn);

// Global memory: make the next `count` GlobalAlloc/GlobalReAlloc calls fail.
void FailNextAllocations(int count);
// What a process holds now, so that a test can see every block and atom of
// a path released again: the global memory blocks that exist, and the
// references to string atoms (an atom added twice counts twice; integer
// atoms are not counted).
size_t GlobalBlocksInUse();
size_t AtomReferencesInUse();
// The scroll bar state as the window shows it.
struct ScrollState {
    int16_t min = 0, max = 0, pos = 0;
    bool visible = false;
};
ScrollState GetScrollState(HWND hwnd, int16_t bar);
// The current cursor shape and the display count of ShowCursor.
HCURSOR CurrentCursor();
int CursorShowCount();

// The menu bar as built: per popup, its text and its items (id, text, or a
// separator with id 0 and empty text).
struct MenuEntry {
    UINT id = 0;
    std::string text;
    bool separator = false;
    std::vector<MenuEntry> items;
};
std::vector<MenuEntry> MenuBar(HWND hwnd);
// Chooses a menu item as the user would (WM_COMMAND with its id follows).
void ChooseMenuItem(HWND hwnd, UINT id);

} // namespace win16test
