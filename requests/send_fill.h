// send_fill.h: the data to send, written into the current buffer by the
// OK of the send and put dialogs (codes 5 to 8).
#pragma once

#include "platform/win16.h"

// Writes the data chosen in the dialog (typed text, a repeated character or
// the start of a file) into the current buffer. Returns TRUE when the dialog
// goes on; FALSE when the input file could not be opened, in which case the
// error box was shown and the dialog has already ended with 0.
BOOL Fill_Send_Buffer(HWND hDlg);

// The most characters the manual fill takes: the dialog manager reads a
// text of at most 32,767 bytes with its NUL.
inline constexpr WORD MAX_FILL_TEXT = 32766;

// Lets the fill's edit field (131) hold MAX_FILL_TEXT characters; its
// default limit is lower. Called when a send or put dialog opens.
void Limit_Fill_Text(HWND hDlg);
