// receive_ops.cpp: receives, receive requests, receive data and cancel.
#include "zovdq/ops.h"

#include "zovdq/ebcdic.h"
#include "zovdq/zovdq.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace zovdq {
// Takes entries off data queues: a receive is checked, then either run at once or kept on its
// conversation until it is completed, cancelled or dropped. Both ways of running meet in
// receiveInto, which waits in takeWaiting and copies the result out through deliver. A kept
// request carries its own key, mode and start time, but only pointers to the caller's areas, so
// releaseArea ends the kept requests that point into a given range. The pending requests are
// shared between calls and are used under the conversation's lock.
Status parseOrder(const char *text, Order &out) {
    if (!text)
        return status(ZOVDQ_RC_NULL_POINTER, "No search order was given.");
    std::string_view raw;
    if (!boundedText(text, kOrderField, raw))
        return status(ZOVDQ_RC_BAD_SEARCH_ORDER, "Search order is not ended within " +
                                                     std::to_string(kOrderField) + " bytes.");
    // Case and trailing blanks do not matter, so "ge  " becomes "GE" and matches. out is written
    // only on a match.
    std::string order = foldUpper(trimTrailingBlanks(raw));
    for (const SearchOrder &row : kSearchOrders)
        if (order == row.name) {
            out = row.order;
            return {};
        }
    return status(ZOVDQ_RC_BAD_SEARCH_ORDER,
                  "Search order '" + printable(raw) + "' is not EQ, NE, LT, LE, GT or GE.");
}

namespace {

using Clock = std::chrono::steady_clock;

// Takes an entry as `take` selects it, waiting until waitTime seconds after
// start (-1: forever) for one to be sent. The conversation is locked on
// entry and on return, not while it waits.
Status takeWaiting(Call &call, const QueueName &name, const Take &take, int32_t waitTime,
                   Clock::time_point start, uint32_t mode, Taken &out) {
    Conversation &conv = *call.conv;
    // Copies, because the conversation may be stopped by another call while the lock is let go:
    // the shared pointers keep both objects alive through the wait, and the saved generation shows
    // afterwards whether a stop came between.
    std::shared_ptr<Store> store = conv.store;
    std::shared_ptr<StopSignal> stop = conv.stop;
    uint64_t generation = conv.generation;
    // Only a converting receive may refuse the entry it sees; any other takes
    // whatever comes, which a store may do in one step.
    std::function<Status(Taken &)> accept;
    // Converts data and key in place, so what deliver copies out later is already Windows-1252.
    if (mode == ZOVDQ_MODE_EBCDIC)
        accept = [](Taken &taken) -> Status {
            if (!fromEbcdic(taken.data) || !fromEbcdic(taken.key))
                return status(ZOVDQ_RC_CONVERSION, "Entry or key has a character that "
                                                   "Windows-1252 lacks; it stays on the queue.");
            return {};
        };
    bool forever = waitTime < 0;
    // Counted from start, not from now: a request registered with a wait time of 10 and completed
    // 4 seconds later waits at most 6 more.
    Clock::time_point deadline = start + std::chrono::seconds(forever ? 0 : waitTime);
    Take limited = take;
    // With a wait time of 0 the deadline would equal start and be past already, so the limits stay
    // as the take has them.
    if (waitTime != 0) {
        limited.deadline = deadline;
        limited.forever = forever;
    }
    std::unique_ptr<EntryWatch> watch;
    bool last = false;
    for (;;) {
        Status st = store->receive(name, conv.profile, limited, accept, out);
        // Anything but "no entry" ends the receive at once, errors included. Only a receive with a
        // positive wait time names its seconds in the message.
        if (st.rc != ZOVDQ_RC_NO_ENTRY || waitTime == 0 || last) {
            if (st.rc == ZOVDQ_RC_NO_ENTRY && waitTime > 0)
                st = status(ZOVDQ_RC_NO_ENTRY, "No entry received from data queue " + name.text() +
                                                   " within " + std::to_string(waitTime) +
                                                   " seconds.");
            return st;
        }
        // The first look that finds nothing arms the watch, once for the whole call. Its !accept
        // argument is true only when nothing needs converting, since an entry that the watch takes
        // itself leaves through received(), which never runs accept.
        if (!watch) {
            // Look once more after the watch is armed, so that no send slips between.
            watch = store->watch(name, conv.profile, limited, !accept, st);
            if (!watch)
                return st;
            continue;
        }
        // Other calls need this lock, also to stop the conversation; holding it through an endless
        // wait would shut them out. The wait itself uses locals only.
        call.lock.unlock();
        EntryWatch::Woke woke = watch->wait(deadline, forever, *stop);
        call.lock.lock();
        // Taken for this receive while it waited: its own, also when the
        // conversation was stopped meanwhile (the entry is off the queue).
        if (woke == EntryWatch::Woke::Received)
            return watch->received(out);
        // The generation is compared as well, because a wait can end for another reason, such as
        // its deadline, although the conversation was stopped meanwhile.
        if (conv.generation != generation || woke == EntryWatch::Woke::Stopped)
            return status(ZOVDQ_RC_STOPPED, "Receive from data queue " + name.text() +
                                                " ended: the conversation was stopped.");
        // Past the deadline, one last look, then the answer.
        last = woke == EntryWatch::Woke::TimedOut;
    }
}

// Puts a received entry into the request's areas.
void deliver(const Taken &taken, const Request &req) {
    // An empty entry may come with a null data area, which receiveEntry allows when the room is 0.
    if (taken.length > 0)
        std::memcpy(req.data, taken.data.data(), taken.length);
    *req.recLength = taken.length;
    if (req.sendId == ZOVDQ_SENDID_YES) {
        if (taken.hasSender)
            std::memcpy(req.senderInfo, taken.sender.data(), taken.sender.size());
        else
            std::memset(req.senderInfo, ' ', ZOVDQ_SENDER_INFO_SIZE);
    }
    if (req.take.keyed) {
        // One byte is kept for the closing zero, so a key that fills the area or more is cut. The
        // bytes after the zero are left as they were.
        std::size_t n = std::min<std::size_t>(taken.key.size(), ZOVDQ_KEY_AREA_SIZE - 1);
        std::memcpy(req.recKey, taken.key.data(), n);
        req.recKey[n] = 0;
    }
}

// The receive of a receive or of a pending request's receive data: takes
// the entry, waiting as the request says, into the request's areas.
Status receiveInto(Call &call, const QueueName &name, const Request &req) {
    Taken taken;
    Status st = takeWaiting(call, name, req.take, req.waitTime, req.start, req.mode, taken);
    // When the room is too small the caller gets the entry's length, to try again with a larger
    // area, and its data area is untouched. An empty queue gives 0; other failures leave the
    // length as the caller set it.
    if (st.ok()) {
        deliver(taken, req);
        st = status(0, "Entry received from data queue " + name.text() + ".");
    } else if (st.rc == ZOVDQ_RC_ROOM_TOO_SMALL) {
        *req.recLength = taken.length;
    } else if (st.rc == ZOVDQ_RC_NO_ENTRY) {
        *req.recLength = 0;
    }
    return st;
}

// Whether the n bytes at p share a byte with [lo, hi).
bool overlaps(const void *p, std::size_t n, std::uintptr_t lo, std::uintptr_t hi) {
    // Compared as integers, since ordering pointers into unrelated objects is unspecified. Both
    // ranges exclude their end: against [100, 110), one byte at 109 overlaps and one at 110 does
    // not.
    std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
    return p && n > 0 && start < hi && lo < start + n;
}

// Whether the request would write into [lo, hi).
bool writesInto(const Request &req, std::uintptr_t lo, std::uintptr_t hi) {
    // The areas count at their full size, whatever length an entry will have. One that was not
    // given is null and drops out in overlaps.
    return overlaps(req.data, req.take.room, lo, hi) ||
           overlaps(req.recLength, sizeof *req.recLength, lo, hi) ||
           overlaps(req.senderInfo, ZOVDQ_SENDER_INFO_SIZE, lo, hi) ||
           overlaps(req.recKey, ZOVDQ_KEY_AREA_SIZE, lo, hi);
}

} // namespace

