// parm_dlg.h: the pieces of ParmDlgProc for the data queue and DDE commands.
#pragma once

#include "platform/win16.h"

// Caption and hidden controls of a data queue or DDE command's dialog.
struct ParmDlgLayout {
    WORD code;
    LPCSTR caption;
    int16_t hideLabel; // 0 when nothing is hidden
    int16_t hideEdit;
};

// The row of command code `code` (1 to 18, 23, 24, 26 to 32), or null.
const ParmDlgLayout *Find_Parm_Layout(WORD code);

// Stores the fields of the dialog of command code `code` into the request
// state (the OK branch). Returns FALSE when the send-data fill stopped the
// dialog, which has then already ended with 0.
BOOL Store_Parms(HWND hDlg, WORD code);
// The DDE dialogs' OK branches are Store_Dde_Parms (dde/dde.h).
