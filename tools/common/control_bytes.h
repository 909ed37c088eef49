// control_bytes.h: texts from a host or a file made safe for a terminal.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tools {

// The text with every byte that a terminal could take as a control shown
// as an escape instead: line feed, carriage return and tab as \n, \r and
// \t, any other byte below 0x20, 0x7F and the bytes 0x80 to 0x9F (C1
// controls to an 8-bit terminal) as \xNN, and a backslash as \\ so that an
// escape cannot be forged by the text itself. Every other byte stays.
inline std::string Escape_Controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) {
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
                out += escaped;
            } else {
                out += ch;
            }
        }
    }
    return out;
}

} // namespace tools
