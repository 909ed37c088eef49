// resource.h: declarative resources (menus and dialog templates).
//
// A program keeps its menus and dialog templates as constant data of these
// types and hands the table to the layer at start-up (ResourceTable); the
// layer builds menus and dialogs from it by name. Positions and sizes of
// dialogs and controls are in dialog units.
#pragma once

#include "win16.h"

// Menu item flags
#define MF_STRING 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_SEPARATOR 0x0800

struct MenuItemDef {
    LPCSTR text;              // item text with its '&' mnemonic; null for a separator
    UINT id;                  // command id (WM_COMMAND wParam); 0 for popups and separators
    UINT flags;               // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
    const MenuItemDef *items; // the popup's items (MF_POPUP only)
    int count;                // number of items of the popup
};

struct MenuDef {
    LPCSTR name;              // resource name, e.g. "DQMENU"
    const MenuItemDef *items; // the menu bar's popups and items
    int count;
};

// Control classes of dialog items
#define DLGC_BUTTON "BUTTON"
#define DLGC_EDIT "EDIT"
#define DLGC_STATIC "STATIC"
#define DLGC_LISTBOX "LISTBOX"
#define DLGC_SCROLLBAR "SCROLLBAR"
#define DLGC_COMBOBOX "COMBOBOX"

struct DlgItemDef {
    LPCSTR cls;           // one of the DLGC_ classes
    int16_t id;           // control id (-1 for labels without one)
    LPCSTR text;          // initial text ("" for none)
    int16_t x, y, cx, cy; // dialog units
    DWORD style;          // WS_ | BS_ | ES_ | SS_ | LBS_ styles; WS_CHILD is implied
};

struct DlgTemplateDef {
    LPCSTR name;             // resource name, e.g. "DLG_CREATE"
    DWORD style;             // WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME ...
    int16_t x, y, cx, cy;    // dialog units, relative to the owner's client area
    LPCSTR caption;          // "" for none
    LPCSTR fontName;         // null for the default (system) font
    int16_t fontSize;        // points; 0 with a null font name
    const DlgItemDef *items; // controls in template (tab) order
    int count;
};

struct ResourceTable {
    const MenuDef *menus;
    int menuCount;
    const DlgTemplateDef *dialogs;
    int dialogCount;
    LPCSTR version = nullptr; // "name version", printed for --version
};

// Registers the program's resources for hInstance. The layer's start-up calls
// it before WinMain with the table the program provides (AppResources).
void RegisterResources(HINSTANCE hInstance, const ResourceTable *table);
const DlgTemplateDef *FindDialogTemplate(HINSTANCE hInstance, LPCSTR name);
const MenuDef *FindMenu(HINSTANCE hInstance, LPCSTR name);

// Provided by the program: the table of its linked-in resources.
const ResourceTable *AppResources();
