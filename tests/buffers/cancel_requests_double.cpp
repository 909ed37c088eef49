// cancel_requests_double.cpp: records calls of Cancel_Buffer_Requests.
#include "tests/buffers/cancel_requests_double.h"

#include "buffers/buffer_slots.h"
#include "requests/requests.h"

// The list is created on first use and returned by reference, so calls pile up across tests until
// a caller clears it.
std::vector<CancelCall> &CancelCalls() {
    static std::vector<CancelCall> calls;
    return calls;
}

void Cancel_Buffer_Requests(WORD buffer) {
    HGLOBAL hBlock = *buf_slot(buffer).handle;
    CancelCalls().push_back(
        {buffer, hBlock, static_cast<UINT>(GlobalFlags(hBlock) & GMEM_LOCKCOUNT)});
}
