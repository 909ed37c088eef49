// layer_style.cpp: a proxy of the platform style that defers icon loading.
#include "platform/user/layer_style.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

namespace win16u {

namespace {

// An icon of the style, loaded on first use.
class DeferredIconEngine : public QIconEngine {
  public:
    DeferredIconEngine(QStyle *style, QStyle::StandardPixmap which)
        : style_(style), which_(which) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("win16.deferred"); }
    // A copy made before the first use asks the style for itself later; one made after it shares
    // the icon already loaded.
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

  private:
    // Asks the style at the first call and keeps the answer. The flag is set before asking, so a
    // null icon, or a style already gone, is not tried again.
    const QIcon &icon() {
        if (!loaded_) {
            loaded_ = true;
            if (style_)
                icon_ = style_->standardIcon(which_);
        }
        return icon_;
    }
    // Becomes null when the style is destroyed, which icon() tests before the call.
    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    bool loaded_ = false;
    QIcon icon_;
};

class LayerStyle : public QProxyStyle {
  public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override {
        // A request with an option is not deferred, since the engine keeps only which icon was
        // asked for. The engine gets the base style: asking this proxy again would only yield
        // another deferred icon, without end. The QIcon owns the engine.
        if ((which == SP_ToolBarHorizontalExtensionButton ||
             which == SP_ToolBarVerticalExtensionButton) &&
            !option && baseStyle())
            return QIcon(new DeferredIconEngine(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

QStyle *MakeLayerStyle() {
    return new LayerStyle;
}

} // namespace win16u
