// dde_errors.h: the message box of a DDE command that could not go out.
#pragma once

#include "platform/win16.h"

// Shows `text` in an error box owned by the main window, caption "DDE".
void Dde_Error(LPCSTR text);
