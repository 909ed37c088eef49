// dde.h: the records of the DDE message protocol.
//
// Each record starts with a 16-bit flags word; bit fields are laid out from
// bit 0 upwards, little-endian, as in the protocol.
#pragma once

#include "win16.h"

struct DDEACK {
    WORD bAppReturnCode : 8, reserved : 6, fBusy : 1, fAck : 1;
};

struct DDEADVISE {
    WORD reserved : 14, fDeferUpd : 1, fAckReq : 1;
    int16_t cfFormat;
};

struct DDEDATA {
    WORD unused : 12, fResponse : 1, fRelease : 1, reserved : 1, fAckReq : 1;
    int16_t cfFormat;
    BYTE Value[1];
};

struct DDEPOKE {
    WORD unused : 13, fRelease : 1, fReserved : 2;
    int16_t cfFormat;
    BYTE Value[1];
};

static_assert(sizeof(DDEACK) == 2, "DDEACK is one word");
static_assert(sizeof(DDEADVISE) == 4, "DDEADVISE is two words");

// Clipboard formats
#define CF_TEXT 1
