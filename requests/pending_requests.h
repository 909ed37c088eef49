// pending_requests.h: the receive requests registered with a data buffer.
//
// A receive request (codes 11 and 12) gives the library the current buffer's
// data area and received-entry set; the library completes the request into
// those areas later. The program keeps a list of the requests still pending
// so that a buffer about to be resized can have its requests cancelled
// first (Cancel_Buffer_Requests in requests.h).
#pragma once

#include "platform/win16.h"

#include <cstddef>

// Records a receive request registered with buffer `buffer` (1 to 5). A
// request for the same queue, system (and key, when keyed) replaces the
// older one, as the library does.
void Track_Request(WORD buffer, bool keyed, const char *queue, const char *system, const char *key);
// Forgets the request for queue and system (and key, when keyed): it was
// completed or cancelled.
void Drop_Request(bool keyed, const char *queue, const char *system, const char *key);
// Forgets every request, keyed or not, of a queue: it was deleted.
void Drop_Queue_Requests(const char *queue, const char *system);
// Forgets every request of a system: its conversation was stopped.
void Drop_System_Requests(const char *system);
// Number of requests tracked for buffer `buffer`.
size_t Pending_Request_Count(WORD buffer);
// Forgets all tracked requests without cancelling them (a fresh program).
void Clear_Pending_Requests();
