// cursors.h: the stock cursors and the cursor state of the process.
#pragma once

#include "platform/user/wnd.h"

namespace win16u {

// Gives a window's client view the cursor of its class.
void ApplyClassCursor(Wnd *w);
HCURSOR CurrentCursorHandle();
int CursorCount();

} // namespace win16u
