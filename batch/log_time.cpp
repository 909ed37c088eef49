// log_time.cpp: the date and time stamps of the result log, in the C locale.
#include "batch/log_time.h"

#include "state/request_state.h"

#include <clocale>
#include <ctime>
#include <locale.h>

namespace {

// The C locale, made once; strftime_l with it is untouched by setlocale.
locale_t C_Locale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

void Format(char *out, size_t cap, const char *format) {
    if (cap == 0) {
        return;
    }
    out[0] = '\0';
    if (z == nullptr || strftime_l(out, cap, format, z, C_Locale()) == 0) {
        out[0] = '\0';
    }
}

} // namespace

void Take_Log_Time() {
    static struct tm broken_down;
    cur_time = time(nullptr);
    z = localtime_r(&cur_time, &broken_down);
}

void Format_Log_Date(char *out, size_t cap) {
    Format(out, cap, "%d %B %Y");
}

void Format_Log_Time(char *out, size_t cap) {
    Format(out, cap, "%I:%M:%S %p");
}
