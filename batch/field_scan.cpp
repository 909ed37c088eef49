// field_scan.cpp: the field loop shared by the field readers.
#include "batch/field_scan.h"

#include "batch/reader.h"
#include "state/request_state.h"

// Reads delimited fields from the shared input cursor. Read_Field wraps Scan_Field and Close_Field
// for a field on one line, while Next_Line_Field and Param_Start find where a field begins. The
// delimiter is the one get_id took from the current line.
char Scan_Field(FieldScan &f, char c) {
    for (;; c = Get_Char()) {
        if (c == '\n' || c == END_MARK || c == delimiter) {
            return c;
        }
        // Tested before blanks and NULs are dropped: with limit 3, ABCD stores ABC and uses up D.
        if (f.limit >= 0 && f.counted >= f.limit) {
            return c;
        }
        if (c == '\0' || (c == ' ' && f.dropBlanks)) {
            continue;
        }
        ++f.counted;
        // Characters that do not fit are still counted and consumed, so an overlong field is cut
        // but the cursor reaches its end.
        if (f.target != nullptr && f.stored + 1 < f.cap) {
            f.target[f.stored++] = c;
        }
    }
}

void Close_Field(FieldScan &f) {
    if (f.target != nullptr && f.cap > 0) {
        f.target[f.stored] = '\0';
    }
}

char Read_Field(char *target, size_t cap, int32_t limit, bool dropBlanks, char c) {
    FieldScan f;
    f.target = target;
    f.cap = cap;
    f.limit = limit;
    f.dropBlanks = dropBlanks;
    const char ender = Scan_Field(f, c);
    Close_Field(f);
    return ender;
}

char Next_Line_Field(char tmc, bool endStops) {
    char c;
    do {
        c = Get_Char();
    } while (c != '\n' && c != END_MARK);
    if (c == END_MARK && endStops) {
        return END_MARK;
    }
    do {
        c = Get_Char();
    } while (c != '\n' && c != END_MARK && c != tmc);
    if (c == END_MARK && endStops) {
        return END_MARK;
    }
    return Get_Char();
}

char get_next(char tmc) {
    return Next_Line_Field(tmc, false);
}

char Param_Start() {
    const char c = Get_Char();
    return c == delimiter ? get_next(c) : c;
}
