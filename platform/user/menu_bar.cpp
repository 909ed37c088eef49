// menu_bar.cpp: a QMenuBar from a MenuDef. Item texts keep their '&'
// mnemonics, which Qt honours for the mouse and the keyboard alike.
//
// The bar's own titles are made with the window; the items of a popup are
// made when it is first about to show (or when a caller asks for them), so
// a window with a menu opens without building menus nobody has opened yet.
#include "platform/user/menus.h"

#include "platform/user/ansi_qt.h"
#include "platform/user/fonts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace win16u {

namespace {

void addItems(QWidget *menu, const MenuItemDef *items, int count, HWND hwnd);

// A popup whose items are made on first need.
class PopupMenu : public QMenu {
  public:
    PopupMenu(const QString &title, QWidget *parent, const MenuItemDef *items, int count, HWND hwnd)
        : QMenu(title, parent), items_(items), count_(count), hwnd_(hwnd) {
        setFont(SystemFont().font);
        connect(this, &QMenu::aboutToShow, this, [this] { fill(); });
    }
    void fill() {
        if (filled_)
            return;
        filled_ = true;
        addItems(this, items_, count_, hwnd_);
    }

  private:
    const MenuItemDef *items_;
    int count_;
    HWND hwnd_;
    bool filled_ = false;
};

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
    QList<QAction *> actions;
    actions.reserve(count);
    for (int i = 0; i < count; ++i) {
        const MenuItemDef &item = items[i];
        if (item.flags & MF_SEPARATOR || !item.text) {
            auto *sep = new QAction(menu);
            sep->setSeparator(true);
            actions.push_back(sep);
        } else if (item.flags & MF_POPUP) {
            auto *popup =
                new PopupMenu(AnsiToQString(item.text), menu, item.items, item.count, hwnd);
            if (item.flags & (MF_GRAYED | MF_DISABLED))
                popup->setEnabled(false);
            actions.push_back(popup->menuAction());
        } else {
            actions.push_back(makeAction(menu, item, hwnd));
        }
    }
    menu->addActions(actions);
}

} // namespace

void BuildMenuBar(QMenuBar *bar, const MenuDef *def, HWND hwnd) {
    bar->setNativeMenuBar(false);
    // Menus are written in the system font, as on the original system; the
    // program's windows need no other font to open.
    bar->setFont(SystemFont().font);
    addItems(bar, def->items, def->count, hwnd);
}

void FillMenu(QMenu *menu) {
    if (auto *popup = dynamic_cast<PopupMenu *>(menu))
        popup->fill();
}

} // namespace win16u
