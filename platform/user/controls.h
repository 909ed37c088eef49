// controls.h: the dialog controls (buttons, edit fields, labels, list boxes)
// as Qt widgets, and their window procedure.
#pragma once

#include "platform/resource.h"
#include "platform/user/wnd.h"

#include <QRect>

#include <string>
#include <vector>

namespace win16u {

// Makes a control of `item`'s class as a child of the window `parent`
// (a dialog), at `rect` in pixels, drawn in `font`. Returns its handle.
HWND CreateControl(Wnd *parent, QWidget *parentWidget, const DlgItemDef &item, QRect rect,
                   HFONT font);
// Groups automatic radio buttons (a WS_GROUP control starts a new group) and
// gives labels with a mnemonic the next control as buddy. Called once all
// controls of a dialog exist, in template order.
void FinishControls(const std::vector<HWND> &controls);

// Text of a control, ANSI.
std::string ControlText(Wnd *w);
void SetControlText(Wnd *w, const std::string &ansi);

// Buttons.
bool IsPushButton(Wnd *w);
bool IsDefaultButton(Wnd *w);
UINT ButtonCheck(Wnd *w);
void SetButtonCheck(Wnd *w, UINT state);
// Presses a button as the user would (nothing if hidden or disabled).
void ClickControl(Wnd *w);

// List boxes.
int ListAddString(Wnd *w, const std::string &ansi);
void ListReset(Wnd *w);
int ListCurSel(Wnd *w);
int ListCount(Wnd *w);
std::string ListText(Wnd *w, int index);
// Selects an entry as a click would: notifies LBN_SELCHANGE, and LBN_DBLCLK
// for a double click.
void ListUserSelect(Wnd *w, int index, bool doubleClick);

// Edit fields.
std::pair<int, int> EditSelection(Wnd *w);

// Reads a dialog number (GetDlgItemInt).
UINT ParseDialogInt(const std::string &text, BOOL *translated, BOOL fSigned);

// Sends a control's notification to its parent (WM_COMMAND).
void Notify(Wnd *w, int code);

} // namespace win16u
