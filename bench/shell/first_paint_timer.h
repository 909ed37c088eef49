// first_paint_timer.h: WinMain up to the end of the main window's first paint.
#pragma once

#include "platform/win16.h"

#include <chrono>

// Runs WinMain, ends the program through its window as soon as the first
// paint is done, and returns the time from WinMain's start to the end of
// that paint; a negative duration if the window was never painted. With
// residentKiB, stores there the process's resident memory just after that
// paint, the window still standing.
std::chrono::steady_clock::duration Time_To_First_Paint(HINSTANCE hInstance, HINSTANCE hPrev,
                                                        long *residentKiB = nullptr);
