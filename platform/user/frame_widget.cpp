// frame_widget.cpp: layout of a program window and its input as messages.
#include "platform/user/frame_widget.h"

#include "platform/user/dde_transport.h"
#include "platform/user/icons.h"
#include "platform/user/message_queue.h"
#include "platform/user/modal.h"
#include "platform/user/wnd.h"
#include "platform/user/ansi_qt.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace win16u {

namespace {

// Turns the Qt events of a program window into window messages and copies the window's surface to
// the screen. Key, mouse, wheel, close and scroll bar input is posted for the program to handle
// later, whereas painting is delivered at once from within paintEvent. The widgets hold only the
// window handle and look up its Wnd when they need it, because the window may already be gone when
// Qt calls. Layout runs from resizeEvent into layoutChildren, which places the menu bar, client
// view and scroll bars and then passes on the client size.
struct KeyMap {
    int qt;
    int vk;
};
constexpr KeyMap kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},   {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},       {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, VK_DELETE},
};

// Packs a repeat count of 1 into the low word and the low eight bits of the scan code into bits 16
// to 23. Scan code 0x26 gives 0x00260001 when pressed and 0xC0260001 when released.
LPARAM keyData(const QKeyEvent *e, bool up) {
    DWORD l = 1u | ((e->nativeScanCode() & 0xFFu) << 16);
    // Bit 30 says that the key was already down before this message, which holds for a repeat and
    // for every release.
    if (e->isAutoRepeat() || up)
        l |= 1u << 30;
    if (up)
        l |= 1u << 31;
    return static_cast<LPARAM>(l);
}

LPARAM mousePoint(const QMouseEvent *e) {
    QPoint p = e->position().toPoint();
    return MAKELPARAM(static_cast<int16_t>(p.x()), static_cast<int16_t>(p.y()));
}

// Lines of the client pixels copied to the screen at a time.
constexpr int kShownBand = 64;

// One notch of the wheel scrolls three lines, as the system's default.
constexpr int kWheelNotch = 120;
constexpr int kLinesPerNotch = 3;

// Posts `notches` steps of three line scrolls: positive notches (the wheel
// turned away from the user, or to the left) scroll up or left.
void postWheelScroll(HWND hwnd, UINT msg, int notches) {
    WPARAM code = notches > 0 ? SB_LINEUP : SB_LINEDOWN;
    for (int i = 0, n = std::abs(notches) * kLinesPerNotch; i < n; ++i)
        PostMessage(hwnd, msg, code, 0);
}

} // namespace

// The table goes first; letters, digits and F1 to F12 are then mapped by their offset, as both
// sides number them consecutively: Qt::Key_F3 becomes VK_F1 + 2. The key handlers pass a key that
// yields 0 on to Qt.
int VirtualKeyOf(int qtKey) {
    for (const KeyMap &k : kKeys)
        if (k.qt == qtKey)
            return k.vk;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VK_F1 + (qtKey - Qt::Key_F1);
    return 0;
}

// The first match in the table wins, so VK_RETURN, which is listed twice, gives Qt::Key_Return and
// not Qt::Key_Enter.
int QtKeyOf(int vk) {
    for (const KeyMap &k : kKeys)
        if (k.vk == vk)
            return k.qt;
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + (vk - '0');
    if (vk >= VK_F1 && vk < VK_F1 + 12)
        return Qt::Key_F1 + (vk - VK_F1);
    return 0;
}

ClientView::ClientView(HWND hwnd, QWidget *parent) : QWidget(parent), hwnd_(hwnd) {
    // paintEvent covers its whole area from the surface, so Qt need not erase the background
    // first, which would only flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
}

