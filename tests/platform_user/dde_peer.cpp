// dde_peer.cpp: a small DDE server on the layer, without a display, for the
// tests of the transport between processes.
//
//   dde_peer            serves: prints "ready <hwnd>" once its window is on the bus
//   dde_peer initiate   initiates application PEER and prints "acks <n>"
//
// As a server it answers an initiate for application PEER (or any), and:
//   REQUEST item       DATA (fResponse, fRelease) whose value is "ITEM=<item>"
//   POKE value, item   ACK, bAppReturnCode = the value's first byte
//   DATA value, item   ACK, bAppReturnCode = the value's length (to its NUL, within the block)
//   EXECUTE block      ACK that returns the command block
//   ADVISE options     ACK, bAppReturnCode = cfFormat, fBusy = fAckReq
//   TERMINATE          TERMINATE back, then ends
#include "tests/support/dde_block.h"

#include "platform/dde.h"
#include "platform/win16.h"
#include "platform/without_display.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr WORD kResponse = 1u << 12, kRelease = 1u << 13;

HWND g_window = 0;
bool g_serving = true;
int g_acks = 0;

std::string AtomText(ATOM atom) {
    char name[300] = {0};
    GlobalGetAtomName(atom, name, sizeof name);
    return name;
}

void Ack(HWND to, WORD status, WORD hi) {
    PostMessage(to, WM_DDE_ACK, g_window, MAKELPARAM(status, hi));
}

// The value of a DATA or POKE block and its length, never past the block.
std::string BlockValue(HGLOBAL block) {
    const auto *p = static_cast<const char *>(GlobalLock(block));
    if (p == nullptr)
        return {};
    const DWORD size = GlobalSize(block);
    std::string value = size > 4 ? std::string(p + 4, strnlen(p + 4, size - 4)) : std::string();
    GlobalUnlock(block);
    return value;
}

LRESULT PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const WORD lo = LOWORD(lParam), hi = HIWORD(lParam);
    switch (msg) {
    case WM_DDE_INITIATE: {
        const std::string app = AtomText(lo);
        if (!g_serving || (!app.empty() && app != "PEER" && app != "peer"))
            return 0;
        SendMessage(wParam, WM_DDE_ACK, hwnd,
                    MAKELPARAM(GlobalAddAtom("PEER"), GlobalAddAtom(AtomText(hi).c_str())));
        return 0;
    }
    case WM_DDE_REQUEST:
        if (!PostMessage(
                wParam, WM_DDE_DATA, hwnd,
                MAKELPARAM(ddetest::Block(kResponse | kRelease, CF_TEXT, "ITEM=" + AtomText(hi)),
                           hi)))
            GlobalDeleteAtom(hi);
        return 0;
    case WM_DDE_POKE: {
        const std::string value = BlockValue(lo);
        GlobalFree(lo);
        Ack(wParam, static_cast<WORD>(0x8000 | (value.empty() ? 0 : (unsigned char)value[0])), hi);
        return 0;
    }
    case WM_DDE_DATA: {
        const std::string value = BlockValue(lo);
        GlobalFree(lo);
        Ack(wParam, static_cast<WORD>(0x8000 | (value.size() & 0xFF)), hi);
        return 0;
    }
    case WM_DDE_EXECUTE: Ack(wParam, 0x8000, hi); return 0;
    case WM_DDE_ADVISE: {
        const auto *p = static_cast<const unsigned char *>(GlobalLock(lo));
        WORD status = 0x8000;
        if (p != nullptr) {
            status |= p[2];
            if (p[1] & 0x80)
                status |= 0x4000; // fBusy reports fAckReq
            GlobalUnlock(lo);
        }
        GlobalFree(lo);
        Ack(wParam, status, hi);
        return 0;
    }
    case WM_DDE_ACK:
        ++g_acks;
        if (hi != 0)
            GlobalDeleteAtom(hi);
        return 0;
    case WM_DDE_TERMINATE:
        PostMessage(wParam, WM_DDE_TERMINATE, hwnd, 0);
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace

int main(int argc, char **argv) {
    StartWithoutDisplay(argc, argv);
    WNDCLASS wc{};
    wc.lpfnWndProc = PeerProc;
    wc.lpszClassName = "DdePeer";
    RegisterClass(&wc);
    g_window = CreateWindow("DdePeer", "peer", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    if (g_window == 0)
        return 1;
    if (argc > 1 && std::strcmp(argv[1], "initiate") == 0) {
        g_serving = false;
        ATOM app = GlobalAddAtom("PEER"), topic = GlobalAddAtom("T");
        SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, g_window, MAKELPARAM(app, topic));
        std::printf("acks %d\n", g_acks);
        return 0;
    }
    std::printf("ready %u\n", g_window);
    std::fflush(stdout);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return static_cast<int>(m.wParam);
}
