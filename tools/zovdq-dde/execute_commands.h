// execute_commands.h: the commands of a WM_DDE_EXECUTE string.
//
// A string holds one or more commands in brackets, blanks between them and
// around their arguments allowed, command names in either case:
//   [CREATE(QUEUE,MAXLEN)]               a FIFO queue (force 0, authority
//                                        EXCLUDE, no sender information,
//                                        no description)
//   [CREATEKEYED(QUEUE,MAXLEN,KEYLEN)]   a keyed queue (the same otherwise)
//   [CLEAR(QUEUE)]
//   [DELETE(QUEUE)]
// QUEUE is QUEUE or LIB/QUEUE; MAXLEN and KEYLEN are decimal numbers. A
// string not of this form runs nothing, and its acknowledgement carries
// ZOVDQDDE_RC_SYNTAX (200, server.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zovdqdde {

struct Command {
    enum class Kind { Create, CreateKeyed, Clear, Delete } kind = Kind::Create;
    std::string queue;
    uint32_t maxLength = 0;
    int16_t keyLength = 0;
};

// The commands of a string, or false if it is not of the form above (the
// whole string is checked before any command runs).
bool ParseCommands(const std::string &text, std::vector<Command> &out);

// Runs the commands in order on a system; the library's return code of the
// first that fails (the rest do not run), or 0.
int16_t RunCommands(const std::vector<Command> &commands, const std::string &system);

} // namespace zovdqdde
