// bounded_text.h: texts of fields that may lack a terminator.
//
// The message buffer (152 bytes) and the received key (300 bytes) are
// filled with blanks and no terminator before a request; the library ends
// its text with a NUL, or fills the field. Their readers copy at most the
// field's size, up to a NUL, into a terminated copy.
#pragma once

#include <cstddef>

// Copies the text at src, at most `field` bytes and up to its first NUL,
// into out (of outSize bytes, at least field + 1) and terminates it.
// Returns out. A null src gives an empty text.
char *Bounded_Text(char *out, size_t outSize, const char *src, size_t field);
