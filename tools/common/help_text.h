// help_text.h: the tools' --help, wrapped to the terminal it is shown on.
#pragma once

#include <cstddef>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tools {

// The width to wrap help to: the terminal's on standard output, else 80.
inline std::size_t Help_Width() {
    winsize ws{};
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col >= 40) {
        return ws.ws_col;
    }
    return 80;
}

namespace detail {

// Where a help line's text continues when it is wrapped: after the gap of
// two or more blanks that separates an option from its description, or at
// the line's own indent.
inline std::size_t Hanging_Indent(const std::string &line, std::size_t width) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) {
        return 0;
    }
    const std::size_t gap = line.find("  ", indent);
    if (gap != std::string::npos) {
        const std::size_t text = line.find_first_not_of(' ', gap);
        if (text != std::string::npos && text < width / 2) {
            return text;
        }
    }
    return indent;
}

} // namespace detail

// The help text with every line longer than `width` broken at blanks, its
// continuation lines indented to where its text starts; a word longer than
// a line stands alone on its line.
inline std::string Wrap_Help(const std::string &text, std::size_t width) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        const bool newline = end != std::string::npos;
        std::string line = text.substr(at, newline ? end - at : std::string::npos);
        at = newline ? end + 1 : text.size();
        const std::string indent(detail::Hanging_Indent(line, width), ' ');
        while (line.size() > width) {
            std::size_t cut = line.rfind(' ', width);
            if (cut == std::string::npos || cut <= indent.size()) {
                cut = line.find(' ', width);
                if (cut == std::string::npos) {
                    break;
                }
            }
            std::size_t rest = line.find_first_not_of(' ', cut);
            out += line.substr(0, line.find_last_not_of(' ', cut) + 1) + "\n";
            if (rest == std::string::npos) {
                line.clear();
                break;
            }
            line = indent + line.substr(rest);
        }
        out += line;
        if (newline) {
            out += "\n";
        }
    }
    return out;
}

} // namespace tools
