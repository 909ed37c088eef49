// file_error.h: the message box of a failed file step of the batch commands.
#pragma once

#include "platform/win16.h"

// Shows "File processing error." with the step ("OPEN", "CLOSE", ...) as its
// caption, owned by the main window; Batch_Before_Box is called first.
void File_Error(LPCSTR step);
