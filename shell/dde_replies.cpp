// dde_replies.cpp: the main window's branches for the DDE server's answers
// (WM_DDE_ACK, WM_DDE_DATA, WM_DDE_TERMINATE). Each sets wType for its
// answer and shows it in the result box.
//
// A result box runs its own message loop, so an answer that arrives while
// one is open is handled at once and opens a box over it. So that a server
// sending a flood of answers cannot stack boxes without end (each one a
// nested loop on the stack), at most MAX_OPEN_BOXES are open at a time;
// later answers wait, in the order they came, until a box closes.
#include "shell/main_window.h"

#include "dde/dde.h"
#include "requests/requests.h"
#include "shell/request_state.h"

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
};

std::deque<Answer> waiting;
int openBoxes = 0;

// Decided before the box: a later answer handled while it is open may
// change wType.
void acknowledgement(WPARAM wParam, LPARAM lParam) {
    const bool initiate = fDoingInit != 0;
    hWndServer = wParam;
    if (initiate) {
        // The initiate's answer: its atoms are the server's, given to us.
        wType = 26;
        GlobalDeleteAtom(LOWORD(lParam));
        GlobalDeleteAtom(HIWORD(lParam));
        Show_Results();
        fDoingInit = 0;
    } else {
        wType = 27;
        wStatus = LOWORD(lParam);
        Show_Results();
    }
    if (fStillLocked == 1) {
        GlobalUnlock(hData);
        fStillLocked = 0;
    }
    if (!initiate)
        Release_Answered(LOWORD(lParam), HIWORD(lParam));
}

void data(HWND hWnd, LPARAM lParam) {
    wType = 30;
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
    if (!fDoingQuery) {
        Copy_Data_To_Buffer();
        InvalidateRect(hWnd, nullptr, TRUE);
    }
    Show_Results();
}

// The answer goes out before the box, which may stay open a long time.
void terminate(HWND hWnd, WPARAM wParam) {
    Answer_Terminate(hWnd, wParam);
    wType = 33;
    Show_Results();
}

void handle(HWND hWnd, const Answer &a) {
    switch (a.msg) {
    case WM_DDE_ACK: acknowledgement(a.wParam, a.lParam); break;
    case WM_DDE_DATA: data(hWnd, a.lParam); break;
    case WM_DDE_TERMINATE: terminate(hWnd, a.wParam); break;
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

void Dde_Answer(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!From_Conversation(wParam) || waiting.size() >= MAX_WAITING) {
        drop(Answer{msg, wParam, lParam});
        return;
    }
    waiting.push_back(Answer{msg, wParam, lParam});
    while (openBoxes < MAX_OPEN_BOXES && !waiting.empty()) {
        const Answer next = waiting.front();
        waiting.pop_front();
        ++openBoxes;
        handle(hWnd, next);
        --openBoxes;
    }
}

void Forget_Answers() {
    waiting.clear();
    openBoxes = 0;
}
