// buffer_slots.cpp: access to the five data buffers by number.
#include "buffers/buffer_slots.h"

#include "state/request_state.h"

// Maps a number to pointers at that buffer's own globals, so locking and unlocking need no case
// per buffer; a number outside 2 to 5 gives buffer 1.
BufferSlot buf_slot(WORD number) {
    switch (number) {
    case 2: return {&hBuf2, &buf_size2, &RecLength2, SenderInfo2, RecKey_Name2};
    case 3: return {&hBuf3, &buf_size3, &RecLength3, SenderInfo3, RecKey_Name3};
    case 4: return {&hBuf4, &buf_size4, &RecLength4, SenderInfo4, RecKey_Name4};
    case 5: return {&hBuf5, &buf_size5, &RecLength5, SenderInfo5, RecKey_Name5};
    default: return {&hBuf1, &buf_size1, &RecLength1, SenderInfo1, RecKey_Name1};
    }
}

void lock_buf(WORD number) {
    BufferSlot slot = buf_slot(number);
    // unlock_buf finds its handle through this number, so the previous buffer must be unlocked
    // before it changes.
    wCurrentBuf = number;
    Buf = *slot.handle != 0 ? static_cast<char *>(GlobalLock(*slot.handle)) : nullptr;
    buf_size = Buf != nullptr ? *slot.size : 0;
    lplRecLength = slot.recLength;
    lpachSenderInfo = slot.senderInfo;
    lpszRecKey_Name = slot.recKey;
}

void unlock_buf() {
    // Buf keeps its address after the unlock, so each call needs its own lock_buf first.
    if (Buf != nullptr) {
        GlobalUnlock(*buf_slot(wCurrentBuf).handle);
    }
}

WORD block_size(HGLOBAL hBlock) {
    DWORD size = GlobalSize(hBlock);
    // Uncapped, 65536 bytes would wrap to 0 in a WORD.
    return static_cast<WORD>(size > 0xFFFF ? 0xFFFF : size);
}

void report_alloc_failure() {
    MessageBox(hWnd1, "File processing error.", "ALLOCATE", MB_ICONERROR);
}
