// dlg_fields.h: how the parameter dialogs read their controls into the
// request state (numbers through its working storage, LongData and
// nNegativeFlag).
//
// Input is not validated: a number that cannot be read gives 0 (or the
// value of its leading digits), a text is cut to its field.
#pragma once

#include "platform/win16.h"

// The edit's text, at most maxChars characters, NUL-terminated into field.
void Get_Text_Field(HWND hDlg, int16_t id, char *field, int16_t maxChars);
// The edit's text read as a signed 16-bit integer by the dialog manager.
int16_t Get_Int_Field(HWND hDlg, int16_t id);
// The edit's text read as an unsigned 16-bit integer by the dialog manager
// (0 when it is no number).
WORD Get_Word_Field(HWND hDlg, int16_t id);
// 1 when the check box is checked, else 0.
int16_t Get_Check_Field(HWND hDlg, int16_t id);
// The edit's text (at most 19 characters, into LongData) converted by
// Unsigned_Decimal / Signed_Decimal.
DWORD Get_Unsigned_Field(HWND hDlg, int16_t id);
int32_t Get_Signed_Field(HWND hDlg, int16_t id);

// Digits from position 0, at most the first ten, in unsigned 32-bit
// arithmetic; no blank or sign is skipped.
DWORD Unsigned_Decimal(const char *text);
// Leading blanks, an optional '-', then digits while the position counted
// from the start of the text is below 10; 32-bit arithmetic. Sets
// nNegativeFlag when a minus sign was seen.
int32_t Signed_Decimal(const char *text);
