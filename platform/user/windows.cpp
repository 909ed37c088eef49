// windows.cpp: creating, showing and destroying windows, and their
// captions, focus and geometry.
#include "platform/user/ansi_qt.h"
#include "platform/user/app_start.h"
#include "platform/user/controls.h"
#include "platform/user/cursors.h"
#include "platform/user/dde_transport.h"
#include "platform/user/fonts.h"
#include "platform/user/frame_widget.h"
#include "platform/user/icons.h"
#include "platform/user/menus.h"
#include "platform/user/window_classes.h"
#include "platform/user/window_table.h"
#include "platform/user/wnd.h"

#include <QApplication>
#include <QMenuBar>
#include <QScrollBar>

#include <memory>

namespace win16u {

namespace {

// Pre-increment makes the first serial 1, so 0 stays the value of a record that CreateWindow has
// not numbered. AllWindows sorts by it because handle values wrap and stop following creation
// order.
uint64_t nextSerial() {
    static uint64_t s = 0;
    return ++s;
}

bool isControlClass(LPCSTR cls) {
    for (const char *c : {DLGC_BUTTON, DLGC_EDIT, DLGC_STATIC, DLGC_LISTBOX})
        if (NamesEqualNoCase(cls, c))
            return true;
    return false;
}

// Children are placed in the client view where there is one, so their coordinates count from the
// client area and not from the frame with its menu bar. The result is null for a window that has
// no widget.
QWidget *contentWidget(Wnd *w) {
    if (!w)
        return nullptr;
    if (w->client)
        return w->client;
    return w->widget;
}

HWND createControlWindow(LPCSTR cls, LPCSTR text, DWORD style, int16_t x, int16_t y, int16_t cx,
                         int16_t cy, HWND parent, HMENU id) {
    Wnd *p = GetWnd(parent);
    QWidget *pw = contentWidget(p);
    // An app window made without a display has a record but no widget, so creating a control in it
    // ends here with 0.
    if (!p || !pw)
        return 0;
    // The control's id arrives in the menu parameter. The cast restores its sign: 0xFFFF becomes
    // -1.
    DlgItemDef item{cls, static_cast<int16_t>(id), text ? text : "", 0, 0, 0, 0, style};
    return CreateControl(p, pw, item, QRect(x, y, cx, cy), p->font ? p->font : SystemFontHandle());
}

// The frame widget of a new window, with its title, icon, menu bar, cursor
// and size. Without a display there is none: the window has a handle, a
// procedure and a place in the window table, and receives messages only.
void makeFrame(Wnd *w, Wnd *parent, const WindowClass *cls, int16_t x, int16_t y, int16_t nWidth,
               int16_t nHeight) {
    QWidget *parentWidget = parent ? contentWidget(parent) : nullptr;
    auto *frame = new FrameWidget(w->hwnd, parentWidget);
    w->frame = frame;
    w->client = frame->client;
    w->widget = frame;
    if (!parentWidget) {
        frame->setWindowTitle(AnsiToQString(w->text));
        SetIconAfterFirstPaint(frame, cls->wc.hIcon);
    }
    if (const MenuDef *def = MenuDefOf(w->menu)) {
        frame->menuBar = new QMenuBar(frame);
        BuildMenuBar(frame->menuBar, def, w->hwnd);
    }
    ApplyClassCursor(w);
    // The range matches the initial min 0 and max 100 of ScrollBarState, so widget and record
    // start out equal.
    for (QScrollBar *b : {frame->vbar, frame->hbar})
        b->setRange(0, 100);

    // The width alone decides whether the default size is used, and the height is then ignored:
    // CW_USEDEFAULT with a height of 200 gives 640 x 400. Otherwise negative sizes become 0.
    int width = nWidth == CW_USEDEFAULT ? 640 : std::max<int>(0, nWidth);
    int height = nWidth == CW_USEDEFAULT ? 400 : std::max<int>(0, nHeight);
    // With a default x the frame is not moved at all, so y is ignored too and the placement is
    // left to Qt.
    if (x != CW_USEDEFAULT)
        frame->move(x, y);
    frame->resize(width, height);
    frame->layoutChildren();
}

} // namespace

void RelayoutFrame(Wnd *w) {
    if (w && w->frame)
        w->frame->layoutChildren();
}

void ClientResized(Wnd *w, int width, int height) {
    // The comparison and the old size must be taken before the fields are overwritten; the repaint
    // decision below needs them.
    bool changed = w->clientW != width || w->clientH != height;
    int oldW = w->clientW, oldH = w->clientH;
    w->clientW = width;
    w->clientH = height;
    // Before creation the size is just recorded. Afterwards the first call sends WM_SIZE even for
    // an unchanged size, and later calls do so on a change. CreateWindow relies on this when it
    // clears sizeSent and passes the recorded size back in.
    if (!w->created || (w->sizeSent && !changed))
        return;
    // Set before any message goes out, so a nested call with the same size from the WM_SIZE
    // handler returns early.
    w->sizeSent = true;
    // The class style says whether a change of width or height repaints all
    // of the window; otherwise only the newly uncovered parts are painted.
    if (((w->classStyle & CS_HREDRAW) && width != oldW) ||
        ((w->classStyle & CS_VREDRAW) && height != oldH)) {
        InvalidateRect(w->hwnd, nullptr, TRUE);
    } else {
        // Growing from 100 x 50 to 120 x 60 leaves a strip 20 wide at the right and one 10 high at
        // the bottom. Shrinking both ways leaves an empty region, and nothing is invalidated.
        QRegion fresh = QRegion(0, 0, width, height) - QRegion(0, 0, oldW, oldH);
        for (const QRect &r : fresh) {
            // QRect::right() is the last column inside, while RECT's right lies one past it: left
            // 100 and width 20 give right() 119 and an edge of 120.
            RECT rc{static_cast<int16_t>(r.left()), static_cast<int16_t>(r.top()),
                    static_cast<int16_t>(r.right() + 1), static_cast<int16_t>(r.bottom() + 1)};
            InvalidateRect(w->hwnd, &rc, TRUE);
        }
    }
    // The pixels follow the new size when they are next drawn or shown.
    SendMessage(w->hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<int16_t>(width), static_cast<int16_t>(height)));
}

} // namespace win16u

