// output.h: how the zovdq tool writes entries, sender information and failures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zovdq_tool {

// Whether descriptor fd is open for writing and, as far as can be known
// before writing, takes what is written (a pipe must still have a reader).
// If not, why says why.
bool outputWritable(int fd, std::string &why);

// Writes bytes as they are; false when they could not all be written.
bool writeRaw(std::FILE *out, const char *data, std::size_t length);

// Writes a hex dump as `hexdump -C -v` prints it: per 16 bytes the offset
// (8 hex digits), the bytes as two hex digits each (a wider gap after the
// eighth), the printable ASCII of them between bars, and at the end the
// length; nothing for no bytes. False when it could not all be written.
bool writeHex(std::FILE *out, const char *data, std::size_t length);

// Writes the four fields of the 36-byte sender information and the received key.
void writeSender(std::FILE *out, const char *senderInfo, const std::string &key);

// The exit status of a run that ended with `status` once standard output is
// flushed: a run that succeeded but whose output could not all be written
// says so on standard error and ends with 1; any other status stays.
int finishOutput(int status);

// The host's last message for the system, whole (ZOVDQ_GETMESSAGETEXT);
// "" for none.
std::string hostMessage(const std::string &system);

// The tool's exit statuses.
inline constexpr int kExitFailed = 1;          // a request failed, or its output was lost
inline constexpr int kExitUsage = 2;           // the command line was not understood
inline constexpr int kExitNothingReceived = 3; // a receive got no entry (return code 26)

// Reports a return code other than 0 with the host's message for it on
// standard error (and, for --json, as the answer on standard output);
// returns its exit status: kExitNothingReceived for
// ZOVDQ_RC_NO_ENTRY, else kExitFailed.
int reportFailure(const std::string &system, int16_t rc);

} // namespace zovdq_tool
