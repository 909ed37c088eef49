// first_paint_timer.cpp: WinMain up to the end of the main window's first paint.
#include "bench/shell/first_paint_timer.h"

#include "bench/shell/process_figures.h"
#include "platform/testhooks.h"
#include "state/request_state.h"

std::chrono::steady_clock::duration Time_To_First_Paint(HINSTANCE hInstance, HINSTANCE hPrev,
                                                        long *residentKiB) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point end{};
    // The callback is the first thing the loop runs: the window stands,
    // shown, and its first paint is still to come.
    win16test::PostCallback([&end, residentKiB] {
        win16test::RecordPaints(hWnd1, true);
        while (win16test::Paints(hWnd1).empty()) {
            win16test::ProcessPending();
        }
        end = Clock::now();
        if (residentKiB)
            *residentKiB = Resident_KiB();
        DestroyWindow(hWnd1);
    });
    char cmdLine[] = "";
    const Clock::time_point start = Clock::now();
    WinMain(hInstance, hPrev, cmdLine, SW_SHOWNORMAL);
    if (end == Clock::time_point{}) {
        return Clock::duration(-1);
    }
    return end - start;
}
