// menu_test.cpp: the menu bar built from a MenuDef.
#include "test_program.h"

#include "platform/user/fonts.h"
#include "platform/user/frame_widget.h"
#include "platform/user/wnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace testprog {
namespace {

using Menus = LayerTest;

TEST_F(Menus, BarFollowsTheResource) {
    HWND h = MakeMainWindow();
    EXPECT_NE(GetMenu(h), 0);
    EXPECT_EQ(LoadMenu(inst, "testmenu"), GetMenu(h)); // names ignore case
    auto bar = win16test::MenuBar(h);
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].text, "&File");
    ASSERT_EQ(bar[0].items.size(), 3u);
    EXPECT_EQ(bar[0].items[0].id, 100u);
    EXPECT_EQ(bar[0].items[0].text, "&Open...");
    EXPECT_TRUE(bar[0].items[1].separator);
    EXPECT_EQ(bar[0].items[2].id, 101u);
    EXPECT_EQ(bar[1].items[1].text, "&Greyed");
}

TEST_F(Menus, ChoosingAnItemPostsItsCommand) {
    HWND h = MakeMainWindow();
    Log().clear();
    win16test::ChooseMenuItem(h, 110);
    win16test::ChooseMenuItem(h, 111); // greyed: nothing
    win16test::ProcessPending();
    auto cmds = LoggedOf(WM_COMMAND);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wParam, 110);
    EXPECT_EQ(cmds[0].lParam, 0);
}

TEST_F(Menus, DisabledWindowTakesNoMenuCommand) {
    HWND h = MakeMainWindow();
    EnableWindow(h, FALSE);
    Log().clear();
    win16test::ChooseMenuItem(h, 110);
    win16test::ProcessPending();
    EXPECT_TRUE(LoggedOf(WM_COMMAND).empty());
    EnableWindow(h, TRUE);
}

// A popup opened from the bar, as the keyboard or the mouse opens it, holds
// its items, and its mnemonics choose them.
TEST_F(Menus, OpenedPopupHasItsItemsAndMnemonics) {
    HWND h = MakeMainWindow();
    win16u::Wnd *w = win16u::GetWnd(h);
    ASSERT_TRUE(w && w->frame && w->frame->menuBar);
    QMenuBar *bar = w->frame->menuBar;
    ASSERT_EQ(bar->actions().size(), 2);
    QMenu *file = bar->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    bar->setActiveAction(bar->actions()[0]); // opens the popup
    ASSERT_TRUE(file->isVisible());
    ASSERT_EQ(file->actions().size(), 3);
    Log().clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(file, &press); // "E&xit"
    win16test::ProcessPending();
    auto cmds = LoggedOf(WM_COMMAND);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wParam, 101);
    EXPECT_FALSE(file->isVisible());
}

// The bar's extension button, shown when the titles do not fit, still has
// its icon, though the icon is only read when first drawn; menus use the
// system font.
TEST_F(Menus, ExtensionButtonKeepsItsIconAndMenusTheSystemFont) {
    HWND h = MakeMainWindow();
    win16u::Wnd *w = win16u::GetWnd(h);
    ASSERT_TRUE(w && w->frame && w->frame->menuBar);
    QMenuBar *bar = w->frame->menuBar;
    auto *extension = bar->findChild<QToolButton *>();
    ASSERT_NE(extension, nullptr);
    EXPECT_FALSE(extension->icon().isNull());
    EXPECT_FALSE(extension->icon().pixmap(16, 16).isNull());
    EXPECT_EQ(bar->font(), win16u::SystemFont().font);
    EXPECT_EQ(bar->actions()[0]->menu()->font(), win16u::SystemFont().font);
}

} // namespace
} // namespace testprog
