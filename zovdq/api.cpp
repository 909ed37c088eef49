// api.cpp: the C functions of zovdq.h. No exception leaves the library.
#include "zovdq/zovdq.h"

#include "zovdq/ops.h"

#include <new>

namespace {

template <typename F> int16_t guarded(F &&body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return ZOVDQ_RC_NO_MEMORY;
    } catch (...) {
        return ZOVDQ_RC_INTERNAL;
    }
}

} // namespace

using namespace zovdq;

extern "C" {

int16_t ZOVDQ_CREATE(ZOVDQ_HWND, const char *queue, const char *system, uint32_t maxLength,
                     int16_t sequence, int16_t force, int16_t authority, int16_t sendId,
                     const char *description) {
    return guarded([&] {
        return createQueue(queue, system, maxLength, sequence, force, authority, sendId,
                           description, false, 0);
    });
}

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

int16_t ZOVDQ_SEND(ZOVDQ_HWND, const char *queue, const char *system, const void *data,
                   uint32_t length) {
    return guarded([&] { return sendEntry(queue, system, data, length, false, nullptr, false); });
}

int16_t ZOVDQ_PUT(ZOVDQ_HWND, const char *queue, const char *system, const void *data,
                  uint32_t length) {
    return guarded([&] { return sendEntry(queue, system, data, length, false, nullptr, true); });
}

int16_t ZOVDQ_SENDKEYED(ZOVDQ_HWND, const char *queue, const char *system, const void *data,
                        uint32_t length, const char *key) {
    return guarded([&] { return sendEntry(queue, system, data, length, true, key, false); });
}

int16_t ZOVDQ_PUTKEYED(ZOVDQ_HWND, const char *queue, const char *system, const void *data,
                       uint32_t length, const char *key) {
    return guarded([&] { return sendEntry(queue, system, data, length, true, key, true); });
}

int16_t ZOVDQ_RECEIVE(ZOVDQ_HWND, const char *queue, const char *system, int32_t waitTime,
                      int16_t sendId, void *data, uint32_t *recLength, char *senderInfo) {
    return guarded([&] {
        return receiveEntry(queue, system, waitTime, false, nullptr, nullptr, sendId, data,
                            recLength, nullptr, senderInfo, false);
    });
}

int16_t ZOVDQ_RECEIVEREQUEST(ZOVDQ_HWND, const char *queue, const char *system, int32_t waitTime,
                             int16_t sendId, void *data, uint32_t *recLength, char *senderInfo) {
    return guarded([&] {
        return receiveEntry(queue, system, waitTime, false, nullptr, nullptr, sendId, data,
                            recLength, nullptr, senderInfo, true);
    });
}

int16_t ZOVDQ_RECEIVEKEYED(ZOVDQ_HWND, const char *queue, const char *system, int32_t waitTime,
                           const char *key, const char *searchOrder, int16_t sendId, void *data,
                           uint32_t *recLength, char *recKey, char *senderInfo) {
    return guarded([&] {
        return receiveEntry(queue, system, waitTime, true, key, searchOrder, sendId, data,
                            recLength, recKey, senderInfo, false);
    });
}

int16_t ZOVDQ_RECEIVEREQUESTKEYED(ZOVDQ_HWND, const char *queue, const char *system,
                                  int32_t waitTime, const char *key, const char *searchOrder,
                                  int16_t sendId, void *data, uint32_t *recLength, char *recKey,
                                  char *senderInfo) {
    return guarded([&] {
        return receiveEntry(queue, system, waitTime, true, key, searchOrder, sendId, data,
                            recLength, recKey, senderInfo, true);
    });
}

int16_t ZOVDQ_RECEIVEDATA(ZOVDQ_HWND, const char *queue, const char *system) {
    return guarded([&] { return completeRequest(queue, system, false, nullptr, false); });
}

int16_t ZOVDQ_RECEIVEDATAKEYED(ZOVDQ_HWND, const char *queue, const char *system, const char *key) {
    return guarded([&] { return completeRequest(queue, system, true, key, false); });
}

int16_t ZOVDQ_CANCELREQUEST(ZOVDQ_HWND, const char *queue, const char *system) {
    return guarded([&] { return completeRequest(queue, system, false, nullptr, true); });
}

int16_t ZOVDQ_CANCELREQUESTKEYED(ZOVDQ_HWND, const char *queue, const char *system,
                                 const char *key) {
    return guarded([&] { return completeRequest(queue, system, true, key, true); });
}

int16_t ZOVDQ_RELEASEAREA(ZOVDQ_HWND, const void *area, uint32_t size, int16_t *count) {
    return guarded([&] { return releaseArea(area, size, count); });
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

int16_t ZOVDQ_STOP(ZOVDQ_HWND, const char *system) {
    return guarded([&] { return stopConversation(system); });
}

int16_t ZOVDQ_GETCAPABILITY(ZOVDQ_HWND, int16_t *level) {
    if (!level)
        return ZOVDQ_RC_NULL_POINTER;
    *level = ZOVDQ_FUNCTIONAL_LEVEL;
    return ZOVDQ_RC_OK;
}

} // extern "C"
