// main.cpp: the program's entry point. Reads the command line, starts the
// window system, registers the program's resources and runs its WinMain.
//
// Of the arguments, only "-platform NAME" and "-display NAME" go to the
// window system (Qt), which a desktop may pass; every other argument, Qt's
// own options included, is the program's. The program's arguments become
// one command line of Windows-1252 text: arguments separated by a blank;
// one that is empty or holds a blank, a tab or a double quote is enclosed
// in double quotes, with each double quote in it doubled. An argument that
// Windows-1252 cannot hold is refused before the program starts (exit
// status 2): a changed file name would name another file. The program's
// CheckCommandLine reads the line before any display is opened, so its
// help and its usage errors work without one; a display that cannot be
// opened then ends the process with status 1 and a line that says so.
#include "platform/kernel/codepage.h"
#include "platform/resource.h"
#include "platform/user/app_start.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool Command_Line(const char *program, const std::vector<char *> &args, std::string &line) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string utf8 = args[i];
        const std::string ansi = win16::Utf8ToAnsi(utf8);
        if (win16::AnsiToUtf8(ansi) != utf8) {
            std::fprintf(stderr,
                         "%s: the argument \"%s\" holds characters that Windows-1252 cannot "
                         "represent\n",
                         program, utf8.c_str());
            return false;
        }
        if (i > 0) {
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

// The window system's options: a name must follow, which is not an option.
bool Window_System_Option(int argc, char **argv, int i) {
    return (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "-display") == 0) &&
           i + 1 < argc && argv[i + 1][0] != '-';
}

} // namespace

int main(int argc, char **argv) {
    // --version prints the program's version resource and needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        const ResourceTable *table = AppResources();
        std::printf("%s\n", table && table->version ? table->version : "unknown version");
        return 0;
    }
    // Qt keeps the arguments it is given for as long as it runs.
    static std::vector<char *> windowSystemArgs{argv[0]};
    std::vector<char *> programArgs;
    for (int i = 1; i < argc; ++i) {
        if (Window_System_Option(argc, argv, i)) {
            windowSystemArgs.push_back(argv[i]);
            windowSystemArgs.push_back(argv[++i]);
        } else {
            programArgs.push_back(argv[i]);
        }
    }
    windowSystemArgs.push_back(nullptr);
    std::string line;
    if (!Command_Line(argv[0], programArgs, line)) {
        return 2;
    }
    if (const int16_t status = CheckCommandLine(line.c_str()); status >= 0) {
        return status;
    }
    static int windowSystemArgc = static_cast<int>(windowSystemArgs.size()) - 1;
    win16u::StartWindowSystem(windowSystemArgc, windowSystemArgs.data());
    RegisterResources(win16u::kProgramInstance, AppResources());
    std::vector<char> cmdLine(line.begin(), line.end());
    cmdLine.push_back('\0');
    return WinMain(win16u::kProgramInstance, 0, cmdLine.data(), SW_SHOWNORMAL);
}
