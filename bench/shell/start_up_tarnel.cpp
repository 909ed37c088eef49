// start_up_tarnel.cpp: one cold start of the program, for start_up_cold.
//
// Starts the layer as the program's own main() does, then times WinMain up
// to the end of the main window's first paint, prints the nanoseconds on
// standard output and ends the program through its window.
#include "platform/resource.h"
#include "platform/testhooks.h"
#include "shell/main_window.h"
#include "shell/request_state.h"

#include <chrono>
#include <cstdio>

int main() {
    using Clock = std::chrono::steady_clock;
    HINSTANCE hInstance = win16test::StartForTests(AppResources());
    Clock::time_point end{};
    // The callback is the first thing the loop runs: the window stands,
    // shown, and its first paint is still to come.
    win16test::PostCallback([&end] {
        win16test::RecordPaints(hWnd1, true);
        while (win16test::Paints(hWnd1).empty()) {
            win16test::ProcessPending();
        }
        end = Clock::now();
        DestroyWindow(hWnd1);
    });
    char cmdLine[] = "";
    Clock::time_point start = Clock::now();
    WinMain(hInstance, 0, cmdLine, SW_SHOWNORMAL);
    if (end == Clock::time_point{}) {
        std::fprintf(stderr, "start_up_tarnel: the main window was never painted\n");
        return 1;
    }
    std::printf(
        "%lld\n",
        (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count());
    return 0;
}
