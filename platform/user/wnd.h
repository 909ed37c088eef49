// wnd.h: the record the layer keeps for each window of this process.
#pragma once

#include "platform/testhooks.h"
#include "platform/win16.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

namespace win16u {

class FrameWidget;
class ClientView;

enum class WndKind { App, Dialog, MessageBox, Control };
enum class CtlKind { None, PushButton, CheckBox, Radio, GroupBox, Static, Edit, ListBox };

// The Windows state of one standard scroll bar.
struct ScrollBarState {
    int16_t min = 0, max = 100, pos = 0;
};

struct Wnd {
    HWND hwnd = 0;
    uint64_t serial = 0; // creation order
    WndKind kind = WndKind::App;
    CtlKind ctl = CtlKind::None;
    std::string className;
    WNDPROC proc = nullptr;
    DLGPROC dlgProc = nullptr;
    DWORD style = 0;
    UINT classStyle = 0;
    HBRUSH background = 0;
    HCURSOR cursor = 0;
    HWND parent = 0;
    HWND owner = 0;
    int16_t id = 0;
    HMENU menu = 0;
    HINSTANCE instance = 0;
    bool created = false; // WM_CREATE has been sent
    bool destroying = false;

    // App windows: the frame (menu bar, client view, scroll bars).
    QPointer<FrameWidget> frame;
    QPointer<ClientView> client;
    int clientW = 0, clientH = 0; // client size last reported with WM_SIZE
    bool sizeSent = false;
    ScrollBarState vbar, hbar;

    // The widget that is the window on screen: the frame of an app window,
    // the dialog, or the control.
    QPointer<QWidget> widget;

    // Painting: the pending update region and whether it is to be erased,
    // and the pixels of the client area, which persist between paints.
    QRegion update;
    bool eraseUpdate = false;
    QImage surface;
    bool recording = false;
    // A dialog or box that may have stood over the window has closed: the
    // screen shows its image there until the window is shown again.
    bool uncovered = false;
    std::vector<win16test::PaintRecord> paints;

    // Texts the layer keeps itself (captions, static and button texts), ANSI.
    std::string text;
    // A static that shows a path: one line, cut at its start when it is too
    // long, with the whole path as its tool tip (DlgDirList's label).
    bool showsPath = false;

    // Dialogs and message boxes.
    bool ended = false;
    int16_t result = 0;
    std::string templateName;
    UINT mbStyle = 0;
    HFONT font = 0;
    int baseX = 0, baseY = 0; // dialog base units
};

// The window's record, or null if hwnd is not a window of this process.
Wnd *GetWnd(HWND hwnd);
// Paints a window's pending update region now, through its procedure.
void DeliverPaint(Wnd *w);
// Makes sure the client pixels exist at the client size.
void EnsureSurface(Wnd *w);
// Whether any visible window waits for a paint.
bool HasPendingPaint();
// Sends WM_SIZE if the client size differs from the one last reported.
void ClientResized(Wnd *w, int width, int height);
// Fills the DC's paint area with the window's class background.
void EraseBackground(HWND hwnd, HDC hdc);
// Lays out a window's frame again (menu bar, scroll bars, client area).
void RelayoutFrame(Wnd *w);
// Current nesting of window procedure calls; records of destroyed windows
// are freed only when it is back at 0.
int DispatchDepth();
void RetireWnd(Wnd *w);
void FreeRetiredWnds();

} // namespace win16u
