// output.cpp: the zovdq tool's output.
#include "tools/zovdq/output.h"

#include "tools/common/control_bytes.h"
#include "tools/common/host_message.h"
#include "tools/zovdq/json_answer.h"
#include "zovdq/zovdq.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>

namespace zovdq_tool {

// Checks without writing a byte, so a caller can learn of a dead output before it takes an entry.
// why is set only when the result is false.
bool outputWritable(int fd, std::string &why) {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0) {
        why = std::strerror(errno);
        return false;
    }
    // The access mode is a field of several bits, not a flag, so it is masked out and compared as
    // a whole.
    if ((flags & O_ACCMODE) == O_RDONLY) {
        why = "not open for writing";
        return false;
    }
    // A pipe whose reader is gone, or a socket closed at the other end,
    // reports an error or a hang-up at once.
    pollfd p{fd, POLLOUT, 0};
    // The timeout of 0 makes poll return at once. A pipe that is merely full reports nothing and
    // passes, since its reader may still catch up.
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
        why = "nothing reads it";
        return false;
    }
    return true;
}

namespace {

// Whether everything written to `out` so far has reached it.
bool flushed(std::FILE *out) {
    // The stream's error mark stays set, so a write that failed earlier counts even when this
    // flush succeeds. That is why the writers here can ignore the results of their single calls.
    return std::fflush(out) == 0 && !std::ferror(out);
}

} // namespace

bool writeRaw(std::FILE *out, const char *data, std::size_t length) {
    if (length > 0)
        std::fwrite(data, 1, length, out);
    return flushed(out);
}

bool writeHex(std::FILE *out, const char *data, std::size_t length) {
    // 18 bytes give rows at 00000000 and 00000010, the second padded with 14 blank cells so that
    // its text column lines up, then the closing length 00000012. Empty data prints nothing.
    for (std::size_t line = 0; line < length; line += 16) {
        std::fprintf(out, "%08zx ", line);
        for (std::size_t i = line; i < line + 16; ++i) {
            if (i == line + 8)
                std::fputc(' ', out);
            if (i < length)
                std::fprintf(out, " %02x", static_cast<unsigned char>(data[i]));
            else
                std::fputs("   ", out);
        }
        std::fputs("  |", out);
        for (std::size_t i = line; i < line + 16 && i < length; ++i) {
            unsigned char c = static_cast<unsigned char>(data[i]);
            std::fputc(c >= 0x20 && c < 0x7f ? c : '.', out);
        }
        std::fputs("|\n", out);
    }
    if (length > 0)
        std::fprintf(out, "%08zx\n", length);
    return flushed(out);
}

void writeSender(std::FILE *out, const char *senderInfo, const std::string &key) {
    // The fields come from the host and the key from the sender: any bytes.
    auto field = [&](int at, int width) {
        return tools::Escape_Controls(std::string(senderInfo + at, width));
    };
    std::fprintf(out,
                 "Job Name = %s\nUser Name = %s\nJob Number = %s\n"
                 "User Profile = %s\nFrom Key = %s\n",
                 field(0, 10).c_str(), field(10, 10).c_str(), field(20, 6).c_str(),
                 field(26, 10).c_str(), tools::Escape_Controls(key).c_str());
}

int finishOutput(int status) {
    // Cleared first, because an error mark left by an earlier write brings no new errno, and a
    // stale one would name the wrong cause.
    errno = 0;
    // The flush comes first and so happens whatever the status. A status that is already non-zero
    // is kept, so a 3 from receive does not become 1.
    if (flushed(stdout) || status != 0)
        return status;
    std::fprintf(stderr, "zovdq: standard output: %s\n",
                 errno != 0 ? std::strerror(errno) : "not all of the output could be written");
    return 1;
}

std::string hostMessage(const std::string &system) {
    return system.empty() ? std::string() : tools::Host_Message(system.c_str());
}

int reportFailure(const std::string &system, int16_t rc) {
    std::fprintf(stderr, "zovdq: return code %d: %s\n", rc, hostMessage(system).c_str());
    // In JSON mode the object on standard output comes in addition to the line on standard error.
    if (jsonAnswers())
        writeAnswer(system, rc);
    // Finding no entry has an exit status of its own, so that a script can tell an empty queue
    // from a real failure.
    return rc == ZOVDQ_RC_NO_ENTRY ? kExitNothingReceived : kExitFailed;
}

} // namespace zovdq_tool
