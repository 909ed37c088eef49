// expose_wait.h: waiting, on X, until a window that a closed box stood over
// is shown again.
//
// Under a window manager the box's frame belongs to the manager, which takes
// it away in its own time after the box has gone. Until it has, a repaint of
// the window below is clipped by the frame; and a program that goes on
// without returning to its message loop (a request that waits) would leave
// the box's image on the screen. So the layer watches for the expose that
// the frame's removal brings and, before the program goes on, runs the event
// loop until it has come, for a moment at most.
#pragma once

namespace win16u {

struct Wnd;

// Watches the window, from now on, for the expose that shows it again.
// Only on X; elsewhere it does nothing.
void WatchForExpose(Wnd *w);
// Runs the event loop without user input until that expose has come, for
// at most a quarter of a second; returns at once when none is awaited.
void AwaitExpose(Wnd *w);

} // namespace win16u
