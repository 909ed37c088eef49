// json_text.h: the texts of the zovdq tool's --json output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zovdq_tool {

// A JSON string (quotes included) of Windows-1252 bytes, turned into UTF-8
// (glibc's iconv); control characters and the bytes 1252 leaves undefined
// are escaped as \u00XX.
std::string jsonText(std::string_view ansi);

// A time in milliseconds since 1970 UTC as "2026-12-22T08:40:01.123Z".
std::string utcTime(int64_t ms);

} // namespace zovdq_tool
