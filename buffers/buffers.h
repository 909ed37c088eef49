// buffers.h: the five data buffers and the current one.
#pragma once

#include "platform/win16.h"

// Creates the five buffers of 512 blanks; buffer 1 becomes current.
void alloc_bufs();
// Makes the next buffer current (1, 2, 3, 4, 5, 1, ...).
void switch_buf();
// Fills the current buffer with blanks.
void flush_buf();
// Whether buf_size, as the resize dialog read it, is a size a buffer can
// have (1 to 65535). If not, says so in a box and puts buf_size back to the
// current buffer's size.
BOOL buf_size_ok();
// Puts buf_size back to the current buffer's size: the resize does not run.
void keep_buf_size();
// Resizes the current buffer to buf_size, checked by buf_size_ok. The block
// may move: whatever holds its address must let go first. When the memory
// cannot be had, says so ("ALLOCATE"), keeps the old block and size and
// returns FALSE.
BOOL adjust_buf();
// Sets NUMLINES and the vertical scroll range and position of window hWnd
// for the current buffer's size and the client height (WM_SIZE passes its
// window: hWnd1 is not yet set when the first one arrives).
void set_vscroll_range_of(HWND hWnd);
// The same for the main window hWnd1, after a resize or a switch.
void set_vscroll_range();
// Resets the current buffer's received-entry set after a receive was shown.
void cleanup_buf();
// The resize dialog's branch of ParmDlgProc (command code 19).
BOOL Adjust_Dlg(HWND hWndDlg, UINT wMsgID, WPARAM wParam, LPARAM lParam);
