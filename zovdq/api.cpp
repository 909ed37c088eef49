// api.cpp: the C functions of zovdq.h. No exception leaves the library.
#include "zovdq/zovdq.h"

#include "zovdq/ops.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Copies text into a NUL-terminated area of `size` bytes, cut to fit.
void copyText(char *area, std::size_t size, const std::string &text) {
    // The size must be at least 1: with 0, size - 1 wraps to the largest value and no longer
    // limits the copy. An area of 8 bytes takes at most 7 bytes of text and the NUL. The cut
    // counts bytes, so a character of several bytes can be split there.
    std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(area, text.data(), n);
    area[n] = 0;
}

// Runs the body of an API function and hands on its return code, turning an exception into a code,
// since none may unwind into a C caller. A new function whose body can throw belongs inside it:
// what escapes past noexcept ends the process.
template <typename F> int16_t guarded(F &&body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        // Has a code of its own, so that a caller can tell a failed allocation, such as that of a
        // string or vector built in the body, from every other exception.
        return ZOVDQ_RC_NO_MEMORY;
    } catch (...) {
        return ZOVDQ_RC_INTERNAL;
    }
}

} // namespace

using namespace zovdq;

extern "C" {

// The window handle has no name because it is not used, here or in the functions below. Arguments
// go on as they came; the closing false and 0 make the request one without a key.
int16_t ZOVDQ_CREATE(ZOVDQ_HWND, const char *queue, const char *system, uint32_t maxLength,
                     int16_t sequence, int16_t force, int16_t authority, int16_t sendId,
                     const char *description) {
    return guarded([&] {
        return createQueue(queue, system, maxLength, sequence, force, authority, sendId,
                           description, false, 0);
    });
}

// Takes no sequence from the caller: a keyed queue always gets ZOVDQ_SEQ_KEYED, together with true
// and the key length.
int16_t ZOVDQ_CREATEKEYED(ZOVDQ_HWND, const char *queue, const char *system, uint32_t maxLength,
                          int16_t force, int16_t authority, int16_t sendId, const char *description,
                          int16_t keyLength) {
    return guarded([&] {
        return createQueue(queue, system, maxLength, ZOVDQ_SEQ_KEYED, force, authority, sendId,
                           description, true, keyLength);
    });
}

int16_t ZOVDQ_CLEAR(ZOVDQ_HWND, const char *queue, const char *system) {
    return guarded([&] { return clearQueue(queue, system); });
}

int16_t ZOVDQ_DELETE(ZOVDQ_HWND, const char *queue, const char *system) {
    return guarded([&] { return deleteQueue(queue, system); });
}

// Members that the initializer does not name keep the defaults of the request type. The named ones
// must stay in the order in which that type declares them, or the code does not compile.
int16_t ZOVDQ_SEND(ZOVDQ_HWND, const char *queue, const char *system, const void *data,
                   uint32_t length) {
    return guarded([&] {
        return sendEntry({.queue = queue, .system = system, .data = data, .length = length});
    });
}

// Differs from ZOVDQ_SEND only in the put flag. A 0 from here is not the final word on the entry:
// an error of the put comes with a later call, which is why the tool's runSend follows it with
// ZOVDQ_STOP.
int16_t ZOVDQ_PUT(ZOVDQ_HWND, const char *queue, const char *system, const void *data,
                  uint32_t length) {
    return guarded([&] {
        return sendEntry(
            {.queue = queue, .system = system, .data = data, .length = length, .put = true});
    });
}

// The keyed flag goes separately from the key, so a null key still arrives as a keyed request and
// is not mistaken for a plain send.
int16_t ZOVDQ_SENDKEYED(ZOVDQ_HWND, const char *queue, const char *system, const void *data,
                        uint32_t length, const char *key) {
    return guarded([&] {
        return sendEntry({.queue = queue,
                          .system = system,
                          .data = data,
                          .length = length,
                          .keyed = true,
                          .key = key});
    });
}

int16_t ZOVDQ_PUTKEYED(ZOVDQ_HWND, const char *queue, const char *system, const void *data,
                       uint32_t length, const char *key) {
    return guarded([&] {
        return sendEntry({.queue = queue,
                          .system = system,
                          .data = data,
                          .length = length,
                          .keyed = true,
                          .key = key,
                          .put = true});
    });
}

// recLength works both ways: the caller sets it to the room in data and afterwards reads the
// entry's length from it, as take in receive.cpp does.
int16_t ZOVDQ_RECEIVE(ZOVDQ_HWND, const char *queue, const char *system, int32_t waitTime,
                      int16_t sendId, void *data, uint32_t *recLength, char *senderInfo) {
    return guarded([&] {
        return receiveEntry({.queue = queue,
                             .system = system,
                             .waitTime = waitTime,
                             .sendId = sendId,
                             .data = data,
                             .recLength = recLength,
                             .senderInfo = senderInfo});
    });
}

// Passes the same members as ZOVDQ_RECEIVE and adds registerOnly, so a change to the one request
// usually belongs in the other too.
int16_t ZOVDQ_RECEIVEREQUEST(ZOVDQ_HWND, const char *queue, const char *system, int32_t waitTime,
                             int16_t sendId, void *data, uint32_t *recLength, char *senderInfo) {
    return guarded([&] {
        return receiveEntry({.queue = queue,
                             .system = system,
                             .waitTime = waitTime,
                             .sendId = sendId,
                             .data = data,
                             .recLength = recLength,
                             .senderInfo = senderInfo,
                             .registerOnly = true});
    });
}

// key is the value to search with, while recKey is the area for the key of the entry received; the
// two can differ when searchOrder asks for something other than equality.
int16_t ZOVDQ_RECEIVEKEYED(ZOVDQ_HWND, const char *queue, const char *system, int32_t waitTime,
                           const char *key, const char *searchOrder, int16_t sendId, void *data,
                           uint32_t *recLength, char *recKey, char *senderInfo) {
    return guarded([&] {
        return receiveEntry({.queue = queue,
                             .system = system,
                             .waitTime = waitTime,
                             .keyed = true,
                             .key = key,
                             .searchOrder = searchOrder,
                             .sendId = sendId,
                             .data = data,
                             .recLength = recLength,
                             .recKey = recKey,
                             .senderInfo = senderInfo});
    });
}

int16_t ZOVDQ_RECEIVEREQUESTKEYED(ZOVDQ_HWND, const char *queue, const char *system,
                                  int32_t waitTime, const char *key, const char *searchOrder,
                                  int16_t sendId, void *data, uint32_t *recLength, char *recKey,
                                  char *senderInfo) {
    return guarded([&] {
        return receiveEntry({.queue = queue,
                             .system = system,
                             .waitTime = waitTime,
                             .keyed = true,
                             .key = key,
                             .searchOrder = searchOrder,
                             .sendId = sendId,
                             .data = data,
                             .recLength = recLength,
                             .recKey = recKey,
                             .senderInfo = senderInfo,
                             .registerOnly = true});
    });
}

// Carries no data area or length of its own, only the names that say which request is meant.
int16_t ZOVDQ_RECEIVEDATA(ZOVDQ_HWND, const char *queue, const char *system) {
    return guarded([&] { return completeRequest({.queue = queue, .system = system}); });
}

int16_t ZOVDQ_RECEIVEDATAKEYED(ZOVDQ_HWND, const char *queue, const char *system, const char *key) {
    return guarded([&] {
        return completeRequest({.queue = queue, .system = system, .keyed = true, .key = key});
    });
}

// Goes the same way as ZOVDQ_RECEIVEDATA, with the cancel flag as the only difference.
int16_t ZOVDQ_CANCELREQUEST(ZOVDQ_HWND, const char *queue, const char *system) {
    return guarded(
        [&] { return completeRequest({.queue = queue, .system = system, .cancel = true}); });
}

int16_t ZOVDQ_CANCELREQUESTKEYED(ZOVDQ_HWND, const char *queue, const char *system,
                                 const char *key) {
    return guarded([&] {
        return completeRequest(
            {.queue = queue, .system = system, .keyed = true, .key = key, .cancel = true});
    });
}

int16_t ZOVDQ_RELEASEAREA(ZOVDQ_HWND, const void *area, uint32_t size, int16_t *count) {
    return guarded([&] { return releaseArea(area, size, count); });
}

// Collects the whole list before the first callback, so a listing that fails reports no queue at
// all. An exception thrown by the callback ends in guarded as well and becomes ZOVDQ_RC_INTERNAL.
int16_t ZOVDQ_LISTQUEUES(ZOVDQ_HWND, const char *system, ZOVDQ_QUEUECALLBACK callback,
                         void *context) {
    return guarded([&] {
        std::vector<QueueListing> queues;
        // Checked before the host is asked for anything. The cast gives this return the type of
        // rc, as a lambda without a declared return type needs all its returns to agree.
        if (!callback)
            return static_cast<int16_t>(ZOVDQ_RC_NULL_POINTER);
        int16_t rc = listQueues(system, queues);
        for (const QueueListing &q : queues) {
            if (rc != 0)
                break;
            // Made anew and zeroed for each queue, so no text of the previous one stays behind a
            // shorter one. It is gone after the callback returns, which must copy what it wants to
            // keep.
            ZOVDQ_QUEUEINFO info{};
            copyText(info.library, sizeof info.library, q.name.library);
            copyText(info.name, sizeof info.name, q.name.name);
            info.maxLength = q.attrs.maxLength;
            info.sequence = q.attrs.sequence;
            info.keyLength = q.attrs.keyLength;
            info.force = q.attrs.force ? 1 : 0;
            info.authority = q.attrs.authority;
            info.sendId = q.attrs.senderId ? 1 : 0;
            copyText(info.description, sizeof info.description, q.attrs.description);
            copyText(info.owner, sizeof info.owner, q.attrs.owner);
            // A count too large for the field is held at its maximum: 5,000,000,000 entries show
            // as 4,294,967,295, where a bare cast would give 705,032,704.
            info.entries = static_cast<uint32_t>(std::min<uint64_t>(q.entries, UINT32_MAX));
            // A callback that returns nonzero ends the listing early; this is no error, and the
            // function still returns 0.
            if (callback(context, &info) != 0)
                break;
        }
        return rc;
    });
}

int16_t ZOVDQ_BROWSE(ZOVDQ_HWND, const char *queue, const char *system, const char *key,
                     const char *searchOrder, uint32_t limit, ZOVDQ_ENTRYCALLBACK callback,
                     void *context) {
    return guarded([&] {
        std::vector<BrowsedEntry> entries;
        if (!callback)
            return static_cast<int16_t>(ZOVDQ_RC_NULL_POINTER);
        int16_t rc = browseEntries(queue, system, key, searchOrder, limit, entries);
        for (const BrowsedEntry &e : entries) {
            if (rc != 0)
                break;
            ZOVDQ_ENTRYINFO info{};
            // Data and key are not copied: both point into the entries vector, which lives until
            // this function returns, so the callback must not keep the pointers.
            info.data = e.entry.data.data();
            info.length = static_cast<uint32_t>(e.entry.data.size());
            info.key = e.entry.key.c_str();
            info.keyLength = static_cast<uint16_t>(e.entry.key.size());
            info.hasSender = e.entry.hasSender ? 1 : 0;
            // Without sender information the area holds blanks, not zeros; hasSender tells that
            // case from a real one.
            std::memset(info.senderInfo, ' ', sizeof info.senderInfo);
            if (e.entry.hasSender)
                std::memcpy(info.senderInfo, e.entry.sender.data(), sizeof info.senderInfo);
            info.sentAt = e.entry.sentAt;
            info.asHost = e.asHost ? 1 : 0;
            if (callback(context, &info) != 0)
                break;
        }
        return rc;
    });
}

int16_t ZOVDQ_QUERY(ZOVDQ_HWND, const char *queue, const char *system, uint32_t *maxLength,
                    int16_t *sequence, int16_t *force, int16_t *sendId, char *description,
                    int16_t *keyLength) {
    return guarded([&] {
        return queryQueue(queue, system, maxLength, sequence, force, sendId, description,
                          keyLength);
    });
}

int16_t ZOVDQ_SETMODE(ZOVDQ_HWND, const char *system, uint32_t mode) {
    return guarded([&] { return setMode(system, mode); });
}

int16_t ZOVDQ_GETMESSAGE(ZOVDQ_HWND, const char *system, char *message, int16_t *messageLength) {
    return guarded([&] { return getMessage(system, message, messageLength); });
}

// Length receives the full size of the text without its NUL, even when the copy was cut: 300 bytes
// of text with size 100 give 99 bytes and a NUL, and length 300. A caller can ask with size 0
// first and then pass length + 1.
int16_t ZOVDQ_GETMESSAGETEXT(ZOVDQ_HWND, const char *system, char *message, uint32_t size,
                             uint32_t *length) {
    return guarded([&]() -> int16_t {
        // A null message is accepted only with size 0, when nothing is written to it; length is
        // always needed.
        if (!length || (!message && size > 0))
            return ZOVDQ_RC_NULL_POINTER;
        std::string text;
        // On failure both message and length stay as the caller left them.
        if (int16_t rc = getMessageText(system, text); rc != ZOVDQ_RC_OK)
            return rc;
        *length = static_cast<uint32_t>(text.size());
        // Size 0 must not reach copyText, whose size - 1 would wrap.
        if (size > 0)
            copyText(message, size, text);
        return ZOVDQ_RC_OK;
    });
}

int16_t ZOVDQ_STOP(ZOVDQ_HWND, const char *system) {
    return guarded([&] { return stopConversation(system); });
}

int16_t ZOVDQ_GETCAPABILITY(ZOVDQ_HWND, int16_t *level) {
    // Needs no guarded, as nothing here can throw; no host is asked either, so it works without a
    // system name.
    if (!level)
        return ZOVDQ_RC_NULL_POINTER;
    *level = ZOVDQ_FUNCTIONAL_LEVEL;
    return ZOVDQ_RC_OK;
}

} // extern "C"
