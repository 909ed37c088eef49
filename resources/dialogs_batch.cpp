// dialogs_batch.cpp: the batch file dialogs EXECUTE and GET.
//
// Both list a directory; the label after the list shows the current
// directory. Every edit field scrolls. The list is not sorted, so entries
// keep the order of the directory listing.
#include "resources/dialog_controls.h"
#include "resources/resource_parts.h"

namespace resources {
namespace {

const DlgItemDef kExecuteItems[] = {
    Label(416, "Output File:", 2, 12, 39, 8),
    Edit(405, 45, 8, 100, 12, kScroll),
    Label(400, "Input File:", 4, 27, 38, 10, kGroup),
    Edit(401, 45, 26, 100, 12, kScroll),
    Label(402, "Files in", 5, 44, 32, 10, kGroup),
    ListBox(404, 3, 55, 71, 57),
    Label(403, "", 40, 44, 100, 10, kGroup),
    OkButton(89, 65, 50, 14),
    CancelButton(88, 86, 50, 14),
};

const DlgItemDef kGetItems[] = {
    Label(415, "Variation Name:", 4, 9, 54, 8),
    Edit(416, 61, 8, 84, 12, kScroll),
    Label(410, "File Name:", 4, 27, 38, 10, kGroup),
    Edit(411, 45, 26, 100, 12, kScroll),
    Label(412, "Files in", 5, 44, 32, 10, kGroup),
    ListBox(414, 3, 56, 71, 57),
    Label(413, "", 40, 44, 100, 10, kGroup),
    OkButton(89, 65, 50, 14),
    CancelButton(88, 86, 50, 14),
};

const DlgTemplateDef kBatchDialogs[] = {
    Dialog("EXECUTE", kFileDialogStyle, 14, 34, 148, 117, "Execute Batch File", kExecuteItems),
    Dialog("GET", kFileDialogStyle, 14, 21, 148, 117, "Get Variation", kGetItems),
};

} // namespace

std::span<const DlgTemplateDef> BatchDialogs() {
    return kBatchDialogs;
}

} // namespace resources
