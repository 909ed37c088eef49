// test_hooks.cpp: the layer's hooks for tests (testhooks.h).
#include "platform/testhooks.h"

#include "platform/user/ansi_qt.h"
#include "platform/user/app_start.h"
#include "platform/user/controls.h"
#include "platform/user/cursors.h"
#include "platform/user/frame_widget.h"
#include "platform/user/menus.h"
#include "platform/user/message_queue.h"
#include "platform/user/modal.h"
#include "platform/user/window_table.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace win16u {

namespace {

// The observer hears of each box as it opens; the log keeps them all until ClearModalLog.
struct Hooks {
    win16test::ModalObserver observer;
    std::vector<win16test::ModalBox> log;
};

Hooks &hooks() {
    static Hooks h;
    return h;
}

Wnd *control(HWND dlg, int16_t id) {
    return GetWnd(GetDlgItem(dlg, id));
}

// Copies a menu tree depth first. Each submenu goes through FillMenu before its actions are read.
// An entry with a submenu gets items and no id; a plain one takes its id from the action's data.
void collect(const QList<QAction *> &actions, std::vector<win16test::MenuEntry> &out) {
    for (QAction *a : actions) {
        win16test::MenuEntry e;
        if (a->isSeparator()) {
            e.separator = true;
        } else {
            e.text = QStringToAnsi(a->text());
            if (QMenu *m = a->menu()) {
                FillMenu(m);
                collect(m->actions(), e.items);
            } else
                e.id = a->data().toUInt();
        }
        out.push_back(std::move(e));
    }
}

// Searches depth first and returns the first match in menu order. Separators and entries that open
// a submenu never match by id.
QAction *findAction(const QList<QAction *> &actions, UINT id) {
    for (QAction *a : actions) {
        if (QMenu *m = a->menu()) {
            FillMenu(m);
            if (QAction *found = findAction(m->actions(), id))
                return found;
        } else if (!a->isSeparator() && a->data().toUInt() == id) {
            return a;
        }
    }
    return nullptr;
}

} // namespace

void ModalOpened(const win16test::ModalBox &box) {
    hooks().log.push_back(box);
    if (hooks().observer) {
        // The observer may set another observer while it runs, which would destroy the function
        // being executed; the copy keeps it alive.
        win16test::ModalObserver copy = hooks().observer;
        copy(box);
    }
}

} // namespace win16u

using namespace win16u;

namespace win16test {

HINSTANCE StartForTests(const ResourceTable *resources) {
    // Static, because Qt's application object keeps referring to argc and argv after this call.
    static int argc = 1;
    static char name[] = "win16-test";
    static char *argv[] = {name, nullptr};
    StartWindowSystem(argc, argv);
    RegisterResources(kProgramInstance, resources);
    return kProgramInstance;
}

void SetModalObserver(ModalObserver observer) {
    hooks().observer = std::move(observer);
}

const std::vector<ModalBox> &ModalLog() {
    return hooks().log;
}
void ClearModalLog() {
    hooks().log.clear();
}

void ClickButton(HWND box, int16_t id) {
    if (Wnd *c = control(box, id))
        ClickControl(c);
}

// Sends the key straight to the widget with the focus, else to the client area, else to the
// window, and has it handled before returning. A key that QtKeyOf does not know is ignored.
void PressKey(HWND box, int16_t vk) {
    Wnd *b = GetWnd(box);
    if (!b || !b->widget)
        return;
    QWidget *target = b->widget->focusWidget();
    if (!target)
        target = b->client ? static_cast<QWidget *>(b->client) : b->widget.data();
    int key = QtKeyOf(vk);
    if (!key)
        return;
    // The event carries the character as a keyboard would: Enter a carriage return, Escape 0x1B,
    // digits, letters and space themselves. Other keys carry none.
    QString text;
    if (vk == VK_RETURN)
        text = QStringLiteral("\r");
    else if (vk == VK_ESCAPE)
        text = QString(QChar(0x1B));
    else if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || vk == VK_SPACE)
        text = QString(QChar(vk == VK_SPACE ? ' ' : vk));
    // The press may destroy the target, as when it ends a dialog; the guard then turns null and no
    // release is sent.
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    if (guard) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
}

// For a dialog or message box, closeEvent refuses the close and posts SC_CLOSE, so the box stays
// open until messages are processed.
void CloseFromSystemMenu(HWND box) {
    if (Wnd *b = GetWnd(box); b && b->widget)
        b->widget->close();
}

void TurnWheel(HWND hwnd, int16_t delta, bool shift) {
    Wnd *w = GetWnd(hwnd);
    if (!w || !w->client)
        return;
    // The wheel turns over the middle of the client area. Qt counts in eighths of a degree, so a
    // delta of 120 is one usual notch of 15 degrees.
    QPointF at(w->client->width() / 2.0, w->client->height() / 2.0);
    QWheelEvent wheel(at, w->client->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->client, &wheel);
}

void SelectListItem(HWND dlg, int16_t id, int16_t index, bool doubleClick) {
    if (Wnd *c = control(dlg, id))
        ListUserSelect(c, index, doubleClick);
}

std::vector<std::string> ListItems(HWND dlg, int16_t id) {
    std::vector<std::string> out;
    Wnd *c = control(dlg, id);
    for (int i = 0, n = ListCount(c); i < n; ++i)
        out.push_back(ListText(c, i));
    return out;
}

bool IsControlVisible(HWND dlg, int16_t id) {
    Wnd *c = control(dlg, id);
    Wnd *d = GetWnd(dlg);
    // Asks whether the control would be visible if the dialog were, so the answer also holds while
    // the dialog is hidden.
    return c && d && c->widget && c->widget->isVisibleTo(d->widget);
}