void ClientView::paintEvent(QPaintEvent *e) {
    Wnd *w = GetWnd(hwnd_);
    if (!w)
        return;
    inPaint = true;
    paintRect = e->rect();
    EnsureSurface(w);
    if (!w->update.isEmpty())
        DeliverPaint(w);
    inPaint = false;
    // Delivering the paint can end with the window destroyed, so the earlier pointer must not be
    // used again without a new lookup.
    w = GetWnd(hwnd_);
    if (!w)
        return;
    // In bands of fewer lines than Qt's painter hands to its pool of threads:
    // the pixels are converted as they are copied, and the threads cost a
    // small window more than they save.
    QPainter p(this);
    const QRect area = e->rect();
    // QRect's bottom() is the last line inside the area, hence the <= here and the + 1 below. An
    // area of 150 lines from 0 is drawn as bands of 64, 64 and 22.
    for (int top = area.top(); top <= area.bottom(); top += kShownBand) {
        const QRect band(area.left(), top, area.width(),
                         std::min(kShownBand, area.bottom() + 1 - top));
        p.drawImage(band, w->surface, band);
    }
    if (!(w->style & WS_CHILD)) {
        DdeTransportAfterPaint();
        IconAfterPaint(w->frame);
    }
}

void ClientView::keyPressEvent(QKeyEvent *e) {
    int vk = VirtualKeyOf(e->key());
    // Keys without a code and Alt combinations go to Qt's default handling, which lets them travel
    // on to the parent widget.
    if (!vk || (e->modifiers() & Qt::AltModifier)) {
        QWidget::keyPressEvent(e);
        return;
    }
    std::string ch = QStringToAnsi(e->text());
    // Queued before its WM_KEYDOWN, and as 0 when the key gives no single ANSI character, so that
    // characters and key messages stay in step.
    QueueKeyChar(ch.size() == 1 ? ch[0] : 0);
    PostMessage(hwnd_, WM_KEYDOWN, static_cast<WPARAM>(vk), keyData(e, false));
}

void ClientView::keyReleaseEvent(QKeyEvent *e) {
    int vk = VirtualKeyOf(e->key());
    // Qt reports a held key as pairs of release and press. Dropping the repeated releases leaves
    // the program a run of WM_KEYDOWN and one final WM_KEYUP.
    if (!vk || e->isAutoRepeat()) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    PostMessage(hwnd_, WM_KEYUP, static_cast<WPARAM>(vk), keyData(e, true));
}

void ClientView::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        PostMessage(hwnd_, WM_LBUTTONDOWN, 0, mousePoint(e));
}
void ClientView::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        PostMessage(hwnd_, WM_LBUTTONUP, 0, mousePoint(e));
}
// Qt calls this in place of mousePressEvent for the second press, so that press posts no
// WM_LBUTTONDOWN.
void ClientView::mouseDoubleClickEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        PostMessage(hwnd_, WM_LBUTTONDBLCLK, 0, mousePoint(e));
}

// The wheel scrolls the view through its own scroll messages; with Shift
// held, or a wheel that turns sideways, it scrolls horizontally.
void ClientView::wheelEvent(QWheelEvent *e) {
    QPoint turn = e->angleDelta();
    if (e->modifiers() & Qt::ShiftModifier)
        turn = QPoint(turn.x() + turn.y(), 0);
    wheelRest_ += turn;
    // Division truncates towards zero, so both directions behave alike. A turn of 200 scrolls one
    // notch and keeps 80; a further 40 then completes the next.
    int up = wheelRest_.y() / kWheelNotch;
    int left = wheelRest_.x() / kWheelNotch;
    wheelRest_ -= QPoint(left * kWheelNotch, up * kWheelNotch);
    postWheelScroll(hwnd_, WM_VSCROLL, up);
    postWheelScroll(hwnd_, WM_HSCROLL, left);
    e->accept();
}

FrameWidget::FrameWidget(HWND hwnd, QWidget *parent) : QWidget(parent), hwnd_(hwnd) {
    client = new ClientView(hwnd, this);
    vbar = new QScrollBar(Qt::Vertical, this);
    hbar = new QScrollBar(Qt::Horizontal, this);
    for (QScrollBar *b : {vbar, hbar}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
        int bar = b == vbar ? SB_VERT : SB_HORZ;
        connect(b, &QAbstractSlider::actionTriggered, this,
                [this, bar](int action) { scrollAction(bar, action); });
        connect(b, &QAbstractSlider::sliderReleased, this, [this, bar] { thumbReleased(bar); });
    }
    // Focus given to the frame lands on the client view, where the key handlers are.
    setFocusProxy(client);
}

