// message_box.cpp: MessageBox, a modal box of a text, an icon and buttons
// made of the same controls as the dialogs. A null caption shows "Error".
// Enter presses the default button; Escape and Close answer Cancel when the
// box has one, and OK when OK is its only button, as the original system did.
#include "platform/user/ansi_qt.h"
#include "platform/user/controls.h"
#include "platform/user/fonts.h"
#include "platform/user/modal.h"
#include "platform/user/text_fit.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>

#include <vector>

namespace win16u {

namespace {

struct ButtonDef {
    int16_t id;
    const char *text;
};

std::vector<ButtonDef> buttonsOf(UINT style) {
    switch (style & 0x0F) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

BOOL MessageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG)
        return FALSE;
    if (msg != WM_COMMAND)
        return FALSE;
    Wnd *w = GetWnd(hwnd);
    if (!w)
        return FALSE;
    std::vector<ButtonDef> buttons = buttonsOf(w->mbStyle);
    for (const ButtonDef &b : buttons)
        if (b.id == static_cast<int16_t>(wParam)) {
            EndDialog(hwnd, b.id);
            return TRUE;
        }
    if (wParam == IDCANCEL && buttons.size() == 1 && buttons[0].id == IDOK)
        EndDialog(hwnd, IDOK);
    return TRUE;
}

QStyle::StandardPixmap iconOf(UINT style) {
    switch (style & 0xF0) {
    case MB_ICONHAND: return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION: return QStyle::SP_MessageBoxQuestion;
    case MB_ICONEXCLAMATION: return QStyle::SP_MessageBoxWarning;
    case MB_ICONASTERISK: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_CustomBase;
    }
}

} // namespace

} // namespace win16u

using namespace win16u;

int16_t MessageBox(HWND hWndParent, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle) {
    Wnd *box = NewModalWindow(WndKind::MessageBox, hWndParent, DialogWindowProc);
    if (!box)
        return 0;
    box->dlgProc = MessageBoxProc;
    box->mbStyle = fuStyle;
    box->text = lpszTitle ? lpszTitle : "Error";
    box->font = SystemFontHandle();
    const FontInfo &font = SystemFont();
    QWidget *wid = box->widget;
    wid->setFont(font.font);
    wid->setWindowTitle(AnsiToQString(box->text));

    const int margin = font.aveWidth * 2;
    int x = margin;
    QStyle::StandardPixmap icon = iconOf(fuStyle);
    int iconSize = 0;
    if (icon != QStyle::SP_CustomBase) {
        iconSize = wid->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, wid);
        auto *label = new QLabel(wid);
        label->setPixmap(wid->style()->standardIcon(icon, nullptr, wid).pixmap(iconSize));
        label->setGeometry(margin, margin, iconSize, iconSize);
        x += iconSize + margin;
    }
    // The box shows the text's lines as they are, each on a line of its own
    // (a long one carried over); the label is sized from what it shows.
    std::string text = lpszText ? lpszText : "";
    QString shown =
        BoxLines(AnsiToQString(text), font.font, 60 * font.aveWidth).join(QLatin1Char('\n'));
    DlgItemDef label{DLGC_STATIC, -1, text.c_str(), 0, 0, 0, 0, WS_VISIBLE | SS_LEFT | SS_NOPREFIX};
    std::vector<HWND> controls;
    HWND textLabel = CreateControl(box, wid, label, QRect(x, margin, 0, 0), box->font);
    controls.push_back(textLabel);
    QSize textSize(0, 0);
    if (Wnd *t = GetWnd(textLabel); t && t->widget) {
        auto *l = static_cast<QLabel *>(t->widget.data());
        l->setWordWrap(false);
        l->setText(shown);
        textSize = l->sizeHint();
    }
    int textW = std::max(textSize.width() + 2, 10 * font.aveWidth);
    int textH = std::max(textSize.height(), iconSize);
    if (Wnd *t = GetWnd(textLabel); t && t->widget)
        t->widget->setGeometry(x, margin, textW, textH);

    std::vector<ButtonDef> buttons = buttonsOf(fuStyle);
    size_t defIndex = (fuStyle & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    const int bw = font.aveWidth * 12, bh = font.height + 10, gap = font.aveWidth;
    int rowW = static_cast<int>(buttons.size()) * bw + static_cast<int>(buttons.size() - 1) * gap;
    // Wide enough for the caption too, with room for the title bar's icon
    // and buttons and a window manager's bolder title font, so that the
    // window manager need not cut it.
    int captionW =
        QFontMetrics(font.font).horizontalAdvance(wid->windowTitle()) * 5 / 4 + 16 * font.aveWidth;
    int width = std::max({x + textW + margin, rowW + 2 * margin, captionW});
    int by = margin + textH + margin;
    int bx = (width - rowW) / 2;
    HWND defButton = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        DWORD bs = WS_VISIBLE | WS_TABSTOP | (i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        DlgItemDef b{DLGC_BUTTON, buttons[i].id, buttons[i].text, 0, 0, 0, 0, bs};
        HWND c = CreateControl(box, wid, b, QRect(bx, by, bw, bh), box->font);
        if (i == defIndex)
            defButton = c;
        controls.push_back(c);
        bx += bw + gap;
    }
    FinishControls(controls);
    wid->setFixedSize(width, by + bh + margin);

    // Centred over the owner, or on the screen without one.
    Wnd *owner = GetWnd(hWndParent);
    QWidget *ow = owner && owner->widget ? owner->widget->window() : nullptr;
    QRect over = ow ? ow->frameGeometry()
                    : (wid->screen() ? wid->screen()->availableGeometry() : QRect(0, 0, 640, 480));
    wid->move(over.center() - QPoint(wid->width() / 2, wid->height() / 2));

    ShowModalWidget(box);
    SetFocus(defButton);
    if (fuStyle & MB_ICONHAND)
        MessageBeep(fuStyle);
    return RunModal(box);
}

void MessageBeep(UINT) {
    // Under the offscreen platform of the tests there is nobody to hear it.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QApplication::beep();
}
