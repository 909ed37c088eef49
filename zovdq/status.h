// status.h: the outcome of one request, its return code and the host's message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zovdq {

struct Status {
    int16_t rc = 0;
    std::string message;
    bool ok() const { return rc == 0; }
};

// The longest message a status keeps (ZOVDQ_GETMESSAGE gives at most 151
// characters of it, ZOVDQ_GETMESSAGETEXT all).
inline constexpr std::size_t kMessageLimit = 4096;

// A status with return code rc and a message "ZDQnnnn text", cut to
// kMessageLimit.
Status status(int16_t rc, const std::string &text);

} // namespace zovdq
