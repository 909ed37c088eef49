// server_window.cpp: the server window's procedure: one case per DDE message.
//
// Every atom and block that a message brings is released exactly once: an
// item atom goes back in the answer (or is deleted when the answer cannot
// be posted), and a block is freed once it has been read.
#include "tools/zovdq-dde/server.h"

#include "tools/zovdq-dde/advise_links.h"
#include "tools/zovdq-dde/dde_records.h"
#include "tools/zovdq-dde/entry_delivery.h"
#include "tools/zovdq-dde/execute_commands.h"

#include "dde/query_struct.h"
#include "platform/dde.h"
#include "platform/delivery.h"
#include "zovdq/zovdq.h"

#include <cstdio>
#include <cstring>
#include <deque>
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
    // Client window -> its name for messages, taken when it initiates
    // (its process may have left the bus by the time it is named).
    std::map<HWND, std::string> clientNames;
    std::unique_ptr<AdviseLinks> links;
    std::unique_ptr<EntryDeliveries> deliveries;
    bool closing = false; // SIGTERM or SIGINT: ends once no post waits for its report
    // Messages of clients that came while an entry posted to them waited
    // for its report, by client, in order.
    std::map<HWND, std::deque<MSG>> deferred;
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
    char name[300];
    DescribeWindow(client, name, sizeof name);
    g_server.clientNames[client] = name;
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
    g_server.deliveries->Deliver(Offer{.client = client,
                                       .queue = name,
                                       .system = *system,
                                       .flags = kResponse,
                                       .cfFormat = CF_TEXT,
                                       .item = item,
                                       .link = 0,
                                       .held = std::nullopt});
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
    const bool ended =
        name.empty() ? g_server.links->StopAllOf(client) : g_server.links->Stop(client, name);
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
        g_server.links->StopAllOf(client);
    if (g_server.deliveries)
        g_server.deliveries->DropClient(client);
    g_server.conversations.erase(client);
    g_server.clientNames.erase(client);
}

// A client that did not take an entry posted to it: said once, and its
// conversation ends (it is told, should it still be there).
void clientFailed(const Offer &offer) {
    if (g_server.conversations.count(offer.client) == 0)
        return; // forgotten already, and said so
    std::fprintf(stderr,
                 "zovdq-dde: %s did not take the data of item %s (its entry stays on the "
                 "queue); its conversation ends\n",
                 g_server.clientNames[offer.client].c_str(), offer.queue.c_str());
    forget(offer.client);
    PostMessage(offer.client, WM_DDE_TERMINATE, g_server.hwnd, 0);
}

void deliveryEnded(const Offer &offer, Outcome outcome, int16_t rc, ATOM item) {
    switch (outcome) {
    case Outcome::Delivered:
        if (offer.link != 0 && g_server.links)
            g_server.links->Next(offer.link, true);
        break;
    case Outcome::Nothing:
        if (offer.link != 0 && g_server.links)
            g_server.links->Next(offer.link, false);
        else if (offer.link == 0)
            ack(offer.client, false, rc, item);
        break;
    case Outcome::NotDelivered: clientFailed(offer); break;
    }
}

void onEntry(WPARAM link) {
    Offer offer;
    if (g_server.links && g_server.links->TakeOffer(link, offer))
        g_server.deliveries->Deliver(std::move(offer));
}

// Answered only for a conversation the server has: a terminate that
// answers the server's own, or one that comes after the conversation has
// ended, gets none, so that two sides never trade terminates for ever.
void onTerminate(HWND client) {
    if (g_server.conversations.count(client) == 0)
        return;
    forget(client);
    PostMessage(client, WM_DDE_TERMINATE, g_server.hwnd, 0);
}

// SIGTERM or SIGINT: every client is told, then the server ends, once every
// entry on its way is delivered or back on its queue.
void shutDown(HWND hwnd) {
    if (g_server.closing)
        return;
    g_server.closing = true;
    for (const auto &[client, system] : g_server.conversations) {
        g_server.links->StopAllOf(client);
        PostMessage(client, WM_DDE_TERMINATE, hwnd, 0);
    }
    g_server.conversations.clear();
    g_server.clientNames.clear();
    g_server.links.reset();
    g_server.deliveries->DropWaiting();
    if (g_server.deliveries->Idle())
        DestroyWindow(hwnd);
}

// A second SIGTERM or SIGINT: the server ends now, without the answers to
// the releases under way (a client stopped then would hold it up for good).
void endNow(HWND hwnd) {
    shutDown(hwnd);
    if (!IsWindow(hwnd))
        return;
    g_server.deliveries->Abandon([](const Offer &offer) {
        char name[300];
        DescribeWindow(offer.client, name, sizeof name);
        std::fprintf(stderr,
                     "zovdq-dde: ends before %s answered the release of an entry of %s: the "
                     "client has it if it took it by its deadline, otherwise it is lost\n",
                     name, offer.queue.c_str());
    });
    DestroyWindow(hwnd);
}

LRESULT ServerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The most messages kept for one client while its entry is on its way.
constexpr size_t kMaxDeferred = 1000;

// A client's message waits while an entry on its way to it waits for the
// answer to its hold or release: the client may have sent it after it had
// the entry (an acknowledgement of that very data, say), but the answer may
// come in after it. So everything a client asks after it had an entry finds
// that entry delivered.
bool deferred(HWND hwnd, UINT msg, WPARAM client, LPARAM lParam) {
    if (msg <= WM_DDE_INITIATE || msg > WM_DDE_LAST || client == 0 ||
        !g_server.deliveries->PostedTo(client))
        return false;
    std::deque<MSG> &waiting = g_server.deferred[client];
    if (waiting.size() >= kMaxDeferred)
        return false; // a flood is not kept: handled at once
    waiting.push_back(MSG{hwnd, msg, client, lParam, 0, {0, 0}});
    return true;
}

void onReport(HWND hwnd, WPARAM tag, LPARAM arrived) {
    g_server.deliveries->OnReport(tag, arrived);
    for (auto it = g_server.deferred.begin(); it != g_server.deferred.end();) {
        const HWND client = it->first;
        std::deque<MSG> msgs;
        if (g_server.deliveries->PostedTo(client)) {
            ++it;
            continue;
        }
        msgs.swap(it->second);
        it = g_server.deferred.erase(it);
        while (!msgs.empty()) {
            const MSG m = msgs.front();
            msgs.pop_front();
            ServerProc(hwnd, m.message, m.wParam, m.lParam);
            if (g_server.deliveries->PostedTo(client)) {
                // A request asked again: the rest waits for that one.
                auto &rest = g_server.deferred[client];
                rest.insert(rest.begin(), msgs.begin(), msgs.end());
                break;
            }
        }
        it = g_server.deferred.upper_bound(client);
    }
    if (g_server.closing && g_server.deliveries->Idle())
        DestroyWindow(hwnd);
}

LRESULT ServerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const WORD lo = LOWORD(lParam), hi = HIWORD(lParam);
    if (deferred(hwnd, msg, wParam, lParam))
        return 0;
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
    case kEntryMessage: onEntry(wParam); return 0;
    case kDeliveryReportMessage: onReport(hwnd, wParam, lParam); return 0;
    case WM_CLOSE: shutDown(hwnd); return 0;
    case kEndNowMessage: endNow(hwnd); return 0;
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
    g_server.deliveries =
        std::make_unique<EntryDeliveries>(hwnd, kDeliveryReportMessage, deliveryEnded);
    return hwnd;
}

} // namespace zovdqdde