int FrameWidget::menuHeight() const {
    if (!menuBar)
        return 0;
    // Measured again only when the width differs from the kept one; changeEvent sets that to -1,
    // which no width equals, to force a new measurement.
    if (menuHeightWidth_ != width()) {
        int h = menuBar->heightForWidth(width());
        menuHeight_ = h > 0 ? h : menuBar->sizeHint().height();
        menuHeightWidth_ = width();
    }
    return menuHeight_;
}

void FrameWidget::changeEvent(QEvent *e) {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        menuHeightWidth_ = -1;
    // A disabled window that gets activated hands over to the open modal window.
    if (e->type() == QEvent::ActivationChange && isWindow() && isActiveWindow() &&
        !IsWindowEnabled(hwnd_))
        ActivateOpenModal();
    QWidget::changeEvent(e);
}

int FrameWidget::scrollBarExtent() const {
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void FrameWidget::layoutChildren() {
    Wnd *w = GetWnd(hwnd_);
    if (!w)
        return;
    int top = menuHeight();
    if (menuBar)
        menuBar->setGeometry(0, 0, width(), top);
    // A bar needs both the window style and a range that is not empty. With both bars 16 wide and
    // a menu 20 high, a 400 by 300 frame leaves a client of 384 by 264.
    bool v = (w->style & WS_VSCROLL) && w->vbar.min != w->vbar.max;
    bool h = (w->style & WS_HSCROLL) && w->hbar.min != w->hbar.max;
    int ext = scrollBarExtent();
    int cw = std::max(0, width() - (v ? ext : 0));
    int ch = std::max(0, height() - top - (h ? ext : 0));
    client->setGeometry(0, top, cw, ch);
    vbar->setGeometry(cw, top, ext, ch);
    hbar->setGeometry(0, top + ch, cw, ext);
    vbar->setVisible(v);
    hbar->setVisible(h);
    ClientResized(w, cw, ch);
}

void FrameWidget::resizeEvent(QResizeEvent *) {
    layoutChildren();
}

void FrameWidget::closeEvent(QCloseEvent *e) {
    // The program decides: the system menu's Close is a message like any other.
    // A disabled window (the owner of an open dialog) takes no close, as it
    // takes no command; it closes when asked again once it is enabled.
    e->ignore();
    if (Wnd *w = GetWnd(hwnd_); w && !w->destroying && IsWindowEnabled(hwnd_))
        PostMessage(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Qt emits actionTriggered after moving the slider position but before taking it over as the
// value, so resetting the position below cancels Qt's own step.
void FrameWidget::scrollAction(int bar, int action) {
    Wnd *w = GetWnd(hwnd_);
    if (!w)
        return;
    QScrollBar *sb = bar == SB_VERT ? vbar : hbar;
    const ScrollBarState &st = bar == SB_VERT ? w->vbar : w->hbar;
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
    }
    UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    if (code == SB_THUMBTRACK) {
        // The thumb follows the mouse while it is dragged.
        PostMessage(hwnd_, msg, SB_THUMBTRACK,
                    MAKELPARAM(static_cast<int16_t>(sb->sliderPosition()), 0));
        return;
    }
    // The bar moves only when the program sets its position.
    sb->setSliderPosition(st.pos);
    PostMessage(hwnd_, msg, static_cast<WPARAM>(code), 0);
}

void FrameWidget::thumbReleased(int bar) {
    Wnd *w = GetWnd(hwnd_);
    if (!w)
        return;
    QScrollBar *sb = bar == SB_VERT ? vbar : hbar;
    UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    // Read before the bar is put back below, since that overwrites it. The posted messages are
    // handled later, and the bar shows the program's old position until then.
    int pos = sb->sliderPosition();
    PostMessage(hwnd_, msg, SB_THUMBPOSITION, MAKELPARAM(static_cast<int16_t>(pos), 0));
    PostMessage(hwnd_, msg, SB_ENDSCROLL, 0);
    sb->setSliderPosition(bar == SB_VERT ? w->vbar.pos : w->hbar.pos);
}

} // namespace win16u
