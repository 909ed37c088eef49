// controls.cpp: making the dialog controls and their window procedure.
#include "platform/user/controls.h"

#include "platform/user/ansi_qt.h"
#include "platform/user/control_widgets.h"
#include "platform/user/fonts.h"
#include "platform/user/text_fit.h"
#include "platform/user/window_classes.h"
#include "platform/user/window_table.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>

#include <memory>

namespace win16u {

namespace {

// Serials come from one counter that starts at 2^40, so the first control gets 2^40 + 1 and each
// later one the next number up. No two controls made by the process share a serial.
uint64_t controlSerial() {
    static uint64_t s = 1ull << 40;
    return ++s;
}

// The low four bits of a button's style choose its kind, and a button type not listed counts as a
// push button. A class other than BUTTON, EDIT and LISTBOX becomes Static, so DLGC_SCROLLBAR and
// DLGC_COMBOBOX items are made as labels too.
CtlKind kindOf(const DlgItemDef &item) {
    if (NamesEqualNoCase(item.cls, DLGC_BUTTON)) {
        switch (item.style & 0x0F) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
        case BS_USERBUTTON: return CtlKind::PushButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: return CtlKind::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return CtlKind::Radio;
        case BS_GROUPBOX: return CtlKind::GroupBox;
        default: return CtlKind::PushButton;
        }
    }
    if (NamesEqualNoCase(item.cls, DLGC_EDIT))
        return CtlKind::Edit;
    if (NamesEqualNoCase(item.cls, DLGC_LISTBOX))
        return CtlKind::ListBox;
    return CtlKind::Static;
}

LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Makes the Qt widget for a kind, as a child of `parent`, which then owns it. The initial text is
// set here, before CreateControl connects the notifications, so it causes no EN_CHANGE. The
// concrete type must match the kind, because listOf, fitText and FinishControls cast to it without
// a check.
QWidget *makeWidget(CtlKind kind, const DlgItemDef &item, QWidget *parent) {
    QString text = AnsiToQString(item.text ? item.text : "");
    DWORD style = item.style;
    switch (kind) {
    case CtlKind::PushButton: {
        auto *b = new QPushButton(text, parent);
        b->setAutoDefault(true);
        b->setDefault((style & 0x0F) == BS_DEFPUSHBUTTON);
        return b;
    }
    case CtlKind::CheckBox: {
        DWORD bs = style & 0x0F;
        // Only the BS_AUTO styles let a click change the mark. With BS_CHECKBOX or BS_3STATE the
        // click is still notified, and the program sets the state itself through SetButtonCheck.
        auto *c = new CheckWidget(bs == BS_AUTOCHECKBOX || bs == BS_AUTO3STATE, parent);
        c->setText(text);
        c->setTristate(bs == BS_3STATE || bs == BS_AUTO3STATE);
        if (style & BS_LEFTTEXT)
            c->setLayoutDirection(Qt::RightToLeft);
        return c;
    }
    case CtlKind::Radio: {
        auto *r = new RadioWidget((style & 0x0F) == BS_AUTORADIOBUTTON, parent);
        r->setText(text);
        if (style & BS_LEFTTEXT)
            r->setLayoutDirection(Qt::RightToLeft);
        return r;
    }
    case CtlKind::GroupBox: {
        auto *g = new QGroupBox(text, parent);
        // The frame lets mouse events through, so a click inside the box reaches what lies under
        // it.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        return g;
    }
    case CtlKind::Edit: {
        auto *e = new EditWidget((style & ES_AUTOHSCROLL) != 0, parent);
        e->setFrame((style & WS_BORDER) != 0);
        // The limit is set before the text, so a longer initial text is cut to 30000 characters.
        // Positions up to that limit fit the signed 16-bit halves that EM_SETSEL reads.
        e->setMaxLength(30000);
        if (style & ES_PASSWORD)
            e->setEchoMode(QLineEdit::Password);
        if (style & ES_RIGHT)
            e->setAlignment(Qt::AlignRight);
        else if (style & ES_CENTER)
            e->setAlignment(Qt::AlignHCenter);
        e->setText(text);
        return e;
    }
    case CtlKind::ListBox: {
        auto *l = new ListWidget(parent);
        l->sorted = (style & LBS_SORT) != 0;
        l->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
        l->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                           : Qt::ScrollBarAlwaysOff);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setUniformItemSizes(true);
        return l;
    }
    case CtlKind::Static:
    default: {
        auto *l = new QLabel(parent);
        // As plain text, characters such as '<' in a label are shown as they stand and are not
        // taken for markup.
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        Qt::Alignment a = Qt::AlignTop;
        if ((style & 0x0F) == SS_CENTER)
            a |= Qt::AlignHCenter;
        else if ((style & 0x0F) == SS_RIGHT)
            a |= Qt::AlignRight;
        else
            a |= Qt::AlignLeft;
        l->setAlignment(a);
        l->setText(text);
        return l;
    }
    }
}

