// dde.h: the program's side of the DDE conversation with one server.
//
// The pieces that the dialogs, Run_Command, Show_Results and the main window
// procedure call: the blocks built for the server, the messages sent, what
// the answers hand back and the result texts. Everything works on the DDE
// fields of the request state; one server at a time, in hWndServer.
#pragma once

#include "platform/win16.h"

// ---------------------------------------------------------------------------
// Blocks built when a DDE dialog is closed with OK. Each allocates a new
// block (moveable, zero-filled, shareable for DDE) and fills it. When
// GlobalAlloc fails they show a message box saying so, return FALSE and
// change nothing.
// ---------------------------------------------------------------------------
// hDdeAdvise: DDEADVISE with fAckReq and cfFormat; left unlocked.
BOOL Make_Advise_Block(BOOL ackReq, WORD cfFormat);
// hCommands: 1024 bytes, the characters of `commands` (at most 1023) from
// byte 0, the rest zero; left unlocked.
BOOL Make_Command_Block(LPCSTR commands);
// hData: DDEPOKE with fRelease at bit 13, cfFormat, the text and a NUL.
// With leaveLocked the block is also discardable, stays locked (lpData) and
// fStillLocked becomes 1, until the next acknowledgement.
BOOL Make_Poke_Block(BOOL release, WORD cfFormat, LPCSTR text, BOOL leaveLocked);

// The OK branch of the DDE dialogs (codes 26 to 32, parm_dlg_dde.cpp): reads
// the dialog of command code `code` into the DDE fields. FALSE when the
// block for the server could not be allocated, and the dialog has ended
// with 0.
BOOL Store_Dde_Parms(HWND hDlg, WORD code);

// ---------------------------------------------------------------------------
// Messages sent by Run_Command (codes 26 to 33); `from` is the sender's
// window. Each returns 0: the outcome comes with the server's answer. A
// command other than the initiate while no server has answered yet sends
// nothing and says so in a message box; so does a failed GlobalAddAtom or
// post, which changes no state.
// ---------------------------------------------------------------------------
// 26: WM_DDE_INITIATE with the atoms of App_Name and Tpc_Name to every
// top-level window; the answers arrive before it returns.
int16_t Dde_Initiate(HWND from);
// The Request dialog's "Issuing QRYDTAQ" box: whether the next request asks
// for a queue's attributes. fDoingQuery is set only once that request has
// gone out.
void Ask_Query(BOOL checked);
// 27, 28, 31, 32: `msg` with `low` and the atom of Net_Name to hWndServer;
// an unadvise of an empty name sends atom 0, which means every item.
int16_t Dde_Post_Item(HWND from, UINT msg, WORD low);
// 29: WM_DDE_EXECUTE with the command block hCommands.
int16_t Dde_Execute(HWND from);
// 30: WM_DDE_ACK for Net_Name, positive, with the reserved bits and fBusy
// of the last acknowledgement received.
int16_t Dde_Acknowledge(HWND from);
// 33: WM_DDE_TERMINATE.
int16_t Dde_Terminate(HWND from);

// ---------------------------------------------------------------------------
// Answers of the server (the main window procedure)
// ---------------------------------------------------------------------------
// Whether the initiate is being sent now. Its own answers come inside the
// send, from any window that serves (each may become the server); what a
// result box's loop dispatches meanwhile, even inside the send, is not one
// of them.
BOOL Initiate_Being_Sent();
// Whether window `from` is the server's: outside the initiate's own
// answers only the server speaks for the conversation, and another window
// cannot take it over or answer for the server.
BOOL From_Server(HWND from);
// An acknowledgement other than the initiate's own, with its status word
// and high word: releases what it hands back (the command block of an
// execute, or the item atom) and the advise or poke block it answers, when
// that stays with the program.
void Release_Answered(WORD status, WORD returned);
// A data message for `item` has come: it answers the oldest request of
// that item still waiting (a positive answer to a request is its data).
void Data_Answered(ATOM item);
// A terminate from window `server` to the program's window `from`: answers
// it with a terminate when the server started it. Each terminate the
// program posted (its own, or such an answer) takes one terminate of the
// server as its answer, which is not answered, so no exchange of
// terminates follows however many cross.
void Answer_Terminate(HWND from, HWND server);
// Forgets the blocks and the terminate awaiting an answer (a new main window).
void Forget_Conversation();

// The main window's branches for WM_DDE_ACK, WM_DDE_DATA and
// WM_DDE_TERMINATE (dde_replies.cpp): each answer is shown with `show`, under
// the answer's own code, as it comes, or once a box closes when too many are
// open. `show` opens the result box (the main window's Show_Dde_Answer).
typedef void (*DDE_SHOW_PROC)(WORD code);
void Dde_Answer(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, DDE_SHOW_PROC show);
// Forgets answers still waiting (a new main window).
void Forget_Answers();

// Data received (WM_DDE_DATA, in hDdeData, lpDdeData and aItem) from
// window `from`. A block from a window of this process is shared with its
// sender, who keeps it unless fRelease is set; one from another process is
// the program's own copy (the layer made it), freed whatever fRelease says.
void Data_Received_From(HWND from);
// Whether
// its block is locked and holds at least the 4-byte header; a block that
// does not is not taken.
BOOL Data_Block_Usable();
// Copies the value, bounded by its block, into the start of the current
// buffer up to its first NUL and at most buf_size bytes.
void Copy_Data_To_Buffer();

// Formats the result text of a DDE answer of kind `answer` (a DdeAnswer of
// state/command_table.h) into OutputString; for data also reads and
// releases its item atom and unlocks and, when it is the program's, frees
// its block. Returns false for any other value.
bool Format_Dde_Result(WORD answer);
