// delivery.h: posting a message and learning whether it arrived.
//
// PostMessage to a window of another process returns once the message is on
// its way; whether that process took it into its queue is known only later.
// A poster that must know (a server that takes an entry off its queue only
// once its client has it) posts with PostMessageReported and is told.
#pragma once

#include "win16.h"

// The receiving process must take a reported post into its queue within
// this many milliseconds of the post (by the machine's monotonic clock); one
// that arrives later is dropped there, so that a report of "not delivered"
// is never followed by the message after all.
inline constexpr int kDeliveryWithinMs = 8000;

// Posts as PostMessage does; FALSE when that fails at once (nothing was
// posted and no report follows). Otherwise exactly one message uReport is
// posted to hWndNotify later, with wParam = tag and lParam = 1 when the
// message reached the queue of the window's process, or 0 when it did not
// and never will: that process has gone, has no DDE object, dropped the
// message, or did not take it within kDeliveryWithinMs. For a window of this
// process the report is posted at once. From the main thread only.
BOOL PostMessageReported(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, HWND hWndNotify,
                         UINT uReport, WPARAM tag);

// The window as a text for messages: "window 5 of :1.42" (its handle in
// its own process and the bus name of that process) for a window of another
// process, "window 5" for one of this process. Copies at most size - 1
// characters and a NUL; returns the length copied.
int DescribeWindow(HWND hWnd, char *lpBuffer, int size);
