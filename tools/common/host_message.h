// host_message.h: the host's last message for a system, whole, as the tools
// print it (ZOVDQ_GETMESSAGE cuts it to 151 characters).
#pragma once

#include "zovdq/zovdq.h"

#include <algorithm>
#include <string>

namespace tools {

// The message (Windows-1252), or "" when there is none or it cannot be had.
inline std::string Host_Message(const char *system) {
    std::string text(ZOVDQ_MESSAGE_SIZE, '\0');
    uint32_t length = 0;
    if (ZOVDQ_GETMESSAGETEXT(0, system, text.data(), text.size(), &length) != 0) {
        return "";
    }
    if (length >= text.size()) { // longer than the first try held: once more, whole
        text.assign(length + 1, '\0');
        if (ZOVDQ_GETMESSAGETEXT(0, system, text.data(), text.size(), &length) != 0) {
            return "";
        }
    }
    text.resize(std::min<std::size_t>(length, text.size() - 1));
    return text;
}

} // namespace tools
