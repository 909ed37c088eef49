// icons.h: the icons a window class names, as Qt icons.
#pragma once

#include "platform/win16.h"

#include <QIcon>

namespace win16u {

// The icon of a handle from LoadIcon: a program icon rendered from its SVG
// at the usual sizes, or a null icon for the stock icons (the desktop then
// shows its own).
QIcon IconOf(HICON icon);

} // namespace win16u
