// stand_ins.cpp: stand-ins for the parts of the program that are not built
// yet, so that the shell links and runs. Each does nothing.
#include "batch/batch.h"
#include "buffers/buffers.h"
#include "requests/requests.h"
#include "shell/request_state.h"

#ifdef TARNEL_STAND_IN_BUFFERS
void alloc_bufs() {}
void switch_buf() {}
void flush_buf() {}
void adjust_buf() {}
void cleanup_buf() {}
BOOL Adjust_Dlg(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}
#endif

#ifdef TARNEL_STAND_IN_REQUESTS
int16_t Run_Command(int16_t) {
    return 999;
}
void Show_Results() {}
BOOL ParmDlgProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}
#endif

#ifdef TARNEL_STAND_IN_BATCH
void Execute_Batch() {}
void Get_Var() {}
BOOL FileDlgProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}
#endif
