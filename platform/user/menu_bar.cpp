// menu_bar.cpp: a QMenuBar from a MenuDef. Item texts keep their '&'
// mnemonics, which Qt honours for the mouse and the keyboard alike.
#include "platform/user/menus.h"

#include "platform/user/ansi_qt.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace win16u {

namespace {

void addItems(QWidget *menu, const MenuItemDef *items, int count, HWND hwnd);

QAction *makeAction(QWidget *owner, const MenuItemDef &item, HWND hwnd) {
    auto *a = new QAction(AnsiToQString(item.text ? item.text : ""), owner);
    a->setData(static_cast<uint>(item.id));
    if (item.flags & (MF_GRAYED | MF_DISABLED))
        a->setEnabled(false);
    if (item.flags & MF_CHECKED) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    UINT id = item.id;
    QObject::connect(a, &QAction::triggered, owner,
                     [hwnd, id] { PostMessage(hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0); });
    return a;
}

void addItems(QWidget *menu, const MenuItemDef *items, int count, HWND hwnd) {
    for (int i = 0; i < count; ++i) {
        const MenuItemDef &item = items[i];
        if (item.flags & MF_SEPARATOR || !item.text) {
            auto *sep = new QAction(menu);
            sep->setSeparator(true);
            menu->addAction(sep);
        } else if (item.flags & MF_POPUP) {
            auto *popup = new QMenu(AnsiToQString(item.text), menu);
            addItems(popup, item.items, item.count, hwnd);
            if (item.flags & (MF_GRAYED | MF_DISABLED))
                popup->setEnabled(false);
            menu->addAction(popup->menuAction());
        } else {
            menu->addAction(makeAction(menu, item, hwnd));
        }
    }
}

} // namespace

void BuildMenuBar(QMenuBar *bar, const MenuDef *def, HWND hwnd) {
    bar->setNativeMenuBar(false);
    addItems(bar, def->items, def->count, hwnd);
}

} // namespace win16u
