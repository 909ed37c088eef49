// dialog_items.cpp: reaching the controls of a dialog by their ids.
#include "platform/user/controls.h"
#include "platform/user/window_table.h"

#include <cstdio>
#include <cstring>

namespace win16u {

namespace {

// Looks at direct children only, and the first match in the window table's order wins when ids
// repeat. A linear scan of all windows, so each call costs more as windows are added.
Wnd *item(HWND dlg, int16_t id) {
    for (Wnd *w : AllWindows())
        if (w->parent == dlg && w->id == id && !w->destroying)
            return w;
    return nullptr;
}

} // namespace

// Reads a number as the Windows call does: leading blanks, a '-' when signed,
// then decimal digits up to the first other character. No digits, or a value
// outside the 16-bit range, is a failure with the result 0.
UINT ParseDialogInt(const std::string &text, BOOL *translated, BOOL fSigned) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (fSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // The digits are summed as a positive number and the sign is applied after the loop, so the
    // clamp needs to watch one direction only.
    long value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        // Clamping after each digit keeps the next step at or below 65536 * 10 + 9 = 655369,
        // however long the text is, while 65536 still fails both range tests.
        if (value > 65536)
            value = 65536; // beyond every range; keeps the sum bounded
    }
    if (negative)
        value = -value;
    // "40000" passes only unsigned and "-32768" only signed. In an unsigned read the '-' stops the
    // scan before any digit, so "-5" fails.
    bool ok = digits > 0 && (fSigned ? value >= -32768 && value <= 32767 : value <= 65535);
    if (translated)
        *translated = ok ? TRUE : FALSE;
    // A negative result comes back as its 16-bit pattern: "-1" gives 65535, which the caller casts
    // back to a signed type.
    return ok ? static_cast<UINT>(static_cast<uint16_t>(value)) : 0;
}

} // namespace win16u

using namespace win16u;

HWND GetDlgItem(HWND hDlg, int16_t nIDDlgItem) {
    Wnd *w = item(hDlg, nIDDlgItem);
    return w ? w->hwnd : 0;
}

int16_t GetDlgCtrlID(HWND hWnd) {
    Wnd *w = GetWnd(hWnd);
    return w ? w->id : 0;
}

int16_t GetDlgItemText(HWND hDlg, int16_t nIDDlgItem, LPSTR lpsz, int16_t cbMax) {
    return GetWindowText(GetDlgItem(hDlg, nIDDlgItem), lpsz, cbMax);
}

void SetDlgItemText(HWND hDlg, int16_t nIDDlgItem, LPCSTR lpsz) {
    SetWindowText(GetDlgItem(hDlg, nIDDlgItem), lpsz);
}

UINT GetDlgItemInt(HWND hDlg, int16_t nIDDlgItem, BOOL *lpfTranslated, BOOL fSigned) {
    Wnd *w = item(hDlg, nIDDlgItem);
    // A missing control reports the same as unreadable text, so 0 alone does not tell a failure
    // from a real zero; lpfTranslated does.
    if (!w) {
        if (lpfTranslated)
            *lpfTranslated = FALSE;
        return 0;
    }
    return ParseDialogInt(ControlText(w), lpfTranslated, fSigned);
}

void SetDlgItemInt(HWND hDlg, int16_t nIDDlgItem, UINT uValue, BOOL fSigned) {
    // The longest signed text, "-32768", needs 7 bytes with its NUL.
    char buf[8];
    // Narrowing to int16_t first restores the sign: 65535 is written as "-1" when signed.
    if (fSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(static_cast<int16_t>(uValue)));
    else
        std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(uValue));
    SetDlgItemText(hDlg, nIDDlgItem, buf);
}

UINT IsDlgButtonChecked(HWND hDlg, int16_t nIDButton) {
    return ButtonCheck(item(hDlg, nIDButton));
}

void CheckDlgButton(HWND hDlg, int16_t nIDButton, UINT uCheck) {
    if (Wnd *w = item(hDlg, nIDButton))
        SetButtonCheck(w, uCheck);
}

void CheckRadioButton(HWND hDlg, int16_t nIDFirstButton, int16_t nIDLastButton,
                      int16_t nIDCheckButton) {
    // The chosen button is set even if its id lies outside the range, and the rest of the range is
    // cleared even if no such button exists. With ids 10 to 12 and 11 chosen, 10 and 12 are
    // cleared.
    if (Wnd *w = item(hDlg, nIDCheckButton))
        SetButtonCheck(w, BST_CHECKED);
    for (Wnd *w : AllWindows())
        if (w->parent == hDlg && w->id >= nIDFirstButton && w->id <= nIDLastButton &&
            w->id != nIDCheckButton)
            SetButtonCheck(w, BST_UNCHECKED);
}

LRESULT SendDlgItemMessage(HWND hDlg, int16_t nIDDlgItem, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    HWND h = GetDlgItem(hDlg, nIDDlgItem);
    // A result of 0 can mean a missing control as well as the control's own answer.
    return h ? SendMessage(h, uMsg, wParam, lParam) : 0;
}
