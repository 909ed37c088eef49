// modal.cpp: the widget of dialogs and message boxes and the nested loop
// that runs while one is open.
#include "platform/user/modal.h"

#include "platform/user/app_start.h"
#include "platform/user/controls.h"
#include "platform/user/expose_wait.h"
#include "platform/user/message_queue.h"
#include "platform/user/window_table.h"

#include <QCloseEvent>
#include <QWindow>
#include <QKeyEvent>

#include <memory>

namespace win16u {

namespace {

std::vector<HWND> &openModals() {
    static std::vector<HWND> m;
    return m;
}

uint64_t modalSerial() {
    static uint64_t s = 1ull << 50;
    return ++s;
}

// The button that Enter presses: the focused push button, else the
// default push button; 0 and IDOK if there is none.
Wnd *enterButton(Wnd *box) {
    HWND focus = GetFocus();
    if (Wnd *f = GetWnd(focus); f && f->parent == box->hwnd && IsPushButton(f))
        return f;
    for (Wnd *c : AllWindows())
        if (c->parent == box->hwnd && IsDefaultButton(c))
            return c;
    return nullptr;
}

} // namespace

const std::vector<HWND> &OpenModals() {
    return openModals();
}

void ActivateOpenModal() {
    for (auto it = openModals().rbegin(); it != openModals().rend(); ++it)
        if (Wnd *w = GetWnd(*it); w && w->widget && w->widget->isVisible() && !w->ended) {
            w->widget->raise();
            w->widget->activateWindow();
            return;
        }
}

DialogWidget::DialogWidget(HWND hwnd, QWidget *owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      hwnd_(hwnd) {}

void DialogWidget::keyPressEvent(QKeyEvent *e) {
    Wnd *box = GetWnd(hwnd_);
    if (!box || e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QWidget::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        Wnd *b = enterButton(box);
        if (b && (!b->widget || !b->widget->isEnabled()))
            return;
        SendMessage(hwnd_, WM_COMMAND, b ? static_cast<WPARAM>(b->id) : IDOK,
                    MAKELONG(b ? b->hwnd : 0, BN_CLICKED));
        return;
    }
    case Qt::Key_Escape:
        SendMessage(hwnd_, WM_COMMAND, IDCANCEL, MAKELONG(GetDlgItem(hwnd_, IDCANCEL), BN_CLICKED));
        return;
    default: QWidget::keyPressEvent(e);
    }
}

void DialogWidget::changeEvent(QEvent *e) {
    // A window manager may offer to minimize any window, and takes the
    // owner with a minimized box; a modal box stays up instead, so that the
    // program never vanishes while it waits for the box.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
    }
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !IsWindowEnabled(hwnd_))
        ActivateOpenModal();
    QWidget::changeEvent(e);
}

void DialogWidget::closeEvent(QCloseEvent *e) {
    e->ignore();
    // A disabled box (under a box of its own) takes no close, as it takes no
    // input.
    if (Wnd *w = GetWnd(hwnd_); w && !w->destroying && IsWindowEnabled(hwnd_))
        PostMessage(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

Wnd *NewModalWindow(WndKind kind, HWND owner, WNDPROC proc) {
    if (!HasDisplay())
        return nullptr; // nothing modal can open without a display
    auto owned = std::make_unique<Wnd>();
    Wnd *w = owned.get();
    w->serial = modalSerial();
    w->kind = kind;
    w->className = "#32770";
    w->proc = proc;
    w->owner = owner;
    HWND h = AddWindow(w);
    if (!h)
        return nullptr;
    w->hwnd = h;
    owned.release();
    // No Qt parent: disabling the owner would disable its child widgets.
    w->widget = new DialogWidget(h, nullptr);
    return w;
}

void ShowModalWidget(Wnd *box) {
    QWidget *wid = box->widget;
    if (!wid)
        return;
    Wnd *o = GetWnd(box->owner);
    QWidget *ow = o && o->widget ? o->widget->window() : nullptr;
    // The window system hears what the layer knows: the box is modal to its
    // owner, so a click on the owner raises the box and the window manager
    // refuses to close the owner while the box is open.
    if (ow && ow->windowHandle()) {
        wid->winId();
        if (wid->windowHandle())
            wid->windowHandle()->setTransientParent(ow->windowHandle());
        wid->setWindowModality(Qt::WindowModal);
    }
    wid->show();
    wid->raise();
    wid->activateWindow();
}

LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Wnd *w = GetWnd(hwnd);
    if (!w)
        return 0;
    BOOL handled = w->dlgProc ? w->dlgProc(hwnd, msg, wParam, lParam) : FALSE;
    if (msg == WM_INITDIALOG || handled)
        return handled;
    switch (msg) {
    case WM_CLOSE:
        // The title bar's Close is the cancel command; the procedure decides.
        SendMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELONG(GetDlgItem(hwnd, IDCANCEL), BN_CLICKED));
        return 0;
    case WM_PAINT:
    case WM_ERASEBKGND: return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

int16_t RunModal(Wnd *box) {
    HWND h = box->hwnd;
    HWND owner = box->owner;
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    openModals().push_back(h);

    win16test::ModalBox info;
    info.hwnd = h;
    info.isMessageBox = box->kind == WndKind::MessageBox;
    info.templateName = box->templateName;
    info.caption = box->text;
    info.style = box->mbStyle;
    info.owner = owner;
    if (info.isMessageBox)
        for (Wnd *c : AllWindows())
            if (c->parent == h && c->ctl == CtlKind::Static)
                info.text = c->text;
    if (!box->ended)
        ModalOpened(info);

    bool quit = false;
    int16_t quitCode = 0;
    for (;;) {
        Wnd *w = GetWnd(h);
        if (!w || w->ended)
            break;
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            quit = true;
            quitCode = static_cast<int16_t>(msg.wParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }

    int16_t result = -1;
    if (Wnd *w = GetWnd(h))
        result = w->ended ? w->result : -1;
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    auto &m = openModals();
    m.erase(std::remove(m.begin(), m.end(), h), m.end());
    const QRect boxFrame =
        GetWnd(h) && GetWnd(h)->widget ? GetWnd(h)->widget->frameGeometry() : QRect();
    DestroyWindow(h);
    for (Wnd *w : AllWindows())
        if (w->kind == WndKind::App) {
            w->uncovered = true;
            if (w->widget && w->widget->frameGeometry().intersects(boxFrame))
                WatchForExpose(w);
        }
    // The focus goes back to the box this one opened over, if one is still
    // open (an answer that came while it was open), else to the owner.
    Wnd *back = m.empty() ? GetWnd(owner) : GetWnd(m.back());
    if (back && back->widget)
        back->widget->activateWindow();
    if (quit)
        PostQuitMessage(quitCode); // the outer loop ends too
    return result;
}

} // namespace win16u
