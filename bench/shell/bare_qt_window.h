// bare_qt_window.h: the yardstick for the program's start-up, a plain Qt
// window with one painted widget.
#pragma once

// Creates and shows a 645 x 318 top-level window whose one widget paints a
// line of text (or, with samePicture, the text of the buffer view's first
// paint, one line per row), runs Qt's events until that paint has ended and
// returns the nanoseconds from the start to the end of the paint. With
// residentKiB, stores there the process's resident memory just after that
// paint, the window still standing. The window is deleted afterwards. A
// QApplication must exist.
long long Bare_Qt_Start_To_First_Paint(bool samePicture, long *residentKiB = nullptr);
