// server_window.cpp: the server window's procedure: one case per DDE message.
//
// Every atom and block that a message brings is released exactly once: an
// item atom goes back in the answer (or is deleted when the answer cannot
// be posted), and a block is freed once it has been read.
#include "tools/zovdq-dde/server.h"

#include "tools/zovdq-dde/advise_links.h"
#include "tools/zovdq-dde/dde_records.h"
#include "tools/zovdq-dde/execute_commands.h"

#include "dde/query_struct.h"
#include "platform/dde.h"
#include "zovdq/zovdq.h"

#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace zovdqdde {

namespace {

struct Server {
    HWND hwnd = 0;
    std::string defaultSystem;
    std::map<HWND, std::string> conversations; // client window -> system
    std::unique_ptr<AdviseLinks> links;
    std::vector<char> room = std::vector<char>(ZOVDQ_MAX_ENTRY_LIMIT);
};
Server g_server;

// The library's query of a queue, as the record of a query request's answer.
int16_t queryQueue(const std::string &queue, const std::string &system, QUERYSTRUCT &q) {
    uint32_t maxLength = 0;
    char description[ZOVDQ_DESCRIPTION_AREA_SIZE] = {0};
    const int16_t rc = ZOVDQ_QUERY(0, queue.c_str(), system.c_str(), &maxLength, &q.nSequence,
                                   &q.nForce, &q.bSenderID, description, &q.nKeyLen);
    q.lMaxLength = static_cast<int32_t>(maxLength);
    std::memcpy(q.szText, description, strnlen(description, QUERY_TEXT_SIZE));
    return rc;
}

// A system name the library takes: it refuses a bad one before it looks at
// the queue name, so an empty queue name tells them apart without a store.
bool validSystem(const std::string &system) {
    QUERYSTRUCT q;
    return queryQueue("", system, q) != ZOVDQ_RC_BAD_SYSTEM;
}

// Posts to a client; what the message carries is released if that fails,
// and a client that cannot be reached is forgotten once this message is done.
void reply(HWND client, UINT msg, WORD lo, ATOM item, HGLOBAL block = 0) {
    if (client != 0 && PostMessage(client, msg, g_server.hwnd, MAKELPARAM(lo, item)))
        return;
    if (client != 0)
        PostMessage(g_server.hwnd, kClientGoneMessage, client, 0);
    if (item != 0)
        GlobalDeleteAtom(item);
    if (block != 0)
        GlobalFree(block);
}

void ack(HWND client, bool positive, int rc, ATOM item, bool busy = false) {
    reply(client, WM_DDE_ACK, AckStatus(positive, rc, busy), item);
}

// The conversation's system; nothing (and a negative ACK) if the client has none.
const std::string *conversation(HWND client, ATOM item) {
    auto it = g_server.conversations.find(client);
    if (it != g_server.conversations.end())
        return &it->second;
    ack(client, false, ZOVDQDDE_RC_NO_CONVERSATION, item);
    return nullptr;
}

void onInitiate(HWND client, ATOM app, ATOM topic) {
    const std::string appName = AtomText(app);
    std::string system = AtomText(topic);
    if (client == 0 || (!appName.empty() && lstrcmpi(appName.c_str(), kApplication) != 0))
        return; // no window to answer, or not us
    if (system.empty())
        system = g_server.defaultSystem;
    if (!validSystem(system))
        return;
    g_server.conversations[client] = system;
    // The initiate's atoms stay the client's; the answer has atoms of its own.
    SendMessage(client, WM_DDE_ACK, g_server.hwnd,
                MAKELPARAM(GlobalAddAtom(kApplication), GlobalAddAtom(system.c_str())));
}

// "QRYDTAQ <queue>": the queue; nothing for any other item.
bool queryItem(const std::string &item, std::string &queue) {
    constexpr std::string_view kQuery = "QRYDTAQ";
    if (item.size() <= kQuery.size() ||
        lstrcmpi(item.substr(0, kQuery.size()).c_str(), "QRYDTAQ") != 0 ||
        item[kQuery.size()] != ' ')
        return false;
    size_t start = item.find_first_not_of(' ', kQuery.size());
    queue = start == std::string::npos ? std::string() : item.substr(start);
    return true;
}

void answerQuery(HWND client, const std::string &system, const std::string &queue, UINT format,
                 ATOM item) {
    QUERYSTRUCT q;
    const int16_t rc = queryQueue(queue, system, q);
    if (rc != 0)
        return ack(client, false, rc, item);
    std::string record(QUERYSTRUCT_SIZE, '\0');
    Write_Query_Struct(q, record.data());
    HGLOBAL data = MakeDataBlock(static_cast<WORD>(kResponse | kRelease),
                                 static_cast<int16_t>(format), record);
    if (data == 0)
        return ack(client, false, ZOVDQ_RC_NO_MEMORY, item);
    reply(client, WM_DDE_DATA, data, item, data);
}

void onRequest(HWND client, UINT format, ATOM item) {
    const std::string *system = conversation(client, item);
    if (system == nullptr)
        return;
    const std::string name = AtomText(item);
    std::string queue;
    if (queryItem(name, queue))
        return answerQuery(client, *system, queue, format, item);
    if (g_server.links->Busy(client, name))
        return ack(client, false, 0, item, true);
    if (format != CF_TEXT)
        return ack(client, false, ZOVDQDDE_RC_FORMAT, item);
    uint32_t length = static_cast<uint32_t>(g_server.room.size());
    const int16_t rc = ZOVDQ_RECEIVE(0, name.c_str(), system->c_str(), ZOVDQ_WAIT_NONE,
                                     ZOVDQ_SENDID_NO, g_server.room.data(), &length, nullptr);
    if (rc != 0)
        return ack(client, false, rc, item);
    const std::string entry(g_server.room.data(), length);
    HGLOBAL data = MakeDataBlock(static_cast<WORD>(kResponse | kRelease), CF_TEXT, entry);
    if (data != 0 && PostMessage(client, WM_DDE_DATA, g_server.hwnd, MAKELPARAM(data, item)))
        return;
    // The answer cannot go out: the entry goes back onto its queue.
    ZOVDQ_SEND(0, name.c_str(), system->c_str(), entry.data(), length);
    if (data == 0)
        return ack(client, false, ZOVDQ_RC_NO_MEMORY, item);
    GlobalFree(data);
    GlobalDeleteAtom(item);
    PostMessage(g_server.hwnd, kClientGoneMessage, client, 0);
}

void onAdvise(HWND client, HGLOBAL options, ATOM item) {
    const std::optional<AdviseOptions> o = ReadAdviseOptions(options);
    GlobalFree(options);
    const std::string *system = conversation(client, item);
    if (system == nullptr)
        return;
    if (!o)
        return ack(client, false, ZOVDQDDE_RC_BAD_BLOCK, item);
    if (o->flags & kDeferUpd)
        return ack(client, false, ZOVDQDDE_RC_FORMAT, item);
    const std::string queue = AtomText(item);
    QUERYSTRUCT q;
    int16_t rc = queryQueue(queue, *system, q);
    if (rc == 0 && q.nSequence == ZOVDQ_SEQ_KEYED)
        rc = ZOVDQ_RC_KEYED;
    if (rc != 0)
        return ack(client, false, rc, item);
    if (!g_server.links->HasRoomFor(client, queue))
        return ack(client, false, ZOVDQDDE_RC_TOO_MANY_LINKS, item);
    LinkOptions link{client, queue, *system, (o->flags & kAckReq) != 0, o->cfFormat};
    ack(client, true, 0, item);
    g_server.links->Start(link);
}

void onUnadvise(HWND client, ATOM item) {
    if (conversation(client, item) == nullptr)
        return;
    const std::string name = AtomText(item);
    const bool ended = name.empty() ? g_server.links->StopAllOf(client, false)
                                    : g_server.links->Stop(client, name);
    ack(client, ended, ended ? 0 : ZOVDQDDE_RC_NO_LINK, item);
}

void onPoke(HWND client, HGLOBAL block, ATOM item) {
    const std::optional<ValueRecord> poke = ReadValueRecord(block);
    GlobalFree(block);
    const std::string *system = conversation(client, item);
    if (system == nullptr)
        return;
    if (!poke)
        return ack(client, false, ZOVDQDDE_RC_BAD_BLOCK, item);
    const int16_t rc = ZOVDQ_SEND(0, AtomText(item).c_str(), system->c_str(), poke->value.data(),
                                  static_cast<uint32_t>(poke->value.size()));
    ack(client, rc == 0, rc, item);
}

void onExecute(HWND client, HGLOBAL commands) {
    auto it = g_server.conversations.find(client);
    int16_t rc = ZOVDQDDE_RC_NO_CONVERSATION;
    std::vector<Command> parsed;
    if (it != g_server.conversations.end())
        rc = ParseCommands(ReadCommands(commands), parsed) ? RunCommands(parsed, it->second)
                                                           : ZOVDQDDE_RC_SYNTAX;
    // The acknowledgement hands the command block back.
    reply(client, WM_DDE_ACK, AckStatus(rc == 0, rc), commands, commands);
}

void onAck(HWND client, ATOM item) {
    g_server.links->Acknowledged(client, AtomText(item));
    if (item != 0)
        GlobalDeleteAtom(item);
}

// The conversation ends: its links stop, and entries in hand go back.
void forget(HWND client) {
    if (g_server.links)
        g_server.links->StopAllOf(client, true);
    g_server.conversations.erase(client);
}

void onTerminate(HWND client) {
    forget(client);
    if (client != 0)
        PostMessage(client, WM_DDE_TERMINATE, g_server.hwnd, 0);
}

// SIGTERM or SIGINT: every client is told, then the server ends.
void shutDown(HWND hwnd) {
    for (const auto &[client, system] : g_server.conversations) {
        g_server.links->StopAllOf(client, true);
        PostMessage(client, WM_DDE_TERMINATE, hwnd, 0);
    }
    g_server.conversations.clear();
    g_server.links.reset();
    DestroyWindow(hwnd);
}

LRESULT ServerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const WORD lo = LOWORD(lParam), hi = HIWORD(lParam);
    switch (msg) {
    case WM_DDE_INITIATE: onInitiate(wParam, lo, hi); return 0;
    case WM_DDE_REQUEST: onRequest(wParam, lo, hi); return 0;
    case WM_DDE_ADVISE: onAdvise(wParam, lo, hi); return 0;
    case WM_DDE_UNADVISE: onUnadvise(wParam, hi); return 0;
    case WM_DDE_POKE: onPoke(wParam, lo, hi); return 0;
    case WM_DDE_EXECUTE: onExecute(wParam, hi); return 0;
    case WM_DDE_ACK: onAck(wParam, hi); return 0;
    case WM_DDE_DATA:
        // A server is not sent data: the block and atom are released.
        GlobalFree(lo);
        if (hi != 0)
            GlobalDeleteAtom(hi);
        return 0;
    case WM_DDE_TERMINATE: onTerminate(wParam); return 0;
    case kClientGoneMessage: forget(wParam); return 0;
    case kEntryMessage:
        if (g_server.links)
            g_server.links->OnEntry(wParam);
        return 0;
    case WM_CLOSE: shutDown(hwnd); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace

HWND CreateServerWindow(const std::string &defaultSystem) {
    WNDCLASS wc{};
    wc.lpfnWndProc = ServerProc;
    wc.lpszClassName = kWindowClass;
    if (!RegisterClass(&wc))
        return 0;
    g_server.defaultSystem = defaultSystem;
    HWND hwnd = CreateWindow(kWindowClass, "zovdq-dde", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    if (hwnd == 0)
        return 0;
    g_server.hwnd = hwnd;
    g_server.links = std::make_unique<AdviseLinks>(hwnd);
    return hwnd;
}

} // namespace zovdqdde
