// send_fill.h: the data to send, written into the current buffer by the
// OK of the send and put dialogs (codes 5 to 8).
#pragma once

#include "platform/win16.h"

// Writes the data chosen in the dialog (typed text, a repeated character or
// the start of a file) into the current buffer. Returns TRUE when the dialog
// goes on; FALSE when the input file could not be opened, in which case the
// error box was shown and the dialog has already ended with 0.
BOOL Fill_Send_Buffer(HWND hDlg);
