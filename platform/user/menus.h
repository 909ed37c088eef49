// menus.h: menus built from the program's MenuDef resources.
#pragma once

#include "platform/resource.h"

class QMenuBar;

namespace win16u {

const MenuDef *MenuDefOf(HMENU menu);
// Fills a menu bar from a menu resource; choosing an item posts WM_COMMAND
// with its id to hwnd.
void BuildMenuBar(QMenuBar *bar, const MenuDef *def, HWND hwnd);

} // namespace win16u
