// start_up_bare.cpp: one cold start of a bare Qt program, for start_up_cold.
//
// Creates the application, then times a window with one widget that paints
// the picture of the buffer view's first paint up to the end of that paint.
// Prints on standard output those nanoseconds, the monotonic clock at the
// end of the paint (ns) and the resident memory then, the window still
// standing (KiB).
#include "bench/shell/bare_qt_window.h"
#include "bench/shell/process_figures.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const long long before = Monotonic_Ns();
    long resident = -1;
    const long long ns = Bare_Qt_Start_To_First_Paint(true, &resident);
    std::printf("%lld %lld %ld\n", ns, before + ns, resident);
    return 0;
}