// Each check runs only while the status is still good, so the first failure is the one reported,
// and bad arguments are answered before the store is opened.
int16_t receiveEntry(const ReceiveRequest &in) {
    Call call;
    QueueName name;
    Request req;
    Status st = enterQueue(in.queue, in.system, call, name);
    if (st.ok() && !in.recLength)
        st = status(ZOVDQ_RC_NULL_POINTER, "No received length area was given.");
    if (st.ok() && in.waitTime < ZOVDQ_WAIT_FOREVER)
        st = status(ZOVDQ_RC_BAD_WAIT_TIME, "Wait time " + std::to_string(in.waitTime) +
                                                " is not -1 (forever), 0 or a number of "
                                                "seconds.");
    if (st.ok() && in.sendId != ZOVDQ_SENDID_NO && in.sendId != ZOVDQ_SENDID_YES)
        st = status(ZOVDQ_RC_BAD_SEND_ID,
                    "Send id " + std::to_string(in.sendId) + " is not 0 or 1.");
    if (st.ok() && in.sendId == ZOVDQ_SENDID_YES && !in.senderInfo)
        st = status(ZOVDQ_RC_NULL_POINTER, "No sender information area was given.");
    // recLength is read here as the room in the data area, which is why its null check must come
    // first. On return the same field holds the entry's length.
    if (st.ok() && !in.data && *in.recLength > 0)
        st = status(ZOVDQ_RC_NULL_POINTER, "No data area was given.");
    std::string_view keyText;
    if (st.ok() && in.keyed && !in.recKey)
        st = status(ZOVDQ_RC_NULL_POINTER, "No received key area was given.");
    if (st.ok() && in.keyed)
        st = parseKey(in.key, keyText);
    if (st.ok() && in.keyed)
        st = parseOrder(in.searchOrder, req.take.order);
    if (!st.ok())
        return finish(call, st);

    // Copied, since a registered request outlives the caller's key. searchKey stays unconverted,
    // because completeRequest looks the request up by the key text as given; only take.key is
    // converted.
    req.searchKey = std::string(keyText);
    req.take.keyed = in.keyed;
    req.take.key = req.searchKey;
    req.take.room = *in.recLength;
    req.mode = call.conv->mode;
    if (req.mode == ZOVDQ_MODE_EBCDIC && !toEbcdic(req.take.key))
        return finish(call, status(ZOVDQ_RC_CONVERSION,
                                   "Search key has a character that code page 37 lacks."));
    req.waitTime = in.waitTime;
    req.start = Clock::now();
    req.sendId = in.sendId;
    req.data = in.data;
    req.recLength = in.recLength;
    req.recKey = in.recKey;
    req.senderInfo = in.senderInfo;
    if (st = call.conv->open(); !st.ok())
        return finish(call, st);

    if (!in.registerOnly)
        return finish(call, receiveInto(call, name, req));

    QueueAttrs attrs;
    // Registering takes nothing yet, but asks for the right to change the queue and checks its
    // kind and key length now, so that such errors show here and not at completion.
    st = call.conv->store->check(name, call.conv->profile, Right::Change,
                                 in.keyed ? Kind::Keyed : Kind::Plain, attrs);
    if (st.ok() && in.keyed && req.take.key.size() != static_cast<std::size_t>(attrs.keyLength))
        st = status(ZOVDQ_RC_BAD_KEY, "Search key of " + std::to_string(req.take.key.size()) +
                                          " bytes does not have the key length " +
                                          std::to_string(attrs.keyLength) + " of data queue " +
                                          name.text() + ".");
    // Built before req is moved into the map. Queue, keyed flag and key make the identity, so
    // requests for different keys of one queue can be pending together.
    std::string id = requestKey(name, in.keyed, req.searchKey);
    if (st.ok() && call.conv->requests.count(id))
        st = status(ZOVDQ_RC_REQUEST_PENDING,
                    "A receive request for data queue " + name.text() + " is pending already.");
    if (st.ok()) {
        call.conv->requests.emplace(id, std::move(req));
        st = status(0, "Receive request for data queue " + name.text() + " registered.");
    }
    return finish(call, st);
}

