// buffer_slots.h: the fields of each of the five data buffers, by number.
#pragma once

#include "platform/win16.h"

// The globals that make up one data buffer.
struct BufferSlot {
    HGLOBAL *handle;  // hBufN
    WORD *size;       // buf_sizeN
    DWORD *recLength; // RecLengthN
    char *senderInfo; // SenderInfoN
    char *recKey;     // RecKey_NameN
};

// The fields of buffer `number` (1 to 5).
BufferSlot buf_slot(WORD number);

// Makes buffer `number` current: locks its block into Buf and points
// buf_size and the received-entry addresses at its fields. A buffer without
// a block (its allocation failed) is current with Buf null and size 0.
void lock_buf(WORD number);

// Unlocks the current buffer's block, when it is locked (Buf is set); the
// caller makes a buffer current again with lock_buf.
void unlock_buf();

// The size of a block as buf_size holds it: the system may hand out more
// than was asked for, but a buffer holds at most 65535 bytes.
WORD block_size(HGLOBAL hBlock);

// Tells the user that a buffer block could not be allocated.
void report_alloc_failure();
