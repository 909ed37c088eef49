// command_table.cpp: the batch command keywords.
#include "batch/commands.h"

#include <cstring>

namespace {

// Translates between batch keywords and command codes through one fixed table. parse_cmd goes from
// the text that get_cmd read to a code, and Command_Keyword goes back from a request code to its
// text.
struct Keyword {
    const char *text;
    int16_t code;
};

// Compared in this order, with case; the first match wins. Receive Previous
// Request Keyed (14) has no keyword.
constexpr Keyword kKeywords[] = {
    {"SPACE", BATCH_SPACE},   {"QSNDDTAQ", 5},
    {"QPUTDTAQ", 7},          {"QSNDDQKY", 6},
    {"QPUTDQKY", 8},          {"QRCVDTAQ", 9},
    {"QRCVIMDQ", 11},         {"QRCVDQKY", 10},
    {"QRCVIMKY", 12},         {"QCLRDTAQ", 3},
    {"QQRYDTAQ", 15},         {"QDLTDTAQ", 4},
    {"QCRTDTAQ", 1},          {"QCRTDQKY", 2},
    {"QGETMSG", 17},          {"QSTPDTAQ", 18},
    {"QRCVDATA", 13},         {"QSETMODE", 16},
    {"STOP", BATCH_STOP},     {"RESET", BATCH_RESET},
    {"SKIPON", BATCH_SKIPON}, {"SKIPOFF", BATCH_SKIPOFF},
    {"PAUSE", BATCH_PAUSE},   {"WAIT", BATCH_WAIT},
    {"", BATCH_NOTHING},      {"TESTAPI", BATCH_NOTHING},
};

} // namespace

int16_t parse_cmd(LPCSTR cmd) {
    for (const Keyword &k : kKeywords) {
        // Up to 11 characters are compared and the longest keyword has 8, so the terminating NUL
        // takes part: QSNDDTA does not match QSNDDTAQ, and the empty entry matches only an empty
        // command.
        if (std::strncmp(cmd, k.text, 11) == 0) {
            return k.code;
        }
    }
    return BATCH_INVALID;
}

LPCSTR Command_Keyword(int16_t code) {
    // Keeps control codes out; 26 would otherwise return the empty keyword.
    if (code < 1 || code > 18) {
        return nullptr;
    }
    for (const Keyword &k : kKeywords) {
        if (k.code == code) {
            return k.text;
        }
    }
    return nullptr;
}
