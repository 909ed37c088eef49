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
    // A held post (platform/delivery.h): as Post, to be held by the
    // receiver under the number hold until releaseBy (a MonotonicMs time),
    // if it takes it in by deadline. held is called on the main thread once
    // it is known whether it is held (not at all when this returns false).
    virtual bool PostHeld(const RemoteWindow &to, UINT msg, WPARAM wParam, LPARAM lParam, WORD hold,
                          uint64_t deadline, uint64_t releaseBy,
                          std::function<void(bool)> held) = 0;
    // Releases a held post; released is called with the receiver's answer:
    // whether it went into the queue (not at all when this returns false).
    virtual bool ReleaseHeld(const RemoteWindow &to, WORD hold,
                             std::function<void(bool)> released) = 0;
    // Drops a held post; no answer.
    virtual void DropHeld(const RemoteWindow &to, WORD hold) = 0;
    virtual LRESULT Send(const RemoteWindow &to, HWND from, UINT msg, WPARAM wParam,
                         LPARAM lParam) = 0;
    // A message sent to every top-level window (0xFFFF) goes to the other
    // processes too, after this process's own windows have had it.
    virtual void Broadcast(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};
void SetRemoteTransport(RemoteTransport *transport);
// The machine's monotonic clock in milliseconds, the same in every process
// of the machine: the deadlines of held posts.
uint64_t MonotonicMs();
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
