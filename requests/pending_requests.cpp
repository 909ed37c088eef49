// pending_requests.cpp: the list of receive requests still pending, per
// buffer, and their cancellation before a buffer is resized.
#include "requests/pending_requests.h"

#include "requests/requests.h"
#include "shell/request_state.h"
#include "zovdq/zovdq.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct PendingRequest {
    WORD buffer;
    bool keyed;
    std::string queue;  // as given, compared without regard to case
    std::string system; // likewise: the host folds both names
    std::string key;    // keyed requests only, compared byte for byte
};

std::vector<PendingRequest> pending;

// Queue and system names are folded to upper case by the host, so "testq"
// and "TESTQ" name the same queue. Only ASCII letters fold.
bool same_name(const std::string &a, const char *b) {
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x >= 'a' && x <= 'z')
            x = (unsigned char)(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = (unsigned char)(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

bool matches(const PendingRequest &r, bool keyed, const char *queue, const char *system,
             const char *key) {
    return r.keyed == keyed && same_name(r.queue, queue) && same_name(r.system, system) &&
           (!keyed || r.key == key);
}

} // namespace

void Track_Request(WORD buffer, bool keyed, const char *queue, const char *system,
                   const char *key) {
    Drop_Request(keyed, queue, system, key);
    pending.push_back({buffer, keyed, queue, system, keyed ? key : ""});
}

void Drop_Request(bool keyed, const char *queue, const char *system, const char *key) {
    std::erase_if(pending,
                  [&](const PendingRequest &r) { return matches(r, keyed, queue, system, key); });
}

void Drop_Queue_Requests(const char *queue, const char *system) {
    std::erase_if(pending, [&](const PendingRequest &r) {
        return same_name(r.queue, queue) && same_name(r.system, system);
    });
}

void Drop_System_Requests(const char *system) {
    std::erase_if(pending, [&](const PendingRequest &r) { return same_name(r.system, system); });
}

size_t Pending_Request_Count(WORD buffer) {
    return (size_t)std::count_if(pending.begin(), pending.end(),
                                 [&](const PendingRequest &r) { return r.buffer == buffer; });
}

void Clear_Pending_Requests() {
    pending.clear();
}

// The library would complete these requests into the buffer's old block, so
// they are cancelled before the block moves. A cancel that fails means the
// library no longer holds the request; either way it is forgotten here.
void Cancel_Buffer_Requests(WORD buffer) {
    HWND hwnd = Request_Window_Handle();
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->buffer != buffer) {
            ++it;
            continue;
        }
        if (it->keyed)
            ZOVDQ_CANCELREQUESTKEYED(hwnd, it->queue.c_str(), it->system.c_str(), it->key.c_str());
        else
            ZOVDQ_CANCELREQUEST(hwnd, it->queue.c_str(), it->system.c_str());
        it = pending.erase(it);
    }
}
