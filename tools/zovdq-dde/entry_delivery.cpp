// entry_delivery.cpp: entries posted to clients held, taken from their
// queues once the client holds them, and released to the client only when
// the take got the same entry.
#include "tools/zovdq-dde/entry_delivery.h"

#include "tools/zovdq-dde/dde_records.h"

#include "platform/delivery.h"
#include "zovdq/zovdq.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace zovdqdde {

namespace {

const std::string kNoSender(ZOVDQ_SENDER_INFO_SIZE, ' ');

// The queue a name means on a system, as one text: deliveries from one
// queue go one at a time whichever way its clients spell it.
std::string queueKey(const std::string &system, const std::string &queue) {
    std::string name = queue.substr(0, queue.find_last_not_of(' ') + 1);
    for (char &c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name.find('/') == std::string::npos)
        name = "QGPL/" + name;
    std::string key = system;
    for (char &c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key + ' ' + name;
}

int16_t sequenceOf(const Offer &o, int16_t &sequence) {
    uint32_t maxLength = 0;
    int16_t force = 0, sendId = 0, keyLength = 0;
    char description[ZOVDQ_DESCRIPTION_AREA_SIZE];
    return ZOVDQ_QUERY(0, o.queue.c_str(), o.system.c_str(), &maxLength, &sequence, &force, &sendId,
                       description, &keyLength);
}

// The first entry and its sender information, left on the queue; ZOVDQ_RC_NO_ENTRY if none.
struct Peek {
    bool found = false;
    std::string entry, sender;
};
int peekOne(void *context, const ZOVDQ_ENTRYINFO *info) {
    auto &peek = *static_cast<Peek *>(context);
    peek.found = true;
    peek.entry.assign(static_cast<const char *>(info->data), info->length);
    peek.sender =
        info->hasSender ? std::string(info->senderInfo, ZOVDQ_SENDER_INFO_SIZE) : kNoSender;
    return 1;
}
int16_t peekFirst(const Offer &o, std::string &entry, std::string &sender) {
    Peek peek;
    const int16_t rc =
        ZOVDQ_BROWSE(0, o.queue.c_str(), o.system.c_str(), nullptr, nullptr, 1, peekOne, &peek);
    if (rc != 0)
        return rc;
    if (!peek.found)
        return ZOVDQ_RC_NO_ENTRY;
    entry = std::move(peek.entry);
    sender = std::move(peek.sender);
    return 0;
}

// How long a client holds the data: the time it has to take the post in,
// and then room for a take that waits the longest a store may keep it
// waiting (ZOVDQ_BUSY_LIMIT).
constexpr DWORD kHoldMs = kDeliveryWithinMs + (ZOVDQ_BUSY_LIMIT + 2) * 1000;
// A take starts only while this much of the hold is left.
constexpr DWORD kTakeWithinMs = (ZOVDQ_BUSY_LIMIT + 1) * 1000;

// Takes the first entry, without waiting.
int16_t takeFirst(const Offer &o, std::string &entry, std::string &sender) {
    static std::vector<char> room(ZOVDQ_MAX_ENTRY_LIMIT); // the main thread's
    char info[ZOVDQ_SENDER_INFO_SIZE];
    std::memset(info, ' ', sizeof info);
    uint32_t length = static_cast<uint32_t>(room.size());
    const int16_t rc = ZOVDQ_RECEIVE(0, o.queue.c_str(), o.system.c_str(), ZOVDQ_WAIT_NONE,
                                     ZOVDQ_SENDID_YES, room.data(), &length, info);
    if (rc == 0) {
        entry.assign(room.data(), length);
        sender.assign(info, sizeof info);
    }
    return rc;
}

// An entry taken for a client that did not get it goes back onto its queue.
void putBack(const Offer &o, const std::string &entry) {
    const int16_t rc = ZOVDQ_SEND(0, o.queue.c_str(), o.system.c_str(), entry.data(),
                                  static_cast<uint32_t>(entry.size()));
    if (rc != 0)
        std::fprintf(stderr,
                     "zovdq-dde: an entry of %zu bytes taken from %s for a client that did not "
                     "take it could not be put back (return code %d): it is lost\n",
                     entry.size(), o.queue.c_str(), rc);
}

} // namespace

EntryDeliveries::EntryDeliveries(HWND server, UINT reportMessage, Done done)
    : server_(server), reportMessage_(reportMessage), done_(std::move(done)) {}

void EntryDeliveries::Deliver(Offer offer) {
    const std::string key = queueKey(offer.system, offer.queue);
    if (busy_.count(key) != 0) {
        waiting_[key].push_back(std::move(offer));
        return;
    }
    busy_.insert(key);
    if (!start(offer))
        finish(key);
}

bool EntryDeliveries::start(Offer &offer) {
    Delivery d{.offer = offer, .entry = {}, .sender = {}, .inHand = false, .turn = true};
    int16_t rc = 0;
    if (offer.held) {
        d.entry = *offer.held;
        d.inHand = true;
    } else {
        int16_t sequence = 0;
        rc = sequenceOf(offer, sequence);
        if (rc == 0 && sequence == ZOVDQ_SEQ_KEYED)
            rc = ZOVDQ_RC_KEYED;
        else if (rc == 0)
            rc = peekFirst(offer, d.entry, d.sender);
    }
    if (rc != 0) {
        // A request's answer names its item; one that lost its atom to an
        // earlier post of this delivery gets a new one.
        ATOM item = offer.item;
        if (item == 0 && offer.link == 0)
            item = GlobalAddAtom(offer.queue.c_str());
        done_(offer, Outcome::Nothing, rc, item);
        return false;
    }
    return post(std::move(d));
}

bool EntryDeliveries::post(Delivery d) {
    HGLOBAL data =
        MakeDataBlock(static_cast<WORD>(d.offer.flags | kRelease), d.offer.cfFormat, d.entry);
    ATOM item = d.offer.item != 0 ? d.offer.item : GlobalAddAtom(d.offer.queue.c_str());
    if (data == 0 || item == 0) {
        if (data != 0)
            GlobalFree(data);
        if (item != 0 && item != d.offer.item)
            GlobalDeleteAtom(item);
        if (d.inHand)
            putBack(d.offer, d.entry);
        done_(d.offer, Outcome::Nothing, ZOVDQ_RC_NO_MEMORY, d.offer.item);
        return false;
    }
    // The item atom and the block go with the post, whatever its fate.
    d.offer.item = 0;
    const WORD hold = PostMessageHeld(d.offer.client, WM_DDE_DATA, server_, MAKELPARAM(data, item),
                                      kHoldMs, server_, reportMessage_);
    if (hold == 0) {
        GlobalFree(data);
        GlobalDeleteAtom(item);
        if (d.inHand)
            putBack(d.offer, d.entry);
        d.turn = false; // the caller gives it on
        done_(d.offer, Outcome::NotDelivered, 0, 0);
        return false;
    }
    Delivery &kept = deliveries_.emplace(hold, std::move(d)).first->second;
    // An entry in hand is no one else's to take: the queue's next may go.
    if (kept.inHand && kept.turn) {
        kept.turn = false;
        finish(queueKey(kept.offer.system, kept.offer.queue));
    }
    return true;
}

void EntryDeliveries::OnReport(WPARAM hold, LPARAM report) {
    auto it = deliveries_.find(static_cast<WORD>(hold));
    if (it == deliveries_.end())
        return;
    Delivery d = std::move(it->second);
    deliveries_.erase(it);
    switch (report) {
    case HM_HELD:
        if (d.inHand)
            release(static_cast<WORD>(hold), std::move(d));
        else
            held(static_cast<WORD>(hold), std::move(d));
        return;
    case HM_RELEASED: end(d, Outcome::Delivered); return;
    case HM_NOT_HELD:
    case HM_NOT_RELEASED:
    default:
        if (d.inHand)
            putBack(d.offer, d.entry);
        end(d, Outcome::NotDelivered);
        return;
    }
}

void EntryDeliveries::held(WORD hold, Delivery d) {
    if (HeldTimeLeft(hold) < kTakeWithinMs) {
        // Held too late to take and release in time: nothing was taken.
        DropHeldMessage(hold);
        end(d, Outcome::NotDelivered);
        return;
    }
    std::string entry, sender;
    const int16_t rc = takeFirst(d.offer, entry, sender);
    if (rc == 0 && entry == d.entry && sender == d.sender) {
        d.inHand = true;
        release(hold, std::move(d)); // at once: the entry is only here now
        return;
    }
    // Another receiver took the entry meanwhile: the client never gets it.
    DropHeldMessage(hold);
    if (rc == 0) {
        // The take got the entry after it, which goes to the client instead.
        d.entry = std::move(entry);
        d.sender = std::move(sender);
        d.inHand = true;
        const bool turn = d.turn;
        d.turn = false;
        const std::string key = queueKey(d.offer.system, d.offer.queue);
        post(std::move(d));
        if (turn)
            finish(key);
        return;
    }
    if (rc == ZOVDQ_RC_NO_ENTRY) {
        // Look again: the queue may have had more, or is empty now.
        const std::string key = queueKey(d.offer.system, d.offer.queue);
        if (!start(d.offer))
            finish(key);
        return;
    }
    const std::string key = queueKey(d.offer.system, d.offer.queue);
    ATOM item = d.offer.link == 0 ? GlobalAddAtom(d.offer.queue.c_str()) : 0;
    done_(d.offer, Outcome::Nothing, rc, item);
    finish(key);
}

void EntryDeliveries::release(WORD hold, Delivery d) {
    if (!ReleaseHeldMessage(hold)) {
        // Its deadline passed before the release could go.
        putBack(d.offer, d.entry);
        end(d, Outcome::NotDelivered);
        return;
    }
    const bool turn = d.turn;
    d.turn = false;
    d.releasing = true;
    const std::string key = queueKey(d.offer.system, d.offer.queue);
    deliveries_.emplace(hold, std::move(d));
    if (turn)
        finish(key);
}

void EntryDeliveries::end(Delivery &d, Outcome outcome) {
    const bool turn = d.turn;
    d.turn = false;
    const std::string key = queueKey(d.offer.system, d.offer.queue);
    done_(d.offer, outcome, 0, 0);
    if (turn)
        finish(key);
}

void EntryDeliveries::finish(const std::string &key) {
    for (;;) {
        auto it = waiting_.find(key);
        if (it == waiting_.end() || it->second.empty()) {
            if (it != waiting_.end())
                waiting_.erase(it);
            busy_.erase(key);
            return;
        }
        Offer next = std::move(it->second.front());
        it->second.pop_front();
        if (start(next))
            return;
    }
}

void EntryDeliveries::Abandon(const std::function<void(const Offer &)> &unanswered) {
    for (auto &[hold, d] : deliveries_) {
        if (d.releasing) {
            unanswered(d.offer);
            continue;
        }
        DropHeldMessage(hold);
        if (d.inHand)
            putBack(d.offer, d.entry);
    }
    deliveries_.clear();
    DropWaiting();
}

bool EntryDeliveries::PostedTo(HWND client) const {
    for (const auto &[hold, d] : deliveries_)
        if (d.offer.client == client)
            return true;
    return false;
}

void EntryDeliveries::DropClient(HWND client) {
    drop([client](const Offer &o) { return o.client == client; });
}

void EntryDeliveries::DropWaiting() {
    drop([](const Offer &) { return true; });
}

void EntryDeliveries::drop(const std::function<bool(const Offer &)> &which) {
    for (auto &[key, offers] : waiting_) {
        std::deque<Offer> kept;
        for (Offer &o : offers) {
            if (!which(o)) {
                kept.push_back(std::move(o));
                continue;
            }
            if (o.held)
                putBack(o, *o.held);
            if (o.item != 0)
                GlobalDeleteAtom(o.item);
        }
        offers.swap(kept);
    }
}

} // namespace zovdqdde
