// dialogs_batch.cpp: the batch file dialogs EXECUTE and GET.
//
// Both list a directory; the label after the list shows the current
// directory. Every edit field scrolls. The list is not sorted, so entries
// keep the order of the directory listing.
#include "resources/dialog_controls.h"
#include "resources/ids.h"
#include "resources/resource_parts.h"

namespace resources {
namespace {

const DlgItemDef kExecuteItems[] = {
    Label(IDC_EXECUTE_OUTPUT_LABEL, "Output File:", 2, 12, 39, 8),
    Edit(IDC_EXECUTE_OUTPUT, 45, 8, 100, 12, kScroll),
    Label(IDC_EXECUTE_INPUT_LABEL, "Input File:", 4, 27, 38, 10, kGroup),
    Edit(IDC_EXECUTE_INPUT, 45, 26, 100, 12, kScroll),
    Label(IDC_EXECUTE_FILES_LABEL, "Files in", 5, 44, 32, 10, kGroup),
    ListBox(IDC_EXECUTE_LIST, 3, 55, 71, 57),
    Label(IDC_EXECUTE_PATH, "", 40, 44, 100, 10, kGroup),
    OkButton(89, 65, 50, 14),
    CancelButton(88, 86, 50, 14),
};

const DlgItemDef kGetItems[] = {
    Label(IDC_GET_VARIATION_LABEL, "Variation Name:", 4, 9, 54, 8),
    Edit(IDC_GET_VARIATION, 61, 8, 84, 12, kScroll),
    Label(IDC_GET_FILE_LABEL, "File Name:", 4, 27, 38, 10, kGroup),
    Edit(IDC_GET_FILE, 45, 26, 100, 12, kScroll),
    Label(IDC_GET_FILES_LABEL, "Files in", 5, 44, 32, 10, kGroup),
    ListBox(IDC_GET_LIST, 3, 56, 71, 57),
    Label(IDC_GET_PATH, "", 40, 44, 100, 10, kGroup),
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
