// dialogs.cpp: DialogBox and EndDialog. A dialog is built from its template:
// dialog units become pixels by the dialog font (x by a quarter of the
// average character width, y by an eighth of the character height), and
// the dialog stands relative to its owner's client area.
#include "platform/resource.h"

#include "platform/user/ansi_qt.h"
#include "platform/user/controls.h"
#include "platform/user/fonts.h"
#include "platform/user/frame_widget.h"
#include "platform/user/modal.h"

#include <QWidget>

namespace win16u {

namespace {

int unitsToPixels(int units, int base, int divisor) {
    // Rounded as MulDiv rounds.
    long v = static_cast<long>(units) * base;
    return static_cast<int>(v >= 0 ? (v + divisor / 2) / divisor : -((-v + divisor / 2) / divisor));
}

QRect dialogRect(const Wnd *d, int16_t x, int16_t y, int16_t cx, int16_t cy) {
    return QRect(unitsToPixels(x, d->baseX, 4), unitsToPixels(y, d->baseY, 8),
                 unitsToPixels(cx, d->baseX, 4), unitsToPixels(cy, d->baseY, 8));
}

QPoint ownerClientOrigin(HWND owner) {
    Wnd *o = GetWnd(owner);
    if (!o)
        return QPoint(0, 0);
    QWidget *client = o->client ? static_cast<QWidget *>(o->client) : o->widget.data();
    return client ? client->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
}

HWND firstTabStop(const std::vector<HWND> &controls) {
    for (HWND c : controls)
        if (Wnd *w = GetWnd(c); w && (w->style & WS_TABSTOP) && w->widget &&
                                !w->widget->isHidden() && w->widget->isEnabled())
            return c;
    return 0;
}

} // namespace

} // namespace win16u

using namespace win16u;

DLGPROC MakeProcInstance(DLGPROC lpProc, HINSTANCE) {
    return lpProc;
}
void FreeProcInstance(DLGPROC) {}

int16_t DialogBox(HINSTANCE hInstance, LPCSTR lpszDlgTemp, HWND hWndOwner, DLGPROC dlgprc) {
    const DlgTemplateDef *t = FindDialogTemplate(hInstance, lpszDlgTemp);
    if (!t)
        return -1;
    Wnd *d = NewModalWindow(WndKind::Dialog, hWndOwner, DialogWindowProc);
    if (!d)
        return -1;
    HWND h = d->hwnd;
    d->dlgProc = dlgprc;
    d->style = t->style;
    d->instance = hInstance;
    d->templateName = t->name ? t->name : "";
    d->text = t->caption ? t->caption : "";
    d->font = DialogFont(t->fontName, t->fontSize);
    const FontInfo &font = FontOf(d->font);
    d->baseX = font.dialogWidth;
    d->baseY = font.height;

    QWidget *wid = d->widget;
    wid->setFont(font.font);
    wid->setWindowTitle(AnsiToQString(d->text));
    QRect r = dialogRect(d, t->x, t->y, t->cx, t->cy);
    QPoint origin = (t->style & DS_ABSALIGN) ? QPoint(0, 0) : ownerClientOrigin(hWndOwner);
    wid->move(origin + r.topLeft());
    wid->setFixedSize(r.size());

    std::vector<HWND> controls;
    for (int i = 0; i < t->count; ++i) {
        const DlgItemDef &item = t->items[i];
        HWND c =
            CreateControl(d, wid, item, dialogRect(d, item.x, item.y, item.cx, item.cy), d->font);
        if (c)
            controls.push_back(c);
    }
    FinishControls(controls);

    ShowModalWidget(d);
    // The procedure may hide or disable controls while it initialises, so
    // the focus goes to the first tab stop that is still there once it has.
    if (SendMessage(h, WM_INITDIALOG, firstTabStop(controls), 0))
        if (HWND first = firstTabStop(controls))
            SetFocus(first);
    if (!GetWnd(h))
        return -1;
    return RunModal(d);
}

void EndDialog(HWND hDlg, int16_t nResult) {
    Wnd *w = GetWnd(hDlg);
    if (!w || (w->kind != WndKind::Dialog && w->kind != WndKind::MessageBox) || w->ended)
        return;
    w->ended = true;
    w->result = nResult;
    if (w->widget)
        w->widget->hide();
    // Wakes the nested loop, which then sees that the dialog has ended.
    PostMessage(hDlg, WM_NULL, 0, 0);
}
