// window_table.cpp: allocation and lookup of window handles.
#include "platform/user/window_table.h"

#include "platform/user/wnd.h"

#include <chrono>
#include <map>
#include <variant>

namespace win16u {

namespace {

using Entry = std::variant<Wnd *, RemoteWindow>;

struct Table {
    std::map<HWND, Entry> entries;
    HWND next = 1;
    size_t remotes = 0;
    RemoteTransport *transport = nullptr;
};

// Never destroyed: windows live as long as the process, and the table must
// outlast every static that might still look a handle up at exit.
Table &table() {
    static Table *t = new Table;
    return *t;
}

// Handles count upwards and wrap; 0 is no window and 0xFFFF the broadcast
// target, so neither is ever given out. A freed handle is reused only after
// the counter has gone round, which keeps stale handles from naming a new
// window soon after.
HWND allocate(Entry entry) {
    Table &t = table();
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        HWND h = t.next;
        t.next = static_cast<HWND>(t.next + 1);
        if (t.next == 0 || t.next == HWND_BROADCAST)
            t.next = 1;
        if (h == 0 || h == HWND_BROADCAST || t.entries.count(h))
            continue;
        t.entries.emplace(h, std::move(entry));
        return h;
    }
    return 0;
}

} // namespace

void SetRemoteTransport(RemoteTransport *transport) {
    table().transport = transport;
}
RemoteTransport *GetRemoteTransport() {
    return table().transport;
}

uint64_t MonotonicMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

HWND AddWindow(Wnd *wnd) {
    return allocate(Entry{wnd});
}

Wnd *FindWnd(HWND hwnd) {
    auto &e = table().entries;
    auto it = e.find(hwnd);
    if (it == e.end())
        return nullptr;
    Wnd *const *w = std::get_if<Wnd *>(&it->second);
    return w ? *w : nullptr;
}

void RemoveHandle(HWND hwnd) {
    Table &t = table();
    auto it = t.entries.find(hwnd);
    if (it == t.entries.end())
        return;
    if (std::holds_alternative<RemoteWindow>(it->second))
        --t.remotes;
    t.entries.erase(it);
}

std::vector<Wnd *> AllWindows() {
    std::vector<Wnd *> out;
    for (auto &[h, entry] : table().entries)
        if (Wnd *const *w = std::get_if<Wnd *>(&entry))
            out.push_back(*w);
    std::sort(out.begin(), out.end(), [](Wnd *a, Wnd *b) { return a->serial < b->serial; });
    return out;
}

HWND AddRemoteWindow(const RemoteWindow &remote) {
    Table &t = table();
    for (auto &[h, entry] : t.entries)
        if (const RemoteWindow *r = std::get_if<RemoteWindow>(&entry))
            if (*r == remote)
                return h;
    if (t.remotes >= kMaxRemoteWindows)
        return 0;
    HWND h = allocate(Entry{remote});
    if (h)
        ++t.remotes;
    return h;
}

void RemoveRemoteWindowsOf(const std::string &peer) {
    Table &t = table();
    for (auto it = t.entries.begin(); it != t.entries.end();) {
        const RemoteWindow *r = std::get_if<RemoteWindow>(&it->second);
        if (r && r->peer == peer) {
            it = t.entries.erase(it);
            --t.remotes;
        } else {
            ++it;
        }
    }
}

const RemoteWindow *FindRemoteWindow(HWND hwnd) {
    auto &e = table().entries;
    auto it = e.find(hwnd);
    if (it == e.end())
        return nullptr;
    return std::get_if<RemoteWindow>(&it->second);
}

} // namespace win16u