// Turns the widget's Qt signals into WM_COMMAND notifications to the parent. Labels and group
// boxes match none of the cases and send nothing. The widget is the context of each connection, so
// the connections end with it.
void connectNotifications(Wnd *w, QWidget *widget) {
    HWND h = w->hwnd;
    // The lambda keeps the handle, not the Wnd pointer, and looks the window up at each signal. A
    // signal that comes after the window has left the table is dropped.
    auto notify = [h](int code) {
        if (Wnd *c = GetWnd(h))
            Notify(c, code);
    };
    if (auto *b = qobject_cast<QAbstractButton *>(widget)) {
        // Qt emits clicked for a user's click and for click(), but not for setChecked, so
        // SetButtonCheck sends no BN_CLICKED.
        QObject::connect(b, &QAbstractButton::clicked, b, [notify] { notify(BN_CLICKED); });
    } else if (auto *e = qobject_cast<QLineEdit *>(widget)) {
        // textChanged also fires when the program sets a different text, so SetControlText on an
        // edit field leads to EN_CHANGE as typing does.
        QObject::connect(e, &QLineEdit::textChanged, e, [notify] { notify(EN_CHANGE); });
    } else if (auto *l = dynamic_cast<ListWidget *>(widget)) {
        if (!(w->style & LBS_NOTIFY))
            return;
        // Notified once the selection itself has changed: a mouse press moves
        // the current row before it selects it, and the dialog procedure
        // reads the selection when it hears of the change.
        QObject::connect(l, &QListWidget::itemSelectionChanged, l, [l, notify] {
            if (!l->quiet)
                notify(LBN_SELCHANGE);
        });
        QObject::connect(l, &QListWidget::itemDoubleClicked, l,
                         [notify](QListWidgetItem *) { notify(LBN_DBLCLK); });
    }
}

