// menus.h: menus built from the program's MenuDef resources.
#pragma once

#include "platform/resource.h"

class QMenu;
class QMenuBar;

namespace win16u {

const MenuDef *MenuDefOf(HMENU menu);
// Fills a menu bar from a menu resource; choosing an item posts WM_COMMAND
// with its id to hwnd. A popup's items are made when it is first about to
// show; FillMenu makes them now for those that look at a popup's actions.
void BuildMenuBar(QMenuBar *bar, const MenuDef *def, HWND hwnd);
void FillMenu(QMenu *menu);

} // namespace win16u
