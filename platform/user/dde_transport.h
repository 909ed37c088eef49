// dde_transport.h: DDE messages between processes, over the D-Bus session bus.
//
// Every process with a top-level window owns the bus name
// org.tarnel.Dde.P<pid> on a session bus connection of its own (Qt's
// connection name "tarnel_dde") and exports the object /org/tarnel/Dde with
// the interface org.tarnel.Dde:
//
//   Initiate(q client, ay application, ay topic) -> (q server, ay application, ay topic)*
//       The called process sends WM_DDE_INITIATE to its own top-level
//       windows; every WM_DDE_ACK that one of them sends or posts back to
//       the client during that call is returned, one triple per ACK.
//   Post(q to, q from, q message, ay halves)
//       One posted DDE message; its two halves packed as dde_wire.h says; no reply.
//       While messages of the same peer wait in its line (below), it
//       joins them.
//   Hold(q to, q from, q message, ay halves, q hold, t deadline, t releaseBy)
//       A held post (platform/delivery.h): the message is taken in as a
//       post is, but into the peer's line, not the queue, under the number
//       hold; answered with an empty reply once it is held, with an error
//       when it is not. One that arrives after its deadline (the machine's
//       monotonic clock, in milliseconds) is not held; releaseBy must lie
//       between deadline and kMaxHoldMs from now; a peer holds at most
//       dde::kMaxHeldPerPeer, each number once.
//   Release(q hold)
//       The held message goes into the queue once nothing held of the same
//       peer stands before it in the line; answered then with an empty
//       reply, or with an error when it does not go (no such hold, past
//       releaseBy, or its window has gone).
//   Drop(q hold)
//       Drops the held message and what it carries; no reply. An unknown
//       number is ignored.
// A peer's line keeps its messages in the order posted: a held message and
// every message of that peer after it wait there until it is released or
// dropped. A held message whose releaseBy passes is dropped, and so is every
// held message of a peer that leaves the bus (what waited behind goes on).
//
// SendMessage(0xFFFF, WM_DDE_INITIATE, ...) calls Initiate on every other
// registered process in parallel, each with kInitiateTimeoutMs, and sends
// the ACKs they return to the client window before it returns. Windows of
// another process are local handles (the window table's remote entries);
// PostMessage of a DDE message to one goes out with Post, in order. A
// process that leaves the bus takes its remote handles with it, so a post
// to it then fails.
//
// What a message carries passes to the receiver once it is posted: the
// sender's references to its atoms are deleted, an ADVISE options block and
// a DATA or POKE block with fRelease set are freed (unless locked), and a
// command block that returns in an ACK is freed in the process that returns
// it. The receiver gets atoms and blocks of its own.
//
// Nothing that arrives is trusted: a call of the wrong form, for a window
// that is not there, with a block over dde::kMaxWireBlock or whose size does
// not match, or that finds the queue (kMaxQueuedFromPeers) or the memory
// full, is dropped with one line on standard error (at most
// kDropLinesPerSecond a second; the rest are counted in the next line).
// Names are cut to the atom limit.
//
// A process joins the bus when it first needs it or once its first frame is
// painted (WantDdeTransport), whichever comes first: a broadcast
// WM_DDE_INITIATE and OnSessionBus() join at once, so the program's own
// initiate always goes out on the bus and a server can check that it is
// found before it says so.
//
// Without a session bus (DBUS_SESSION_BUS_ADDRESS unset and no
// $XDG_RUNTIME_DIR/bus) nothing starts: the process runs, and its initiate
// reaches only its own windows.
#pragma once

#include <cstddef>

namespace win16u {

inline constexpr int kInitiateTimeoutMs = 3000;
inline constexpr size_t kMaxQueuedFromPeers = 10000;
inline constexpr int kDropLinesPerSecond = 10;
// A process with a display joins at the latest this long after its first
// top-level window is made.
inline constexpr int kJoinWithinMs = 1000;

// Joins the bus once, at once (the first top-level window of a process
// without a display, or when the process needs the bus).
void StartDdeTransport();

// A top-level window has been made. Without a display the process joins at
// once; with one it joins once a top-level window's first frame has been
// painted, when its loop first waits while no top-level window is shown, or
// kJoinWithinMs after the window was made, so that connecting to the bus
// does not hold back the first picture.
void WantDdeTransport();

// The end of a top-level window's paint: joins the bus just after it.
void DdeTransportAfterPaint();

// The loop is about to wait: joins if a join is due and no shown window is
// still to be painted first.
void DdeTransportWhenIdle();

// Joins now if a join is due (the process sends or asks for DDE before its
// first frame).
void EnsureDdeTransport();

// Whether this process is on the bus.
bool DdeTransportRunning();

// Returns once every post made so far has reached the bus (GetMessage calls
// it before it returns FALSE, so a program's last posts are not lost when
// it exits).
void FlushDdeTransport();

} // namespace win16u
