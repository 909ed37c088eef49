// update_list_box.cpp: filling the batch file dialogs' directory list.
#include "batch/file_dialog.h"

#include "state/request_state.h"

#include <cstring>

namespace {

void List(HWND hDlg, const FileDialogIds &ids) {
    DlgDirList(hDlg, str, ids.list, ids.label, DDL_DIRECTORY | DDL_DRIVES);
}

} // namespace

void UpdateListBox(HWND hDlg) {
    const FileDialogIds ids = File_Dialog_Ids();
    // The directory part, when it names a directory, becomes the current
    // directory; the second listing then shows the current directory with
    // the file pattern, also when the directory part named none. (With no
    // drives there is no drive-qualified path that would skip it.)
    lstrcpyn(str, Def_Path, STR_SIZE);
    const size_t used = std::strlen(str);
    lstrcpyn(str + used, Def_Spec, static_cast<int16_t>(STR_SIZE - used));
    List(hDlg, ids);
    lstrcpyn(str, Def_Spec, STR_SIZE);
    List(hDlg, ids);
    if (std::strstr(Def_Path, "..") != nullptr) {
        Def_Path[0] = '\0';
    }
    SetDlgItemText(hDlg, ids.nameEdit, Def_Spec);
}
