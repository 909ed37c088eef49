// command_line.cpp: reading the program's command line.
#include "shell/command_line.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns the command line into ProgramOptions or an exit status. Split cuts the line into
// arguments, and Read_Command_Line goes through them from left to right, stopping at the first
// error or help request. A record file name is copied into the options only after its checks have
// passed.
const char kUsage[] = "Usage: tarnel [--record FILE]\n"
                      "  --record FILE  record every data queue request run from the menu in\n"
                      "                 FILE (created anew) as a batch variation, so that\n"
                      "                 \"tarnel-batch FILE LOG\" replays the session\n"
                      "  --help         show this and end\n"
                      "  --version      show the version and end (given alone)\n";

// The arguments of the line: blanks and tabs separate them; double quotes
// enclose blanks, and two of them inside quotes stand for one.
std::vector<std::string> Split(LPCSTR line) {
    std::vector<std::string> args;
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
        // Blanks end an argument only outside quotes; a quote left open runs to the end of the
        // line.
        for (; *p != '\0' && (quoted || (*p != ' ' && *p != '\t')); ++p) {
            if (*p != '"') {
                arg += *p;
            } else if (quoted && p[1] == '"') {
                // Inside quotes a doubled quote gives one: "a ""b"" c" becomes a "b" c.
                arg += '"';
                ++p;
            } else {
                quoted = !quoted;
            }
        }
        // An argument written as "" is kept as an empty string, so an empty file name can be
        // reported below.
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
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::string file;
        if (arg == "--record") {
            // A following argument that begins with "--" is taken for an option, so such a file
            // name must be given as --record=FILE.
            if (i + 1 == args.size() || args[i + 1].rfind("--", 0) == 0) {
                return Usage_Error("--record needs the name of a file");
            }
            file = args[++i];
        } else if (arg.rfind("--record=", 0) == 0) {
            // 9 is the length of "--record=".
            file = arg.substr(9);
        } else {
            return Usage_Error("unknown argument \"" + arg + "\"");
        }
        if (recording) {
            return Usage_Error("--record is given twice");
        }
        if (file.empty()) {
            return Usage_Error("the record file name is empty");
        }
        // The name must leave room for the closing NUL, which the strcpy below relies on.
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
    return -1;
}
