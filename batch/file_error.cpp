// file_error.cpp: the message box of a failed file step.
#include "batch/file_error.h"

#include "batch/batch.h"
#include "state/request_state.h"

void (*Batch_Before_Box)() = nullptr;

void File_Error(LPCSTR step) {
    if (Batch_Before_Box != nullptr) {
        Batch_Before_Box();
    }
    MessageBox(hWnd1, "File processing error.", step, MB_ICONERROR);
}
