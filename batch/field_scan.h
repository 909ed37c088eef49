// field_scan.h: the field loop shared by the batch file's field readers.
#pragma once

#include "platform/win16.h"

#include <cstddef>
#include <cstdint>

// One field being read: where it is stored and how far it may run.
struct FieldScan {
    char *target = nullptr;  // null: the field is read and dropped
    size_t cap = 0;          // target capacity; at most cap - 1 characters are stored
    size_t stored = 0;       // characters stored so far
    int32_t limit = -1;      // characters counted before the field ends; -1: no limit
    int32_t counted = 0;     // characters counted so far
    bool dropBlanks = false; // blanks are neither stored nor counted
};

// Reads the field from its first character c on, until a line feed, the end
// mark, the delimiter, or the first character after `limit` counted ones;
// that character is consumed, not stored, and returned. NULs are never
// stored or counted.
char Scan_Field(FieldScan &f, char c);
// Puts the terminating NUL after the last character stored.
void Close_Field(FieldScan &f);
// Reads a whole field from its first character c into target (cap bytes,
// null to drop it) and terminates it; returns the character that ended it.
char Read_Field(char *target, size_t cap, int32_t limit, bool dropBlanks, char c);
// Reads through the next line feed, then through the next line's first tmc
// or line feed, and returns the character after it. With endStops an end
// mark met on the way is returned at once instead.
char Next_Line_Field(char tmc, bool endStops);
// The first character of a parameter field: the next one, or, when that is
// the delimiter (an empty field), the first of the field on the next line.
char Param_Start();
