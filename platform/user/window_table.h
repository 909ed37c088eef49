// window_table.h: the process's table of window handles.
//
// A window handle is a 16-bit value. Most stand for a window of this process
// (a Wnd record); a handle may instead stand for a window of another process
// (a RemoteWindow), which the DDE transport registers when a message names
// one. Posting or sending to a remote handle goes through the transport that
// is installed with SetRemoteTransport; without one it fails.
#pragma once

#include "platform/win16.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace win16u {

struct Wnd;

// A window of another process: the peer (its bus name or similar) and the
// handle that window has in its own process.
struct RemoteWindow {
    std::string peer;
    HWND remoteHwnd = 0;
    bool operator==(const RemoteWindow &) const = default;
};

// Carries messages to remote windows; the DDE transport provides it.
class RemoteTransport {
  public:
    virtual ~RemoteTransport() = default;
    virtual bool Post(const RemoteWindow &to, HWND from, UINT msg, WPARAM wParam,
                      LPARAM lParam) = 0;
    // As Post; once it is known whether the message reached the window's
    // queue in its process, arrived is called on the main thread with the
    // answer (not at all when this returns false).
    virtual bool PostReported(const RemoteWindow &to, HWND from, UINT msg, WPARAM wParam,
                              LPARAM lParam, std::function<void(bool)> arrived) = 0;
    virtual LRESULT Send(const RemoteWindow &to, HWND from, UINT msg, WPARAM wParam,
                         LPARAM lParam) = 0;
    // A message sent to every top-level window (0xFFFF) goes to the other
    // processes too, after this process's own windows have had it.
    virtual void Broadcast(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};
void SetRemoteTransport(RemoteTransport *transport);
RemoteTransport *GetRemoteTransport();

// Local windows.
HWND AddWindow(Wnd *wnd);
Wnd *FindWnd(HWND hwnd);
void RemoveHandle(HWND hwnd);
// Every local window, in creation order.
std::vector<Wnd *> AllWindows();

// Remote windows: the same (peer, remote handle) always gets the same local
// handle. At most kMaxRemoteWindows exist at once; beyond that, and when no
// handle is free, AddRemoteWindow returns 0.
inline constexpr size_t kMaxRemoteWindows = 1024;
HWND AddRemoteWindow(const RemoteWindow &remote);
const RemoteWindow *FindRemoteWindow(HWND hwnd);
// Forgets every remote window of a peer (that has gone away).
void RemoveRemoteWindowsOf(const std::string &peer);

} // namespace win16u
