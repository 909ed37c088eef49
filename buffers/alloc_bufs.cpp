// alloc_bufs.cpp: creation of the five data buffers at start-up.
#include "buffers/buffer_slots.h"
#include "buffers/buffers.h"

#include "state/request_state.h"

void alloc_bufs() {
    bool failed = false;
    for (WORD n = 1; n <= NUM_BUFFERS; ++n) {
        BufferSlot slot = buf_slot(n);
        *slot.handle = GlobalAlloc(GMEM_MOVEABLE, buf_size);
        // A buffer without a block has size 0, so that nothing reads or
        // writes it; a later resize can still give it a block.
        *slot.size = *slot.handle != 0 ? block_size(*slot.handle) : 0;
        failed = failed || *slot.handle == 0;
    }
    // Blank buffers 5 to 2 and leave them unlocked, then blank buffer 1 and
    // keep it locked as the current one.
    for (WORD n = NUM_BUFFERS; n >= 2; --n) {
        lock_buf(n);
        flush_buf();
        unlock_buf();
    }
    lock_buf(1);
    flush_buf();
    if (failed) {
        report_alloc_failure();
    }
}
