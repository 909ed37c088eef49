// bare_qt_window.cpp: a plain Qt window with one painted widget.
#include "bench/shell/bare_qt_window.h"

#include "bench/shell/process_figures.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Measures how long a plain Qt window takes from its creation to the end of its first paint. The
// function at the end builds the window around one widget, then runs events until the widget's
// paint handler sets a flag. The handler reads the clock itself, so event work that follows the
// paint is not counted.
class PaintedWidget : public QWidget {
  public:
    bool samePicture = false;
    bool painted = false;
    Clock::time_point paintEnd;

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        if (!samePicture) {
            p.drawText(10, 20, QStringLiteral("Buffer Size : 512"));
        } else {
            QFont font(QStringLiteral("DejaVu Sans Mono"));
            font.setPixelSize(12);
            p.setFont(font);
            const int cy = 15, cx = 7;
            p.drawText(cx, cy * 2, QStringLiteral("Buffer Size : 512"));
            p.drawText(cx * 51, cy * 2, QStringLiteral("Conversion Mode : OFF"));
            p.drawText(cx, cy * 3, QStringLiteral("Current Buffer: 1"));
            p.drawText(cx, cy * 4,
                       QStringLiteral("       0 1   2 3   4 5   6 7   8 9   A B   C D   E F"
                                      "        ASCII     "));
            const QString line =
                QStringLiteral("%1 20 20   20 20   20 20   20 20   20 20   20 20   20 20   20 20");
            // The headers have their baselines at 30, 45 and 60, so row 4 puts the first dump line
            // at 75. At a height of 318 the last row is 21 (315 < 318), which gives 18 lines.
            for (int row = 4, i = 0; row * cy < height(); ++row, ++i) {
                p.drawText(cx, cy * (row + 1), line.arg(i, 5, 16, QLatin1Char(' ')));
            }
        }
        // Ended explicitly, since the painter's destructor would run only after the clock is read.
        p.end();
        // Later repaints leave the first paint's time unchanged.
        if (!painted) {
            painted = true;
            paintEnd = Clock::now();
        }
    }
};

} // namespace

long long Bare_Qt_Start_To_First_Paint(bool samePicture, long *residentKiB) {
    Clock::time_point start = Clock::now();
    auto *window = new QWidget;
    window->setWindowTitle(QStringLiteral("Bare"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *widget = new PaintedWidget;
    widget->samePicture = samePicture;
    layout->addWidget(widget);
    window->setGeometry(0, 15, 645, 318);
    window->show();
    while (!widget->painted) {
        QApplication::processEvents(QEventLoop::AllEvents);
    }
    long long ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(widget->paintEnd - start).count();
    if (residentKiB)
        *residentKiB = Resident_KiB();
    delete window;
    QApplication::processEvents();
    return ns;
}
