// awaiting_answer.cpp: the messages sent to the server until it answers
// them, and the terminates of the conversation.
//
// The protocol decides who frees a block by the answer: the command block
// of an execute comes back with its acknowledgement and is the program's to
// free; an advise block is the server's after a positive acknowledgement, a
// poke block only when its fRelease was set as well; otherwise both stay
// with the program. The item atom of every acknowledgement is the
// receiver's to delete.
//
// A few answers may be outstanding at once (the user need not wait for one
// before sending the next); an acknowledgement answers the oldest message
// still waiting for the item it names, or else the oldest execute whose
// command block it carries. Items compare by name, without case: an atom
// that comes back from another process is one of this process's own, of
// another value. Block handles and integer atoms such as "#5" are both 1 to
// 0xBFFF, so one value may name both: the message for the item is taken
// first, and the execute is left for the other answer of that value. So a
// command block is freed only once an answer has come for each message of
// that value, never while the server has it.
#include "dde/awaiting_answer.h"

#include "dde/dde.h"
#include "dde/dde_bits.h"
#include "state/request_state.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

struct Waiting {
    UINT msg = 0;     // 0: the slot is free
    std::string item; // the item's name
    HGLOBAL block = 0;
    BOOL release = FALSE;
    unsigned long serial = 0; // age, to match the oldest first
};

// Bounded: when every slot is taken the oldest message without a block is
// forgotten, or else the oldest (its block is then never freed, as a server
// that never answers would have it).
std::array<Waiting, 32> waiting;
unsigned long nextSerial = 1;
// The terminates the program has posted in this conversation that no
// terminate of the server has answered yet. A terminate that comes while
// there are any answers one of them (or crossed it) and is not answered.
unsigned long terminatesOut = 0;

// The name of an item atom ("" for 0, "#5" for an integer atom).
std::string name_of(ATOM item) {
    char name[NET_NAME_SIZE] = "";
    if (item)
        GlobalGetAtomName(item, name, sizeof name);
    return name;
}

struct Answer {
    WORD value;       // the high word of the answer
    std::string name; // and the item it names, read once
};

bool for_item(const Waiting &w, const Answer &a) {
    return w.msg != 0 && w.msg != WM_DDE_EXECUTE && lstrcmpi(w.item.c_str(), a.name.c_str()) == 0;
}

bool for_execute(const Waiting &w, const Answer &a) {
    return w.msg == WM_DDE_EXECUTE && a.value != 0 && w.block == a.value;
}

bool request_for(const Waiting &w, const Answer &a) {
    return w.msg == WM_DDE_REQUEST && for_item(w, a);
}

Waiting *oldest(bool (*match)(const Waiting &, const Answer &), const Answer &a) {
    Waiting *found = nullptr;
    for (Waiting &w : waiting)
        if (match(w, a) && (!found || w.serial < found->serial))
            found = &w;
    return found;
}

} // namespace

void Awaiting_Answer(UINT msg, LPCSTR item, HGLOBAL block, BOOL release) {
    // A free slot has serial 0; then come those without a block, oldest first.
    Waiting *slot =
        std::min_element(waiting.begin(), waiting.end(), [](const Waiting &a, const Waiting &b) {
            const bool aBlock = a.block != 0, bBlock = b.block != 0;
            if (a.serial == 0 || b.serial == 0)
                return a.serial < b.serial;
            return aBlock != bBlock ? !aBlock : a.serial < b.serial;
        });
    *slot = Waiting{msg, item, block, release, nextSerial++};
}

void Data_Answered(ATOM item) {
    if (Waiting *w = oldest(request_for, Answer{item, name_of(item)}))
        *w = Waiting{};
}

void Release_Answered(WORD status, WORD returned) {
    const Answer answer{returned, name_of(returned)};
    Waiting *w = oldest(for_item, answer);
    if (!w)
        w = oldest(for_execute, answer);
    if (w && w->msg == WM_DDE_EXECUTE) {
        GlobalFree(w->block); // the execute's command block, given back
        *w = Waiting{};
        return;
    }
    if (w) {
        const bool serverKeeps = (status & ACK_POSITIVE) && (w->msg == WM_DDE_ADVISE || w->release);
        if (w->block && !serverKeeps) {
            // A poke block left locked, which a later poke replaced before
            // any answer came, is still locked: the program's own lock.
            while (w->msg == WM_DDE_POKE && (GlobalFlags(w->block) & GMEM_LOCKCOUNT))
                GlobalUnlock(w->block);
            GlobalFree(w->block);
        }
        *w = Waiting{};
    }
    if (returned)
        GlobalDeleteAtom(returned);
}

void Terminate_Sent() {
    ++terminatesOut;
}

void Conversation_Started() {
    terminatesOut = 0;
}

void Answer_Terminate(HWND from, HWND server) {
    if (terminatesOut > 0) {
        --terminatesOut; // the answer to one of the program's own
        return;
    }
    // The server started it: answered, and the answer is the program's own
    // terminate too, so that a server's reply to it is not answered again.
    if (PostMessage(server, WM_DDE_TERMINATE, from, 0))
        Terminate_Sent();
}

void Forget_Conversation() {
    waiting.fill(Waiting{});
    terminatesOut = 0;
}
