// continued_params.cpp: the key and data parameters, which may go on over
// several lines.
//
// A key or data field closed by its delimiter and followed at once by a
// second delimiter goes on on the next line, after that line's first
// delimiter, unless the field there begins with the delimiter again. The end
// mark ends the field with what has been stored.
#include "batch/field_scan.h"
#include "batch/reader.h"

#include "state/request_state.h"

namespace {

void Read_Continued(FieldScan &f) {
    char c = Param_Start();
    for (;;) {
        const char ender = Scan_Field(f, c);
        // Only a closing delimiter can be followed by a continuation; a field
        // ended by a line feed, the end mark or its length ends here.
        if (delimiter == '\0' || ender != delimiter || ender == END_MARK) {
            break;
        }
        const char next = Get_Char();
        if (next == END_MARK) {
            break;
        }
        if (next != delimiter) {
            UnGet_Char();
            break;
        }
        c = Next_Line_Field(delimiter, true);
        if (c == END_MARK || c == delimiter) {
            break;
        }
    }
    Close_Field(f);
}

} // namespace

void get_bkey() {
    FieldScan f;
    f.target = Key_Name;
    f.cap = KEY_NAME_SIZE;
    f.limit = 257;
    Read_Continued(f);
}

void get_bbuf() {
    FieldScan f;
    f.target = Buf;
    f.cap = Buf != nullptr ? buf_size : 0;
    Read_Continued(f);
}
