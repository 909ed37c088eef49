// progress_line.cpp: the progress line of a batch run on standard error.
#include "tools/tarnel-batch/progress_line.h"

#include "batch/batch.h"
#include "platform/kernel/codepage.h"

#include <cstdio>

namespace {

// Keeps one line on standard error up to date by rewriting it in place; this flag tells whether
// the line is on screen, so that a message box or the end of the run erases it only when there is
// something to erase.
bool shown = false;

void Clear() {
    if (shown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        shown = false;
    }
}

void Show(int32_t charsRead, int32_t inputLength, LPCSTR testid) {
    const int32_t done = charsRead < inputLength ? charsRead : inputLength;
    // The product is taken in 64 bits, as 100 times a count above 21474836 overflows 32. 150 of
    // 400 gives 37, and an empty input gives 100.
    const int percent = inputLength > 0 ? static_cast<int>(int64_t{done} * 100 / inputLength) : 100;
    std::fprintf(stderr, "\r\033[Ktarnel-batch: %3d%%  %s", percent,
                 win16::AnsiToUtf8(testid).c_str());
    std::fflush(stderr);
    shown = true;
}

} // namespace

void Start_Progress_Line() {
    Batch_Progress_Hook = Show;
    Batch_Before_Box = Clear;
}

void End_Progress_Line() {
    Clear();
    Batch_Progress_Hook = nullptr;
    Batch_Before_Box = nullptr;
}
