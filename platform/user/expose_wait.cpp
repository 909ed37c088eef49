// expose_wait.cpp: waiting, on X, until a window that a closed box stood over
// is shown again.
#include "platform/user/expose_wait.h"

#include "platform/user/wnd.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace win16u {
namespace {

constexpr int kLongestWaitMs = 250;

// Sees the expose events of one window; a child of that window.
class ExposeWatch : public QObject {
  public:
    explicit ExposeWatch(QWindow *window) : QObject(window) { window->installEventFilter(this); }
    bool armed = false;
    bool seen = false;
    QEventLoop *loop = nullptr;

  protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Expose && armed) {
            seen = true;
            if (loop)
                loop->quit();
        }
        return false; // the window handles the expose as ever, and paints
    }
};

QWindow *windowOf(Wnd *w) {
    if (!w || !w->widget || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return w->widget->windowHandle();
}

ExposeWatch *watchOf(QWindow *window) {
    return window->findChild<ExposeWatch *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void WatchForExpose(Wnd *w) {
    QWindow *window = windowOf(w);
    if (!window)
        return;
    ExposeWatch *watch = watchOf(window);
    if (!watch)
        watch = new ExposeWatch(window);
    watch->armed = true;
    watch->seen = false;
}

void AwaitExpose(Wnd *w) {
    QWindow *window = windowOf(w);
    ExposeWatch *watch = window ? watchOf(window) : nullptr;
    if (!watch || !watch->armed)
        return;
    if (!watch->seen) {
        QEventLoop loop;
        watch->loop = &loop;
        QTimer::singleShot(kLongestWaitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        watch->loop = nullptr;
    }
    watch->armed = false;
}

} // namespace win16u
