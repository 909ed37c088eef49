// command_line.h: the program's command line.
//
//   tarnel [--record FILE] [-platform NAME] [-display DISPLAY]
//     --record FILE  records every data queue request the session runs (from
//                    the menu, Get Variation and batch runs) in FILE
//                    (created anew) as batch variations, so that
//                    "tarnel-batch FILE LOG" replays the session
//     -platform, -display  the window system's: main() of the layer hands
//                    them to it, so they never reach this line
//     --help         shows the usage and ends
//     --version      (main(), before the window system) shows the version
// No other argument is taken, Qt's own options neither: the main window's
// caption, place and size are the program's.
//
// The line is WinMain's: Windows-1252 text, arguments separated by blanks,
// an argument in double quotes may hold blanks, and two double quotes in it
// stand for one.
#pragma once

#include "state/request_state.h"

struct ProgramOptions {
    char Record_File[FILE_NAME_SIZE] = {}; // empty: no recording
};

// Reads lpszCmdLine into options. Returns -1 when the program is to go on,
// otherwise the exit status: 0 after --help (the usage on standard output),
// 2 for a usage error (why, and the usage, on standard error).
int16_t Read_Command_Line(LPCSTR lpszCmdLine, ProgramOptions &options);
