// requests.h: request execution and result display.
#pragma once

#include "platform/win16.h"

// Issues the request of command code cmd; returns the library's return code,
// 0 for the DDE codes and 999 for a code that names no request.
int16_t Run_Command(int16_t cmd);
// Room given to the library for a received entry: the "Buffer Length" of
// the receive dialog (RcvBufLength), cut to the current buffer.
DWORD Receive_Room();
// Shows the result of the last request for the command code in wType.
void Show_Results();
// Shows a DDE server's answer of kind `answer` (a DdeAnswer) in the same
// box. wType stays the code of the command the user chose: an answer may
// come while that command's dialog or result box is open.
void Show_Dde_Answer(WORD answer);
// Splits the current buffer's sender information into the display fields.
void MoveSenderInfo();
// Ends, with the library, every receive request that would complete into
// the current buffer's block: called before the block is resized, since it
// may move. The library ends them quietly: a put's deferred error stays for
// the user's next request and the host's last message stays. Returns how
// many it ended, or -1 when it could not (the block must not move then).
int16_t Cancel_Buffer_Requests();

// The window handle that Run_Command passes to the data queue library and
// as the sender of DDE messages: 0 when Send_Null_Win is set, else hWnd1.
HWND Request_Window_Handle();
