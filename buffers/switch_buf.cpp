// switch_buf.cpp: making the next buffer current.
#include "buffers/buffer_slots.h"
#include "buffers/buffers.h"

#include "state/request_state.h"

void switch_buf() {
    unlock_buf();
    lock_buf(wCurrentBuf >= NUM_BUFFERS ? 1 : wCurrentBuf + 1);
    set_vscroll_range();
}
