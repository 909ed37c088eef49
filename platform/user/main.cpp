// main.cpp: the program's entry point. Starts the window system, registers
// the program's resources and runs its WinMain.
#include "platform/resource.h"
#include "platform/user/app_start.h"

int main(int argc, char **argv) {
    win16u::StartWindowSystem(argc, argv);
    RegisterResources(win16u::kProgramInstance, AppResources());
    // The program takes no command-line arguments.
    char cmdLine[1] = {0};
    return WinMain(win16u::kProgramInstance, 0, cmdLine, SW_SHOWNORMAL);
}
