// dde_client.h: a client window of the test process that keeps every DDE
// message it receives, for tests that talk DDE with another process: the
// messages kept, the name of an atom they carry, and a wait for the next.
#pragma once

#include "tests/support/dde_session.h"

#include "platform/win16.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ddetest {

// A DDE message the client window received.
struct Got {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
// What the client windows received, in order; tests clear it as they go.
inline std::vector<Got> g_got;

// The report a test asks for when it posts with PostMessageHeld; kept too.
inline constexpr UINT kReportMessage = WM_USER + 0x77;

inline LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if ((msg >= WM_DDE_FIRST && msg <= WM_DDE_LAST) || msg == kReportMessage) {
        g_got.push_back(Got{msg, wParam, lParam});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The messages of one kind received since the last clear.
inline std::vector<Got> GotOf(UINT msg) {
    std::vector<Got> out;
    for (const Got &g : g_got)
        if (g.msg == msg)
            out.push_back(g);
    return out;
}

inline std::string AtomText(ATOM atom) {
    char name[300] = {0};
    GlobalGetAtomName(atom, name, sizeof name);
    return name;
}

// A new top-level client window of instance `inst` that keeps what it
// receives in g_got; 0 if it cannot be made.
inline HWND NewClientWindow(HINSTANCE inst) {
    static const bool registered = [inst] {
        WNDCLASS wc{};
        wc.lpfnWndProc = ClientProc;
        wc.hInstance = inst;
        wc.lpszClassName = "DdeTestClient";
        return RegisterClass(&wc) != 0;
    }();
    if (!registered)
        return 0;
    return CreateWindow("DdeTestClient", "client", 0, 0, 0, 100, 100, 0, 0, inst, nullptr);
}

// The count-th message of a kind since the last clear, once it has come;
// false (and an empty message) if it does not come.
inline bool AwaitGot(UINT msg, size_t count, Got &out) {
    out = Got{};
    if (!PumpUntil([&] { return GotOf(msg).size() >= count; }))
        return false;
    out = GotOf(msg)[count - 1];
    return true;
}

// The first message of a kind after `ask` has been made, asked again every
// few seconds until it comes: a peer working through a flood drops what
// finds its queue full, a request included. False if nothing comes.
inline bool AwaitAnswer(UINT msg, const std::function<void()> &ask, Got &out) {
    out = Got{};
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (GotOf(msg).empty() && std::chrono::steady_clock::now() < giveUp) {
        ask();
        const auto again = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        PumpUntil([&] { return !GotOf(msg).empty() || std::chrono::steady_clock::now() > again; });
    }
    if (GotOf(msg).empty())
        return false;
    out = GotOf(msg)[0];
    return true;
}

} // namespace ddetest
