// buffer_requests.cpp: ending the receive requests that would complete into
// the current buffer's block, before a resize moves it.
#include "requests/requests.h"

#include "buffers/buffer_slots.h"
#include "state/request_state.h"
#include "zovdq/zovdq.h"

int16_t Cancel_Buffer_Requests() {
    // The block as it stands: buf_size may hold the size asked for already.
    WORD size = *buf_slot(wCurrentBuf).size;
    int16_t ended = 0;
    if (ZOVDQ_RELEASEAREA(Request_Window_Handle(), Buf, size, &ended) != ZOVDQ_RC_OK) {
        return -1;
    }
    return ended;
}
