// delivery.cpp: held posts (delivery.h), on the poster's side: the holds this
// process has made, their deadlines and their reports, carried by the DDE
// transport.
#include "platform/delivery.h"
#include "platform/testhooks.h"

#include "platform/user/window_table.h"
#include "platform/user/wnd.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

using namespace win16u;

namespace {

struct Hold {
    RemoteWindow to;
    uint64_t releaseBy = 0;
    HWND notify = 0;
    UINT report = 0;
    bool held = false;      // HM_HELD reported
    bool releasing = false; // its release waits for the answer
    bool dropped = false;   // dropped before its HM_HELD came: no report
};
std::map<WORD, Hold> g_holds;
WORD g_lastHold = 0;

bool onMainThread() {
    QCoreApplication *app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

WORD nextHold() {
    do
        g_lastHold = static_cast<WORD>(g_lastHold + 1);
    while (g_lastHold == 0 || g_holds.count(g_lastHold) != 0);
    return g_lastHold;
}

// The receiver's answer to a hold.
void heldAnswer(WORD hold, bool held) {
    auto it = g_holds.find(hold);
    if (it == g_holds.end())
        return;
    Hold &h = it->second;
    if (h.dropped || !held) {
        // Not held after all, or no longer wanted. A hold that the receiver
        // takes in after all (its answer came too late here) finds this
        // drop behind it.
        if (RemoteTransport *t = GetRemoteTransport())
            t->DropHeld(h.to, hold);
        const bool report = !h.dropped;
        const HWND notify = h.notify;
        const UINT msg = h.report;
        g_holds.erase(it);
        if (report)
            PostMessage(notify, msg, hold, HM_NOT_HELD);
        return;
    }
    h.held = true;
    PostMessage(h.notify, h.report, hold, HM_HELD);
}

void releasedAnswer(WORD hold, bool released) {
    auto it = g_holds.find(hold);
    if (it == g_holds.end())
        return;
    const HWND notify = it->second.notify;
    const UINT msg = it->second.report;
    g_holds.erase(it);
    PostMessage(notify, msg, hold, released ? HM_RELEASED : HM_NOT_RELEASED);
}

} // namespace

WORD PostMessageHeld(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, DWORD holdMs,
                     HWND hWndNotify, UINT uReport) {
    const RemoteWindow *remote = FindRemoteWindow(hWnd);
    RemoteTransport *transport = GetRemoteTransport();
    if (!onMainThread() || remote == nullptr || transport == nullptr ||
        holdMs < kDeliveryWithinMs || holdMs > kMaxHoldMs || g_holds.size() >= 0xFFF0)
        return 0;
    const WORD hold = nextHold();
    const uint64_t now = MonotonicMs();
    g_holds.emplace(
        hold,
        Hold{.to = *remote, .releaseBy = now + holdMs, .notify = hWndNotify, .report = uReport});
    const Hold &h = g_holds.at(hold);
    if (!transport->PostHeld(h.to, uMsg, wParam, lParam, hold, now + kDeliveryWithinMs, h.releaseBy,
                             [hold](bool held) { heldAnswer(hold, held); })) {
        g_holds.erase(hold);
        return 0;
    }
    return hold;
}

BOOL ReleaseHeldMessage(WORD hold) {
    auto it = g_holds.find(hold);
    RemoteTransport *transport = GetRemoteTransport();
    if (!onMainThread() || it == g_holds.end() || !it->second.held || it->second.releasing)
        return FALSE;
    Hold &h = it->second;
    // Past its deadline the receiver refuses it; it is dropped instead.
    if (transport == nullptr || MonotonicMs() >= h.releaseBy ||
        !transport->ReleaseHeld(h.to, hold,
                                [hold](bool released) { releasedAnswer(hold, released); })) {
        if (transport != nullptr)
            transport->DropHeld(h.to, hold);
        g_holds.erase(it);
        return FALSE;
    }
    h.releasing = true;
    return TRUE;
}

BOOL DropHeldMessage(WORD hold) {
    auto it = g_holds.find(hold);
    if (!onMainThread() || it == g_holds.end() || it->second.releasing || it->second.dropped)
        return FALSE;
    if (!it->second.held) {
        // Its answer is still to come: the drop goes out with it.
        it->second.dropped = true;
        return TRUE;
    }
    if (RemoteTransport *t = GetRemoteTransport())
        t->DropHeld(it->second.to, hold);
    g_holds.erase(it);
    return TRUE;
}

DWORD HeldTimeLeft(WORD hold) {
    auto it = g_holds.find(hold);
    const uint64_t now = MonotonicMs();
    if (it == g_holds.end() || it->second.releasing || now >= it->second.releaseBy)
        return 0;
    return static_cast<DWORD>(it->second.releaseBy - now);
}

int DescribeWindow(HWND hWnd, char *lpBuffer, int size) {
    if (lpBuffer == nullptr || size <= 0)
        return 0;
    std::string text = "window ";
    if (const RemoteWindow *remote = FindRemoteWindow(hWnd))
        text += std::to_string(remote->remoteHwnd) + " of " + remote->peer;
    else
        text += std::to_string(hWnd);
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(lpBuffer, text.data(), n);
    lpBuffer[n] = '\0';
    return static_cast<int>(n);
}
