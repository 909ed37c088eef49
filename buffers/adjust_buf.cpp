// adjust_buf.cpp: resizing the current buffer.
#include "buffers/buffer_slots.h"
#include "buffers/buffers.h"

#include "state/request_state.h"

void keep_buf_size() {
    buf_size = *buf_slot(wCurrentBuf).size;
}

BOOL buf_size_ok() {
    if (buf_size != 0) {
        return TRUE;
    }
    // Empty, not a number or out of range: the dialog reads all of them as 0.
    MessageBox(hWnd1, "Buffer size must be a number from 1 to 65535.", "Adjust Buffer Size",
               MB_ICONERROR);
    keep_buf_size();
    return FALSE;
}

BOOL adjust_buf() {
    BufferSlot slot = buf_slot(wCurrentBuf);
    WORD requested = buf_size;
    unlock_buf();
    HGLOBAL hNew = *slot.handle != 0 ? GlobalReAlloc(*slot.handle, requested, GMEM_MOVEABLE)
                                     : GlobalAlloc(GMEM_MOVEABLE, requested);
    if (hNew == 0) {
        // The old block is still there: the buffer keeps it and its size.
        lock_buf(wCurrentBuf);
        report_alloc_failure();
        return FALSE;
    }
    *slot.handle = hNew;
    *slot.size = block_size(hNew);
    lock_buf(wCurrentBuf);
    set_vscroll_range();
    return TRUE;
}
