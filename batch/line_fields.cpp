// line_fields.cpp: the fixed columns of a line (id, command) and its comment.
#include "batch/field_scan.h"
#include "batch/reader.h"

#include "state/request_state.h"

#include <cstring>

namespace {

// Reads up to `columns` characters into out, dropping blanks and NULs and
// stopping after a line feed or the end mark; returns the last one read
// (columns is at least 1).
char Read_Columns(char *out, int columns) {
    char last = '\0';
    int n = 0;
    for (int i = 0; i < columns; ++i) {
        last = Get_Char();
        if (last == '\n' || last == END_MARK) {
            break;
        }
        if (last != ' ' && last != '\0') {
            out[n++] = last;
        }
    }
    out[n] = '\0';
    return last;
}

} // namespace

void get_id(LPSTR tstid, LPSTR tch) {
    std::memset(tstid, ' ', TESTID_SIZE - 1);
    delimiter = Get_Char();
    *tch = Read_Columns(tstid, TESTID_SIZE - 1);
}

void get_cmd(LPSTR cmd) {
    std::memset(cmd, ' ', COMMAND_SIZE - 1);
    Get_Char();
    Read_Columns(cmd, COMMAND_SIZE - 1);
}

void get_comment() {
    std::memset(comment, ' ', COMMENT_SIZE);
    Get_Char();
    Read_Field(comment, COMMENT_SIZE, COMMENT_SIZE, false, Get_Char());
}
