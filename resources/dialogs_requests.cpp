// dialogs_requests.cpp: the parameter dialogs of the data queue requests.
//
// One template serves several commands; the dialog procedure sets the
// caption and hides the controls a command does not use. Controls stand in
// tab order. The check box texts begin with two blanks.
#include "resources/dialog_controls.h"
#include "resources/resource_parts.h"

#include <iterator>

namespace resources {
namespace {

// Lays out the parameter dialogs of the data queue requests and hands them out as one table. Each
// item array holds the controls of one template; kRequestDialogs joins it to a name, a style, a
// position and a size, and RequestDialogs returns the table. The menu dispatcher stores the
// command code in wType, then opens a template by its name, with the same dialog procedure for all
// of them. The ids of the edit fields, check boxes and radio buttons lie between 100 and 150, and
// none of them is used in two of these templates.
const DlgItemDef kCreateItems[] = {
    Label(200, "Data Queue Name", 8, 6, 62, 8),
    Edit(100, 81, 3, 67, 12, kScroll),
    Label(201, "System Name", 10, 22, 54, 8),
    Edit(101, 80, 20, 60, 12, kScroll),
    Label(202, "Maximum Length", 8, 37, 59, 8),
    Edit(102, 81, 36, 35, 12, kFixed),
    Label(203, "Sequence", 8, 54, 35, 8),
    Edit(103, 81, 51, 17, 12, kFixed),
    Label(204, "Force to Aux. Storage", 9, 70, 71, 8),
    Edit(104, 81, 67, 17, 12, kFixed),
    Label(206, "Authority", 9, 87, 34, 8),
    Edit(106, 81, 84, 17, 12, kFixed),
    Label(205, "Send ID", 10, 102, 32, 8),
    Edit(105, 81, 101, 17, 12, kFixed),
    Label(207, "Description", 9, 118, 40, 8),
    Edit(107, 83, 117, 70, 12, kScroll),
    Label(208, "Key Length", 10, 134, 45, 8),
    Edit(108, 82, 132, 35, 12, kFixed),
    CheckBox(109, "  Send Null Window Handle", 11, 148, 100, 12),
    OkButton(43, 162, 27, 14),
    CancelButton(84, 163, 27, 14),
};

// Seven command codes open this template: 3, 4, 13, 15, 17, 18 and 23. A control added or moved
// here changes the dialog of all seven, unless the dialog procedure hides it for some.
const DlgItemDef kDqSysItems[] = {
    Label(209, "Data Queue Name", 8, 6, 62, 8),
    Edit(110, 81, 3, 60, 12, kScroll),
    Label(210, "System Name", 10, 22, 54, 8),
    Edit(111, 81, 19, 60, 12, kScroll),
    CheckBox(112, "  Send NULL Window Handle", 22, 35, 106, 12),
    OkButton(34, 52, 27, 14),
    CancelButton(85, 52, 27, 14),
};

// Codes 14 and 24, the keyed forms of 13 and 23, open this one. It is the layout of kDqSysItems
// with a key row put in, so what follows stands 15 units lower: the check box moves from 35 to 50,
// and the dialog height grows from 73 to 88. Edit 119 comes before check box 118 because the place
// in the array, not the id, gives the tab order.
const DlgItemDef kDqPrevItems[] = {
    Label(229, "Data Queue Name", 10, 6, 62, 8),
    Edit(116, 81, 3, 60, 12, kScroll),
    Label(230, "System Name", 10, 22, 54, 8),
    Edit(117, 81, 19, 60, 12, kScroll),
    Label(240, "Key Name", 11, 38, 42, 8),
    Edit(119, 81, 35, 60, 12, kScroll),
    CheckBox(118, "  Send NULL Window Handle", 21, 50, 106, 12),
    OkButton(34, 67, 27, 14),
    CancelButton(85, 66, 27, 14),
};

// Only code 16 opens this template. It has no queue name field, as the conversion mode is set for
// a system.
const DlgItemDef kModeItems[] = {
    Label(228, "System Name", 4, 10, 48, 8),
    Edit(115, 63, 7, 51, 12, kScroll),
    Label(211, "Conversion Mode", 3, 24, 59, 9),
    Edit(113, 63, 22, 51, 12, kFixed),
    CheckBox(114, "  Send NULL Window Handle", 7, 38, 105, 12),
    OkButton(23, 56, 27, 14),
    CancelButton(64, 56, 27, 14),
};

// Shared by codes 9 and 11. Edit 149 lies outside the run 134 to 138 of its neighbours, but it
// must stay between 137 and 138 here to be reached after the Send ID field.
const DlgItemDef kReceiveItems[] = {
    Label(217, "Data Queue Name", 8, 6, 62, 8),
    Edit(134, 81, 3, 60, 12, kScroll),
    Label(218, "System Name", 10, 22, 54, 8),
    Edit(135, 81, 19, 60, 12, kScroll),
    Label(219, "Wait Time", 10, 39, 35, 8),
    Edit(136, 81, 37, 32, 12, kFixed),
    Label(220, "Send ID", 10, 56, 32, 8),
    Edit(137, 81, 55, 17, 12, kFixed),
    Label(221, "Buffer Length", 11, 72, 48, 8),
    Edit(149, 81, 70, 55, 12, kFixed),
    CheckBox(138, "  Send NULL Window Handle", 13, 92, 107, 12),
    OkButton(44, 111, 27, 14),
    CancelButton(88, 112, 27, 14),
};

// The label ids of this template overlap those of DLG_RECEIVE and DLG_ADJUST
// (221, 227); ids only need to be unique within one template.
const DlgItemDef kRecKeyItems[] = {
    Label(221, "Data Queue Name", 8, 6, 62, 8),
    Edit(139, 81, 3, 60, 12, kScroll),
    Label(222, "System Name", 10, 22, 54, 8),
    Edit(140, 80, 20, 60, 12, kScroll),
    Label(223, "Wait Time", 10, 39, 35, 8),
    Edit(141, 81, 37, 32, 12, kFixed),
    Label(224, "Send ID", 11, 59, 32, 8),
    Edit(142, 81, 55, 17, 12, kFixed),
    Label(225, "Search Order", 10, 76, 46, 8),
    Edit(143, 81, 73, 32, 13, kScroll),
    Label(226, "Key Name", 11, 94, 42, 8),
    Edit(144, 82, 91, 61, 12, kScroll),
    Label(227, "Buffer Length", 12, 111, 47, 8),
    Edit(150, 82, 108, 52, 12, kFixed),
    CheckBox(145, "  Send NULL Window Handle", 16, 127, 107, 12),
    OkButton(43, 142, 27, 14),
    CancelButton(87, 142, 27, 14),
};

// No control starts a new group, so the four radio buttons exclude one
// another. Edit 131 inside the group box holds the text of the data fill.
const DlgItemDef kSendItems[] = {
    Label(212, "Data Queue Name", 8, 6, 62, 8),
    Edit(125, 81, 3, 61, 12, kScroll),
    Label(213, "System Name", 8, 21, 54, 8),
    Edit(126, 81, 19, 61, 12, kScroll),
    Label(214, "Buffer Length", 9, 38, 50, 8),
    Edit(127, 81, 35, 32, 12, kFixed),
    GroupBox(215, "Data", 10, 52, 134, 71, Style(WS_TABSTOP)),
    RadioButton(130, "Manual", 16, 62, 45, 12),
    RadioButton(128, "Repeat Character", 16, 75, 70, 12),
    RadioButton(147, "Use Current Buffer Data", 16, 88, 94, 12),
    RadioButton(129, "Input File", 86, 64, 51, 12),
    Edit(131, 16, 103, 121, 12, kScroll),
    Label(216, "Key Name", 14, 131, 47, 10),
    Edit(132, 82, 128, 60, 12, kScroll),
    CheckBox(133, "  Send NULL Window Handle", 13, 144, 119, 12),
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
