// json_string.h: a UTF-8 text as a JSON string, for the tools' JSON output.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tools {

// The text (UTF-8) as a JSON string, quotes included: '"' and '\' escaped,
// control characters as \u00XX.
inline std::string Json_String(std::string_view utf8) {
    std::string out = "\"";
    for (char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

} // namespace tools
