// main.cpp: the program's entry point. Starts the window system, registers
// the program's resources and runs its WinMain.
#include "platform/resource.h"
#include "platform/user/app_start.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    // --version prints the program's version resource and needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        const ResourceTable *table = AppResources();
        std::printf("%s\n", table && table->version ? table->version : "unknown version");
        return 0;
    }
    win16u::StartWindowSystem(argc, argv);
    RegisterResources(win16u::kProgramInstance, AppResources());
    // The program takes no command-line arguments.
    char cmdLine[1] = {0};
    return WinMain(win16u::kProgramInstance, 0, cmdLine, SW_SHOWNORMAL);
}
