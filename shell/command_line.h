// command_line.h: the program's command line.
//
//   tarnel [--record FILE]
//     --record FILE  records every data queue request run from the menu in
//                    FILE (created anew) as a batch variation, so that
//                    "tarnel-batch FILE LOG" replays the session
//     --help         shows this and ends
//     --version      (main(), before the window system) shows the version
//
// The line is WinMain's: Windows-1252 text, arguments separated by blanks,
// an argument in double quotes may hold blanks, and two double quotes in it
// stand for one.
#pragma once

#include "shell/request_state.h"

struct ProgramOptions {
    char Record_File[FILE_NAME_SIZE] = {}; // empty: no recording
};

// Reads lpszCmdLine into options. Returns -1 when the program is to go on,
// otherwise the exit status: 0 after --help, 2 for a usage error (told on
// standard error).
int16_t Read_Command_Line(LPCSTR lpszCmdLine, ProgramOptions &options);
