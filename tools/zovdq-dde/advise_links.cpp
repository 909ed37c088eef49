// advise_links.cpp: advise links and their receiving threads.
#include "tools/zovdq-dde/advise_links.h"

#include "tools/zovdq-dde/dde_records.h"
#include "tools/zovdq-dde/entry_delivery.h"

#include "zovdq/zovdq.h"

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zovdqdde {

// Runs one thread per advise link that watches a queue and signals the server window when an entry
// is there. The thread reports one entry and then pauses; the window's side collects it with
// TakeOffer and lets the thread go on with Next or, if the client must acknowledge, with
// Acknowledged. The link's mutex guards the flags and the held entry that both sides use, while
// the map of links and the acknowledgement state belong to the server's thread. Ending a link
// stops and joins its thread before the link is destroyed.
struct Link {
    int id = 0;
    LinkOptions options;
    std::string key;          // the item folded, to match the client's later messages
    bool awaitingAck = false; // the server's thread only

    // Shared with the link's thread.
    std::mutex mu;
    // Serves two waits: the link's thread waits for go or stop, and end() waits for finished.
    std::condition_variable cv;
    // True at first, so a new link looks for an entry at once.
    bool go = true;    // the thread may take the next entry
    bool stop = false; // the link ends
    bool finished = false;
    bool ready = false;               // an entry is there (FIFO) or taken (entry)
    std::optional<std::string> entry; // taken, not yet handed over
    int16_t error = 0;                // the receive failed: the link ends
    std::thread thread;
};

namespace {

// Folds byte by byte, so "Orders" and "ORDERS" name the same link. The cast is needed because
// toupper is undefined for negative values other than EOF.
std::string fold(const std::string &s) {
    std::string out = s;
    for (char &c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void receiveLoop(Link &link, HWND server) {
    // No room: the receive only says that an entry is there, and takes
    // none but an entry of no bytes.
    char room[1];
    // Own copies, so the thread does not read the options while Start changes some of them on the
    // server's thread.
    const std::string queue = link.options.item, system = link.options.system;
    for (;;) {
        {
            std::unique_lock lock(link.mu);
            link.cv.wait(lock, [&] { return link.go || link.stop; });
            if (link.stop)
                break;
            // One permission covers one entry. An entry that was only seen stays on its queue, and
            // without this the loop would report it again and again.
            link.go = false;
        }
        int16_t rc;
        uint32_t length;
        bool stopped = false;
        // A timeout, or a stop meant for another link on the same system, only leads to another
        // receive; the stop flag is looked at before each one.
        do {
            {
                std::lock_guard lock(link.mu);
                stopped = link.stop;
            }
            if (stopped)
                break;
            length = 0;
            rc = ZOVDQ_RECEIVE(0, queue.c_str(), system.c_str(), kAdviseWaitSeconds,
                               ZOVDQ_SENDID_NO, room, &length, nullptr);
        } while (rc == ZOVDQ_RC_NO_ENTRY || rc == ZOVDQ_RC_STOPPED);
        // Must come before rc is used: a stop seen on the first pass leaves rc unset.
        if (stopped)
            break;
        // Code 0 means an entry of no bytes was taken; "room too small" means an entry is there
        // and still on its queue. Any other code that gets here ends the link.
        const bool there = rc == 0 || rc == ZOVDQ_RC_ROOM_TOO_SMALL;
        {
            std::lock_guard lock(link.mu);
            if (rc == 0)
                link.entry = std::string();
            if (there)
                link.ready = true;
            else
                link.error = rc;
        }
        // Posted after the fields are set, so TakeOffer finds them. It carries the id and not a
        // pointer, so a message that arrives after the link has ended simply finds no link.
        PostMessage(server, kEntryMessage, static_cast<WPARAM>(link.id), 0);
        if (!there)
            break;
    }
    std::lock_guard lock(link.mu);
    link.finished = true;
    link.cv.notify_all();
}

} // namespace

AdviseLinks::AdviseLinks(HWND server) : server_(server) {}

AdviseLinks::~AdviseLinks() {
    // end() erases the link, so the first one is looked up anew each time.
    while (!links_.empty())
        end(links_.begin()->first);
}

Link *AdviseLinks::find(HWND client, const std::string &item) const {
    const std::string key = fold(item);
    for (const auto &[id, link] : links_)
        if (link->options.client == client && link->key == key)
            return link.get();
    return nullptr;
}

bool AdviseLinks::HasRoomFor(HWND client, const std::string &item) const {
    // An existing link passes even at the limits, as Start then changes only its options and adds
    // no thread.
    if (find(client, item) != nullptr)
        return true;
    size_t ofClient = 0;
    for (const auto &[id, link] : links_)
        if (link->options.client == client)
            ++ofClient;
    return ofClient < kMaxLinksPerClient && links_.size() < kMaxLinks;
}

void AdviseLinks::Start(const LinkOptions &options) {
    if (Link *link = find(options.client, options.item)) {
        link->options.ackReq = options.ackReq;
        link->options.cfFormat = options.cfFormat;
        return;
    }
    if (!HasRoomFor(options.client, options.item))
        return;
    auto link = std::make_unique<Link>();
    link->id = next_++;
    link->options = options;
    link->key = fold(options.item);
    // Taken before the move below, which leaves `link` null; the Link object itself stays where it
    // is, so the thread can keep a reference to it.
    Link &l = *link;
    links_.emplace(l.id, std::move(link));
    l.thread = std::thread(receiveLoop, std::ref(l), server_);
}

bool AdviseLinks::Stop(HWND client, const std::string &item) {
    Link *link = find(client, item);
    if (link == nullptr)
        return false;
    end(link->id);
    return true;
}

bool AdviseLinks::StopAllOf(HWND client) {
    // The ids are gathered first, because end() erases from the map and would invalidate the
    // iterator of a loop over it.
    std::vector<int> ids;
    for (const auto &[id, link] : links_)
        if (link->options.client == client)
            ids.push_back(id);
    for (int id : ids)
        end(id);
    return !ids.empty();
}

// Blocks the caller until the link's thread has finished. The caller must not hold the link's
// mutex, and pointers or references to the link are invalid afterwards.
void AdviseLinks::end(int id) {
    auto it = links_.find(id);
    if (it == links_.end())
        return;
    Link &link = *it->second;
    {
        std::lock_guard lock(link.mu);
        link.stop = true;
        link.cv.notify_all();
    }
    // A receive that waits is woken by stopping the system's conversation;
    // other links' receives on it then simply wait again.
    for (;;) {
        {
            // Stopping once would not do: the thread may have checked the flag but not yet begun
            // its receive, and would then wait up to kAdviseWaitSeconds. So the stop is repeated
            // every 50 ms until the thread reports its end. A thread that waits for go ends
            // without any stop.
            std::unique_lock lock(link.mu);
            if (link.cv.wait_for(lock, std::chrono::milliseconds(50),
                                 [&] { return link.finished; }))
                break;
        }
        ZOVDQ_STOP(0, link.options.system.c_str());
    }
    // After the join no other thread uses the link, so the entry is read without the lock.
    link.thread.join();
    if (link.entry) // an entry of no bytes, taken
        ZOVDQ_SEND(0, link.options.item.c_str(), link.options.system.c_str(), link.entry->data(),
                   static_cast<uint32_t>(link.entry->size()));
    links_.erase(it);
}

bool AdviseLinks::TakeOffer(WPARAM id, Offer &out) {
    auto it = links_.find(static_cast<int>(id));
    if (it == links_.end())
        return false;
    Link &link = *it->second;
    bool ready;
    int16_t error;
    std::optional<std::string> entry;
    {
        std::lock_guard lock(link.mu);
        ready = link.ready;
        link.ready = false;
        // Moves a held entry out of the link, so that end() does not send it back as well; from
        // here on it belongs to the offer.
        entry.swap(link.entry);
        error = link.error;
    }
    // Outside the lock, since end() locks the same mutex. The link is destroyed by it, hence the
    // immediate return.
    if (error != 0) {
        end(link.id); // the queue has gone, or the store failed
        return false;
    }
    if (!ready)
        return false;
    out = Offer{.client = link.options.client,
                .queue = link.options.item,
                .system = link.options.system,
                .flags = static_cast<WORD>(link.options.ackReq ? kAckReq : 0),
                .cfFormat = link.options.cfFormat,
                .item = 0,
                .link = link.id,
                .held = std::move(entry)};
    return true;
}

void AdviseLinks::Next(int id, bool delivered) {
    auto it = links_.find(id);
    if (it == links_.end())
        return;
    Link &link = *it->second;
    // The thread stays paused until Acknowledged is called. An undelivered entry brings no
    // acknowledgement, so in that case the thread goes on at once.
    if (delivered && link.options.ackReq) {
        link.awaitingAck = true;
        return;
    }
    std::lock_guard lock(link.mu);
    link.go = true;
    link.cv.notify_all();
}

bool AdviseLinks::Acknowledged(HWND client, const std::string &item) {
    Link *link = find(client, item);
    if (link == nullptr)
        return false;
    // An acknowledgement that nothing waits for changes nothing, but the result is still true
    // because the link exists.
    if (link->awaitingAck) {
        link->awaitingAck = false;
        std::lock_guard lock(link->mu);
        link->go = true;
        link->cv.notify_all();
    }
    return true;
}

bool AdviseLinks::Busy(HWND client, const std::string &item) const {
    const Link *link = find(client, item);
    return link != nullptr && link->awaitingAck;
}

} // namespace zovdqdde
