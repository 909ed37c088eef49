// cancel_requests_double.h: a stand-in for the requests' cancel of pending
// receive requests, which records what the buffers asked for.
#pragma once

#include "platform/win16.h"

#include <vector>

struct CancelCall {
    WORD buffer;    // the buffer number passed
    HGLOBAL hBlock; // that buffer's block at the time of the call
    UINT lockCount; // its lock count at the time of the call
};

std::vector<CancelCall> &CancelCalls();
