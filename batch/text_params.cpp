// text_params.cpp: the plain text parameters and the search order.
#include "batch/field_scan.h"
#include "batch/reader.h"

#include "state/request_state.h"

void get_bdq() {
    Read_Field(DQ_Name, DQ_NAME_SIZE, 32, false, Param_Start());
}

void get_bsys() {
    Read_Field(Sys_Name, SYS_NAME_SIZE, 21, false, Param_Start());
}

void get_btext() {
    Read_Field(Description, DESCRIPTION_SIZE, 100, false, Param_Start());
}

void get_border() {
    // Blanks dropped, the first two others kept, the rest of the field read.
    Read_Field(Search_Order, SEARCH_ORDER_SIZE, -1, true, Param_Start());
}
