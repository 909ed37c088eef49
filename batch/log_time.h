// log_time.h: the date and time stamps of the result log.
//
// Stamps use the conversions of the C locale (English month names, AM/PM)
// whatever locale the process has set, and the local time zone.
#pragma once

#include <cstddef>

// Takes the current time into cur_time and its local broken-down form into z.
void Take_Log_Time();
// Formats z as "%d %B %Y" (e.g. "07 June 1995") into out.
void Format_Log_Date(char *out, size_t cap);
// Formats z as "%I:%M:%S %p" (e.g. "02:15:07 PM") into out.
void Format_Log_Time(char *out, size_t cap);
