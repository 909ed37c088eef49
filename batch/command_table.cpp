// command_table.cpp: the batch command keywords: the control keywords here,
// the requests' in the command table (state/command_table.cpp).
#include "batch/commands.h"

#include "state/command_table.h"

#include <cstring>

namespace {

// Translates between batch keywords and command codes through one fixed table. parse_cmd goes from
// the text that get_cmd read to a code, and Command_Keyword goes back from a request code to its
// text.
struct Keyword {
    const char *text;
    int16_t code;
};

// Compared with the first 11 characters, with case; no two keywords, here
// or in the command table, are alike.
constexpr Keyword kControlKeywords[] = {
    {"SPACE", BATCH_SPACE},   {"STOP", BATCH_STOP},       {"RESET", BATCH_RESET},
    {"SKIPON", BATCH_SKIPON}, {"SKIPOFF", BATCH_SKIPOFF}, {"PAUSE", BATCH_PAUSE},
    {"WAIT", BATCH_WAIT},     {"", BATCH_NOTHING},        {"TESTAPI", BATCH_NOTHING},
};

} // namespace

int16_t parse_cmd(LPCSTR cmd) {
    for (const Keyword &k : kControlKeywords) {
        if (std::strncmp(cmd, k.text, 11) == 0) {
            return k.code;
        }
    }
    if (const Command *c = Find_Keyword(cmd)) {
        return static_cast<int16_t>(c->code);
    }
    return BATCH_INVALID;
}

LPCSTR Command_Keyword(int16_t code) {
    if (code < CMD_CREATE || code > CMD_STOP) {
        return nullptr;
    }
    const Command *c = Find_Command(static_cast<WORD>(code));
    return c != nullptr ? c->keyword : nullptr;
}
