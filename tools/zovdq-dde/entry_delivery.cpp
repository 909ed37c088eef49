// entry_delivery.cpp: entries posted to clients with a report, taken from
// their queues only once they have arrived (FIFO), or held and put back
// when they have not (LIFO).
#include "tools/zovdq-dde/entry_delivery.h"

#include "tools/zovdq-dde/dde_records.h"

#include "platform/delivery.h"
#include "zovdq/zovdq.h"

#include <cctype>
#include <cstdio>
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

// Takes the first entry, without waiting.
int16_t takeFirst(const Offer &o, std::string &entry, std::string &sender) {
    static std::vector<char> room(ZOVDQ_MAX_ENTRY_LIMIT); // the main thread's
    char info[ZOVDQ_SENDER_INFO_SIZE];
    uint32_t length = static_cast<uint32_t>(room.size());
    const int16_t rc = ZOVDQ_RECEIVE(0, o.queue.c_str(), o.system.c_str(), ZOVDQ_WAIT_NONE,
                                     ZOVDQ_SENDID_YES, room.data(), &length, info);
    if (rc == 0) {
        entry.assign(room.data(), length);
        sender.assign(info, sizeof info);
    }
    return rc;
}

// A held entry that did not arrive goes back onto its queue.
void putBack(const Offer &o, const std::string &entry) {
    const int16_t rc = ZOVDQ_SEND(0, o.queue.c_str(), o.system.c_str(), entry.data(),
                                  static_cast<uint32_t>(entry.size()));
    if (rc != 0)
        std::fprintf(stderr,
                     "zovdq-dde: an entry of %zu bytes taken from %s for a client that did not "
                     "take it could not be put back (return code %d): it is lost\n",
                     entry.size(), o.queue.c_str(), rc);
}

std::string describe(HWND client) {
    char text[300];
    DescribeWindow(client, text, sizeof text);
    return text;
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
    Posted posted{.offer = offer, .entry = {}, .sender = {}, .held = false};
    int16_t rc = 0;
    if (offer.held) {
        posted.entry = *offer.held;
        posted.held = true;
    } else {
        int16_t sequence = 0;
        rc = sequenceOf(offer, sequence);
        if (rc == 0 && sequence == ZOVDQ_SEQ_KEYED)
            rc = ZOVDQ_RC_KEYED;
        else if (rc == 0 && sequence == ZOVDQ_SEQ_LIFO)
            posted.held = (rc = takeFirst(offer, posted.entry, posted.sender)) == 0;
        else if (rc == 0)
            rc = peekFirst(offer, posted.entry, posted.sender);
    }
    HGLOBAL data = 0;
    ATOM item = offer.item;
    if (rc == 0) {
        data =
            MakeDataBlock(static_cast<WORD>(offer.flags | kRelease), offer.cfFormat, posted.entry);
        if (item == 0)
            item = GlobalAddAtom(offer.queue.c_str());
        if (data == 0 || item == 0) {
            rc = ZOVDQ_RC_NO_MEMORY;
            if (data != 0)
                GlobalFree(data);
            if (item != 0 && item != offer.item)
                GlobalDeleteAtom(item);
            if (posted.held)
                putBack(offer, posted.entry);
        }
    }
    if (rc != 0) {
        done_(offer, Outcome::Nothing, rc, offer.item);
        return false;
    }
    // The item atom and the block go with the post, whatever its fate.
    posted.offer.item = 0;
    const WPARAM tag = nextTag();
    if (!PostMessageReported(offer.client, WM_DDE_DATA, server_, MAKELPARAM(data, item), server_,
                             reportMessage_, tag)) {
        GlobalFree(data);
        GlobalDeleteAtom(item);
        end(posted, Outcome::NotDelivered);
        return false;
    }
    posted_.emplace(tag, std::move(posted));
    return true;
}

void EntryDeliveries::OnReport(WPARAM tag, LPARAM arrived) {
    auto it = posted_.find(tag);
    if (it == posted_.end())
        return;
    Posted posted = std::move(it->second);
    posted_.erase(it);
    const std::string key = queueKey(posted.offer.system, posted.offer.queue);
    end(posted, arrived != 0 ? Outcome::Delivered : Outcome::NotDelivered);
    finish(key);
}

void EntryDeliveries::end(Posted &posted, Outcome outcome) {
    if (outcome == Outcome::NotDelivered && posted.held)
        putBack(posted.offer, posted.entry);
    if (outcome == Outcome::Delivered && !posted.held)
        takeDelivered(posted);
    done_(posted.offer, outcome, 0, 0);
}

void EntryDeliveries::takeDelivered(const Posted &posted) {
    std::string first, sender;
    if (peekFirst(posted.offer, first, sender) == 0 && first == posted.entry &&
        sender == posted.sender) {
        if (takeFirst(posted.offer, first, sender) != 0)
            return; // the store failed: the entry stays, the client has it too
        if (first == posted.entry && sender == posted.sender)
            return;
        // Another receive took it between the look and the take: the one
        // taken instead goes back.
        putBack(posted.offer, first);
    }
    std::fprintf(stderr,
                 "zovdq-dde: the entry of %s that went to %s was received by another receiver "
                 "while it was on its way\n",
                 posted.offer.queue.c_str(), describe(posted.offer.client).c_str());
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

bool EntryDeliveries::PostedTo(HWND client) const {
    for (const auto &[tag, posted] : posted_)
        if (posted.offer.client == client)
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

WPARAM EntryDeliveries::nextTag() {
    do
        tag_ = static_cast<WPARAM>(tag_ + 1);
    while (tag_ == 0 || posted_.count(tag_) != 0);
    return tag_;
}

} // namespace zovdqdde
