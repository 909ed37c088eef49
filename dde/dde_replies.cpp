// dde_replies.cpp: the main window's branches for the DDE server's answers
// (WM_DDE_ACK, WM_DDE_DATA, WM_DDE_TERMINATE). Each shows its answer in the
// result box, through the procedure the main window hands in, under the
// answer's own code (26, 27, 30 or 33); wType stays
// the code of the command the user chose, whose dialog or result box may
// be open while an answer comes.
//
// A result box runs its own message loop, so an answer that arrives while
// one is open is handled at once and opens a box over it. So that a server
// sending a flood of answers cannot stack boxes without end (each one a
// nested loop on the stack), at most MAX_OPEN_BOXES are open at a time;
// later answers wait, in the order they came, until a box closes.
#include "dde/dde.h"

#include "state/command_table.h"
#include "state/request_state.h"

#include <deque>

namespace {

const int MAX_OPEN_BOXES = 8;
// Answers beyond this many waiting are dropped (their atoms released): a
// peer cannot make the program hold without bound. So are messages from a
// window that is not the server's.
const size_t MAX_WAITING = 100000;

struct Answer {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool initiates = false; // one of the initiate's own answers, inside its send
};

std::deque<Answer> waiting;
int openBoxes = 0;

// While fDoingInit is set the first acknowledgement is shown as the
// initiate's, and every later one as a command's. Only those that came
// inside the initiate's send carry application and topic atoms (the
// server's, given to us); any other answers a command, and what it hands
// back is released as that command's.
void acknowledgement(const Answer &a, DDE_SHOW_PROC show) {
    const bool initiate = fDoingInit != 0;
    hWndServer = a.wParam;
    if (a.initiates) {
        GlobalDeleteAtom(LOWORD(a.lParam));
        GlobalDeleteAtom(HIWORD(a.lParam));
    }
    if (initiate) {
        show(ANSWER_INITIATE);
        fDoingInit = 0;
    } else {
        wStatus = LOWORD(a.lParam);
        show(ANSWER_ACK);
    }
    if (fStillLocked == 1) {
        GlobalUnlock(hData);
        fStillLocked = 0;
    }
    if (!a.initiates)
        Release_Answered(LOWORD(a.lParam), HIWORD(a.lParam));
}

void data(HWND hWnd, WPARAM wParam, LPARAM lParam, DDE_SHOW_PROC show) {
    hDdeData = LOWORD(lParam);
    lpDdeData = static_cast<DDEDATA *>(GlobalLock(hDdeData));
    aItem = HIWORD(lParam);
    if (!Data_Block_Usable()) {
        // No room even for the flags word and format: nothing to show, and
        // nothing else will ever free it.
        if (lpDdeData)
            GlobalUnlock(hDdeData);
        lpDdeData = nullptr;
        GlobalFree(hDdeData);
        GlobalDeleteAtom(aItem);
        return;
    }
    Data_Received_From(wParam);
    Data_Answered(aItem);
    if (!fDoingQuery) {
        Copy_Data_To_Buffer();
        InvalidateRect(hWnd, nullptr, TRUE);
    }
    show(ANSWER_DATA);
}

// The answer goes out before the box, which may stay open a long time.
void terminate(HWND hWnd, WPARAM wParam, DDE_SHOW_PROC show) {
    Answer_Terminate(hWnd, wParam);
    show(ANSWER_TERMINATE);
}

void handle(HWND hWnd, const Answer &a, DDE_SHOW_PROC show) {
    switch (a.msg) {
    case WM_DDE_ACK: acknowledgement(a, show); break;
    case WM_DDE_DATA: data(hWnd, a.wParam, a.lParam, show); break;
    case WM_DDE_TERMINATE: terminate(hWnd, a.wParam, show); break;
    default: break;
    }
}

// An answer that is not taken: its atom and its data block were handed to
// the program, which releases them, so that dropped answers cannot use up
// the atoms and memory handles.
void drop(const Answer &a) {
    if (a.msg == WM_DDE_DATA)
        GlobalFree(LOWORD(a.lParam));
    if (a.msg == WM_DDE_ACK || a.msg == WM_DDE_DATA)
        GlobalDeleteAtom(HIWORD(a.lParam));
}

} // namespace

void Dde_Answer(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, DDE_SHOW_PROC show) {
    // The initiate's own answers are sent inside its send, before any of
    // their boxes is open; what a box's loop dispatches is posted.
    const bool initiates = msg == WM_DDE_ACK && openBoxes == 0 && Initiate_Being_Sent();
    if ((!initiates && !From_Server(wParam)) || waiting.size() >= MAX_WAITING) {
        drop(Answer{msg, wParam, lParam});
        return;
    }
    waiting.push_back(Answer{msg, wParam, lParam, initiates});
    while (openBoxes < MAX_OPEN_BOXES && !waiting.empty()) {
        const Answer next = waiting.front();
        waiting.pop_front();
        ++openBoxes;
        handle(hWnd, next, show);
        --openBoxes;
    }
}

void Forget_Answers() {
    waiting.clear();
    openBoxes = 0;
}
