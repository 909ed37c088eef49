// text_params.cpp: the plain text parameters and the search order.
#include "batch/field_scan.h"
#include "batch/reader.h"

#include "shell/request_state.h"

namespace {

void Read_Text(char *target, size_t cap, int32_t limit) {
    FieldScan f;
    f.target = target;
    f.cap = cap;
    f.limit = limit;
    Scan_Field(f, Param_Start());
    Close_Field(f);
}

} // namespace

void get_bdq() {
    Read_Text(DQ_Name, DQ_NAME_SIZE, 32);
}

void get_bsys() {
    Read_Text(Sys_Name, SYS_NAME_SIZE, 21);
}

void get_btext() {
    Read_Text(Description, DESCRIPTION_SIZE, 100);
}

void get_border() {
    // Blanks dropped, the first two others kept, the rest of the field read.
    FieldScan f;
    f.target = Search_Order;
    f.cap = SEARCH_ORDER_SIZE;
    f.dropBlanks = true;
    Scan_Field(f, Param_Start());
    Close_Field(f);
}
