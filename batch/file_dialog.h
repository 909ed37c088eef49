// file_dialog.h: helpers of the batch file dialogs (FileDlgProc).
#pragma once

#include "platform/win16.h"

// The control ids of the dialog that wType names: EXECUTE (20) or GET (21).
struct FileDialogIds {
    int16_t nameEdit;   // the batch file name
    int16_t list;       // the directory list
    int16_t label;      // the current directory
    int16_t secondEdit; // the result log (EXECUTE) or the variation (GET)
};
FileDialogIds File_Dialog_Ids();

// Lists Def_Path followed by Def_Spec in the dialog's directory list and
// current directory label, and sets its name edit to Def_Spec.
void UpdateListBox(HWND hDlg);
// Splits lpSrcFileName at its last '/' into the directory part (up to and
// including the '/') and the file part; without a '/' the directory part is
// empty. Each destination needs room for the whole source name.
void SeparateFile(LPSTR lpDestPath, LPSTR lpDestFileName, LPSTR lpSrcFileName);
