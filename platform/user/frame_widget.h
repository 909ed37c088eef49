// frame_widget.h: the Qt widgets of a program window: the frame holding the
// menu bar, the client view and the two standard scroll bars.
#pragma once

#include "platform/win16.h"

#include <QAbstractSlider>
#include <QWidget>

class QMenuBar;
class QScrollBar;

namespace win16u {

// The client area: shows the window's pixels and turns input into messages.
class ClientView : public QWidget {
  public:
    ClientView(HWND hwnd, QWidget *parent);
    // Set while Qt paints this view, with the area being painted.
    bool inPaint = false;
    QRect paintRect;

  protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

  private:
    HWND hwnd_;
    // Wheel turns not yet a whole notch (120), vertical and horizontal:
    // fine-grained wheels and touchpads send parts of one.
    QPoint wheelRest_;
};

class FrameWidget : public QWidget {
  public:
    FrameWidget(HWND hwnd, QWidget *parent);
    QMenuBar *menuBar = nullptr; // made when the window has a menu
    ClientView *client = nullptr;
    QScrollBar *vbar = nullptr;
    QScrollBar *hbar = nullptr;
    // Lays out the children and reports the client size (WM_SIZE).
    void layoutChildren();
    // The height the menu bar takes at the frame's width.
    int menuHeight() const;
    int scrollBarExtent() const;

  protected:
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;

  private:
    void scrollAction(int bar, int action);
    void thumbReleased(int bar);
    HWND hwnd_;
    // The menu bar's height at a width, kept: laying out its titles again
    // on every relayout is the dearest part of one.
    mutable int menuHeightWidth_ = -1;
    mutable int menuHeight_ = 0;
};

// The virtual-key code of a Qt key, 0 if it has none.
int VirtualKeyOf(int qtKey);
// The Qt key of a virtual-key code, 0 if it has none.
int QtKeyOf(int vk);

} // namespace win16u
