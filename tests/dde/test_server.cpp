// test_server.cpp: a DDE server window inside the test process.
#include "tests/dde/test_server.h"

#include <cstring>
#include <map>

namespace {

// Maps each live server's window to its object, so that the static Proc can hand a message to the
// right instance. The constructor adds the entry and the destructor removes it.
std::map<HWND, TestServer *> &servers() {
    static std::map<HWND, TestServer *> s;
    return s;
}
// Set only while a constructor is inside CreateWindow. Messages sent during creation arrive before
// the window is in servers(), and Proc falls back to this pointer for them.
TestServer *creating = nullptr;

std::string atom_name(ATOM a) {
    char name[300] = {};
    if (a)
        GlobalGetAtomName(a, name, sizeof name);
    return name;
}

// Copies the bytes out, so the record stays readable after the block is freed. A handle that
// cannot be locked gives an empty string.
std::string block_bytes(HGLOBAL h) {
    const DWORD size = GlobalSize(h);
    const char *p = static_cast<const char *>(GlobalLock(h));
    if (!p)
        return {};
    std::string out(p, size);
    GlobalUnlock(h);
    return out;
}

} // namespace

TestServer::TestServer(const char *app) : app_(app) {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "TestDdeServer";
        // The class is shared by all instances. A failed registration leaves the flag false, so
        // the next constructor tries again.
        registered = RegisterClass(&wc) != 0;
    }
    creating = this;
    hwnd_ = CreateWindow("TestDdeServer", "server", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    creating = nullptr;
    servers()[hwnd_] = this;
}

TestServer::~TestServer() {
    // The entry goes first: messages sent while the window is being destroyed then reach
    // DefWindowProc, not an object on its way out.
    servers().erase(hwnd_);
    DestroyWindow(hwnd_);
}

LRESULT CALLBACK TestServer::Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = servers().find(h);
    TestServer *s = it != servers().end() ? it->second : creating;
    if (s && msg >= WM_DDE_FIRST && msg <= WM_DDE_LAST)
        return s->Handle(msg, wParam, lParam);
    return DefWindowProc(h, msg, wParam, lParam);
}

std::vector<Received> TestServer::Of(UINT msg) const {
    std::vector<Received> out;
    for (const Received &r : received_)
        if (r.msg == msg)
            out.push_back(r);
    return out;
}

LRESULT TestServer::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    Received r{msg, wParam, LOWORD(lParam), HIWORD(lParam), {}, {}, 0};
    if (msg == WM_DDE_INITIATE) {
        r.item = atom_name(r.low);
        received_.push_back(r);
        std::string topic = atom_name(r.high);
        // The initiate is already recorded here, so a declined one still shows in received(). A
        // zero application atom matches this server too.
        if (r.low && lstrcmpi(r.item.c_str(), app_.c_str()) != 0)
            return 0;
        client = wParam;
        // Sent, not posted, so the client has the acknowledgement before its own initiate call
        // returns. The later answers are posted.
        SendMessage(wParam, WM_DDE_ACK, hwnd_,
                    MAKELPARAM(GlobalAddAtom(app_.c_str()),
                               GlobalAddAtom(topic.empty() ? "SYSA" : topic.c_str())));
        return 0;
    }
    if (msg == WM_DDE_EXECUTE) {
        // An execute carries its block in the high word, an advise or poke in the low word. The
        // bytes are copied before answering, because the answer may free the block.
        r.block = block_bytes(r.high);
        r.blockFlags = GlobalFlags(r.high);
    } else if (msg != WM_DDE_TERMINATE) {
        r.item = atom_name(r.high);
        if (msg == WM_DDE_ADVISE || msg == WM_DDE_POKE) {
            r.block = block_bytes(r.low);
            r.blockFlags = GlobalFlags(r.low);
        }
    }
    received_.push_back(r);
    if (answer)
        answer(r);
    else
        DefaultAnswer(r);
    return 0;
}

// Cases that return have finished the exchange themselves; those that break fall to the shared
// acknowledgement at the end, which carries `status`.
void TestServer::DefaultAnswer(const Received &r) {
    switch (r.msg) {
    case WM_DDE_TERMINATE: PostMessage(r.from, WM_DDE_TERMINATE, hwnd_, 0); return;
    case WM_DDE_ACK: GlobalDeleteAtom(r.high); return;
    // The command block's handle travels back in the high word, so the sender can free it.
    case WM_DDE_EXECUTE: PostMessage(r.from, WM_DDE_ACK, hwnd_, MAKELPARAM(status, r.high)); return;
    case WM_DDE_REQUEST:
        if (status & 0x8000) {
            // PostData adds an atom of its own for the reply, so the reference that came with the
            // request is dropped here. r.item is a copy and stays valid.
            GlobalDeleteAtom(r.high);
            PostData(r.item, data + std::string(1, '\0'), dataFlags);
            return;
        }
        break;
    case WM_DDE_POKE: {
        // A positive answer takes a poke block that asks to be released.
        const bool release = r.block.size() >= 2 && (r.block[1] & 0x20);
        // The flags word is stored low byte first, so fRelease (0x2000) is bit 0x20 of byte 1.
        // After a refusal, or without that bit, the block stays the sender's.
        if ((status & 0x8000) && release)
            GlobalFree(r.low);
        break;
    }
    case WM_DDE_ADVISE:
        if (status & 0x8000)
            GlobalFree(r.low);
        break;
    default: break;
    }
    // The item atom goes back with the acknowledgement.
    PostMessage(r.from, WM_DDE_ACK, hwnd_, MAKELPARAM(status, r.high));
}

void TestServer::PostData(const std::string &item, const std::string &value, WORD flags) const {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)(4 + value.size()));
    BYTE *p = static_cast<BYTE *>(GlobalLock(h));
    // A four-byte header precedes the value: flags, low byte first, then the format. Flags 0x3000
    // with "HELLO" and its NUL give 00 30 01 00 and six more bytes, ten in all.
    p[0] = (BYTE)(flags & 0xFF);
    p[1] = (BYTE)(flags >> 8);
    p[2] = 1; // CF_TEXT
    p[3] = 0;
    std::memcpy(p + 4, value.data(), value.size());
    GlobalUnlock(h);
    PostMessage(client, WM_DDE_DATA, hwnd_, MAKELPARAM(h, GlobalAddAtom(item.c_str())));
}

void TestServer::PostAck(WORD ackStatus, const std::string &item) const {
    PostMessage(client, WM_DDE_ACK, hwnd_, MAKELPARAM(ackStatus, GlobalAddAtom(item.c_str())));
}

void TestServer::PostTerminate() const {
    PostMessage(client, WM_DDE_TERMINATE, hwnd_, 0);
}
