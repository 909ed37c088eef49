// awaiting_answer.cpp: the blocks handed to the server until it answers,
// and the program's own terminate until the server's comes.
//
// The protocol decides who frees a block by the answer: the command block
// of an execute comes back with its acknowledgement and is the program's to
// free; an advise block is the server's after a positive acknowledgement, a
// poke block only when its fRelease was set as well; otherwise both stay
// with the program. The item atom of every acknowledgement is the
// receiver's to delete. A few answers may be outstanding at once (the user
// need not wait for one before sending the next); they are matched by the
// block or the item they carry, oldest first.
#include "dde/awaiting_answer.h"

#include "dde/dde.h"
#include "dde/dde_bits.h"

#include <algorithm>
#include <array>

namespace {

struct Handed {
    UINT msg = 0; // 0: the slot is free
    ATOM item = 0;
    HGLOBAL block = 0;
    BOOL release = FALSE;
    unsigned long serial = 0; // age, to match the oldest first
};

// Bounded: when every slot is taken the oldest one is forgotten (its block
// is then never freed, as a server that never answers would have it).
std::array<Handed, 32> handed;
unsigned long nextSerial = 1;
bool terminateSent = false;

Handed *oldest_matching(WORD value, bool execute) {
    Handed *found = nullptr;
    for (Handed &h : handed) {
        if (h.msg == 0 || (h.msg == WM_DDE_EXECUTE) != execute)
            continue;
        if ((execute ? h.block : h.item) != value)
            continue;
        if (!found || h.serial < found->serial)
            found = &h;
    }
    return found;
}

} // namespace

void Hand_Over(UINT msg, ATOM item, HGLOBAL block, BOOL release) {
    if (block == 0)
        return;
    Handed *slot =
        std::min_element(handed.begin(), handed.end(), [](const Handed &a, const Handed &b) {
            return a.serial < b.serial; // a free slot has serial 0
        });
    *slot = Handed{msg, item, block, release, nextSerial++};
}

void Release_Answered(WORD status, WORD returned) {
    if (Handed *h = oldest_matching(returned, true)) {
        GlobalFree(h->block); // the execute's command block, given back
        *h = Handed{};
        return;
    }
    if (Handed *h = oldest_matching(returned, false)) {
        const bool serverKeeps = (status & ACK_POSITIVE) && (h->msg == WM_DDE_ADVISE || h->release);
        if (!serverKeeps)
            GlobalFree(h->block);
        *h = Handed{};
    }
    if (returned)
        GlobalDeleteAtom(returned);
}

void Terminate_Sent() {
    terminateSent = true;
}

void Conversation_Started() {
    terminateSent = false;
}

void Answer_Terminate(HWND from, HWND server) {
    if (terminateSent) {
        terminateSent = false; // the server's answer to the program's own terminate
        return;
    }
    PostMessage(server, WM_DDE_TERMINATE, from, 0);
}

void Forget_Conversation() {
    handed.fill(Handed{});
    terminateSent = false;
}
