// dialog_controls.h: builders for the controls of the dialog templates.
//
// Each builder gives one kind of control its window styles, so that the
// templates list only what differs: id, text, position and size (dialog
// units) and the few per-control options.
#pragma once

#include "platform/resource.h"
#include "resources/ids.h"

namespace resources {

// The style constants are long literals; a style is 32 bits.
constexpr DWORD Style(long bits) {
    return static_cast<DWORD>(bits);
}

// Edit field options.
constexpr DWORD kScroll = Style(ES_AUTOHSCROLL); // scrolls horizontally as text is typed
constexpr DWORD kFixed = 0;                      // takes only as much text as fits its width

// Static text options.
constexpr DWORD kGroup = Style(WS_GROUP); // starts a new group of controls

// Check box options.
constexpr DWORD kTextLeft = Style(BS_LEFTTEXT); // the text stands left of the box

// Template styles.
constexpr DWORD kParmDialogStyle = Style(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME);
constexpr DWORD kFileDialogStyle = Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
constexpr DWORD kDdeDialogStyle = Style(WS_POPUP | WS_CAPTION | DS_MODALFRAME);

// A visible control; WS_CHILD is implied by the layer.
constexpr DlgItemDef Control(LPCSTR cls, int16_t id, LPCSTR text, int16_t x, int16_t y, int16_t cx,
                             int16_t cy, long style) {
    return {cls, id, text, x, y, cx, cy, Style(WS_VISIBLE | style)};
}

constexpr DlgItemDef Label(int16_t id, LPCSTR text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                           DWORD options = 0) {
    return Control(DLGC_STATIC, id, text, x, y, cx, cy, SS_LEFT | options);
}

constexpr DlgItemDef Edit(int16_t id, int16_t x, int16_t y, int16_t cx, int16_t cy, DWORD options) {
    return Control(DLGC_EDIT, id, "", x, y, cx, cy, WS_BORDER | WS_TABSTOP | options);
}

constexpr DlgItemDef CheckBox(int16_t id, LPCSTR text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                              DWORD options = 0) {
    return Control(DLGC_BUTTON, id, text, x, y, cx, cy, BS_AUTOCHECKBOX | WS_TABSTOP | options);
}

// No radio button starts a group: the buttons of one box exclude one another.
constexpr DlgItemDef RadioButton(int16_t id, LPCSTR text, int16_t x, int16_t y, int16_t cx,
                                 int16_t cy) {
    return Control(DLGC_BUTTON, id, text, x, y, cx, cy, BS_AUTORADIOBUTTON);
}

constexpr DlgItemDef GroupBox(int16_t id, LPCSTR text, int16_t x, int16_t y, int16_t cx, int16_t cy,
                              DWORD options = 0) {
    return Control(DLGC_BUTTON, id, text, x, y, cx, cy, BS_GROUPBOX | options);
}

// Not sorted: entries keep the order in which they are added.
constexpr DlgItemDef ListBox(int16_t id, int16_t x, int16_t y, int16_t cx, int16_t cy) {
    constexpr long style = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP;
    return Control(DLGC_LISTBOX, id, "", x, y, cx, cy, style);
}

// OK, the default button, and Cancel.
constexpr DlgItemDef OkButton(int16_t x, int16_t y, int16_t cx, int16_t cy) {
    return Control(DLGC_BUTTON, IDC_OK, "OK", x, y, cx, cy, BS_DEFPUSHBUTTON | WS_TABSTOP);
}

constexpr DlgItemDef CancelButton(int16_t x, int16_t y, int16_t cx, int16_t cy) {
    return Control(DLGC_BUTTON, IDC_CANCEL, "Cancel", x, y, cx, cy, BS_PUSHBUTTON | WS_TABSTOP);
}

// A template in the default (system) font.
template <size_t N>
constexpr DlgTemplateDef Dialog(LPCSTR name, DWORD style, int16_t x, int16_t y, int16_t cx,
                                int16_t cy, LPCSTR caption, const DlgItemDef (&items)[N]) {
    return {name, style, x, y, cx, cy, caption, nullptr, 0, items, static_cast<int>(N)};
}

} // namespace resources
