// json_text.cpp: JSON strings and times for the zovdq tool.
#include "tools/zovdq/json_text.h"

#include <cstdio>
#include <ctime>
#include <iconv.h>

namespace zovdq_tool {
namespace {

// One byte of 0x80..0xFF in UTF-8, or empty when 1252 does not define it.
std::string upperByte(unsigned char c) {
    // The converter is opened on the first call and kept for the life of the process. If opening
    // fails, each later call returns empty too, and jsonText then escapes the byte.
    static iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    char in[1] = {static_cast<char>(c)};
    char out[8];
    char *inp = in, *outp = out;
    size_t inLeft = 1, outLeft = sizeof out;
    // Puts the shared converter back in its initial state, so a conversion that failed earlier
    // cannot affect this byte.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1))
        return {};
    return std::string(out, static_cast<size_t>(outp - out));
}

} // namespace

std::string jsonText(std::string_view ansi) {
    std::string out = "\"";
    for (char ch : ansi) {
        const unsigned char c = static_cast<unsigned char>(ch);
        std::string utf8;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7f) {
            out += ch;
        } else if (c >= 0x80 && !(utf8 = upperByte(c)).empty()) {
            out += utf8;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        }
    }
    return out + "\"";
}

// Splits the count into whole seconds for gmtime_r and a rest for the fraction: 61123 gives second
// 61 and rest 123, so the text ends in 00:01:01.123Z.
std::string utcTime(int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms % 1000));
    return text;
}

} // namespace zovdq_tool
