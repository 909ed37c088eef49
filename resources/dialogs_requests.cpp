// dialogs_requests.cpp: the parameter dialogs of the data queue requests.
//
// One template serves several commands; the dialog procedure sets the
// caption and hides the controls a command does not use. Controls stand in
// tab order. The check box texts begin with two blanks.
#include "resources/dialog_controls.h"
#include "resources/ids.h"
#include "resources/resource_parts.h"

#include <iterator>

namespace resources {
namespace {

const DlgItemDef kCreateItems[] = {
    Label(IDC_CREATE_QUEUE_LABEL, "Data Queue Name", 8, 6, 62, 8),
    Edit(IDC_CREATE_QUEUE, 81, 3, 67, 12, kScroll),
    Label(IDC_CREATE_SYSTEM_LABEL, "System Name", 10, 22, 54, 8),
    Edit(IDC_CREATE_SYSTEM, 80, 20, 60, 12, kScroll),
    Label(IDC_CREATE_MAX_LENGTH_LABEL, "Maximum Length", 8, 37, 59, 8),
    Edit(IDC_CREATE_MAX_LENGTH, 81, 36, 35, 12, kFixed),
    Label(IDC_CREATE_SEQUENCE_LABEL, "Sequence", 8, 54, 35, 8),
    Edit(IDC_CREATE_SEQUENCE, 81, 51, 17, 12, kFixed),
    Label(IDC_CREATE_FORCE_LABEL, "Force to Aux. Storage", 9, 70, 71, 8),
    Edit(IDC_CREATE_FORCE, 81, 67, 17, 12, kFixed),
    Label(IDC_CREATE_AUTHORITY_LABEL, "Authority", 9, 87, 34, 8),
    Edit(IDC_CREATE_AUTHORITY, 81, 84, 17, 12, kFixed),
    Label(IDC_CREATE_SEND_ID_LABEL, "Send ID", 10, 102, 32, 8),
    Edit(IDC_CREATE_SEND_ID, 81, 101, 17, 12, kFixed),
    Label(IDC_CREATE_DESCRIPTION_LABEL, "Description", 9, 118, 40, 8),
    Edit(IDC_CREATE_DESCRIPTION, 83, 117, 70, 12, kScroll),
    Label(IDC_CREATE_KEY_LENGTH_LABEL, "Key Length", 10, 134, 45, 8),
    Edit(IDC_CREATE_KEY_LENGTH, 82, 132, 35, 12, kFixed),
    CheckBox(IDC_CREATE_NULL_WINDOW, "  Send Null Window Handle", 11, 148, 100, 12),
    OkButton(43, 162, 27, 14),
    CancelButton(84, 163, 27, 14),
};

const DlgItemDef kDqSysItems[] = {
    Label(IDC_DQSYS_QUEUE_LABEL, "Data Queue Name", 8, 6, 62, 8),
    Edit(IDC_DQSYS_QUEUE, 81, 3, 60, 12, kScroll),
    Label(IDC_DQSYS_SYSTEM_LABEL, "System Name", 10, 22, 54, 8),
    Edit(IDC_DQSYS_SYSTEM, 81, 19, 60, 12, kScroll),
    CheckBox(IDC_DQSYS_NULL_WINDOW, "  Send NULL Window Handle", 22, 35, 106, 12),
    OkButton(34, 52, 27, 14),
    CancelButton(85, 52, 27, 14),
};

const DlgItemDef kDqPrevItems[] = {
    Label(IDC_DQPREV_QUEUE_LABEL, "Data Queue Name", 10, 6, 62, 8),
    Edit(IDC_DQPREV_QUEUE, 81, 3, 60, 12, kScroll),
    Label(IDC_DQPREV_SYSTEM_LABEL, "System Name", 10, 22, 54, 8),
    Edit(IDC_DQPREV_SYSTEM, 81, 19, 60, 12, kScroll),
    Label(IDC_DQPREV_KEY_LABEL, "Key Name", 11, 38, 42, 8),
    Edit(IDC_DQPREV_KEY, 81, 35, 60, 12, kScroll),
    CheckBox(IDC_DQPREV_NULL_WINDOW, "  Send NULL Window Handle", 21, 50, 106, 12),
    OkButton(34, 67, 27, 14),
    CancelButton(85, 66, 27, 14),
};

const DlgItemDef kModeItems[] = {
    Label(IDC_MODE_SYSTEM_LABEL, "System Name", 4, 10, 48, 8),
    Edit(IDC_MODE_SYSTEM, 63, 7, 51, 12, kScroll),
    Label(IDC_MODE_MODE_LABEL, "Conversion Mode", 3, 24, 59, 9),
    Edit(IDC_MODE_MODE, 63, 22, 51, 12, kFixed),
    CheckBox(IDC_MODE_NULL_WINDOW, "  Send NULL Window Handle", 7, 38, 105, 12),
    OkButton(23, 56, 27, 14),
    CancelButton(64, 56, 27, 14),
};

const DlgItemDef kReceiveItems[] = {
    Label(IDC_RECEIVE_QUEUE_LABEL, "Data Queue Name", 8, 6, 62, 8),
    Edit(IDC_RECEIVE_QUEUE, 81, 3, 60, 12, kScroll),
    Label(IDC_RECEIVE_SYSTEM_LABEL, "System Name", 10, 22, 54, 8),
    Edit(IDC_RECEIVE_SYSTEM, 81, 19, 60, 12, kScroll),
    Label(IDC_RECEIVE_WAIT_LABEL, "Wait Time", 10, 39, 35, 8),
    Edit(IDC_RECEIVE_WAIT, 81, 37, 32, 12, kFixed),
    Label(IDC_RECEIVE_SEND_ID_LABEL, "Send ID", 10, 56, 32, 8),
    Edit(IDC_RECEIVE_SEND_ID, 81, 55, 17, 12, kFixed),
    Label(IDC_RECEIVE_LENGTH_LABEL, "Buffer Length", 11, 72, 48, 8),
    Edit(IDC_RECEIVE_LENGTH, 81, 70, 55, 12, kFixed),
    CheckBox(IDC_RECEIVE_NULL_WINDOW, "  Send NULL Window Handle", 13, 92, 107, 12),
    OkButton(44, 111, 27, 14),
    CancelButton(88, 112, 27, 14),
};

// The label ids of this template overlap those of DLG_RECEIVE and DLG_ADJUST
// (221, 227); ids only need to be unique within one template.
const DlgItemDef kRecKeyItems[] = {
    Label(IDC_RECKEY_QUEUE_LABEL, "Data Queue Name", 8, 6, 62, 8),
    Edit(IDC_RECKEY_QUEUE, 81, 3, 60, 12, kScroll),
    Label(IDC_RECKEY_SYSTEM_LABEL, "System Name", 10, 22, 54, 8),
    Edit(IDC_RECKEY_SYSTEM, 80, 20, 60, 12, kScroll),
    Label(IDC_RECKEY_WAIT_LABEL, "Wait Time", 10, 39, 35, 8),
    Edit(IDC_RECKEY_WAIT, 81, 37, 32, 12, kFixed),
    Label(IDC_RECKEY_SEND_ID_LABEL, "Send ID", 11, 59, 32, 8),
    Edit(IDC_RECKEY_SEND_ID, 81, 55, 17, 12, kFixed),
    Label(IDC_RECKEY_ORDER_LABEL, "Search Order", 10, 76, 46, 8),
    Edit(IDC_RECKEY_ORDER, 81, 73, 32, 13, kScroll),
    Label(IDC_RECKEY_KEY_LABEL, "Key Name", 11, 94, 42, 8),
    Edit(IDC_RECKEY_KEY, 82, 91, 61, 12, kScroll),
    Label(IDC_RECKEY_LENGTH_LABEL, "Buffer Length", 12, 111, 47, 8),
    Edit(IDC_RECKEY_LENGTH, 82, 108, 52, 12, kFixed),
    CheckBox(IDC_RECKEY_NULL_WINDOW, "  Send NULL Window Handle", 16, 127, 107, 12),
    OkButton(43, 142, 27, 14),
    CancelButton(87, 142, 27, 14),
};

// No control starts a new group, so the four radio buttons exclude one
// another. Edit 131 inside the group box holds the text of the data fill.
const DlgItemDef kSendItems[] = {
    Label(IDC_SEND_QUEUE_LABEL, "Data Queue Name", 8, 6, 62, 8),
    Edit(IDC_SEND_QUEUE, 81, 3, 61, 12, kScroll),
    Label(IDC_SEND_SYSTEM_LABEL, "System Name", 8, 21, 54, 8),
    Edit(IDC_SEND_SYSTEM, 81, 19, 61, 12, kScroll),
    Label(IDC_SEND_LENGTH_LABEL, "Buffer Length", 9, 38, 50, 8),
    Edit(IDC_SEND_LENGTH, 81, 35, 32, 12, kFixed),
    GroupBox(IDC_SEND_DATA_GROUP, "Data", 10, 52, 134, 71, Style(WS_TABSTOP)),
    RadioButton(IDC_SEND_MANUAL, "Manual", 16, 62, 45, 12),
    RadioButton(IDC_SEND_REPEAT, "Repeat Character", 16, 75, 70, 12),
    RadioButton(IDC_SEND_CURRENT_BUFFER, "Use Current Buffer Data", 16, 88, 94, 12),
    RadioButton(IDC_SEND_INPUT_FILE, "Input File", 86, 64, 51, 12),
    Edit(IDC_SEND_FILL_TEXT, 16, 103, 121, 12, kScroll),
    Label(IDC_SEND_KEY_LABEL, "Key Name", 14, 131, 47, 10),
    Edit(IDC_SEND_KEY, 82, 128, 60, 12, kScroll),
    CheckBox(IDC_SEND_NULL_WINDOW, "  Send NULL Window Handle", 13, 144, 119, 12),
    OkButton(41, 160, 27, 14),
    CancelButton(85, 160, 27, 14),
};

// The names must match the strings in the dispatcher's command table letter for letter, since a
// dialog is found by name when it is opened. The captions are empty because the text depends on
// the command: DLG_SEND alone serves codes 5 to 8. When controls are added, the height has to grow
// with them; in DLG_CREATE the Cancel button ends at 163 + 14 = 177 of 182 units.
const DlgTemplateDef kRequestDialogs[] = {
    Dialog("DLG_CREATE", kParmDialogStyle, 26, 17, 162, 182, "", kCreateItems),
    Dialog("DLG_DQSYS", kParmDialogStyle, 31, 23, 151, 73, "", kDqSysItems),
    Dialog("DLG_DQPREV", kParmDialogStyle, 32, 30, 151, 88, "", kDqPrevItems),
    Dialog("DLG_MODE", kParmDialogStyle, 31, 30, 118, 78, "", kModeItems),
    Dialog("DLG_RECEIVE", kParmDialogStyle, 31, 16, 151, 132, "", kReceiveItems),
    Dialog("DLG_RECKEY", kParmDialogStyle, 28, 19, 151, 160, "", kRecKeyItems),
    Dialog("DLG_SEND", kParmDialogStyle, 30, 18, 151, 179, "", kSendItems),
};

} // namespace

// The span views the static table without copying it, so it stays valid while the program runs.
// Its length comes from the array, so a new row needs no count changed elsewhere.
std::span<const DlgTemplateDef> RequestDialogs() {
    return kRequestDialogs;
}

} // namespace resources
