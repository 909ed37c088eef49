// start_up_bare.cpp: one cold start of a bare Qt program, for start_up_cold.
//
// Creates the application, then times a window with one widget that paints
// the picture of the buffer view's first paint up to the end of that paint,
// and prints the nanoseconds on standard output.
#include "bench/shell/bare_qt_window.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    std::printf("%lld\n", Bare_Qt_Start_To_First_Paint(true));
    return 0;
}
