// main.cpp: the program's entry point. Starts the window system, registers
// the program's resources and runs its WinMain.
//
// WinMain gets the arguments that Qt leaves (after its own, such as
// -platform) as one command line of Windows-1252 text: arguments separated
// by a blank; one that is empty or holds a blank, a tab or a double quote is
// enclosed in double quotes, with each double quote in it doubled. An
// argument that Windows-1252 cannot hold is refused before the program
// starts (exit status 2): a changed file name would name another file.
#include "platform/kernel/codepage.h"
#include "platform/resource.h"
#include "platform/user/app_start.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool Command_Line(int argc, char **argv, std::string &line) {
    for (int i = 1; i < argc; ++i) {
        const std::string utf8 = argv[i];
        const std::string ansi = win16::Utf8ToAnsi(utf8);
        if (win16::AnsiToUtf8(ansi) != utf8) {
            std::fprintf(stderr,
                         "%s: the argument \"%s\" holds characters that Windows-1252 cannot "
                         "represent\n",
                         argv[0], utf8.c_str());
            return false;
        }
        if (i > 1) {
            line += ' ';
        }
        if (!ansi.empty() && ansi.find_first_of(" \t\"") == std::string::npos) {
            line += ansi;
            continue;
        }
        line += '"';
        for (char c : ansi) {
            line += c == '"' ? std::string("\"\"") : std::string(1, c);
        }
        line += '"';
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    // --version prints the program's version resource and needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        const ResourceTable *table = AppResources();
        std::printf("%s\n", table && table->version ? table->version : "unknown version");
        return 0;
    }
    win16u::StartWindowSystem(argc, argv);
    RegisterResources(win16u::kProgramInstance, AppResources());
    std::string line;
    if (!Command_Line(argc, argv, line)) {
        return 2;
    }
    std::vector<char> cmdLine(line.begin(), line.end());
    cmdLine.push_back('\0');
    return WinMain(win16u::kProgramInstance, 0, cmdLine.data(), SW_SHOWNORMAL);
}
