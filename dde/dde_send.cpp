// dde_send.cpp: the messages Run_Command sends to the server (codes 26 to 33).
//
// Every message but the initiate goes to hWndServer, which holds 0xFFFF
// until a server has acknowledged; before that nothing is sent and the user
// is told to start a conversation first. A message that cannot go out
// (GlobalAddAtom or PostMessage fails) changes no state: its atom is
// deleted again, and a block built for it by its dialog is freed, since it
// never reached the server.
#include "dde/dde.h"

#include "dde/awaiting_answer.h"
#include "dde/dde_bits.h"
#include "dde/dde_errors.h"
#include "state/request_state.h"

namespace {

const HWND NO_SERVER = 0xFFFF;

// True while the initiate is being sent: its answers come inside the send.
bool initiating = false;
// The Request dialog's "Issuing QRYDTAQ" box, until its request goes out.
bool queryAsked = false;

bool have_server() {
    if (hWndServer != NO_SERVER)
        return true;
    Dde_Error("No DDE conversation has been started.\nUse Init... on the DDE menu first.");
    return false;
}

// The atom of `name`, or 0 after telling the user (an empty name, one of
// more than 255 characters, or a full atom table).
ATOM add_atom(LPCSTR what, LPCSTR name) {
    ATOM atom = GlobalAddAtom(name);
    if (!atom) {
        char text[NET_NAME_SIZE + 200];
        wsprintf(text,
                 "GlobalAddAtom failed for the %s \"%s\": it is empty or longer than 255 "
                 "characters, or the atom table is full.\nNothing has been sent.",
                 what, name);
        Dde_Error(text);
    }
    return atom;
}

bool post(UINT msg, HWND from, WORD low, WORD high) {
    if (PostMessage(hWndServer, msg, from, MAKELPARAM(low, high)))
        return true;
    Dde_Error("PostMessage failed: the DDE server's window cannot be reached.\n"
              "Nothing has been sent.");
    return false;
}

// The block that message `msg` would have handed over stays the program's.
void free_unsent(UINT msg) {
    switch (msg) {
    case WM_DDE_ADVISE:
        GlobalFree(hDdeAdvise);
        hDdeAdvise = 0;
        lpDdeAdvise = nullptr;
        break;
    case WM_DDE_POKE:
        if (fStillLocked) {
            GlobalUnlock(hData);
            fStillLocked = 0;
        }
        GlobalFree(hData);
        hData = 0;
        lpData = nullptr;
        break;
    case WM_DDE_EXECUTE:
        GlobalFree(hCommands);
        hCommands = 0;
        lpCommands = nullptr;
        break;
    default: break;
    }
}

} // namespace

int16_t Dde_Initiate(HWND from) {
    // An empty name is atom 0, which the protocol reads as any application
    // or any topic.
    ATOM app = 0;
    ATOM topic = 0;
    if (App_Name[0] && !(app = add_atom("application name", App_Name)))
        return 0;
    if (Tpc_Name[0] && !(topic = add_atom("topic name", Tpc_Name))) {
        if (app)
            GlobalDeleteAtom(app);
        return 0;
    }
    aApp = app;
    aTop = topic;
    fDoingInit = 1;
    Conversation_Started();
    initiating = true;
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, from, MAKELPARAM(aApp, aTop));
    initiating = false;
    // Every window has seen them now; servers answer with atoms of their own.
    if (aApp)
        GlobalDeleteAtom(aApp);
    if (aTop)
        GlobalDeleteAtom(aTop);
    return 0;
}

void Ask_Query(BOOL checked) {
    queryAsked = checked != 0;
}

int16_t Dde_Post_Item(HWND from, UINT msg, WORD low) {
    const bool query = msg == WM_DDE_REQUEST && queryAsked;
    queryAsked = false;
    ATOM item = 0;
    // An empty item of an unadvise is atom 0: every item of the conversation.
    const bool everyItem = msg == WM_DDE_UNADVISE && Net_Name[0] == '\0';
    if (!have_server() || (!everyItem && !(item = add_atom("item name", Net_Name)))) {
        free_unsent(msg);
        return 0;
    }
    const bool locked = msg == WM_DDE_POKE && fStillLocked;
    // The name as the atom has it ("#5" for "#05"); a post to another
    // process takes the atom.
    char name[NET_NAME_SIZE] = "";
    if (item)
        GlobalGetAtomName(item, name, sizeof name);
    if (!post(msg, from, low, item)) {
        if (item)
            GlobalDeleteAtom(item);
        free_unsent(msg);
        return 0;
    }
    aItem = item;
    if (query)
        fDoingQuery = 1;
    // A block that is gone after the post was passed on with it to a server
    // in another process. One left locked cannot have been taken (neither
    // there nor by a server here: a locked block is not freed), so it stays
    // the program's whatever the answer, freed once it is unlocked.
    HGLOBAL block = 0;
    if ((msg == WM_DDE_ADVISE || msg == WM_DDE_POKE) && GlobalSize(low) != 0)
        block = low;
    Awaiting_Answer(msg, name, block, msg == WM_DDE_POKE && fRelease && !locked);
    return 0;
}

int16_t Dde_Execute(HWND from) {
    if (!have_server() || !post(WM_DDE_EXECUTE, from, 0, hCommands)) {
        free_unsent(WM_DDE_EXECUTE);
        return 0;
    }
    Awaiting_Answer(WM_DDE_EXECUTE, "", hCommands, FALSE);
    return 0;
}

int16_t Dde_Acknowledge(HWND from) {
    ATOM item = 0;
    if (!have_server() || !(item = add_atom("item name", Net_Name)))
        return 0;
    // Positive, return code 0; the reserved bits and fBusy stay as the last
    // acknowledgement received left them.
    WORD status = (WORD)((wStatus | ACK_POSITIVE) & ~ACK_RETURN_CODE);
    if (!post(WM_DDE_ACK, from, status, item)) {
        GlobalDeleteAtom(item);
        return 0;
    }
    aItem = item;
    wStatus = status;
    return 0;
}

int16_t Dde_Terminate(HWND from) {
    if (have_server() && post(WM_DDE_TERMINATE, from, 0, 0))
        Terminate_Sent();
    return 0;
}

BOOL Initiate_Being_Sent() {
    return initiating;
}

BOOL From_Server(HWND from) {
    return hWndServer != NO_SERVER && from == hWndServer;
}