bool IsControlEnabled(HWND dlg, int16_t id) {
    Wnd *c = control(dlg, id);
    // Looks at the control's own disabled state: one that is disabled only through its dialog
    // still counts as enabled.
    return c && c->widget && !c->widget->testAttribute(Qt::WA_ForceDisabled);
}

int16_t FocusedControlId(HWND dlg) {
    Wnd *d = GetWnd(dlg);
    if (!d || !d->widget)
        return 0;
    QWidget *f = d->widget->focusWidget();
    // The focus may sit on an inner widget of a control, so the search climbs the parents until
    // one belongs to a control or the dialog is reached.
    for (; f && f != d->widget; f = f->parentWidget())
        for (Wnd *w : AllWindows())
            if (w->parent == dlg && w->widget == f)
                return w->id;
    return 0;
}

std::string ToolTipOf(HWND dlg, int16_t id) {
    Wnd *c = control(dlg, id);
    return c && c->widget ? QStringToAnsi(c->widget->toolTip()) : std::string();
}

bool IsRemoteWindow(HWND hwnd) {
    return FindRemoteWindow(hwnd) != nullptr;
}

RECT ControlRect(HWND dlg, int16_t id) {
    Wnd *c = control(dlg, id);
    if (!c || !c->widget)
        return RECT{0, 0, 0, 0};
    // Relative to the parent widget. Right and bottom are exclusive: left 10 and width 50 give
    // right 60.
    QRect r = c->widget->geometry();
    return RECT{static_cast<int16_t>(r.left()), static_cast<int16_t>(r.top()),
                static_cast<int16_t>(r.left() + r.width()),
                static_cast<int16_t>(r.top() + r.height())};
}

std::pair<int, int> EditSelection(HWND dlg, int16_t id) {
    return win16u::EditSelection(control(dlg, id));
}

// Takes effect at the next BeginPaint; turning it off keeps the records already made.
void RecordPaints(HWND hwnd, bool on) {
    if (Wnd *w = GetWnd(hwnd))
        w->recording = on;
}

// Returns the window's live list, not a copy: later paints extend it and ClearPaints empties it.
// An unknown window gives an empty list.
const std::vector<PaintRecord> &Paints(HWND hwnd) {
    static const std::vector<PaintRecord> none;
    Wnd *w = GetWnd(hwnd);
    return w ? w->paints : none;
}

void ClearPaints(HWND hwnd) {
    if (Wnd *w = GetWnd(hwnd))
        w->paints.clear();
}

void PaintNow(HWND hwnd) {
    DeliverPaint(GetWnd(hwnd));
}

void SetClientSize(HWND hwnd, int16_t width, int16_t height) {
    Wnd *w = GetWnd(hwnd);
    if (!w || !w->frame)
        return;
    FrameWidget *f = w->frame;
    // What the frame takes around the client area is kept: a frame of 420 with a client width of
    // 400 has 20 extra, so asking for 300 resizes it to 320.
    int extraW = f->width() - w->clientW;
    int extraH = f->height() - w->clientH;
    f->resize(width + extraW, height + extraH);
    f->layoutChildren();
}

// Repeats rounds of Qt events, queued messages and pending paints until a round finds no work,
// since each kind can cause more of the others. The limit of 1000 rounds ends the call even if the
// program keeps making work for itself.
void ProcessPending() {
    for (int round = 0; round < 1000; ++round) {
        PumpQtEvents();
        bool any = false;
        MSG msg;
        while (TakeMessage(&msg, 0, 0, 0, true)) {
            any = true;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // Paints that Qt has not delivered yet are made now.
        for (Wnd *w : AllWindows())
            if (w->kind == WndKind::App && !w->update.isEmpty() && w->widget &&
                w->widget->isVisible()) {
                DeliverPaint(w);
                any = true;
            }
        // Done at the end of the round, when its loops no longer use their window pointers.
        FreeRetiredWnds();
        if (!any && QueueEmpty())
            break;
    }
}

// Runs fn later from the event loop, not within this call, so a test can post the answer to a
// modal box before opening it.
void PostCallback(std::function<void()> fn) {
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn));
}

ScrollState GetScrollState(HWND hwnd, int16_t bar) {
    ScrollState s;
    Wnd *w = GetWnd(hwnd);
    if (!w || w->kind != WndKind::App || (bar != SB_VERT && bar != SB_HORZ))
        return s;
    const ScrollBarState &st = bar == SB_VERT ? w->vbar : w->hbar;
    s.min = st.min;
    s.max = st.max;
    s.pos = st.pos;
    QWidget *sb = w->frame ? (bar == SB_VERT ? static_cast<QWidget *>(w->frame->vbar)
                                             : static_cast<QWidget *>(w->frame->hbar))
                           : nullptr;
    // isHidden asks about the bar itself, so the result does not depend on the frame being on the
    // screen.
    s.visible = sb && !sb->isHidden();
    return s;
}

HCURSOR CurrentCursor() {
    return CurrentCursorHandle();
}
int CursorShowCount() {
    return CursorCount();
}

std::vector<MenuEntry> MenuBar(HWND hwnd) {
    std::vector<MenuEntry> out;
    Wnd *w = GetWnd(hwnd);
    if (w && w->frame && w->frame->menuBar)
        collect(w->frame->menuBar->actions(), out);
    return out;
}

void ChooseMenuItem(HWND hwnd, UINT id) {
    Wnd *w = GetWnd(hwnd);
    // A window disabled under a modal box takes no menu choice, just as it takes no other input.
    if (!w || !w->frame || !w->frame->menuBar || !IsWindowEnabled(hwnd))
        return;
    if (QAction *a = findAction(w->frame->menuBar->actions(), id); a && a->isEnabled())
        a->trigger();
}

} // namespace win16test
