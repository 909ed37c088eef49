// icons.h: the icon that a window class names, as a Qt icon.
#pragma once

#include "platform/win16.h"

#include <QIcon>

namespace win16u {

// The icon of a handle from LoadIcon. The stock application icon stands
// for the icon that the program's desktop entry names: the icon theme's
// icon of the application's name (its executable's), looked up in the
// desktop's icon themes and in share/icons beside the executable's folder.
// Null when there is none; the desktop then shows its own.
QIcon IconOf(HICON icon);

// Gives a top-level frame the icon of its class just after its first paint
// has reached the screen: looking the icon up reads the icon themes' index
// files, which took a fifth of the time to the first frame on X. A frame not
// painted within a second of this call (shown minimized, or never exposed)
// gets it then.
void SetIconAfterFirstPaint(QWidget *frame, HICON icon);
// Called after each paint of a top-level frame's client area.
void IconAfterPaint(QWidget *frame);

// Adds <executable's folder>/../share/icons to the icon themes' folders, so
// a program run from its build or install tree finds its own icons.
void AddProgramIconFolder();

} // namespace win16u
