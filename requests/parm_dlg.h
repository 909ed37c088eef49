// parm_dlg.h: the pieces of ParmDlgProc for the data queue and DDE commands.
#pragma once

#include "platform/win16.h"

// Stores the fields of the dialog of command code `code` into the request
// state (the OK branch). Returns FALSE when the send-data fill stopped the
// dialog, which has then already ended with 0.
BOOL Store_Parms(HWND hDlg, WORD code);
// The DDE dialogs' OK branches are Store_Dde_Parms (dde/dde.h).