int16_t completeRequest(const CompleteRequest &in) {
    Call call;
    QueueName name;
    Status st = enterQueue(in.queue, in.system, call, name);
    std::string_view keyText;
    if (st.ok() && in.keyed)
        st = parseKey(in.key, keyText);
    if (!st.ok())
        return finish(call, st);
    auto it = call.conv->requests.find(requestKey(name, in.keyed, std::string(keyText)));
    if (it == call.conv->requests.end())
        return finish(call, status(ZOVDQ_RC_NO_REQUEST,
                                   std::string("No ") + (in.keyed ? "keyed " : "") +
                                       "receive request is pending for data queue " + name.text() +
                                       (in.keyed ? " with that key." : ".")));
    // Moved out and erased before the receive, which lets the lock go while it waits; the iterator
    // might not survive that. The request is thereby used up even if the receive fails or times
    // out, and must be registered again.
    Request req = std::move(it->second);
    call.conv->requests.erase(it);
    if (in.cancel)
        return finish(call,
                      status(0, "Receive request for data queue " + name.text() + " cancelled."));
    if (st = call.conv->open(); !st.ok())
        return finish(call, st);
    return finish(call, receiveInto(call, name, req));
}

// Ends the pending requests of all conversations that point into the area, locking one
// conversation at a time. A null area ends none and still reports a count of 0.
int16_t releaseArea(const void *area, uint32_t size, int16_t *count) {
    // Copied first: when memory runs out, it runs out before any request ends.
    std::vector<std::shared_ptr<Conversation>> convs = allConversations();
    std::uintptr_t lo = reinterpret_cast<std::uintptr_t>(area);
    std::uintptr_t hi = lo + size;
    int ended = 0;
    for (const std::shared_ptr<Conversation> &conv : convs) {
        std::lock_guard<std::mutex> lock(conv->mu);
        ended += static_cast<int>(std::erase_if(conv->requests, [&](const auto &entry) {
            return area && writesInto(entry.second, lo, hi);
        }));
    }
    // Capped to fit the 16-bit count: 40000 ended requests are reported as 32767, not as a
    // negative number.
    if (count)
        *count = static_cast<int16_t>(std::min(ended, 0x7FFF));
    return ZOVDQ_RC_OK;
}

} // namespace zovdq