// Draws the text of a dialog's control in its font set as close as it needs
// to show whole in the room its rectangle leaves for it (FontToFit): a label
// wraps within its rectangle; a push button, check box or radio button has
// one line beside its frame or its box, as the style draws it. A message
// box sizes its controls to their texts instead.
void fitText(Wnd *w) {
    QWidget *widget = w->widget;
    const Wnd *parent = GetWnd(w->parent);
    if (!widget || w->showsPath || !parent || parent->kind != WndKind::Dialog)
        return;
    // Fitting starts from the control's assigned font, not from the one the widget has now.
    // Repeated calls therefore do not add up, and a shorter text can get its normal spacing back.
    const QFont font = FontOf(w->font).font;
    const QString text = AnsiToQString(w->text);
    QStyleOptionButton opt;
    opt.initFrom(widget);
    QStyle::SubElement contents;
    switch (w->ctl) {
    case CtlKind::Static: {
        const QRect room = static_cast<QLabel *>(widget)->contentsRect();
        widget->setFont(FontToFit(font, text, room.width(), room.height(), Qt::TextWordWrap));
        return;
    }
    case CtlKind::PushButton:
        contents = QStyle::SE_PushButtonContents;
        // The style may leave less room inside a default or auto-default button, so both features
        // go into the option before the contents rectangle is asked for.
        if (static_cast<QPushButton *>(widget)->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (static_cast<QPushButton *>(widget)->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
        break;
    case CtlKind::CheckBox: contents = QStyle::SE_CheckBoxContents; break;
    case CtlKind::Radio: contents = QStyle::SE_RadioButtonContents; break;
    default: return;
    }
    const QRect room = widget->style()->subElementRect(contents, &opt, widget);
    widget->setFont(FontToFit(font, text, room.width(), room.height(),
                              Qt::TextSingleLine | Qt::TextShowMnemonic));
}

// Gives null for a null window, a window without a widget and a widget of another type, so callers
// need just one test.
template <class T> T *as(Wnd *w) {
    return w && w->widget ? qobject_cast<T *>(w->widget) : nullptr;
}
ListWidget *listOf(Wnd *w) {
    return w && w->ctl == CtlKind::ListBox ? static_cast<ListWidget *>(w->widget.data()) : nullptr;
}

// Inserts an entry and returns the index it got. A sorted list ignores the index asked for and
// puts the entry after those that compare equal without regard to case: "b" put into "A", "B", "c"
// passes the first two and lands at 2. In an unsorted list, an index that is negative or beyond
// the end appends.
int listInsert(ListWidget *l, int index, const std::string &ansi) {
    QString text = AnsiToQString(ansi);
    if (l->sorted) {
        index = 0;
        while (index < l->count() &&
               QString::compare(l->item(index)->text(), text, Qt::CaseInsensitive) <= 0)
            ++index;
    } else if (index < 0 || index > l->count()) {
        index = l->count();
    }
    QSignalBlocker block(l);
    l->insertItem(index, text);
    return index;
}

LRESULT buttonProc(Wnd *w, UINT msg, WPARAM wParam) {
    switch (msg) {
    case BM_GETCHECK: return static_cast<LRESULT>(ButtonCheck(w));
    case BM_SETCHECK: SetButtonCheck(w, wParam); return 0;
    case BM_GETSTATE: return static_cast<LRESULT>(ButtonCheck(w));
    case BM_SETSTYLE:
        if (auto *b = as<QPushButton>(w))
            b->setDefault((wParam & 0x0F) == BS_DEFPUSHBUTTON);
        // Only the low byte of the style is replaced, so 0x50010000 with wParam 1 becomes
        // 0x50010001. IsDefaultButton reads this style, so it has to change together with the
        // widget. The kind in w->ctl stays as it was made.
        w->style = (w->style & ~0xFFu) | (wParam & 0xFF);
        return 0;
    default: return 0;
    }
}

LRESULT editProc(Wnd *w, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto *e = as<QLineEdit>(w);
    if (!e)
        return 0;
    switch (msg) {
    case EM_GETSEL: {
        auto [s, t] = EditSelection(w);
        return MAKELONG(s, t);
    }
    // The start is in the low word of lParam and the end in the high word. A negative start
    // removes the selection, and a negative or too large end means the end of the text. With 5
    // characters, 0 and -1 select the whole text; 8 and 2 become 5 and 2, are swapped, and select
    // the 3 characters from 2.
    case EM_SETSEL: {
        int len = static_cast<int>(e->text().size());
        int start = static_cast<int16_t>(LOWORD(lParam));
        int end = static_cast<int16_t>(HIWORD(lParam));
        if (start < 0) {
            e->deselect();
            return 0;
        }
        if (end < 0 || end > len)
            end = len;
        start = std::min(start, len);
        if (end < start)
            std::swap(start, end);
        e->setSelection(start, end - start);
        return 0;
    }
    case EM_LIMITTEXT: e->setMaxLength(wParam ? wParam : 30000); return 0;
    default: return 0;
    }
}

LRESULT listProc(Wnd *w, UINT msg, WPARAM wParam) {
    ListWidget *l = listOf(w);
    if (!l)
        return LB_ERR;
    // Read as signed 16 bits, a wParam of 0xFFFF is index -1, which LB_SETCURSEL takes as "select
    // nothing".
    int index = static_cast<int16_t>(wParam);
    switch (msg) {
    case LB_RESETCONTENT: ListReset(w); return 0;
    case LB_SETCURSEL: {
        l->quiet = true;
        // An index out of range clears the selection in either case, but only -1 counts as
        // success. `quiet` must be reset on this path too, or the user's later selections would go
        // unreported.
        if (index < 0 || index >= l->count()) {
            l->setCurrentRow(-1);
            l->clearSelection();
            l->quiet = false;
            return index == -1 ? 0 : LB_ERR;
        }
        l->setCurrentRow(index);
        l->quiet = false;
        return index;
    }
    case LB_GETCURSEL: return ListCurSel(w);
    case LB_GETCOUNT: return l->count();
    case LB_GETTEXTLEN:
        if (index < 0 || index >= l->count())
            return LB_ERR;
        return static_cast<LRESULT>(ListText(w, index).size());
    case LB_DELETESTRING:
        if (index < 0 || index >= l->count())
            return LB_ERR;
        {
            QSignalBlocker block(l);
            // takeItem removes the entry from the list and hands it to the caller, who has to
            // delete it. The blocked signals keep the removal of a selected entry from being
            // reported as LBN_SELCHANGE.
            delete l->takeItem(index);
        }
        return l->count();
    // A 32-bit lParam cannot carry a text address in this process, so the
    // text messages (LB_ADDSTRING, LB_INSERTSTRING, LB_GETTEXT, LB_DIR) are
    // refused; DlgDirList and DlgDirSelect fill and read directory lists.
    default: return LB_ERR;
    }
}

// The window procedure of each control made by CreateControl. Messages of a class are handled only
// for controls of that kind: an LB_ message sent to a button goes on to DefWindowProc. The range
// tests rely on the BM_ and LB_ numbers being in sequence.
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Wnd *w = GetWnd(hwnd);
    if (!w)
        return 0;
    switch (w->ctl) {
    case CtlKind::PushButton:
    case CtlKind::CheckBox:
    case CtlKind::Radio:
        if (msg >= BM_GETCHECK && msg <= BM_SETSTYLE)
            return buttonProc(w, msg, wParam);
        break;
    case CtlKind::Edit:
        if (msg == EM_GETSEL || msg == EM_SETSEL || msg == EM_LIMITTEXT)
            return editProc(w, msg, wParam, lParam);
        break;
    case CtlKind::ListBox:
        if (msg >= LB_ADDSTRING && msg <= LB_DIR)
            return listProc(w, msg, wParam);
        break;
    default: break;
    }
    switch (msg) {
    // The Qt widget paints itself, background included, and a control is not closed on its own, so
    // these messages end here without default handling.
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_CLOSE: return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace

// `parent` must not be null. `rect` is passed to Qt as it is, so it is in pixels relative to
// parentWidget, not in dialog units. Returns 0 when the window table takes no more windows; no
// widget has been made by then and the Wnd is freed.
HWND CreateControl(Wnd *parent, QWidget *parentWidget, const DlgItemDef &item, QRect rect,
                   HFONT font) {
    auto owned = std::make_unique<Wnd>();
    Wnd *w = owned.get();
    w->serial = controlSerial();
    w->kind = WndKind::Control;
    w->ctl = kindOf(item);
    w->className = item.cls ? item.cls : DLGC_STATIC;
    w->proc = ControlProc;
    w->style = item.style | WS_CHILD;
    w->parent = parent->hwnd;
    w->id = item.id;
    w->instance = parent->instance;
    w->text = item.text ? item.text : "";
    w->font = font;
    HWND h = AddWindow(w);
    if (!h)
        return 0;
    w->hwnd = h;
    // Until the table has accepted the window, the unique_ptr frees it on the early return. From
    // here on this function must not delete it.
    owned.release();
    QWidget *widget = makeWidget(w->ctl, item, parentWidget);
    w->widget = widget;
    widget->setFont(FontOf(font).font);
    widget->setGeometry(rect);
    // Labels and group boxes take no focus. A control without WS_TABSTOP can be focused by a click
    // but is passed over by the Tab key.
    if (w->ctl == CtlKind::Static || w->ctl == CtlKind::GroupBox)
        widget->setFocusPolicy(Qt::NoFocus);
    else if (!(item.style & WS_TABSTOP))
        widget->setFocusPolicy(Qt::ClickFocus);
    else
        widget->setFocusPolicy(Qt::StrongFocus);
    if (item.style & WS_DISABLED)
        widget->setEnabled(false);
    widget->setVisible((item.style & WS_VISIBLE) != 0);
    if (w->ctl == CtlKind::GroupBox)
        widget->lower();
    // Fitting needs the font, the geometry and w->text in place, so it comes after them.
    fitText(w);
    connectNotifications(w, widget);
    return h;
}

// Links controls that depend on each other, so it has to run once they have all been made.
// `controls` must be in template order. Automatic radio buttons that follow one another share an
// exclusive group until a WS_GROUP style or a control of another kind ends it: with WS_GROUP on
// the first and third of four, the groups are 1-2 and 3-4. A plain radio button in between neither
// joins nor ends the group.
void FinishControls(const std::vector<HWND> &controls) {
    QButtonGroup *group = nullptr;
    for (size_t i = 0; i < controls.size(); ++i) {
        Wnd *w = GetWnd(controls[i]);
        if (!w)
            continue;
        if (w->style & WS_GROUP)
            group = nullptr;
        auto *radio =
            w->ctl == CtlKind::Radio ? static_cast<RadioWidget *>(w->widget.data()) : nullptr;
        if (radio && radio->automatic()) {
            if (!group) {
                group = new QButtonGroup(radio->parentWidget());
                group->setExclusive(true);
            }
            group->addButton(radio);
        } else if (w->ctl != CtlKind::Radio) {
            group = nullptr;
        }
        // A label's mnemonic moves the focus to the control after it.
        if (w->ctl == CtlKind::Static && !(w->style & SS_NOPREFIX) &&
            w->text.find('&') != std::string::npos) {
            for (size_t j = i + 1; j < controls.size(); ++j) {
                Wnd *next = GetWnd(controls[j]);
                if (next && next->ctl != CtlKind::Static && next->ctl != CtlKind::GroupBox) {
                    static_cast<QLabel *>(w->widget.data())->setBuddy(next->widget);
                    break;
                }
            }
        }
    }
}

// SendMessage returns only after the parent's procedure has handled the notification, so that
// procedure runs inside the caller. The low word of lParam is the control's handle, the high word
// the code.
void Notify(Wnd *w, int code) {
    SendMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(w->id),
                MAKELONG(w->hwnd, static_cast<WORD>(code)));
}

std::string ControlText(Wnd *w) {
    // Typing changes only the widget, so an edit field's text is read from there. For the other
    // kinds w->text is what counts.
    if (auto *e = as<QLineEdit>(w))
        return QStringToAnsi(e->text());
    return w->text;
}

void SetControlText(Wnd *w, const std::string &ansi) {
    // Stored first because fitText reads w->text. It also keeps a path whole when the label shows
    // only a shortened form. For a list box this is the only effect.
    w->text = ansi;
    QString text = AnsiToQString(ansi);
    if (auto *e = as<QLineEdit>(w)) {
        e->setText(text);
    } else if (auto *b = as<QAbstractButton>(w)) {
        b->setText(text);
        fitText(w);
    } else if (auto *g = as<QGroupBox>(w)) {
        g->setTitle(text);
    } else if (auto *l = as<QLabel>(w)) {
        if (w->showsPath) {
            l->setWordWrap(false);
            l->setText(ElidePathStart(text, l->fontMetrics(), l->contentsRect().width()));
            l->setToolTip(text);
        } else {
            l->setText(text);
            fitText(w);
        }
    }
}

bool IsPushButton(Wnd *w) {
    return w && w->ctl == CtlKind::PushButton;
}
bool IsDefaultButton(Wnd *w) {
    return IsPushButton(w) && (w->style & 0x0F) == BS_DEFPUSHBUTTON;
}

// Returns 2 for the third state of a check box. A push button is not checkable and reads as
// unchecked.
UINT ButtonCheck(Wnd *w) {
    auto *b = as<QAbstractButton>(w);
    if (!b || !b->isCheckable())
        return BST_UNCHECKED;
    if (auto *c = qobject_cast<QCheckBox *>(b); c && c->checkState() == Qt::PartiallyChecked)
        return 2;
    return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void SetButtonCheck(Wnd *w, UINT state) {
    auto *b = as<QAbstractButton>(w);
    if (!b || !b->isCheckable())
        return;
    // State 2 gives the third state only on a box made with a three-state style. On other check
    // boxes and radio buttons it falls through to setChecked and simply checks them.
    if (auto *c = qobject_cast<QCheckBox *>(b); c && state == 2 && c->isTristate()) {
        c->setCheckState(Qt::PartiallyChecked);
        return;
    }
    // An exclusive group refuses to uncheck its checked button; the program
    // may do so all the same.
    QButtonGroup *g = b->group();
    bool exclusive = g && g->exclusive();
    if (exclusive && !state)
        g->setExclusive(false);
    b->setChecked(state != 0);
    // Made exclusive again at once, so that the next click leaves just one button of the group
    // checked.
    if (exclusive && !state)
        g->setExclusive(true);
}

void ClickControl(Wnd *w) {
    auto *b = as<QAbstractButton>(w);
    if (!b || b->isHidden() || !b->isEnabled())
        return;
    // click() changes the state of an automatic button before it emits clicked, so the dialog
    // procedure already reads the new state when BN_CLICKED arrives.
    b->click();
}

int ListAddString(Wnd *w, const std::string &ansi) {
    ListWidget *l = listOf(w);
    return l ? listInsert(l, -1, ansi) : LB_ERR;
}

void ListReset(Wnd *w) {
    if (ListWidget *l = listOf(w)) {
        QSignalBlocker block(l);
        l->clear();
    }
}

int ListCurSel(Wnd *w) {
    ListWidget *l = listOf(w);
    if (!l)
        return LB_ERR;
    int row = l->currentRow();
    // Qt's current row can be a row that is not selected, so both are checked before a row is
    // reported.
    if (row < 0 || !l->item(row)->isSelected())
        return LB_ERR;
    return row;
}

int ListCount(Wnd *w) {
    ListWidget *l = listOf(w);
    return l ? l->count() : 0;
}

// An index out of range gives an empty string, the same as an empty entry; compare with ListCount
// to tell them apart.
std::string ListText(Wnd *w, int index) {
    ListWidget *l = listOf(w);
    if (!l || index < 0 || index >= l->count())
        return {};
    return QStringToAnsi(l->item(index)->text());
}

void ListUserSelect(Wnd *w, int index, bool doubleClick) {
    ListWidget *l = listOf(w);
    if (!l || index < 0 || index >= l->count() || l->isHidden() || !l->isEnabled())
        return;
    // The signal is silenced and LBN_SELCHANGE sent by hand below. It is thus sent once, also when
    // the entry was selected already and Qt would report no change.
    l->quiet = true;
    l->setCurrentRow(index);
    l->quiet = false;
    if (w->style & LBS_NOTIFY) {
        Notify(w, LBN_SELCHANGE);
        if (doubleClick && GetWnd(w->hwnd))
            Notify(w, LBN_DBLCLK);
    }
}

std::pair<int, int> EditSelection(Wnd *w) {
    auto *e = as<QLineEdit>(w);
    if (!e)
        return {0, 0};
    if (!e->hasSelectedText())
        return {e->cursorPosition(), e->cursorPosition()};
    // The end is the position after the last selected character: "ell" in "Hello" gives 1 and 4.
    // Without a selection both values are the cursor position.
    return {e->selectionStart(), e->selectionEnd()};
}

} // namespace win16u