using namespace win16u;

HWND CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int16_t x, int16_t y,
                  int16_t nWidth, int16_t nHeight, HWND hWndParent, HMENU hMenu,
                  HINSTANCE hInstance, LPVOID lpParam) {
    // Built-in control classes are caught before the class lookup, so for a child window these
    // names win over a registered class of the same name.
    if ((dwStyle & WS_CHILD) && isControlClass(lpszClassName))
        return createControlWindow(lpszClassName, lpszWindowName, dwStyle, x, y, nWidth, nHeight,
                                   hWndParent, hMenu);
    const WindowClass *cls = FindWindowClass(lpszClassName);
    if (!cls)
        return 0;
    Wnd *parent = GetWnd(hWndParent);
    if ((dwStyle & WS_CHILD) && !parent)
        return 0;

    // The unique_ptr frees the record if no handle is free. Once AddWindow has succeeded it lets
    // go, and the record then lives until DestroyWindow retires it.
    auto owned = std::make_unique<Wnd>();
    Wnd *w = owned.get();
    w->serial = nextSerial();
    w->kind = WndKind::App;
    w->className = cls->name;
    w->proc = cls->wc.lpfnWndProc;
    w->style = dwStyle;
    w->classStyle = cls->wc.style;
    w->background = cls->wc.hbrBackground;
    w->cursor = cls->wc.hCursor;
    w->instance = hInstance;
    w->text = lpszWindowName ? lpszWindowName : "";
    const bool display = HasDisplay();
    if (dwStyle & WS_CHILD) {
        w->parent = hWndParent;
        // For a child the menu parameter is its id, and hWndParent its parent. For other windows
        // hWndParent is the owner and the parameter a real menu.
        w->id = static_cast<int16_t>(hMenu);
    } else {
        w->owner = hWndParent;
        // A menu passed by the caller wins over the class's menu, which is loaded from the class's
        // instance, or from the caller's if the class has none.
        if (display)
            w->menu = hMenu ? hMenu
                            : (cls->menuName.empty()
                                   ? 0
                                   : LoadMenu(cls->wc.hInstance ? cls->wc.hInstance : hInstance,
                                              cls->menuName.c_str()));
    }
    HWND h = AddWindow(w);
    if (!h)
        return 0;
    w->hwnd = h;
    owned.release();
    if (display)
        makeFrame(w, parent, cls, x, y, nWidth, nHeight);

    // Set before WM_CREATE goes out, so a resize made inside that handler already reports WM_SIZE.
    w->created = true;
    // A result of -1 refuses the window. It is taken down through DestroyWindow, so the procedure
    // still gets WM_DESTROY and children it made are destroyed too.
    if (SendMessage(h, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(h);
        return 0;
    }
    // The procedure may have destroyed its own window during WM_CREATE. The handle is looked up
    // again before w is used further.
    if (!GetWnd(h))
        return 0;
    if (display) {
        w->sizeSent = false;
        ClientResized(w, w->clientW, w->clientH);
        if (dwStyle & WS_VISIBLE)
            ShowWindow(h, SW_SHOWNORMAL);
    }
    if (!(dwStyle & WS_CHILD))
        WantDdeTransport();
    return h;
}

BOOL DestroyWindow(HWND hWnd) {
    Wnd *w = GetWnd(hWnd);
    // The flag stops a second DestroyWindow on the same handle, for example from the WM_DESTROY
    // handler or from a child's.
    if (!w || w->destroying)
        return FALSE;
    w->destroying = true;
    if (w->widget)
        w->widget->hide();
    // Sent while the handle still resolves and before the loop below destroys the children, so the
    // handler can still read their contents.
    SendMessage(hWnd, WM_DESTROY, 0, 0);
    // Children and owned windows go with their window.
    for (Wnd *c : AllWindows())
        if (c != w && (c->parent == hWnd || c->owner == hWnd))
            DestroyWindow(c->hwnd);
    RemoveHandle(hWnd);
    // A control whose parent is still in the table keeps its widget, which was hidden above. The
    // parent's handle is removed after the loop over its children, so this holds for controls that
    // go with their parent as well. deleteLater waits for the event loop, as the call may come
    // from the widget's own event.
    if (w->widget && (w->kind != WndKind::Control || !GetWnd(w->parent)))
        w->widget->deleteLater();
    // The record is retired and not deleted here, since callers further up the stack, such as
    // CreateWindow, may still hold the pointer.
    RetireWnd(w);
    return TRUE;
}

BOOL ShowWindow(HWND hWnd, int16_t nCmdShow) {
    Wnd *w = GetWnd(hWnd);
    if (!w || !w->widget)
        return FALSE;
    QWidget *wid = w->widget;
    // The result is the earlier state, not success. isHidden looks at the widget's own flag, so a
    // shown child of a hidden parent counts as visible here, unlike in IsWindowVisible.
    BOOL wasVisible = !wid->isHidden();
    switch (nCmdShow) {
    case SW_HIDE: wid->hide(); return wasVisible;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        if (wid->isWindow())
            wid->showMinimized();
        else
            wid->show();
        break;
    case SW_SHOWMAXIMIZED:
        if (wid->isWindow())
            wid->showMaximized();
        else
            wid->show();
        break;
    default: wid->show(); break;
    }
    // Only an app window that was hidden is repainted and may take the focus; showing it again
    // while visible changes neither.
    if (!wasVisible && w->kind == WndKind::App) {
        InvalidateRect(hWnd, nullptr, TRUE);
        if (nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWNA &&
            nCmdShow != SW_SHOWMINNOACTIVE) {
            w->client->setFocus();
            if (wid->isWindow())
                wid->activateWindow();
        }
    }
    return wasVisible;
}

BOOL IsWindow(HWND hWnd) {
    // During WM_DESTROY the handle still resolves, but the window already counts as gone.
    return GetWnd(hWnd) && !GetWnd(hWnd)->destroying;
}

BOOL IsWindowVisible(HWND hWnd) {
    Wnd *w = GetWnd(hWnd);
    return w && w->widget && w->widget->isVisible();
}

BOOL IsWindowEnabled(HWND hWnd) {
    Wnd *w = GetWnd(hWnd);
    // WA_ForceDisabled is the widget's own disabled state, so a child of a disabled parent still
    // reports itself as enabled.
    return w && w->widget && !w->widget->testAttribute(Qt::WA_ForceDisabled);
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    Wnd *w = GetWnd(hWnd);
    if (!w || !w->widget)
        return FALSE;
    BOOL wasDisabled = w->widget->testAttribute(Qt::WA_ForceDisabled) ? TRUE : FALSE;
    // Both sides are 0 or 1: a disabled window (1) with bEnable FALSE (!0 is 1) is already as
    // asked, so no WM_ENABLE is sent.
    if (wasDisabled == !bEnable)
        return wasDisabled;
    w->widget->setEnabled(bEnable != 0);
    SendMessage(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

void SetWindowText(HWND hWnd, LPCSTR lpsz) {
    Wnd *w = GetWnd(hWnd);
    if (!w)
        return;
    std::string text = lpsz ? lpsz : "";
    if (w->kind == WndKind::Control) {
        SetControlText(w, text);
        return;
    }
    w->text = text;
    if (w->widget && w->widget->isWindow())
        w->widget->setWindowTitle(AnsiToQString(text));
}

int16_t GetWindowText(HWND hWnd, LPSTR lpsz, int16_t cchMax) {
    Wnd *w = GetWnd(hWnd);
    if (!lpsz || cchMax <= 0)
        return 0;
    // Terminated before the window is checked, so an unknown handle leaves an empty string in the
    // buffer.
    lpsz[0] = 0;
    if (!w)
        return 0;
    std::string text = w->kind == WndKind::Control ? ControlText(w) : w->text;
    // The buffer size includes the terminator: a size of 5 takes 4 characters of a longer text and
    // returns 4. copy adds no NUL, hence the line after it.
    size_t n = std::min<size_t>(text.size(), static_cast<size_t>(cchMax - 1));
    text.copy(lpsz, n);
    lpsz[n] = 0;
    return static_cast<int16_t>(n);
}

int16_t GetWindowTextLength(HWND hWnd) {
    Wnd *w = GetWnd(hWnd);
    if (!w)
        return 0;
    std::string text = w->kind == WndKind::Control ? ControlText(w) : w->text;
    return static_cast<int16_t>(std::min<size_t>(text.size(), 0x7FFF));
}

HWND GetFocus(void) {
    QWidget *f = QApplication::focusWidget();
    if (!f) {
        if (QWidget *a = QApplication::activeWindow())
            f = a->focusWidget();
    }
    // The focus may sit on an inner part of a control, so the search climbs the parents until a
    // widget belongs to a record; the nearest one wins.
    for (; f; f = f->parentWidget())
        for (Wnd *w : AllWindows())
            if (w->widget == f || w->client == f)
                return w->hwnd;
    return 0;
}

HWND SetFocus(HWND hWnd) {
    HWND prev = GetFocus();
    Wnd *w = GetWnd(hWnd);
    if (!w)
        return prev;
    QWidget *target = w->client ? w->client.data() : w->widget.data();
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    return prev;
}

HWND GetParent(HWND hWnd) {
    Wnd *w = GetWnd(hWnd);
    if (!w)
        return 0;
    return w->parent ? w->parent : w->owner;
}

void GetClientRect(HWND hWnd, RECT *lpRect) {
    if (!lpRect)
        return;
    *lpRect = RECT{0, 0, 0, 0};
    Wnd *w = GetWnd(hWnd);
    if (!w)
        return;
    // An app window answers with the recorded client size, which agrees with the WM_SIZE it was
    // last sent, and not with its frame widget's size.
    if (w->kind == WndKind::App) {
        lpRect->right = static_cast<int16_t>(w->clientW);
        lpRect->bottom = static_cast<int16_t>(w->clientH);
    } else if (w->widget) {
        lpRect->right = static_cast<int16_t>(w->widget->width());
        lpRect->bottom = static_cast<int16_t>(w->widget->height());
    }
}

void GetWindowRect(HWND hWnd, RECT *lpRect) {
    if (!lpRect)
        return;
    *lpRect = RECT{0, 0, 0, 0};
    Wnd *w = GetWnd(hWnd);
    if (!w || !w->widget)
        return;
    // A top-level window is measured with its window manager frame. A child's origin has to be
    // mapped to the screen first.
    QRect r = w->widget->isWindow()
                  ? w->widget->frameGeometry()
                  : QRect(w->widget->mapToGlobal(QPoint(0, 0)), w->widget->size());
    *lpRect = RECT{static_cast<int16_t>(r.left()), static_cast<int16_t>(r.top()),
                   static_cast<int16_t>(r.left() + r.width()),
                   static_cast<int16_t>(r.top() + r.height())};
}

BOOL MoveWindow(HWND hWnd, int16_t x, int16_t y, int16_t cx, int16_t cy, BOOL fRepaint) {
    Wnd *w = GetWnd(hWnd);
    if (!w || !w->widget)
        return FALSE;
    // For a top-level window Qt's move places the outer frame, whereas setGeometry would place the
    // area inside it. Within a parent the two agree.
    if (w->widget->isWindow()) {
        w->widget->move(x, y);
        w->widget->resize(std::max<int>(0, cx), std::max<int>(0, cy));
    } else {
        w->widget->setGeometry(x, y, std::max<int>(0, cx), std::max<int>(0, cy));
    }
    RelayoutFrame(w);
    if (fRepaint)
        InvalidateRect(hWnd, nullptr, TRUE);
    return TRUE;
}

HMENU GetMenu(HWND hWnd) {
    Wnd *w = GetWnd(hWnd);
    return w ? w->menu : 0;
}
