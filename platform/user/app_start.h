// app_start.h: starting the window system of the process.
#pragma once

#include "platform/win16.h"

namespace win16u {

// The instance handle of the program.
constexpr HINSTANCE kProgramInstance = 0x0100;

// Creates the application object once. Qt sets the process locale from the
// environment; times and numbers are then put back to the "C" locale, so
// that strftime gives English names and numbers keep a '.'.
void StartWindowSystem(int &argc, char **argv);

} // namespace win16u
