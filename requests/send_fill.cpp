// send_fill.cpp: the send-data fill of the send and put dialogs.
#include "requests/send_fill.h"

#include "resources/ids.h"
#include "state/request_state.h"

#include <cstring>

namespace {

char RepChar[2];        // the repeat character and its NUL
char filename[128];     // the input file's name, at most 127 characters
HFILE fp = HFILE_ERROR; // the input file while it is read

// The amount written from a repeat or a file: "Buffer Length", never more
// than the buffer holds. A buffer whose block could not be allocated has
// size 0 and no address, so nothing is written to it.
WORD fill_length() {
    return BufLength < buf_size ? (WORD)BufLength : buf_size;
}

void file_error(LPCSTR step) {
    MessageBox(hWnd1, "File processing error.", step, MB_ICONERROR | MB_OK);
}

// Typed text from the first byte, at most buf_size - 1 characters and a NUL.
void fill_manual(HWND hDlg) {
    if (buf_size == 0 || Buf == nullptr)
        return;
    const WORD most = MAX_FILL_TEXT + 1; // the longest text and its NUL
    WORD room = buf_size < most ? buf_size : most;
    GetDlgItemText(hDlg, IDC_SEND_FILL_TEXT, Buf, (int16_t)room);
}

// The first character of the text (0 for an empty text), repeated.
void fill_repeat(HWND hDlg) {
    GetDlgItemText(hDlg, IDC_SEND_FILL_TEXT, RepChar, sizeof RepChar);
    if (fill_length() > 0)
        memset(Buf, RepChar[0], fill_length());
}

// The first bytes of the file; a short file leaves the rest as it was.
BOOL fill_from_file(HWND hDlg) {
    GetDlgItemText(hDlg, IDC_SEND_FILL_TEXT, filename, sizeof filename);
    fp = _lopen(filename, READ);
    if (fp == HFILE_ERROR) {
        file_error("OPEN");
        EndDialog(hDlg, 0);
        return FALSE;
    }
    if (fill_length() > 0)
        _lread(fp, Buf, fill_length());
    if (_lclose(fp) == HFILE_ERROR)
        file_error("CLOSE");
    fp = HFILE_ERROR;
    return TRUE;
}

} // namespace

void Limit_Fill_Text(HWND hDlg) {
    SendDlgItemMessage(hDlg, IDC_SEND_FILL_TEXT, EM_LIMITTEXT, MAX_FILL_TEXT, 0);
}

BOOL Fill_Send_Buffer(HWND hDlg) {
    Repeat_Fill = IsDlgButtonChecked(hDlg, IDC_SEND_REPEAT) ? 1 : 0;
    Input_Fill = IsDlgButtonChecked(hDlg, IDC_SEND_INPUT_FILE) ? 1 : 0;
    Manual_Fill = IsDlgButtonChecked(hDlg, IDC_SEND_MANUAL) ? 1 : 0;

    if (Manual_Fill == 1)
        fill_manual(hDlg);
    if (Repeat_Fill == 1)
        fill_repeat(hDlg);
    if (Input_Fill == 1)
        return fill_from_file(hDlg);
    // "Use Current Buffer Data", or no button: the buffer is sent as it stands.
    return TRUE;
}
