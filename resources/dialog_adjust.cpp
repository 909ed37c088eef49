// dialog_adjust.cpp: the buffer size dialog DLG_ADJUST.
//
// The edit field does not scroll: input ends at its visible width. The
// caption is set when the dialog opens.
#include "resources/dialog_controls.h"
#include "resources/ids.h"
#include "resources/resource_parts.h"

namespace resources {
namespace {

const DlgItemDef kAdjustItems[] = {
    Label(IDC_ADJUST_SIZE_LABEL, "Buffer Size", 11, 12, 42, 8),
    Edit(IDC_ADJUST_SIZE, 62, 10, 39, 12, kFixed),
    OkButton(23, 31, 27, 14),
    CancelButton(64, 31, 27, 14),
};

const DlgTemplateDef kBufferDialogs[] = {
    Dialog("DLG_ADJUST", kParmDialogStyle, 31, 29, 111, 52, "", kAdjustItems),
};

} // namespace

std::span<const DlgTemplateDef> BufferDialogs() {
    return kBufferDialogs;
}

} // namespace resources
