// dialogs_dde.cpp: the dialogs of the DDE conversation.
//
// Controls stand in tab order, OK and Cancel last; in DLG_POKE Cancel comes
// before OK. Captions are set when a dialog opens.
#include "resources/dialog_controls.h"
#include "resources/ids.h"
#include "resources/resource_parts.h"

namespace resources {
namespace {

const DlgItemDef kInitItems[] = {
    Label(IDC_DDE_APP_LABEL, "Application", 8, 6, 62, 8),
    Edit(IDC_DDE_APP, 82, 5, 60, 12, kScroll),
    Label(IDC_DDE_TOPIC_LABEL, "Topic", 8, 26, 50, 8),
    Edit(IDC_DDE_TOPIC, 82, 26, 61, 12, kFixed),
    OkButton(42, 46, 27, 14),
    CancelButton(87, 45, 27, 14),
};

const DlgItemDef kAdviseItems[] = {
    Label(IDC_DDE_PATH_LABEL, "Network Path", 8, 6, 62, 8),
    Edit(IDC_DDE_PATH, 82, 3, 60, 12, kScroll),
    CheckBox(IDC_DDE_ACK_REQUESTED, "  Acknowledgement Requested", 8, 26, 107, 12),
    Label(IDC_DDE_FORMAT_LABEL, "Clipboard Format", 8, 49, 63, 8),
    Edit(IDC_DDE_FORMAT, 82, 49, 26, 12, kScroll),
    OkButton(41, 71, 27, 14),
    CancelButton(87, 70, 27, 14),
};

const DlgItemDef kUnadviseItems[] = {
    Label(IDC_DDE_PATH_LABEL, "Network Path", 8, 6, 62, 8),
    Edit(IDC_DDE_PATH, 81, 6, 60, 12, kScroll),
    Label(IDC_DDE_FORMAT_LABEL, "Clipboard Format", 8, 24, 63, 8),
    Edit(IDC_DDE_FORMAT, 82, 24, 26, 12, kScroll),
    OkButton(39, 41, 27, 14),
    CancelButton(87, 40, 27, 14),
};

const DlgItemDef kExecuteItems[] = {
    Label(IDC_DDE_COMMANDS_LABEL, "Command String", 8, 6, 62, 8),
    Edit(IDC_DDE_COMMANDS, 82, 3, 60, 12, kScroll),
    OkButton(34, 31, 27, 14),
    CancelButton(87, 30, 27, 14),
};

const DlgItemDef kAckItems[] = {
    Label(IDC_DDE_ACK_ITEM_LABEL, "Item to Acknowledge", 9, 5, 68, 8),
    Edit(IDC_DDE_ITEM, 83, 3, 60, 12, kScroll),
    OkButton(34, 31, 27, 14),
    CancelButton(87, 30, 27, 14),
};

const DlgItemDef kRequestItems[] = {
    Label(IDC_DDE_REQUEST_ITEM_LABEL, "Request Item", 8, 5, 62, 8),
    Edit(IDC_DDE_ITEM, 83, 5, 60, 12, kScroll),
    Label(IDC_DDE_REQUEST_FORMAT_LABEL, "Clip Board Format", 9, 29, 62, 8),
    Edit(IDC_DDE_FORMAT, 83, 28, 26, 12, kFixed),
    CheckBox(IDC_DDE_QUERY, "Issuing QRYDTAQ", 9, 50, 80, 12, kTextLeft),
    OkButton(30, 80, 27, 14),
    CancelButton(85, 80, 27, 14),
};

const DlgItemDef kPokeItems[] = {
    Label(IDC_DDE_PATH_LABEL, "Network Path", 8, 6, 62, 8),
    Edit(IDC_DDE_PATH, 82, 3, 60, 12, kScroll),
    Label(IDC_DDE_POKE_DATA_LABEL, "Data", 8, 24, 16, 8),
    Edit(IDC_DDE_ITEM, 82, 25, 119, 12, kFixed),
    Label(IDC_DDE_FORMAT_LABEL, "Clipboard Format", 8, 49, 63, 8),
    Edit(IDC_DDE_FORMAT, 82, 49, 26, 12, kScroll),
    CheckBox(IDC_DDE_RELEASE, "Release flag", 9, 70, 81, 12, kTextLeft),
    CheckBox(IDC_DDE_LEAVE_LOCKED, "Leave locked", 9, 89, 82, 12, kTextLeft),
    CancelButton(125, 115, 27, 14),
    OkButton(80, 115, 27, 14),
};

// Dialog takes the item count from the array's type, so a control added to an item array needs no
// change here. The size does: the poke data field ends at 82 + 119 = 201 units, beyond the 151 of
// the other dialogs, hence the width of 219.
const DlgTemplateDef kDdeDialogs[] = {
    Dialog("DLG_INIT", kDdeDialogStyle, 32, 16, 151, 64, "", kInitItems),
    Dialog("DLG_ADVISE", kDdeDialogStyle, 32, 16, 151, 93, "", kAdviseItems),
    Dialog("DLG_UNADVISE", kDdeDialogStyle, 32, 16, 151, 61, "", kUnadviseItems),
    Dialog("DLG_EXE", kDdeDialogStyle, 32, 16, 151, 54, "", kExecuteItems),
    Dialog("DLG_ACK", kDdeDialogStyle, 32, 16, 151, 54, "", kAckItems),
    Dialog("DLG_REQ", kDdeDialogStyle, 32, 16, 151, 100, "", kRequestItems),
    Dialog("DLG_POKE", kDdeDialogStyle, 34, 16, 219, 139, "", kPokeItems),
};

} // namespace

// The span refers to an array that lasts as long as the program, so callers may keep it.
std::span<const DlgTemplateDef> DdeDialogs() {
    return kDdeDialogs;
}

} // namespace resources
