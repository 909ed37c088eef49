// scroll_bars.cpp: the standard scroll bars of a window. A range from a
// value to the same value hides the bar, which gives its room to the client
// area (WM_SIZE follows).
#include "platform/user/frame_widget.h"
#include "platform/user/wnd.h"

#include <QScrollBar>
#include <QSignalBlocker>

namespace win16u {

namespace {

// Null for SB_BOTH, unknown bars and windows other than program windows; the callers take that as
// having no scroll bar.
ScrollBarState *stateOf(Wnd *w, int16_t bar) {
    if (!w || w->kind != WndKind::App)
        return nullptr;
    if (bar == SB_VERT)
        return &w->vbar;
    if (bar == SB_HORZ)
        return &w->hbar;
    return nullptr;
}

QScrollBar *widgetOf(Wnd *w, int16_t bar) {
    if (!w->frame)
        return nullptr;
    return bar == SB_VERT ? w->frame->vbar : w->frame->hbar;
}

// Copies the stored state to the Qt bar. The window must exist; callers ensure this through
// stateOf.
void showState(Wnd *w, int16_t bar) {
    QScrollBar *sb = widgetOf(w, bar);
    ScrollBarState *st = stateOf(w, bar);
    if (!sb || !st)
        return;
    // The program's own change must not come back as if the user had scrolled.
    QSignalBlocker block(sb);
    // The range goes first, because Qt holds the position within the range in force.
    sb->setRange(st->min, std::max(st->min, st->max));
    // A page is a tenth of the range but at least 1: 0 to 200 gives 20, 0 to 5 gives 1.
    sb->setPageStep(std::max(1, (st->max - st->min) / 10));
    sb->setSliderPosition(st->pos);
    sb->setValue(st->pos);
}

} // namespace

} // namespace win16u

using namespace win16u;

int16_t SetScrollPos(HWND hWnd, int16_t fnBar, int16_t nPos, BOOL fRedraw) {
    Wnd *w = GetWnd(hWnd);
    ScrollBarState *st = stateOf(w, fnBar);
    if (!st)
        return 0;
    int16_t prev = st->pos;
    // The range may be given backwards, and std::clamp needs the lower bound first. With 0 to 100,
    // position 150 is stored as 100.
    int16_t lo = std::min(st->min, st->max), hi = std::max(st->min, st->max);
    st->pos = std::clamp(nPos, lo, hi);
    showState(w, fnBar);
    return prev;
}

int16_t GetScrollPos(HWND hWnd, int16_t fnBar) {
    ScrollBarState *st = stateOf(GetWnd(hWnd), fnBar);
    return st ? st->pos : 0;
}

void SetScrollRange(HWND hWnd, int16_t fnBar, int16_t nMin, int16_t nMax, BOOL fRedraw) {
    Wnd *w = GetWnd(hWnd);
    if (fnBar == SB_BOTH) {
        SetScrollRange(hWnd, SB_VERT, nMin, nMax, fRedraw);
        SetScrollRange(hWnd, SB_HORZ, nMin, nMax, fRedraw);
        return;
    }
    ScrollBarState *st = stateOf(w, fnBar);
    if (!st)
        return;
    bool wasShown = st->min != st->max;
    st->min = nMin;
    st->max = nMax;
    st->pos = std::clamp(st->pos, std::min(nMin, nMax), std::max(nMin, nMax));
    showState(w, fnBar);
    // Layout runs only when the bar appears or disappears: 0..0 to 0..10 does it, 0..10 to 0..20
    // does not.
    if (wasShown != (nMin != nMax))
        RelayoutFrame(w);
}

void GetScrollRange(HWND hWnd, int16_t fnBar, int16_t *lpnMinPos, int16_t *lpnMaxPos) {
    ScrollBarState *st = stateOf(GetWnd(hWnd), fnBar);
    if (lpnMinPos)
        *lpnMinPos = st ? st->min : 0;
    if (lpnMaxPos)
        *lpnMaxPos = st ? st->max : 0;
}
