// dde_errors.cpp: the message box of a DDE command that could not go out.
#include "dde/dde_errors.h"

#include "state/request_state.h"

void Dde_Error(LPCSTR text) {
    MessageBox(hWnd1, text, "DDE", MB_OK | MB_ICONERROR);
}
