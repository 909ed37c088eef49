// dlg_fields.cpp: the reading rules of the parameter dialogs.
#include "state/dlg_fields.h"

#include "state/request_state.h"

namespace {

// Texts of numeric fields are read into LongData, at most 19 characters.
const int16_t LONG_DATA_CHARS = 19;
// The conversions look at the first ten positions of the text only.
const int MAX_DIGIT_POSITIONS = 10;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void Get_Text_Field(HWND hDlg, int16_t id, char *field, int16_t maxChars) {
    GetDlgItemText(hDlg, id, field, (int16_t)(maxChars + 1));
}

int16_t Get_Int_Field(HWND hDlg, int16_t id) {
    return (int16_t)GetDlgItemInt(hDlg, id, &Translated, TRUE);
}

WORD Get_Word_Field(HWND hDlg, int16_t id) {
    return (WORD)GetDlgItemInt(hDlg, id, &Translated, FALSE);
}

int16_t Get_Check_Field(HWND hDlg, int16_t id) {
    return IsDlgButtonChecked(hDlg, id) ? 1 : 0;
}

DWORD Get_Unsigned_Field(HWND hDlg, int16_t id) {
    Get_Text_Field(hDlg, id, LongData, LONG_DATA_CHARS);
    return Unsigned_Decimal(LongData);
}

int32_t Get_Signed_Field(HWND hDlg, int16_t id) {
    Get_Text_Field(hDlg, id, LongData, LONG_DATA_CHARS);
    return Signed_Decimal(LongData);
}

DWORD Unsigned_Decimal(const char *text) {
    DWORD value = 0;
    for (int i = 0; i < MAX_DIGIT_POSITIONS && is_digit(text[i]); ++i)
        value = value * 10 + (DWORD)(text[i] - '0');
    return value;
}

int32_t Signed_Decimal(const char *text) {
    DWORD value = 0;
    int i = 0;
    nNegativeFlag = 0;
    while (text[i] == ' ')
        ++i;
    if (text[i] == '-') {
        ++i;
        nNegativeFlag = 1;
    }
    for (; i < MAX_DIGIT_POSITIONS && is_digit(text[i]); ++i)
        value = value * 10 + (DWORD)(text[i] - '0');
    if (nNegativeFlag)
        value = 0u - value;
    return (int32_t)value;
}
