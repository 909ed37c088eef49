// message_queue.cpp: the message queue and loop, posting and sending.
//
// One queue per process. GetMessage lets Qt deliver its events (input,
// paints, timers), which the layer turns into messages or window procedure
// calls, and returns the queued messages in order; WM_QUIT comes once the
// queue is empty after PostQuitMessage.
//
// PostMessage may be called from any thread (a worker that hands its result
// to the window): the queue itself is locked, and a post from another thread
// is checked against the window table only when it is taken.
#include "platform/user/message_queue.h"

#include "platform/user/dde_transport.h"
#include "platform/user/window_table.h"
#include "platform/user/wnd.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace win16u {

namespace {

// The lock covers msgs alone. The other fields are read and written without it, so they must be
// touched only from the main thread.
struct Queue {
    std::mutex mutex; // guards msgs
    std::deque<MSG> msgs;
    // Characters waiting for their WM_KEYDOWN to be translated, oldest first; a zero stands for a
    // key without a character.
    std::deque<char> keyChars;
    bool quit = false;
    int16_t quitCode = 0;
    // Window procedure calls now running, nested ones included.
    int depth = 0;
    std::vector<std::unique_ptr<Wnd>> retired;
};

Queue &queue() {
    static Queue q;
    return q;
}

// Milliseconds since the first call, which starts the clock. Worker threads get here through
// PostMessage; C++ runs the static's initializer once even if two threads arrive together.
DWORD tickCount() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return static_cast<DWORD>(t.elapsed());
}

// Climbs the parent links, so a grandchild counts too, but a window is not its own child. A handle
// no longer in the table gives false.
bool isChildOf(HWND child, HWND parent) {
    for (Wnd *w = GetWnd(child); w; w = GetWnd(w->parent))
        if (w->parent == parent)
            return true;
    return false;
}

// A zero hwnd accepts messages of every window; otherwise the window's own and its descendants'
// pass. Both ends of the range are included, and 0, 0 means no range at all.
bool matches(const MSG &m, HWND hwnd, UINT first, UINT last) {
    if (hwnd && m.hwnd != hwnd && !isChildOf(m.hwnd, hwnd))
        return false;
    if (first == 0 && last == 0)
        return true;
    return m.message >= first && m.message <= last;
}

struct DepthGuard {
    DepthGuard() { ++queue().depth; }
    ~DepthGuard() { --queue().depth; }
};

// The raised depth keeps w allocated if the procedure retires its own window during the call.
LRESULT callProc(Wnd *w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!w->proc)
        return 0;
    DepthGuard guard;
    return w->proc(w->hwnd, msg, wParam, lParam);
}

// Before the application object exists, any thread counts as the main one.
bool onMainThread() {
    QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

// Returns handles rather than pointers, so a caller can go on through the list while window
// procedures destroy windows in it.
std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> out;
    for (Wnd *w : AllWindows())
        if (!w->destroying && w->kind != WndKind::Control && !(w->style & WS_CHILD))
            out.push_back(w->hwnd);
    return out;
}

Wnd *GetWnd(HWND hwnd) {
    return FindWnd(hwnd);
}

int DispatchDepth() {
    return queue().depth;
}

// Takes ownership of w, which must come from new and be handed over once. Deletion waits for
// FreeRetiredWnds, since callers up the stack may still hold the pointer.
void RetireWnd(Wnd *w) {
    queue().retired.emplace_back(w);
}

// Does nothing while a window procedure runs: a message loop started inside one has a depth of at
// least 1.
void FreeRetiredWnds() {
    if (queue().depth == 0)
        queue().retired.clear();
}

void PumpQtEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool QueueEmpty() {
    std::lock_guard lock(queue().mutex);
    return queue().msgs.empty();
}

size_t QueueLength() {
    std::lock_guard lock(queue().mutex);
    return queue().msgs.size();
}

// Keeps the newest 64 characters, so keys that nobody translates cannot pile up.
void QueueKeyChar(char c) {
    auto &k = queue().keyChars;
    k.push_back(c);
    while (k.size() > 64)
        k.pop_front();
}

// Takes the oldest match and leaves the messages it skips in their places. The mutex is held
// throughout and is not recursive, so nothing called from here may post.
bool TakeMessage(MSG *msg, HWND hwnd, UINT first, UINT last, bool remove) {
    std::lock_guard lock(queue().mutex);
    auto &q = queue().msgs;
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!matches(*it, hwnd, first, last))
            continue;
        *msg = *it;
        if (remove)
            q.erase(it);
        return true;
    }
    return false;
}

} // namespace win16u

using namespace win16u;

