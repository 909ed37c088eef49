// view_bench.cpp: the cost of painting the buffer view and of starting up.
//
//   BM_FullPaint/512, BM_FullPaint/65535   a full paint of the view: the same
//                                           for a small and a large buffer,
//                                           since only visible lines are drawn
//   BM_LineScroll                           a line down and a line up, shown
//   BM_StartToFirstPaint/Tarnel            WinMain to the end of its first paint
//   BM_StartToFirstPaint/BareQt            a plain Qt window with one painted widget
#include "bench/shell/bare_qt_window.h"
#include "bench/shell/first_paint_timer.h"
#include "buffers/buffers.h"
#include "platform/testhooks.h"
#include "shell/main_window.h"
#include "state/request_state.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

HINSTANCE Start() {
    static HINSTANCE hInstance = win16test::StartForTests(AppResources());
    return hInstance;
}

void Free_Buffers() {
    for (HGLOBAL h : {hBuf1, hBuf2, hBuf3, hBuf4, hBuf5}) {
        while (GlobalFlags(h) & GMEM_LOCKCOUNT) {
            GlobalUnlock(h);
        }
        GlobalFree(h);
    }
}

// The main window over a buffer of `size` bytes, shown at 629 x 259.
bool Open_View(WORD size) {
    HINSTANCE hInstance = Start();
    ResetRequestState();
    hInst = hInstance;
    WNDCLASS wc{};
    if (!GetClassInfo(hInstance, TARNEL_CLASS_NAME, &wc)) {
        Register_Main_Class(hInstance);
    }
    Create_Main_Window(hInstance);
    ShowWindow(hWnd1, SW_SHOWNORMAL);
    win16test::ProcessPending();

    buf_size = size;
    adjust_buf();
    win16test::SetClientSize(hWnd1, 629, 259);
    win16test::ProcessPending();
    return buf_size == size;
}

void Close_View() {
    DestroyWindow(hWnd1);
    win16test::ProcessPending();
    // The window's end posted the quit message; the next WinMain must not
    // take it for its own.
    MSG msg{};
    while (PeekMessage(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    Free_Buffers();
}

void BM_FullPaint(benchmark::State &state) {
    if (!Open_View((WORD)state.range(0))) {
        state.SkipWithError("the buffer was not resized");
    }
    for (auto _ : state) {
        InvalidateRect(hWnd1, nullptr, TRUE);
        win16test::PaintNow(hWnd1);
    }
    state.counters["lines"] = NUMLINES;
    Close_View();
}
BENCHMARK(BM_FullPaint)->Arg(512)->Arg(65535)->Unit(benchmark::kMicrosecond);

// One line down and one up, each painted and shown before it returns (what
// the arrow keys and every wheel notch, three times, cost).
void BM_LineScroll(benchmark::State &state) {
    if (!Open_View(4096)) {
        state.SkipWithError("the buffer was not resized");
    }
    for (auto _ : state) {
        SendMessage(hWnd1, WM_VSCROLL, SB_LINEDOWN, 0);
        SendMessage(hWnd1, WM_VSCROLL, SB_LINEUP, 0);
    }
    Close_View();
}
BENCHMARK(BM_LineScroll)->Unit(benchmark::kMicrosecond);

void BM_StartToFirstPaint_Tarnel(benchmark::State &state) {
    HINSTANCE hInstance = Start();
    for (auto _ : state) {
        ResetRequestState();
        WNDCLASS wc{};
        HINSTANCE prev = GetClassInfo(hInstance, TARNEL_CLASS_NAME, &wc) ? hInstance : 0;
        state.SetIterationTime(
            std::chrono::duration<double>(Time_To_First_Paint(hInstance, prev)).count());
        Free_Buffers();
    }
}
BENCHMARK(BM_StartToFirstPaint_Tarnel)
    ->Name("BM_StartToFirstPaint/Tarnel")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_StartToFirstPaint_BareQt(benchmark::State &state) {
    Start();
    for (auto _ : state) {
        state.SetIterationTime((double)Bare_Qt_Start_To_First_Paint(state.range(0) != 0) * 1e-9);
    }
}
// 0: the widget paints one line of text; 1: it paints the picture of the
// view (three header rows and the dump lines that fit), one line per row.
BENCHMARK(BM_StartToFirstPaint_BareQt)
    ->Name("BM_StartToFirstPaint/BareQt")
    ->ArgName("samePicture")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
