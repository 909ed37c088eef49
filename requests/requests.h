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
// Splits the current buffer's sender information into the display fields.
void MoveSenderInfo();
// Cancels, with the library, every receive request still pending on data
// buffer `buffer` (1 to 5): called before that buffer's block is resized,
// since the library would otherwise complete the request into the old block.
void Cancel_Buffer_Requests(WORD buffer);

// The window handle that Run_Command passes to the data queue library and
// as the sender of DDE messages: 0 when Send_Null_Win is set, else hWnd1.
HWND Request_Window_Handle();
