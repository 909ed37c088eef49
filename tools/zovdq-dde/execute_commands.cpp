// execute_commands.cpp: parsing and running the commands of an execute string.
#include "tools/zovdq-dde/execute_commands.h"

#include "zovdq/zovdq.h"

#include <cctype>
#include <string_view>

namespace zovdqdde {

namespace {

// The commands, with the number of arguments each takes.
struct CommandRow {
    // Must be in upper case, as sameName folds only the name from the text.
    const char *name;
    Command::Kind kind;
    size_t args;
};
constexpr CommandRow kCommands[] = {
    {"CREATE", Command::Kind::Create, 2},
    {"CREATEKEYED", Command::Kind::CreateKeyed, 3},
    {"CLEAR", Command::Kind::Clear, 1},
    {"DELETE", Command::Kind::Delete, 1},
};

// The result is a view into the same text, so that text must outlive it. Text of nothing but
// blanks gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, const char *b) {
    std::string_view bv(b);
    if (a.size() != bv.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != bv[i])
            return false;
    return true;
}

// A decimal number that fits `max`.
bool number(std::string_view s, uint32_t max, uint32_t &out) {
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum, so the range is
    // checked once at the end. Leading zeros count towards the ten.
    if (s.empty() || s.size() > 10)
        return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > max)
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// One command: NAME(ARG,...), without its brackets.
bool parseOne(std::string_view text, Command &out) {
    const size_t open = text.find('(');
    // Empty text has no '(' and leaves before back() is called on it. The ')' at the end also
    // keeps the length computed below from going under zero.
    if (open == std::string_view::npos || text.back() != ')')
        return false;
    const std::string_view name = trim(text.substr(0, open));
    // For "CREATE(LIB/Q1, 100)", `open` is 6 and the size 19, so this takes 11 characters from
    // position 7: "LIB/Q1, 100", which splits into "LIB/Q1" and "100".
    std::string_view rest = text.substr(open + 1, text.size() - open - 2);
    std::vector<std::string_view> args;
    for (;;) {
        const size_t comma = rest.find(',');
        args.push_back(trim(rest.substr(0, comma)));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    for (const CommandRow &row : kCommands) {
        if (!sameName(name, row.name))
            continue;
        // The loop above yields at least one argument, so CLEAR() passes the count with one empty
        // argument and is refused for its missing queue name.
        if (args.size() != row.args || args[0].empty())
            return false;
        out = Command{row.kind, std::string(args[0]), 0, 0};
        // Commands with one argument skip both numbers and keep a length of 0.
        if (row.args >= 2 && !number(args[1], UINT32_MAX, out.maxLength))
            return false;
        uint32_t keyLength = 0;
        if (row.args >= 3 && !number(args[2], INT16_MAX, keyLength))
            return false;
        // The limit of INT16_MAX above makes this cast keep the value.
        out.keyLength = static_cast<int16_t>(keyLength);
        return true;
    }
    return false;
}

} // namespace

bool ParseCommands(const std::string &text, std::vector<Command> &out) {
    // When parsing fails later on, `out` may still hold the commands before the bad one, so a
    // caller must not run them after a false.
    out.clear();
    std::string_view rest = trim(text);
    if (rest.empty())
        return false;
    while (!rest.empty()) {
        if (rest.front() != '[')
            return false;
        // The first ']' ends the command, so a queue name cannot contain one.
        const size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return false;
        Command c;
        if (!parseOne(trim(rest.substr(1, close - 1)), c))
            return false;
        out.push_back(std::move(c));
        // After the ']' only blanks or another '[' may follow: "[CLEAR(Q1)] x" makes the next
        // round return false.
        rest = trim(rest.substr(close + 1));
    }
    return true;
}

// Commands that ran before a failing one are not undone: with [CREATE(Q1,100)] [DELETE(Q2)], Q1
// stays when the delete fails.
int16_t RunCommands(const std::vector<Command> &commands, const std::string &system) {
    const char *sys = system.c_str();
    for (const Command &c : commands) {
        const char *q = c.queue.c_str();
        int16_t rc = 0;
        switch (c.kind) {
        case Command::Kind::Create:
            rc = ZOVDQ_CREATE(0, q, sys, c.maxLength, ZOVDQ_SEQ_FIFO, ZOVDQ_FORCE_NO,
                              ZOVDQ_AUTH_EXCLUDE, ZOVDQ_SENDID_NO, nullptr);
            break;
        case Command::Kind::CreateKeyed:
            rc = ZOVDQ_CREATEKEYED(0, q, sys, c.maxLength, ZOVDQ_FORCE_NO, ZOVDQ_AUTH_EXCLUDE,
                                   ZOVDQ_SENDID_NO, nullptr, c.keyLength);
            break;
        case Command::Kind::Clear: rc = ZOVDQ_CLEAR(0, q, sys); break;
        case Command::Kind::Delete: rc = ZOVDQ_DELETE(0, q, sys); break;
        }
        if (rc != 0)
            return rc;
    }
    return 0;
}

} // namespace zovdqdde
