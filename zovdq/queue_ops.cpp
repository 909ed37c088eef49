// queue_ops.cpp: create, clear, delete, query, mode, message and stop.
#include "zovdq/ops.h"

#include "zovdq/zovdq.h"

#include <cstring>

namespace zovdq {

// Carries out the requests that manage a queue or a conversation, as steps that stop at the first
// failure. enter parses the system name, finds its conversation and locks that conversation's
// mutex into the caller's Call, so the state that requests share (store, mode, pending requests,
// last message) is held until the Call goes. Arguments are checked next, then open() is called
// where the store is needed, then the store does the work. finish leaves the resulting text in the
// conversation, where getMessageText later reads it. A deferred failure left in the conversation
// is handed to one request, which then does not do its own work, except that stopConversation
// still ends the conversation.
Status enter(const char *system, Call &call, bool deferred) {
    std::string name;
    if (Status st = parseSystem(system, name); !st.ok())
        return st;
    call.conv = conversationFor(name);
    call.lock = std::unique_lock<std::mutex>(call.conv->mu);
    if (deferred && !call.conv->deferred.ok()) {
        Status st = std::move(call.conv->deferred);
        // Cleared by hand, as a moved-from Status need not be ok; left failing, it would be
        // reported again by the next request.
        call.conv->deferred = Status{};
        return st;
    }
    return {};
}

// The system comes before the queue, so that a bad queue name already has a conversation in which
// finish can leave its message.
Status enterQueue(const char *queue, const char *system, Call &call, QueueName &name) {
    if (Status st = enter(system, call); !st.ok())
        return st;
    return parseQueue(queue, name);
}

// Must run while the Call still holds its lock. A system name that did not parse leaves conv null,
// so only the code is returned and no message is kept.
int16_t finish(Call &call, const Status &st) {
    if (call.conv)
        call.conv->lastMessage = st.message;
    return st.rc;
}

// Checks the arguments before open(), so a bad one is refused without the store. The first bad
// argument decides the code.
int16_t createQueue(const char *queue, const char *system, uint32_t maxLength, int16_t sequence,
                    int16_t force, int16_t authority, int16_t sendId, const char *description,
                    bool keyed, int16_t keyLength) {
    Call call;
    QueueName name;
    if (Status st = enterQueue(queue, system, call, name); !st.ok())
        return finish(call, st);
    std::string_view text;
    // A null description skips this and leaves text empty. The length is judged twice: a
    // description of 60 bytes that is ended passes here and is refused further down, with the same
    // code.
    if (description && !boundedText(description, kDescriptionField, text))
        return finish(
            call, status(ZOVDQ_RC_BAD_DESCRIPTION, "Description is not ended within 100 bytes."));
    QueueAttrs attrs;
    if (maxLength < 1 || maxLength > ZOVDQ_MAX_ENTRY_LIMIT)
        return finish(call, status(ZOVDQ_RC_BAD_MAX_LENGTH,
                                   "Maximum entry length " + std::to_string(maxLength) +
                                       " is not from 1 to " +
                                       std::to_string(ZOVDQ_MAX_ENTRY_LIMIT) + "."));
    // A keyed queue ignores the caller's sequence, whatever its value, and gets ZOVDQ_SEQ_KEYED
    // below.
    if (!keyed && sequence != ZOVDQ_SEQ_FIFO && sequence != ZOVDQ_SEQ_LIFO)
        return finish(call, status(ZOVDQ_RC_BAD_SEQUENCE, "Sequence " + std::to_string(sequence) +
                                                              " is not 0 (FIFO) or 1 (LIFO)."));
    if (force != ZOVDQ_FORCE_NO && force != ZOVDQ_FORCE_YES)
        return finish(
            call, status(ZOVDQ_RC_BAD_FORCE, "Force " + std::to_string(force) + " is not 0 or 1."));
    // A plain range test is enough because the four codes run without a gap from 0 to 3.
    if (authority < ZOVDQ_AUTH_EXCLUDE || authority > ZOVDQ_AUTH_ALL)
        return finish(call, status(ZOVDQ_RC_BAD_AUTHORITY,
                                   "Authority " + std::to_string(authority) +
                                       " is not 0 (EXCLUDE), 1 (USE), 2 (CHANGE) or 3 (ALL)."));
    if (sendId != ZOVDQ_SENDID_NO && sendId != ZOVDQ_SENDID_YES)
        return finish(call, status(ZOVDQ_RC_BAD_SEND_ID,
                                   "Send id " + std::to_string(sendId) + " is not 0 or 1."));
    if (text.size() > ZOVDQ_MAX_DESCRIPTION)
        return finish(
            call, status(ZOVDQ_RC_BAD_DESCRIPTION, "Description is longer than 50 characters."));
    if (keyed && (keyLength < 1 || keyLength > ZOVDQ_MAX_KEY_LENGTH))
        return finish(call,
                      status(ZOVDQ_RC_BAD_KEY_LENGTH,
                             "Key length " + std::to_string(keyLength) + " is not from 1 to " +
                                 std::to_string(ZOVDQ_MAX_KEY_LENGTH) + "."));
    if (Status st = call.conv->open(); !st.ok())
        return finish(call, st);
    attrs.maxLength = maxLength;
    attrs.sequence = keyed ? static_cast<int16_t>(ZOVDQ_SEQ_KEYED) : sequence;
    attrs.force = force == ZOVDQ_FORCE_YES;
    attrs.authority = authority;
    attrs.senderId = sendId == ZOVDQ_SENDID_YES;
    attrs.description = std::string(text);
    attrs.keyLength = keyed ? keyLength : 0;
    // Read after open(). The PostgreSQL store does not pass the owner on to its host.
    attrs.owner = call.conv->profile;
    Status st = call.conv->store->create(name, attrs);
    // Success leaves a message too, replacing that of an earlier failure.
    if (st.ok())
        st = status(0,
                    "Data queue " + name.text() + " created on system " + call.conv->system + ".");
    return finish(call, st);
}

namespace {

// Drops this process's pending requests for a queue that is gone. Their
// keys (requestKey) are the queue's name, '\x00' or '\x01', the search key:
// one range of the map.
void dropRequests(Conversation &conv, const QueueName &queue) {
    std::string name = queue.text();
    // The half-open range from '\x00' up to '\x02' holds both kinds of key and whatever search key
    // follows. For a queue Q it leaves out the requests of Q1, since '1' sorts after '\x02'.
    conv.requests.erase(conv.requests.lower_bound(name + '\x00'),
                        conv.requests.lower_bound(name + '\x02'));
}

} // namespace

// Pending requests for the queue are kept here, unlike in deleteQueue, because the queue still
// exists.
int16_t clearQueue(const char *queue, const char *system) {
    Call call;
    QueueName name;
    Status st = enterQueue(queue, system, call, name);
    if (st.ok())
        st = call.conv->open();
    if (st.ok())
        st = call.conv->store->clear(name, call.conv->profile);
    if (st.ok())
        st = status(0, "Data queue " + name.text() + " cleared.");
    return finish(call, st);
}

int16_t deleteQueue(const char *queue, const char *system) {
    Call call;
    QueueName name;
    Status st = enterQueue(queue, system, call, name);
    if (st.ok())
        st = call.conv->open();
    if (st.ok())
        st = call.conv->store->remove(name, call.conv->profile);
    if (st.ok()) {
        // Only after the store has removed the queue: a refused delete leaves the pending requests
        // as they were.
        dropRequests(*call.conv, name);
        st = status(0, "Data queue " + name.text() + " deleted.");
    }
    return finish(call, st);
}

// Writes the output areas only when every step succeeded; on failure they keep what the caller had
// in them. Asks for USE and accepts keyed and plain queues alike.
int16_t queryQueue(const char *queue, const char *system, uint32_t *maxLength, int16_t *sequence,
                   int16_t *force, int16_t *sendId, char *description, int16_t *keyLength) {
    Call call;
    QueueName name;
    QueueAttrs attrs;
    Status st = enter(system, call);
    // Tested after enter, so that the refusal leaves a message, and before the queue name, so a
    // null area wins over a bad name.
    if (st.ok() && (!maxLength || !sequence || !force || !sendId || !description || !keyLength))
        st = status(ZOVDQ_RC_NULL_POINTER, "Query needs every output area.");
    if (st.ok())
        st = parseQueue(queue, name);
    if (st.ok())
        st = call.conv->open();
    if (st.ok())
        st = call.conv->store->check(name, call.conv->profile, Right::Use, Kind::Any, attrs);
    if (st.ok()) {
        *maxLength = attrs.maxLength;
        *sequence = attrs.sequence;
        *force = attrs.force ? 1 : 0;
        *sendId = attrs.senderId ? 1 : 0;
        *keyLength = attrs.keyLength;
        std::size_t n = std::min<std::size_t>(attrs.description.size(), ZOVDQ_MAX_DESCRIPTION);
        std::memcpy(description, attrs.description.data(), n);
        // The caller's area needs room for ZOVDQ_MAX_DESCRIPTION bytes and this ending zero.
        description[n] = 0;
        st = status(0, "Data queue " + name.text() + " queried.");
    }
    return finish(call, st);
}

// Needs no open(), as the mode is kept in the conversation alone. A refused value leaves the
// earlier mode in force.
int16_t setMode(const char *system, uint32_t mode) {
    Call call;
    Status st = enter(system, call);
    if (st.ok() && mode != ZOVDQ_MODE_NONE && mode != ZOVDQ_MODE_EBCDIC)
        st = status(ZOVDQ_RC_BAD_MODE,
                    "Conversion mode " + std::to_string(mode) + " is not 0 or 1.");
    if (st.ok()) {
        call.conv->mode = mode;
        st = status(0, "Conversion mode of system " + call.conv->system + " set to " +
                           std::to_string(mode) + ".");
    }
    return finish(call, st);
}

int16_t getMessageText(const char *system, std::string &text) {
    Call call;
    // With false, a deferred failure stays in place for a later request instead of being used up
    // by reading a message.
    Status st = enter(system, call, false);
    if (st.rc == ZOVDQ_RC_BAD_SYSTEM)
        text = st.message; // why every request for that name fails
    else if (!st.ok())
        return st.rc;
    else
        text = call.conv->lastMessage;
    // Returns without finish, which would overwrite lastMessage; the same text can thus be read
    // repeatedly.
    return ZOVDQ_RC_OK;
}

int16_t getMessage(const char *system, char *message, int16_t *messageLength) {
    if (!message || !messageLength)
        return ZOVDQ_RC_NULL_POINTER;
    std::string text;
    if (int16_t rc = getMessageText(system, text); rc != ZOVDQ_RC_OK)
        return rc;
    // A longer text is cut to leave room for the ending zero, which the returned length does not
    // count.
    std::size_t n = std::min<std::size_t>(text.size(), ZOVDQ_MESSAGE_SIZE - 1);
    std::memcpy(message, text.data(), n);
    message[n] = 0;
    *messageLength = static_cast<int16_t>(n);
    return ZOVDQ_RC_OK;
}

int16_t stopConversation(const char *system) {
    Call call;
    Status st = enter(system, call);
    // Tests conv and not st: enter may hand over a deferred failure with the conversation found
    // and locked. The conversation is then ended all the same, and that failure is what the caller
    // gets.
    if (!call.conv)
        return st.rc;
    call.conv->end();
    if (st.ok())
        st = status(0, "Conversation with system " + call.conv->system + " ended.");
    return finish(call, st);
}

} // namespace zovdq
