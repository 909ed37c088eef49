// delivery.h: posting a message that its receiver holds aside until the
// poster says whether it goes into the window's queue.
//
// PostMessage to a window of another process returns once the message is on
// its way; whether that process took it is known only later. A poster that
// must hand something over exactly once (a server that takes an entry off its
// queue only for a client that has it, and only if no one else took it
// meanwhile) does it in two steps:
//   1. PostMessageHeld: the receiving process takes the message in, but not
//      into its queue: it holds it, and the poster is told (HM_HELD).
//   2. ReleaseHeldMessage: the held message goes into the window's queue and
//      the poster is told once it is there (HM_RELEASED); or
//      DropHeldMessage: it is dropped there, with the atoms and blocks it
//      carries, and never reaches the window.
// What the poster posts to that process after a held message (plain posts
// and other held ones) waits there behind it, so the process's windows get
// everything in the order it was posted. A held message that is not released
// by its deadline is dropped, and so is every held message of a poster that
// leaves the bus. Only windows of other processes: for any other handle
// PostMessageHeld fails. From the main thread only.
#pragma once

#include "win16.h"

// The receiving process must take a held post in within this many
// milliseconds of the post (by the machine's monotonic clock); one that
// arrives later is dropped there, so that HM_NOT_HELD is never followed by
// the message after all.
inline constexpr DWORD kDeliveryWithinMs = 8000;
// The longest a message may be held (holdMs); the receiver refuses longer.
inline constexpr DWORD kMaxHoldMs = 60000;

// lParam of a report (wParam: the hold).
#define HM_NOT_HELD 0     /* not held, and never will be: as if it was never posted */
#define HM_HELD 1         /* held: release or drop it */
#define HM_RELEASED 2     /* in the window's queue */
#define HM_NOT_RELEASED 3 /* not in the queue, and never will be (dropped there, or gone) */

// Posts uMsg to a window of another process to be held there, as PostMessage
// would post it (what the message carries passes to the receiver at once).
// holdMs: from now until the receiver drops it unless it is released, from
// kDeliveryWithinMs to kMaxHoldMs. Returns the hold (nonzero), or 0 when the
// post fails at once (nothing was posted, no report follows). Otherwise
// exactly one report uReport is posted to hWndNotify, with wParam = the hold
// and lParam HM_HELD, or HM_NOT_HELD (that process has gone, has no DDE
// object, refused the message, or did not take it within kDeliveryWithinMs).
WORD PostMessageHeld(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, DWORD holdMs,
                     HWND hWndNotify, UINT uReport);
// After HM_HELD: releases the message. TRUE: exactly one more report follows,
// HM_RELEASED or HM_NOT_RELEASED; it comes once the receiver has answered,
// however long that takes (a receiver stopped past the deadline refuses once
// it runs again; one that ends is reported at once). FALSE: the hold is not
// held any more (its deadline has passed, or it ended): it is dropped, and no
// report follows.
BOOL ReleaseHeldMessage(WORD hold);
// Drops a held message (or one whose HM_HELD has not come yet); no report
// follows. FALSE if there is no such hold, or its release is under way.
BOOL DropHeldMessage(WORD hold);
// Milliseconds until the receiver drops the held message unless it is
// released; 0 when there is no such hold or its deadline has passed.
DWORD HeldTimeLeft(WORD hold);

// The window as a text for messages: "window 5 of :1.42" (its handle in
// its own process and the bus name of that process) for a window of another
// process, "window 5" for one of this process. Copies at most size - 1
// characters and a NUL; returns the length copied.
int DescribeWindow(HWND hWnd, char *lpBuffer, int size);