BOOL GetMessage(MSG *lpMsg, HWND hWnd, UINT uMsgFilterMin, UINT uMsgFilterMax) {
    FreeRetiredWnds();
    // With messages waiting, the loop below would return at once; this gives Qt its turn, or a
    // steady stream of posts would hold up input and paints.
    if (!QueueEmpty())
        PumpQtEvents();
    for (;;) {
        if (TakeMessage(lpMsg, hWnd, uMsgFilterMin, uMsgFilterMax, true))
            return TRUE;
        Queue &q = queue();
        if (q.quit) {
            // Cleared so that one PostQuitMessage ends one loop only.
            q.quit = false;
            *lpMsg = MSG{0, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, tickCount(), {0, 0}};
            // The loop ends: what was posted to other processes goes out first.
            FlushDdeTransport();
            return FALSE;
        }
        // Delivering Qt's posted events can queue messages or set quit, so both are checked again
        // before the wait that blocks.
        QCoreApplication::sendPostedEvents();
        if (!QueueEmpty() || q.quit)
            continue;
        DdeTransportWhenIdle();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Never waits. A pending quit is reported whatever the filter says, and stays pending unless
// PM_REMOVE is given.
BOOL PeekMessage(MSG *lpMsg, HWND hWnd, UINT uMsgFilterMin, UINT uMsgFilterMax, UINT fuRemove) {
    FreeRetiredWnds();
    PumpQtEvents();
    if (TakeMessage(lpMsg, hWnd, uMsgFilterMin, uMsgFilterMax, (fuRemove & PM_REMOVE) != 0))
        return TRUE;
    Queue &q = queue();
    if (q.quit) {
        if (fuRemove & PM_REMOVE)
            q.quit = false;
        *lpMsg = MSG{0, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, tickCount(), {0, 0}};
        return TRUE;
    }
    return FALSE;
}

// Uses up one stored character for each WM_KEYDOWN, zeros included, which keeps keys and
// characters in step. The WM_CHAR goes to the back of the queue.
BOOL TranslateMessage(const MSG *lpMsg) {
    if (!lpMsg || lpMsg->message != WM_KEYDOWN)
        return FALSE;
    auto &k = queue().keyChars;
    if (k.empty())
        return FALSE;
    char c = k.front();
    k.pop_front();
    if (!c)
        return FALSE;
    // Through unsigned char, byte 0xE9 arrives as 233 and not as a negative number widened.
    PostMessage(lpMsg->hwnd, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)),
                lpMsg->lParam);
    return TRUE;
}

LONG DispatchMessage(const MSG *lpMsg) {
    if (!lpMsg)
        return 0;
    // The window may have gone since the message was posted; its message is then dropped.
    Wnd *w = GetWnd(lpMsg->hwnd);
    if (!w || w->destroying)
        return 0;
    return callProc(w, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (!onMainThread()) {
        // Only into the queue: the window table belongs to the main thread.
        if (hWnd == 0 || hWnd == HWND_BROADCAST)
            return FALSE;
        Queue &q = queue();
        {
            std::lock_guard lock(q.mutex);
            q.msgs.push_back(MSG{hWnd, uMsg, wParam, lParam, tickCount(), {0, 0}});
        }
        // GetMessage may be asleep waiting for Qt events, and a push into msgs alone would not
        // wake it.
        if (auto *d = QCoreApplication::eventDispatcher())
            d->wakeUp();
        return TRUE;
    }
    if (hWnd == HWND_BROADCAST) {
        for (HWND h : TopLevelWindows())
            PostMessage(h, uMsg, wParam, lParam);
        return TRUE;
    }
    // A zero handle skips this test and is queued with no window.
    if (hWnd != 0 && !GetWnd(hWnd)) {
        if (const RemoteWindow *r = FindRemoteWindow(hWnd)) {
            RemoteTransport *t = GetRemoteTransport();
            return t && t->Post(*r, 0, uMsg, wParam, lParam) ? TRUE : FALSE;
        }
        return FALSE;
    }
    {
        std::lock_guard lock(queue().mutex);
        queue().msgs.push_back(MSG{hWnd, uMsg, wParam, lParam, tickCount(), {0, 0}});
    }
    if (auto *d = QCoreApplication::eventDispatcher())
        d->wakeUp();
    return TRUE;
}

// Calls the procedure directly, ahead of anything queued, and returns its result. It uses the
// window table, so it belongs on the main thread.
LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (hWnd == HWND_BROADCAST) {
        // The initiate goes to other processes too: join the bus first.
        if (uMsg == WM_DDE_INITIATE)
            EnsureDdeTransport();
        // Each handle is looked up again, because an earlier window's procedure may have destroyed
        // a later window.
        for (HWND h : TopLevelWindows())
            if (Wnd *w = GetWnd(h))
                callProc(w, uMsg, wParam, lParam);
        if (RemoteTransport *t = GetRemoteTransport())
            t->Broadcast(uMsg, wParam, lParam);
        return 0;
    }
    Wnd *w = GetWnd(hWnd);
    if (!w) {
        if (const RemoteWindow *r = FindRemoteWindow(hWnd))
            if (RemoteTransport *t = GetRemoteTransport())
                return t->Send(*r, 0, uMsg, wParam, lParam);
        return 0;
    }
    return callProc(w, uMsg, wParam, lParam);
}

// Sets a flag instead of queueing a message, so posts already waiting are not overtaken. A second
// call before the quit is taken replaces the code.
void PostQuitMessage(int16_t nExitCode) {
    queue().quit = true;
    queue().quitCode = nExitCode;
    if (auto *d = QCoreApplication::eventDispatcher())
        d->wakeUp();
}

// Raises the depth as callProc does, so windows retired inside a directly called procedure also
// outlive it.
LRESULT CallWindowProc(WNDPROC wndprc, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (!wndprc)
        return 0;
    DepthGuard guard;
    return wndprc(hWnd, uMsg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off before comparing: 0xF063 counts as SC_CLOSE, 0xF060.
        // WM_CLOSE is sent rather than acted on here, so the window's own procedure can refuse to
        // close.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(hWnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
    }
    // The message carries its device context in wParam; 1 reports the background as erased.
    case WM_ERASEBKGND: EraseBackground(hWnd, static_cast<HDC>(wParam)); return 1;
    case WM_SETCURSOR: return 0;
    default: return 0;
    }
}
