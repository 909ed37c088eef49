// app_start.h: starting the window system of the process.
#pragma once

#include "platform/win16.h"

namespace win16u {

// The instance handle of the program.
constexpr HINSTANCE kProgramInstance = 0x0100;

// Creates the application object once. Qt sets the process locale from the
// environment; times and numbers are then put back to the "C" locale, so
// that strftime gives English names and numbers keep a '.'. When the
// display cannot be opened (no X server, DISPLAY not set, a platform that
// does not start), Qt's warnings are shown, then "PROGRAM: cannot open the
// display ..." (PROGRAM: argv[0] without its folder), and the process ends
// with status 1 without returning.
void StartWindowSystem(int &argc, char **argv);

// Starts the process without a display, for a program that has no window on
// screen but runs a message loop (a DDE server): windows are made without
// widgets and receive messages only. Needs no X server or other display.
void StartWithoutDisplay(int &argc, char **argv);

// Whether the process has the window system (false without a display).
bool HasDisplay();

} // namespace win16u
