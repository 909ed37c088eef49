// access.cpp: the rules that every request checks against the queue it
// names, and the messages of the refusals that stores give.
#include "zovdq/refusals.h"
#include "zovdq/store.h"

#include "zovdq/zovdq.h"

namespace zovdq {

// Decides whether a profile may make a request on a queue and words the refusals. checkAccess is
// the decision: it tests authority, then whether the queue is keyed as the request expects, and
// gets its refusals from refusal. The other functions compare nothing; they only build a status
// from the code, sizes and queue that the caller has already found to be at fault.
Status refusal(int16_t rc, const QueueName &queue, const std::string &profile) {
    switch (rc) {
    case ZOVDQ_RC_QUEUE_EXISTS:
        return status(rc, "Data queue " + queue.text() + " exists already.");
    case ZOVDQ_RC_QUEUE_NOT_FOUND: return status(rc, "Data queue " + queue.text() + " not found.");
    case ZOVDQ_RC_NOT_KEYED: return status(rc, "Data queue " + queue.text() + " is not keyed.");
    case ZOVDQ_RC_KEYED:
        return status(rc, "Data queue " + queue.text() + " is keyed; use the keyed request.");
    case ZOVDQ_RC_NOT_AUTHORIZED:
        return status(rc, "User profile " + printable(profile) +
                              " is not authorized to data queue " + queue.text() + ".");
    case ZOVDQ_RC_NO_ENTRY:
        return status(rc, "No entry received from data queue " + queue.text() + ".");
    default:
        return status(rc, "Data queue " + queue.text() + ": return code " + std::to_string(rc) +
                              " from the host.");
    }
}

// An entry of 120 bytes for a queue with maximum 100 gives "Entry of 120 bytes is longer than the
// maximum of 100".
Status entryTooLong(std::size_t size, uint32_t maxLength, const QueueName &queue) {
    return status(ZOVDQ_RC_ENTRY_TOO_LONG,
                  "Entry of " + std::to_string(size) + " bytes is longer than the maximum of " +
                      std::to_string(maxLength) + " of data queue " + queue.text() + ".");
}

Status wrongKeyLength(bool search, std::size_t size, int keyLength, const QueueName &queue) {
    return status(ZOVDQ_RC_BAD_KEY,
                  std::string(search ? "Search key" : "Key") + " of " + std::to_string(size) +
                      " bytes does not have the key length " + std::to_string(keyLength) +
                      " of data queue " + queue.text() + ".");
}

// The text promises that the entry is still on the queue, so use it only where the entry was not
// removed.
Status roomTooSmall(uint32_t length, uint32_t room, const QueueName &queue) {
    return status(ZOVDQ_RC_ROOM_TOO_SMALL,
                  "Entry of " + std::to_string(length) + " bytes does not fit in the room of " +
                      std::to_string(room) + " bytes; it stays on data queue " + queue.text() +
                      ".");
}

Status checkAccess(const QueueName &queue, const QueueAttrs &attrs, const std::string &profile,
                   Right right, Kind kind) {
    // The owner skips the authority test whatever the queue's authority is. The match is exact, so
    // both names must be in the same form.
    if (profile != attrs.owner) {
        // Rights are compared as ascending levels, so a higher authority covers the lower ones. A
        // right other than Use or Change needs the full level.
        int needed = right == Right::Use      ? ZOVDQ_AUTH_USE
                     : right == Right::Change ? ZOVDQ_AUTH_CHANGE
                                              : ZOVDQ_AUTH_ALL;
        if (attrs.authority < needed)
            return refusal(ZOVDQ_RC_NOT_AUTHORIZED, queue, profile);
    }
    // Comes after the authority test, so a profile without authority is not told whether the queue
    // is keyed. A kind that is neither Keyed nor Plain is not held to either rule.
    if (kind == Kind::Keyed && !attrs.keyed())
        return refusal(ZOVDQ_RC_NOT_KEYED, queue);
    if (kind == Kind::Plain && attrs.keyed())
        return refusal(ZOVDQ_RC_KEYED, queue);
    return {};
}

} // namespace zovdq
