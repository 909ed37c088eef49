// number_params.cpp: the number parameters.
//
// A number field is read as text without blanks (15 characters for a 16-bit
// number, 25 for a 32-bit one) and converted as the C library's atol would,
// except that the digits wrap around in 32 bits instead of overflowing.
#include "batch/field_scan.h"
#include "batch/reader.h"

namespace {

uint32_t Read_Number(int32_t limit) {
    char text[26];
    Read_Field(text, static_cast<size_t>(limit) + 1, limit, true, Param_Start());

    const char *p = text;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10u + static_cast<uint32_t>(*p - '0');
    }
    return negative ? 0u - value : value;
}

} // namespace

int16_t get_bnum() {
    return static_cast<int16_t>(static_cast<uint16_t>(Read_Number(15) & 0xFFFFu));
}

int32_t get_blong() {
    return static_cast<int32_t>(Read_Number(25));
}

DWORD get_bulong() {
    return Read_Number(25);
}
