// dde_bits.h: the bits of the protocol's flags and status words, as the
// program reads and writes them (bit 0 is the lowest).
#pragma once

#include "platform/win16.h"

enum : WORD {
    // DDEACK status word
    ACK_POSITIVE = 0x8000,    // fAck
    ACK_BUSY = 0x4000,        // fBusy
    ACK_RETURN_CODE = 0x00FF, // bAppReturnCode
    // DDEDATA flags word
    DATA_ACKREQ = 0x8000,
    DATA_RELEASE = 0x2000,
    DATA_RESPONSE = 0x1000,
    // DDEADVISE flags word (fDeferUpd, bit 14, is never set)
    ADVISE_ACKREQ = 0x8000,
    // DDEPOKE flags word
    POKE_RELEASE = 0x2000,
};

// The 16-bit word at p, little-endian.
inline WORD Get_Word(const BYTE *p) {
    return (WORD)(p[0] | (p[1] << 8));
}
inline void Put_Word(BYTE *p, WORD w) {
    p[0] = (BYTE)(w & 0xFF);
    p[1] = (BYTE)(w >> 8);
}
