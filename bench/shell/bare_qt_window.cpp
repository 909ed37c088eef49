// bare_qt_window.cpp: a plain Qt window with one painted widget.
#include "bench/shell/bare_qt_window.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

class PaintedWidget : public QWidget {
  public:
    bool painted = false;
    Clock::time_point paintEnd;

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        p.drawText(10, 20, QStringLiteral("Buffer Size : 512"));
        p.end();
        if (!painted) {
            painted = true;
            paintEnd = Clock::now();
        }
    }
};

} // namespace

long long Bare_Qt_Start_To_First_Paint() {
    Clock::time_point start = Clock::now();
    auto *window = new QWidget;
    window->setWindowTitle(QStringLiteral("Bare"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *widget = new PaintedWidget;
    layout->addWidget(widget);
    window->setGeometry(0, 15, 645, 318);
    window->show();
    while (!widget->painted) {
        QApplication::processEvents(QEventLoop::AllEvents);
    }
    long long ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(widget->paintEnd - start).count();
    delete window;
    QApplication::processEvents();
    return ns;
}
