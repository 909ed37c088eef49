// start_up_tarnel.cpp: one cold start of the program, for start_up_cold.
//
// Starts the layer as the program's own main() does, then times WinMain up
// to the end of the main window's first paint and ends the program through
// its window. Prints on standard output those nanoseconds, the monotonic
// clock at the end of the paint (ns) and the resident memory then, the
// window still standing (KiB).
#include "bench/shell/first_paint_timer.h"
#include "bench/shell/process_figures.h"
#include "platform/resource.h"
#include "platform/testhooks.h"
#include "shell/main_window.h"
#include "state/request_state.h"

#include <chrono>
#include <cstdio>

int main() {
    HINSTANCE hInstance = win16test::StartForTests(AppResources());
    const long long before = Monotonic_Ns();
    long resident = -1;
    const auto elapsed = Time_To_First_Paint(hInstance, 0, &resident);
    if (elapsed.count() < 0) {
        std::fprintf(stderr, "start_up_tarnel: the main window was never painted\n");
        return 1;
    }
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    std::printf("%lld %lld %ld\n", ns, before + ns, resident);
    return 0;
}
