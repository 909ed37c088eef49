// ansi_case.h: upper and lower case of Windows-1252 characters.
#pragma once

namespace win16 {

// The letters of 1252 that have both cases: A-Z, the accented capitals
// 0xC0-0xDE (except 0xD7, the multiplication sign) with their small forms
// 0xE0-0xFE (except 0xF7, the division sign), and Š Œ Ž Ÿ with š œ ž ÿ.
// Every other byte, ß and µ among them, maps to itself.
unsigned char AnsiCharUpper(unsigned char c);
unsigned char AnsiCharLower(unsigned char c);

} // namespace win16
