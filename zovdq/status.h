// status.h: the outcome of one request, its return code and the host's message.
#pragma once

#include <cstdint>
#include <string>

namespace zovdq {

struct Status {
    int16_t rc = 0;
    std::string message;
    bool ok() const { return rc == 0; }
};

// A status with return code rc and a message "ZDQnnnn text", cut to what
// the message area holds.
Status status(int16_t rc, const std::string &text);

} // namespace zovdq
