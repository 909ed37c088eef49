// shown_lines.cpp: the test hook ShownLines: the lines of text a window
// draws, read from its drawing itself.
//
// The widget is drawn into a paint device whose engine keeps every text item
// with its position instead of pixels; items on one baseline make a line,
// and a line counts as shown only if it lies wholly inside the part of the
// widget that its window shows.
#include "platform/testhooks.h"

#include "platform/user/ansi_qt.h"
#include "platform/user/wnd.h"
#include "platform/user/window_table.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <map>

namespace win16u {

namespace {

struct DrawnItem {
    QPointF baseline;
    QString text;
    qreal ascent = 0, descent = 0;
};

class TextEngine : public QPaintEngine {
  public:
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform_ = state.transform();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override {
        items.push_back({transform_.map(p), item.text(), item.ascent(), item.descent()});
    }
    Type type() const override { return QPaintEngine::User; }
    std::vector<DrawnItem> items;

  private:
    QTransform transform_;
};

class TextDevice : public QPaintDevice {
  public:
    explicit TextDevice(const QWidget *like) : like_(like) {}
    QPaintEngine *paintEngine() const override { return &engine; }
    mutable TextEngine engine;

  protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return like_->width();
        case PdmHeight: return like_->height();
        case PdmDpiX:
        case PdmPhysicalDpiX: return like_->logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY: return like_->logicalDpiY();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        case PdmWidthMM: return like_->widthMM();
        case PdmHeightMM: return like_->heightMM();
        case PdmNumColors: return like_->colorCount();
        case PdmDepth: return like_->depth();
        default: return 0;
        }
    }

  private:
    const QWidget *like_;
};

// The widget whose text a test reads: a message box's text label, or the
// window itself.
QWidget *textWidget(Wnd *w) {
    if (w->kind == WndKind::MessageBox)
        for (Wnd *c : AllWindows())
            if (c->parent == w->hwnd && c->ctl == CtlKind::Static && c->widget)
                return c->widget;
    return w->widget;
}

QString withoutTrailingBlanks(QString s) {
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    return s;
}

} // namespace

} // namespace win16u

using namespace win16u;

namespace win16test {

std::vector<std::string> ShownLines(HWND hwnd) {
    std::vector<std::string> out;
    Wnd *w = GetWnd(hwnd);
    QWidget *widget = w ? textWidget(w) : nullptr;
    if (!widget)
        return out;
    TextDevice device(widget);
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);

    // What the window shows of the widget: the widget clipped by its window.
    QWidget *top = widget->window();
    QRect shown = widget->rect() & QRect(widget->mapFrom(top, QPoint(0, 0)), top->size());

    std::map<int, std::vector<DrawnItem>> lines; // by baseline
    for (const DrawnItem &i : device.engine.items)
        lines[qRound(i.baseline.y())].push_back(i);
    for (auto &[y, items] : lines) {
        std::sort(items.begin(), items.end(), [](const DrawnItem &a, const DrawnItem &b) {
            return a.baseline.x() < b.baseline.x();
        });
        QString text;
        for (const DrawnItem &i : items)
            text += i.text;
        QString visible = withoutTrailingBlanks(text);
        if (visible.isEmpty())
            continue;
        const DrawnItem &first = items.front();
        qreal ascent = 0, descent = 0;
        for (const DrawnItem &i : items) {
            ascent = std::max(ascent, i.ascent);
            descent = std::max(descent, i.descent);
        }
        QFontMetricsF fm(widget->font());
        QRectF box(first.baseline.x(), y - ascent, fm.horizontalAdvance(visible), ascent + descent);
        // Rounding of the metrics is allowed half a pixel.
        if (QRectF(shown).adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
            out.push_back(QStringToAnsi(visible));
    }
    return out;
}

} // namespace win16test
