// command_line.cpp: reading the program's command line.
#include "shell/command_line.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns the command line into ProgramOptions or into an exit status. Split first cuts the line
// into arguments and removes the quoting; Read_Command_Line then judges them from left to right
// and stops at the first error or --help. A record file name is stored as soon as it passes its
// checks, so a later argument can still end the run with options already filled: the options count
// only when -1 is returned.
const char kUsage[] =
    "Usage: tarnel [--record FILE] [-platform NAME] [-display DISPLAY]\n"
    "       tarnel --help | --version\n"
    "\n"
    "Options:\n"
    "  --record FILE     record every data queue request of the session (from the\n"
    "                    menu, Get Variation and batch runs) in FILE (created anew)\n"
    "                    as batch variations, so that \"tarnel-batch FILE LOG\"\n"
    "                    replays the session\n"
    "  -platform NAME    the window system platform to use (xcb, offscreen, ...)\n"
    "  -display DISPLAY  the X display to open\n"
    "  --help            show this and end\n"
    "  --version         show the version and end (given alone)\n"
    "\n"
    "No other argument is taken; Qt's other options (-qwindowtitle, -style, ...)\n"
    "are refused. Exit status: 0, or 1 when the display or the record file cannot\n"
    "be opened, 2 for a usage error.\n";

// The arguments of the line: blanks and tabs separate them; double quotes
// enclose blanks, and two of them inside quotes stand for one.
std::vector<std::string> Split(LPCSTR line) {
    std::vector<std::string> args;
    // A null line is read as an empty one and yields no arguments.
    const char *p = line != nullptr ? line : "";
    for (;;) {
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
        if (*p == '\0') {
            return args;
        }
        std::string arg;
        bool quoted = false;
        for (; *p != '\0' && (quoted || (*p != ' ' && *p != '\t')); ++p) {
            if (*p != '"') {
                arg += *p;
            } else if (quoted && p[1] == '"') {
                // Inside quotes a doubled quote gives one and both are passed over: "a""b" becomes
                // a"b.
                arg += '"';
                ++p;
            } else {
                // The quote itself is dropped and may stand within a word: a"b c"d becomes ab cd.
                // A quote left open takes in the rest of the line.
                quoted = !quoted;
            }
        }
        // An argument written as "" is added although it is empty, so an empty file name can reach
        // the check in Read_Command_Line.
        args.push_back(arg);
    }
}

int16_t Usage_Error(const std::string &why) {
    std::fprintf(stderr, "tarnel: %s\n%s", why.c_str(), kUsage);
    return 2;
}

} // namespace

int16_t Read_Command_Line(LPCSTR lpszCmdLine, ProgramOptions &options) {
    const std::vector<std::string> args = Split(lpszCmdLine);
    bool recording = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // main() of the layer keeps these, with their names, for the window
        // system: one that reaches here lacks its name.
        if (arg == "-platform" || arg == "-display") {
            return Usage_Error(arg + " needs a name");
        }
        if (arg != "--record") {
            return Usage_Error("unknown argument \"" + arg + "\"");
        }
        // A next argument starting with "--" means the name was left out: "--record --help" is an
        // error, while "--record ./--help" names a file.
        if (i + 1 == args.size() || args[i + 1].rfind("--", 0) == 0) {
            return Usage_Error("--record needs the name of a file");
        }
        const std::string file = args[++i];
        if (recording) {
            return Usage_Error("--record is given twice");
        }
        if (file.empty()) {
            return Usage_Error("the record file name is empty");
        }
        // The strcpy below also writes the closing NUL, so a name of FILE_NAME_SIZE characters is
        // already one too long for Record_File.
        if (file.size() >= FILE_NAME_SIZE) {
            return Usage_Error("the record file name is longer than " +
                               std::to_string(FILE_NAME_SIZE - 1) + " characters");
        }
        if (file.find('\0') != std::string::npos) {
            return Usage_Error("the record file name holds a NUL");
        }
        std::strcpy(options.Record_File, file.c_str());
        recording = true;
    }
    // 0 is taken by --help, so going on needs a value that is no exit status.
    return -1;
}

int16_t PASCAL CheckCommandLine(LPCSTR lpszCmdLine) {
    ProgramOptions options;
    return Read_Command_Line(lpszCmdLine, options);
}
