// dde_blocks.cpp: the global memory blocks built for the server when a DDE
// dialog is closed with OK (advise options, execute commands, poke data).
#include "dde/dde.h"

#include "dde/dde_bits.h"
#include "dde/dde_errors.h"
#include "state/request_state.h"

#include <cstring>

namespace {

const UINT BLOCK_FLAGS = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE;

// A new block, locked; 0 after telling the user when it cannot be had.
HGLOBAL new_block(DWORD size, UINT extraFlags, BYTE **address) {
    HGLOBAL h = GlobalAlloc(BLOCK_FLAGS | extraFlags, size);
    *address = h ? static_cast<BYTE *>(GlobalLock(h)) : nullptr;
    if (!*address) {
        if (h)
            GlobalFree(h);
        Dde_Error("GlobalAlloc failed: there is no memory for the DDE message.\n"
                  "Nothing has been sent.");
        return 0;
    }
    return h;
}

} // namespace

BOOL Make_Advise_Block(BOOL ackReq, WORD cfFormat) {
    BYTE *p;
    HGLOBAL h = new_block(sizeof(DDEADVISE), 0, &p);
    if (!h)
        return FALSE;
    hDdeAdvise = h;
    lpDdeAdvise = reinterpret_cast<DDEADVISE *>(p);
    Put_Word(p, ackReq ? ADVISE_ACKREQ : 0);
    Put_Word(p + 2, cfFormat);
    GlobalUnlock(hDdeAdvise);
    return TRUE;
}

BOOL Make_Command_Block(LPCSTR commands) {
    BYTE *p;
    HGLOBAL h = new_block(CMD_STR_SIZE, 0, &p);
    if (!h)
        return FALSE;
    hCommands = h;
    lpCommands = reinterpret_cast<char *>(p);
    // The last byte stays 0, so the block always holds a terminated string.
    std::memcpy(lpCommands, commands, strnlen(commands, CMD_STR_SIZE - 1));
    GlobalUnlock(hCommands);
    return TRUE;
}

BOOL Make_Poke_Block(BOOL release, WORD cfFormat, LPCSTR text, BOOL leaveLocked) {
    const size_t length = strnlen(text, SZDATA_SIZE - 1);
    BYTE *p;
    HGLOBAL h = new_block((DWORD)(4 + length + 1), leaveLocked ? GMEM_DISCARDABLE : 0, &p);
    if (!h)
        return FALSE;
    hData = h;
    lpData = reinterpret_cast<DDEPOKE *>(p);
    Put_Word(p, release ? POKE_RELEASE : 0);
    Put_Word(p + 2, cfFormat);
    std::memcpy(p + 4, text, length); // the zero byte after it is the block's own
    if (leaveLocked)
        fStillLocked = 1;
    else
        GlobalUnlock(hData);
    return TRUE;
}
