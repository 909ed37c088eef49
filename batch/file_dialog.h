// file_dialog.h: helpers of the batch file dialogs (FileDlgProc).
#pragma once

#include "platform/win16.h"

// Lists Def_Path followed by Def_Spec in the dialog's directory list and
// current directory label, and sets its name edit to Def_Spec.
void UpdateListBox(HWND hDlg);
// Splits lpSrcFileName at its last '/' into the directory part (up to and
// including the '/') and the file part; without a '/' the directory part is
// empty. Each destination needs room for the whole source name.
void SeparateFile(LPSTR lpDestPath, LPSTR lpDestFileName, LPSTR lpSrcFileName);
