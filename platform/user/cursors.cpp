// cursors.cpp: LoadCursor, SetCursor and ShowCursor over Qt's override
// cursor. The stock cursor handles are their resource numbers.
#include "platform/user/cursors.h"

#include "platform/user/frame_widget.h"

#include <QCursor>
#include <QGuiApplication>

namespace win16u {

namespace {

constexpr HCURSOR kArrow = 32512, kIBeam = 32513, kWait = 32514;

struct CursorState {
    HCURSOR current = kArrow;
    int count = 0; // ShowCursor display count; shown while >= 0
    bool overridden = false;
    Qt::CursorShape shape = Qt::ArrowCursor;
};

CursorState &state() {
    static CursorState s;
    return s;
}

Qt::CursorShape shapeOf(HCURSOR c) {
    switch (c) {
    case kWait: return Qt::WaitCursor;
    case kIBeam: return Qt::IBeamCursor;
    case 0: return Qt::BlankCursor; // SetCursor(0) removes the cursor
    default: return Qt::ArrowCursor;
    }
}

// The arrow is what the windows show by themselves; any other shape, or a
// hidden cursor, is an application-wide override.
void apply() {
    CursorState &s = state();
    Qt::CursorShape want = s.count < 0 ? Qt::BlankCursor : shapeOf(s.current);
    bool needOverride = want != Qt::ArrowCursor;
    if (s.overridden && (!needOverride || want != s.shape)) {
        QGuiApplication::restoreOverrideCursor();
        s.overridden = false;
    }
    if (needOverride && !s.overridden) {
        QGuiApplication::setOverrideCursor(QCursor(want));
        s.overridden = true;
        s.shape = want;
    }
}

} // namespace

void ApplyClassCursor(Wnd *w) {
    if (w->client && w->cursor)
        w->client->setCursor(QCursor(shapeOf(w->cursor)));
}

HCURSOR CurrentCursorHandle() {
    return state().current;
}
int CursorCount() {
    return state().count;
}

} // namespace win16u

using namespace win16u;

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpszCursor) {
    if (hInstance || !IS_INTRESOURCE(lpszCursor))
        return 0; // the program has no cursor resources of its own
    auto id = static_cast<HCURSOR>(reinterpret_cast<uintptr_t>(lpszCursor));
    switch (id) {
    case kArrow:
    case kIBeam:
    case kWait: return id;
    default: return 0;
    }
}

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpszIcon) {
    if (hInstance || !IS_INTRESOURCE(lpszIcon))
        return 0;
    return static_cast<HICON>(reinterpret_cast<uintptr_t>(lpszIcon));
}

HCURSOR SetCursor(HCURSOR hcur) {
    CursorState &s = state();
    HCURSOR prev = s.current;
    s.current = hcur;
    apply();
    return prev;
}

int16_t ShowCursor(BOOL fShow) {
    CursorState &s = state();
    s.count += fShow ? 1 : -1;
    apply();
    return static_cast<int16_t>(s.count);
}
