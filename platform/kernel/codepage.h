// codepage.h: conversion between Windows-1252 (ANSI) bytes and UTF-8.
//
// Every text that crosses the layer's API is ANSI; the layer converts at its
// edges (file names, drawing, edit fields) with these two functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace win16 {

// Windows-1252 to UTF-8. Every byte has a character: 0x80-0x9F follow the
// 1252 table, and its five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// become the C1 controls of the same value, so the conversion is lossless.
std::string AnsiToUtf8(std::string_view ansi);

// UTF-8 to Windows-1252. Characters that 1252 cannot hold and bytes that are
// not valid UTF-8 become '?'.
std::string Utf8ToAnsi(std::string_view utf8);

// The Unicode code point of one 1252 byte.
char32_t AnsiCharToUnicode(unsigned char c);
// The 1252 byte of a code point, or -1 if 1252 cannot hold it.
int UnicodeToAnsiChar(char32_t cp);

} // namespace win16
