// painting.cpp: update regions, paint and window display contexts, text
// output and scrolling of a window's pixels.
//
// Each program window keeps its client pixels in an image. Drawing goes into
// the image; Qt's paint event first lets the window procedure paint the
// pending update region (WM_PAINT) and then shows the image. Everything drawn
// there is grey (black text, white, the grey brushes), so where the text
// engine draws text in greys too, the image keeps one byte a pixel.
#include "platform/user/expose_wait.h"
#include "platform/user/fonts.h"
#include "platform/user/glyph_cache.h"
#include "platform/user/frame_widget.h"
#include "platform/user/window_table.h"
#include "platform/user/wnd.h"

#include <QPainter>

#include <map>
#include <memory>

namespace win16u {

namespace {

// One open display context. It names its window by handle, not by pointer, so each call looks the
// window up again and copes with one that has gone. The painter is made at the first drawing and
// must be closed before the context is dropped or its pixels are shown.
struct Dc {
    HWND hwnd = 0;
    bool paint = false;
    HFONT font = 0;
    HBRUSH brush = 0;
    QRegion clip;    // the paint area (paint DCs)
    int record = -1; // index of the paint record, -1 if not recording
    std::unique_ptr<QPainter> painter;
    const FontInfo *painterFont = nullptr; // the font set on the painter, if any
};

// The table owns the open contexts; EndPaint and ReleaseDC erase them. Pointers from findDc stay
// good while other contexts come and go, but not past the erase of their own.
struct DcTable {
    std::map<HDC, std::unique_ptr<Dc>> dcs;
    HDC next = 0x2000;
};

DcTable &dcTable() {
    static DcTable t;
    return t;
}

// Handles run from 0x2000 to 0x2FFF and then start again at 0x2000. One that is still open is
// skipped, so a long-lived context never shares its handle; the loop needs at least one of the
// 4096 to be free.
HDC newDc(HWND hwnd, bool paint) {
    DcTable &t = dcTable();
    HDC h;
    do {
        h = t.next;
        t.next = static_cast<HDC>(t.next >= 0x2FFF ? 0x2000 : t.next + 1);
    } while (t.dcs.count(h));
    auto dc = std::make_unique<Dc>();
    dc->hwnd = hwnd;
    dc->paint = paint;
    dc->font = SystemFontHandle();
    t.dcs.emplace(h, std::move(dc));
    return h;
}

Dc *findDc(HDC h) {
    auto it = dcTable().dcs.find(h);
    return it == dcTable().dcs.end() ? nullptr : it->second.get();
}

// RECT excludes its right and bottom edges while QRect's corners are inclusive, hence the - 1: {0,
// 0, 10, 5} becomes the corners (0, 0) and (9, 4), still 10 wide and 5 high.
QRect toQRect(const RECT &r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The reverse of toQRect. An empty rectangle becomes all zeros, whatever its position was.
RECT toRECT(const QRect &r) {
    if (r.isEmpty())
        return RECT{0, 0, 0, 0};
    return RECT{static_cast<int16_t>(r.left()), static_cast<int16_t>(r.top()),
                static_cast<int16_t>(r.right() + 1), static_cast<int16_t>(r.bottom() + 1)};
}

// Handles come in two number ranges: 1 to 31 mean a system colour plus one, so COLOR_WINDOW + 1 is
// white, and kStockObjectBase + n means a stock brush. For other handles *none is set and white is
// returned, so a caller that must fill with something can ignore the flag.
QColor brushColor(HBRUSH brush, bool *none) {
    *none = false;
    if (brush >= 1 && brush <= 31) { // a system colour index + 1
        switch (brush - 1) {
        case COLOR_WINDOWTEXT: return Qt::black;
        case COLOR_WINDOW: return Qt::white;
        default: return QColor(0xC0, 0xC0, 0xC0);
        }
    }
    switch (brush - kStockObjectBase) {
    case WHITE_BRUSH: return Qt::white;
    case 1: return QColor(0xC0, 0xC0, 0xC0);
    case 2: return QColor(0x80, 0x80, 0x80);
    case 3: return QColor(0x40, 0x40, 0x40);
    case BLACK_BRUSH: return Qt::black;
    default: break;
    }
    *none = true;
    return Qt::white;
}

// Opens the painter on the first drawing and keeps it until EndPaint or ReleaseDC. The surface is
// brought to size first, because an image must not be replaced while a painter is active on it.
// Returns null for a window without a surface.
QPainter *painterOf(Dc *dc, Wnd *w) {
    if (dc->painter)
        return dc->painter.get();
    EnsureSurface(w);
    if (w->surface.isNull())
        return nullptr;
    dc->painter = std::make_unique<QPainter>(&w->surface);
    dc->painterFont = nullptr;
    // Text is drawn in the default text colour, black.
    dc->painter->setPen(Qt::black);
    // Only paint contexts are limited to the invalid area; one from GetDC draws anywhere on the
    // surface.
    if (dc->paint)
        dc->painter->setClipRegion(dc->clip);
    return dc->painter.get();
}

void showArea(Wnd *w, const QRect &r) {
    if (!w->client || r.isEmpty())
        return;
    // Another update here would only cause a second paint event for pixels that this one is about
    // to show.
    if (w->client->inPaint && w->client->paintRect.contains(r))
        return; // the paint event under way shows it
    w->client->update(r);
}

QRect clientRect(Wnd *w) {
    return QRect(0, 0, w->clientW, w->clientH);
}

// A text of the first frame drawn as TextOut draws it, in the stock fixed
// font, on an image of the given form, as full-colour pixels.
QImage probeText(QImage::Format format) {
    const FontInfo &f = FixedFont();
    QImage img(f.aveWidth * 26, f.height, format);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.setFont(f.font);
    p.drawText(0, f.ascent, QStringLiteral("Buffer Size : 512 0123ABEF"));
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

// One byte a pixel where it keeps exactly what four would: where the text
// engine draws text in greys, the same greys in both forms. (A desktop that
// asks for subpixel text gets colour at the glyphs' edges, and four bytes.)
QImage::Format surfaceFormat() {
    static const QImage::Format format =
        probeText(QImage::Format_Grayscale8) == probeText(QImage::Format_RGB32)
            ? QImage::Format_Grayscale8
            : QImage::Format_RGB32;
    return format;
}

} // namespace

void EnsureSurface(Wnd *w) {
    if (w->kind != WndKind::App)
        return;
    QSize want(std::max(1, w->clientW), std::max(1, w->clientH));
    if (w->surface.size() == want)
        return;
    QImage img(want, surfaceFormat());
    bool none;
    img.fill(brushColor(w->background, &none));
    if (!w->surface.isNull()) {
        QPainter p(&img);
        p.drawImage(0, 0, w->surface);
    }
    w->surface = std::move(img);
}

// Sends the message, so the window procedure has run on return. The region is emptied by
// BeginPaint or ValidateRect, not here; a procedure that calls neither leaves it pending.
void DeliverPaint(Wnd *w) {
    if (!w || w->update.isEmpty())
        return;
    SendMessage(w->hwnd, WM_PAINT, 0, 0);
}

bool HasPendingPaint() {
    for (Wnd *w : AllWindows())
        if (w->kind == WndKind::App && !w->update.isEmpty() && w->widget && w->widget->isVisible())
            return true;
    return false;
}

void EraseBackground(HWND hwnd, HDC hdc) {
    Wnd *w = GetWnd(hwnd);
    Dc *dc = findDc(hdc);
    if (!w || !dc)
        return;
    bool none;
    QColor c = brushColor(w->background, &none);
    if (none)
        return;
    QPainter *p = painterOf(dc, w);
    if (!p)
        return;
    // The bounding rectangle may be larger than the invalid region, but the painter's clip keeps
    // the fill inside it.
    QRect area = dc->paint ? dc->clip.boundingRect() : clientRect(w);
    p->fillRect(area, c);
}

} // namespace win16u

using namespace win16u;

void InvalidateRect(HWND hWnd, const RECT *lprc, BOOL fErase) {
    Wnd *w = GetWnd(hWnd);
    if (!w)
        return;
    // Qt draws dialogs and controls itself, so they need no update region, only a repaint.
    if (w->kind != WndKind::App) {
        if (w->widget)
            w->widget->update();
        return;
    }
    QRect r = lprc ? toQRect(*lprc) & clientRect(w) : clientRect(w);
    if (r.isEmpty())
        return;
    w->update |= r;
    // The erase request only accumulates: a later call without fErase does not withdraw it.
    if (fErase)
        w->eraseUpdate = true;
    if (w->client)
        w->client->update(r);
}

void ValidateRect(HWND hWnd, const RECT *lprc) {
    Wnd *w = GetWnd(hWnd);
    if (!w)
        return;
    if (lprc)
        w->update -= toQRect(*lprc);
    else
        w->update = QRegion();
    // With nothing left to paint, an old erase request must not carry over to the next
    // invalidation.
    if (w->update.isEmpty())
        w->eraseUpdate = false;
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT *lpps) {
    Wnd *w = GetWnd(hWnd);
    if (!lpps)
        return 0;
    *lpps = PAINTSTRUCT{};
    if (!w)
        return 0;
    HDC h = newDc(hWnd, true);
    Dc *dc = findDc(h);
    QRegion area = w->update & clientRect(w);
    bool erase = w->eraseUpdate;
    // The region is taken over before WM_ERASEBKGND is sent and before the program draws, so
    // whatever they invalidate meanwhile stays pending for the next paint.
    w->update = QRegion();
    w->eraseUpdate = false;
    dc->clip = area;
    QRect bounds = area.boundingRect();
    lpps->hdc = h;
    lpps->rcPaint = toRECT(bounds);
    if (w->recording) {
        w->paints.push_back(win16test::PaintRecord{lpps->rcPaint, {}});
        // An index, not a pointer, since the list may move as it grows. TextOut checks it again
        // because the list can be cleared during the paint.
        dc->record = static_cast<int>(w->paints.size()) - 1;
    }
    // fErase tells the program whether it must still erase: FALSE if WM_ERASEBKGND returned
    // nonzero, TRUE if it returned 0.
    if (erase && !area.isEmpty())
        lpps->fErase = SendMessage(hWnd, WM_ERASEBKGND, h, 0) ? FALSE : TRUE;
    return h;
}

void EndPaint(HWND hWnd, const PAINTSTRUCT *lpps) {
    if (!lpps)
        return;
    Dc *dc = findDc(lpps->hdc);
    if (!dc || !dc->paint)
        return;
    // The painter ends before the image is shown and before its context is erased.
    dc->painter.reset();
    if (Wnd *w = GetWnd(dc->hwnd))
        showArea(w, dc->clip.boundingRect());
    dcTable().dcs.erase(lpps->hdc);
}

HDC GetDC(HWND hWnd) {
    Wnd *w = GetWnd(hWnd);
    // Handle 0 is accepted without a window; GetTextMetrics needs only the context's font.
    if (!w && hWnd)
        return 0;
    return newDc(hWnd, false);
}

int16_t ReleaseDC(HWND hWnd, HDC hdc) {
    Dc *dc = findDc(hdc);
    if (!dc || dc->paint)
        return 0;
    // Read before the reset clears it. A context used only for measuring causes no repaint.
    bool drew = dc->painter != nullptr;
    dc->painter.reset();
    if (Wnd *w = GetWnd(dc->hwnd); w && drew)
        showArea(w, clientRect(w));
    dcTable().dcs.erase(hdc);
    return 1;
}

void ScrollWindow(HWND hWnd, int16_t dx, int16_t dy, const RECT *lprcScroll, const RECT *lprcClip) {
    Wnd *w = GetWnd(hWnd);
    if (!w || w->kind != WndKind::App || (dx == 0 && dy == 0))
        return;
    EnsureSurface(w);
    QRect all = clientRect(w);
    QRect area = lprcScroll ? toQRect(*lprcScroll) & all : all;
    // Without a clip rectangle the pixels stay within the scrolled area.
    QRect clip = lprcClip ? toQRect(*lprcClip) & all : area;
    // For a 100 by 100 area and dy = -10, the destination is rows 0 to 89, the source rows 10 to
    // 99, and the band below rows 90 to 99. The source lies within the area, so it never reaches
    // outside the image.
    QRect dst = area.translated(dx, dy) & clip;
    if (!dst.isEmpty()) {
        QRect src = dst.translated(-dx, -dy);
        // Source and destination overlap in the same image, so the pixels are copied out first.
        QImage part = w->surface.copy(src);
        QPainter p(&w->surface);
        p.drawImage(dst.topLeft(), part);
    }
    // Pending invalid parts move with the pixels; the uncovered band is new.
    QRegion moved = (w->update & area).translated(dx, dy) & clip;
    w->update = (w->update - QRegion(area)) | moved;
    QRegion band = QRegion(area & clip) - QRegion(dst);
    if (!band.isEmpty()) {
        w->update |= band;
        w->eraseUpdate = true;
    }
    // The moved pixels changed on the screen too, so the whole area is shown again, not just the
    // band.
    if (w->client)
        w->client->update(area & clip);
}

HGDIOBJ GetStockObject(int16_t fnObject) {
    if (fnObject < 0 || fnObject > 17)
        return 0;
    return static_cast<HGDIOBJ>(kStockObjectBase + fnObject);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hgdiobj) {
    Dc *dc = findDc(hdc);
    if (!dc || !hgdiobj)
        return 0;
    // Anything that is not a font handle is taken as a brush. The first brush selection reports
    // the white stock brush as the previous one, so the program has a valid handle to select back.
    if (IsFontHandle(hgdiobj)) {
        HFONT prev = dc->font;
        dc->font = hgdiobj;
        return prev;
    }
    HBRUSH prev = dc->brush ? dc->brush : static_cast<HBRUSH>(kStockObjectBase + WHITE_BRUSH);
    dc->brush = hgdiobj;
    return prev;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC *lptm) {
    Dc *dc = findDc(hdc);
    if (!dc || !lptm)
        return FALSE;
    *lptm = FontOf(dc->font).tm;
    return TRUE;
}

BOOL TextOut(HDC hdc, int16_t nXStart, int16_t nYStart, LPCSTR lpszString, int16_t cbString) {
    Dc *dc = findDc(hdc);
    if (!dc || cbString < 0 || (cbString > 0 && !lpszString))
        return FALSE;
    Wnd *w = GetWnd(dc->hwnd);
    if (!w)
        return FALSE;
    // Recorded before anything is drawn, so empty strings and text without a surface also reach
    // the record.
    if (dc->record >= 0 && dc->record < static_cast<int>(w->paints.size()))
        w->paints[static_cast<size_t>(dc->record)].items.push_back(
            win16test::TextItem{nXStart, nYStart, std::string(lpszString, cbString)});
    if (cbString == 0)
        return TRUE;
    QPainter *p = painterOf(dc, w);
    if (!p)
        return TRUE;
    const FontInfo &f = FontOf(dc->font);
    int width;
    if (const ShapedText *t = GlyphCacheOf(f).find(std::string_view(lpszString, cbString))) {
        width = t->width;
        p->fillRect(nXStart, nYStart, width, f.height, Qt::white);
        // The program gives the top of the text but Qt draws from the baseline: y = 20 with an
        // ascent of 13 draws at 33.
        QPointF baseline(nXStart, nYStart + f.ascent);
        for (const QGlyphRun &run : t->runs)
            p->drawGlyphRun(baseline, run);
    } else {
        static QString text;
        DrawnText(lpszString, cbString, text);
        // A fixed font needs no measuring: 5 characters of width 8 take 40 pixels.
        width = f.fixed ? f.aveWidth * cbString : QFontMetrics(f.font).horizontalAdvance(text);
        if (dc->painterFont != &f) {
            p->setFont(f.font);
            dc->painterFont = &f;
        }
        p->fillRect(nXStart, nYStart, width, f.height, Qt::white);
        p->drawText(nXStart, nYStart + f.ascent, text);
    }
    // A paint context is shown as a whole by EndPaint.
    if (!dc->paint)
        showArea(w, QRect(nXStart, nYStart, width, f.height));
    return TRUE;
}

// Paints the pending update region. A window that a closed dialog or box
// stood over is also shown on the screen at once: the program may go on
// without returning to the message loop (a request that waits), and the
// box's image must not stay there meanwhile.
void UpdateWindow(HWND hWnd) {
    Wnd *w = GetWnd(hWnd);
    if (!w || w->kind != WndKind::App || !w->widget || w->widget->isHidden())
        return;
    DeliverPaint(w);
    // The widget is tested again because the window procedure has just run and may have closed or
    // hidden the window.
    if (w->uncovered && w->widget && w->widget->isVisible()) {
        w->uncovered = false;
        // repaint draws before it returns, while update would wait for the event loop.
        w->widget->repaint();
        AwaitExpose(w);
    }
}
