// file_dlg_proc.cpp: the dialog procedure of the EXECUTE and GET dialogs.
#include "batch/file_dialog.h"

#include "resources/ids.h"
#include "state/command_table.h"
#include "state/request_state.h"

#include <cstring>

FileDialogIds File_Dialog_Ids() {
    return wType == CMD_EXECUTE_BATCH
               ? FileDialogIds{IDC_EXECUTE_INPUT, IDC_EXECUTE_LIST, IDC_EXECUTE_PATH,
                               IDC_EXECUTE_OUTPUT}
               : FileDialogIds{IDC_GET_FILE, IDC_GET_LIST, IDC_GET_PATH, IDC_GET_VARIATION};
}

namespace {

void Select_Name(HWND hDlg, int16_t edit) {
    SendDlgItemMessage(hDlg, edit, EM_SETSEL, 0, MAKELPARAM(0, 32767));
}

// A list selection: the entry into the name edit, with Def_Spec behind a
// directory.
void Selection_Changed(HWND hDlg, const FileDialogIds &ids) {
    char entry[512] = {};
    const BOOL isDirectory = DlgDirSelect(hDlg, entry, ids.list);
    lstrcpyn(str, entry, STR_SIZE);
    if (isDirectory) {
        const size_t used = std::strlen(str);
        lstrcpyn(str + used, Def_Spec, static_cast<int16_t>(STR_SIZE - used));
    }
    SetDlgItemText(hDlg, ids.nameEdit, str);
    Select_Name(hDlg, ids.nameEdit);
}

// OK or a double click. A name with a wildcard lists its directory with its
// pattern and leaves the dialog open; a pattern longer than Def_Spec holds
// is refused with a message and the name stays in the edit to be corrected.
void Accept(HWND hDlg, const FileDialogIds &ids) {
    GetDlgItemText(hDlg, ids.nameEdit, Open_Name, FILE_NAME_SIZE);
    if (wType == CMD_EXECUTE_BATCH) {
        GetDlgItemText(hDlg, ids.secondEdit, Output_File, FILE_NAME_SIZE);
    } else {
        GetDlgItemText(hDlg, ids.secondEdit, Variation, VARIATION_SIZE);
    }
    if (std::strchr(Open_Name, '*') != nullptr || std::strchr(Open_Name, '?') != nullptr) {
        char path[FILE_NAME_SIZE];
        char spec[FILE_NAME_SIZE];
        SeparateFile(path, spec, Open_Name);
        if (std::strlen(spec) >= DEF_SPEC_SIZE) {
            MessageBox(hDlg, "The file pattern is too long: at most 12 characters.", nullptr,
                       MB_ICONERROR);
            SetFocus(GetDlgItem(hDlg, ids.nameEdit));
            Select_Name(hDlg, ids.nameEdit);
            return;
        }
        lstrcpyn(str, path, STR_SIZE);
        lstrcpyn(Def_Spec, spec, DEF_SPEC_SIZE);
        if (str[0] != '\0') {
            lstrcpyn(Def_Path, str, FILE_NAME_SIZE);
        }
        UpdateListBox(hDlg);
        return;
    }
    if (Open_Name[0] == '\0') {
        return;
    }
    EndDialog(hDlg, 1);
}

} // namespace

BOOL FileDlgProc(HWND hWndDlg, UINT wMsgID, WPARAM wParam, LPARAM lParam) {
    if (wType != CMD_EXECUTE_BATCH && wType != CMD_GET_VARIATION) {
        return FALSE;
    }
    const FileDialogIds ids = File_Dialog_Ids();
    switch (wMsgID) {
    case WM_INITDIALOG:
        UpdateListBox(hWndDlg);
        SetDlgItemText(hWndDlg, ids.nameEdit, Def_Spec);
        Select_Name(hWndDlg, ids.nameEdit);
        SetFocus(GetDlgItem(hWndDlg, ids.nameEdit));
        return FALSE;
    case WM_COMMAND:
        if (static_cast<int16_t>(wParam) == ids.list) {
            switch (HIWORD(lParam)) {
            case LBN_SELCHANGE: Selection_Changed(hWndDlg, ids); return TRUE;
            case LBN_DBLCLK: Accept(hWndDlg, ids); return TRUE;
            default: return TRUE;
            }
        }
        switch (wParam) {
        case IDC_OK: Accept(hWndDlg, ids); return TRUE;
        case IDC_CANCEL: EndDialog(hWndDlg, 0); return FALSE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
