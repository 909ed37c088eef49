// ops.h: the library's requests, behind the C functions of zovdq.h. Each
// returns the request's return code and leaves the host's message in the
// conversation.
#pragma once

#include <string>

#include "zovdq/conversation.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zovdq {

// One call for a system: its conversation, locked.
struct Call {
    std::shared_ptr<Conversation> conv;
    std::unique_lock<std::mutex> lock;
};

// Checks the system name and locks its conversation. Unless deferred is
// false, a put's pending error is the call's status.
Status enter(const char *system, Call &call, bool deferred = true);
// Enters and reads the queue name.
Status enterQueue(const char *queue, const char *system, Call &call, QueueName &name);
// A search order text: EQ, NE, LT, LE, GT or GE, either case, trailing blanks ignored.
Status parseOrder(const char *text, Order &out);
// Keeps the status's message as the conversation's last message.
int16_t finish(Call &call, const Status &st);

int16_t createQueue(const char *queue, const char *system, uint32_t maxLength, int16_t sequence,
                    int16_t force, int16_t authority, int16_t sendId, const char *description,
                    bool keyed, int16_t keyLength);
int16_t clearQueue(const char *queue, const char *system);
int16_t deleteQueue(const char *queue, const char *system);
int16_t queryQueue(const char *queue, const char *system, uint32_t *maxLength, int16_t *sequence,
                   int16_t *force, int16_t *sendId, char *description, int16_t *keyLength);
int16_t setMode(const char *system, uint32_t mode);
int16_t getMessage(const char *system, char *message, int16_t *messageLength);
// The host's last message whole, for ZOVDQ_GETMESSAGETEXT.
int16_t getMessageText(const char *system, std::string &text);
int16_t stopConversation(const char *system);

// A send, or a put (which may return before the host has stored the entry;
// its error then comes with the next call), plain or keyed.
struct SendRequest {
    const char *queue = nullptr;
    const char *system = nullptr;
    const void *data = nullptr;
    uint32_t length = 0;
    bool keyed = false;
    const char *key = nullptr; // keyed only
    bool put = false;
};
int16_t sendEntry(const SendRequest &req);

// A receive, or a receive request (registerOnly: the entry is taken by a
// later receive data, into the areas given here), plain or keyed.
struct ReceiveRequest {
    const char *queue = nullptr;
    const char *system = nullptr;
    int32_t waitTime = 0;
    bool keyed = false;
    const char *key = nullptr;         // keyed only
    const char *searchOrder = nullptr; // keyed only
    int16_t sendId = 0;
    void *data = nullptr;
    uint32_t *recLength = nullptr;
    char *recKey = nullptr; // keyed only
    char *senderInfo = nullptr;
    bool registerOnly = false;
};
int16_t receiveEntry(const ReceiveRequest &req);

// Receive data, or cancel, of the pending request for the queue (and key).
struct CompleteRequest {
    const char *queue = nullptr;
    const char *system = nullptr;
    bool keyed = false;
    const char *key = nullptr; // keyed only
    bool cancel = false;
};
int16_t completeRequest(const CompleteRequest &req);

// The queues the profile may query, by library and name (browse_ops.cpp).
int16_t listQueues(const char *system, std::vector<QueueListing> &out);
// An entry as a browse gives it: converted as a receive would, or, when
// conversion mode 1 cannot convert it, as the host holds it (asHost).
struct BrowsedEntry {
    Taken entry;
    bool asHost = false;
};
// The entries a receive would take, in that order, at most limit (0: all),
// none removed; key null: every entry, else those the key and search order
// select on a keyed queue.
int16_t browseEntries(const char *queue, const char *system, const char *key,
                      const char *searchOrder, uint32_t limit, std::vector<BrowsedEntry> &out);

// Ends the pending requests of every conversation that would write into
// the size bytes at area; *count (if given) = how many.
int16_t releaseArea(const void *area, uint32_t size, int16_t *count);

} // namespace zovdq
