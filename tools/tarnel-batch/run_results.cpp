// run_results.cpp: the lines and requests of a run, as tarnel-batch keeps them.
#include "tools/tarnel-batch/run_results.h"

#include "batch/batch.h"
#include "platform/kernel/codepage.h"
#include "state/request_state.h"
#include "tools/common/host_message.h"
#include "zovdq/zovdq.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <string>

namespace {

// Records a run through two batch hooks and answers questions about it afterwards.
// Start_Run_Results must come before the run: it empties the record and installs the hooks. For
// each line the line hook notes the line number and any reason it cannot be read; the request hook
// then files the outcome under that number, so a line has to be reported before its request. The
// other functions read the two lists, which are shared without a lock.
std::vector<LineFault> faults;
std::vector<VariationResult> variations;
int currentLine = 0; // the line of the request about to run

// Columns 1 to 29 hold the delimiter, the id, a passed-over column and the
// command; a line that is read on (not passed over) has its comment from
// column 31. A line feed before that makes the reader take the rest of the
// line's fields, and the line after it, from the following line.
constexpr int32_t kIdEnd = 17;
// Line_Fault_Of compares these two with a line's length without its line feed: 29 characters are
// enough for a line passed over, 30 for one that is read, whose comment may then be empty.
constexpr int32_t kCommandEnd = 29;
constexpr int32_t kCommentStart = 30;

} // namespace

// Counts the line feeds before the offset: in "a\nb" offset 0 gives 1 and offset 2 gives 2. The
// offset must lie within the input. Each call counts from the start of the buffer.
int Line_Number_Of(int32_t offset) {
    return 1 + static_cast<int>(std::count(InFileBuf, InFileBuf + offset, '\n'));
}

// The length is checked first, because the fields of a line that is too short were partly read
// from the next line and a complaint about its command would mislead.
std::string Line_Fault_Of(const BatchLine &l) {
    const char *line = InFileBuf + l.start;
    const char *end = std::find(line, line + l.left, '\n');
    const int32_t length = static_cast<int32_t>(end - line);
    // The last line of an input without a final line feed is let through however short it is, as
    // no following line can be read into it.
    if (end != line + l.left && length < (l.skipped ? kCommandEnd : kCommentStart)) {
        return length == 0 ? std::string("an empty line: the next line is read from the wrong "
                                         "columns")
                           : "the line ends after column " + std::to_string(length) +
                                 ", before its comment: the next line is read as part of it";
    }
    if (l.code == 0 && !l.skipped) {
        return "invalid command \"" + win16::AnsiToUtf8(l.command) + "\"";
    }
    // The first comparison keeps the index from falling before this line when no field was read.
    if (!l.skipped && l.fieldEnd > l.start && InFileBuf[l.fieldEnd - 1] == '\n') {
        return "a field ends at the line's end, not at the delimiter: the next line is read "
               "as part of it";
    }
    return "";
}

std::string Test_Id_Of(const BatchLine &l) {
    const char *line = InFileBuf + l.start;
    // Bounded by what is left of the input, so a short last line is not searched past its end.
    const int32_t columns = std::min(l.left, kIdEnd);
    return std::find(line, line + columns, '\n') != line + columns ? std::string()
                                                                   : win16::AnsiToUtf8(l.testid);
}

namespace {

// Sets the line number for readable lines too, since On_Request relies on it. A fault is only
// recorded here; nothing stops the run.
void On_Line(const BatchLine &l) {
    currentLine = Line_Number_Of(l.start);
    const std::string reason = Line_Fault_Of(l);
    if (!reason.empty()) {
        faults.push_back({currentLine, Test_Id_Of(l), reason});
    }
}

void On_Request(int16_t, LPCSTR command, LPCSTR testid, int16_t rc, int64_t nanoseconds) {
    variations.push_back({currentLine,
                          win16::AnsiToUtf8(testid),
                          win16::AnsiToUtf8(command),
                          rc,
                          Expected_Rc(comment),
                          nanoseconds,
                          {}});
    if (!variations.back().passed()) {
        // Reading it changes nothing: a QGETMSG line after it still gets it.
        variations.back().message = win16::AnsiToUtf8(tools::Host_Message(Sys_Name));
    }
    currentLine = 0;
}

} // namespace

// Tries each "RC" in turn and moves on when one does not fit: "SRC = 5, RC = -1" gives -1, and "RC
// = 40000" alone gives 0. The search is case-sensitive, and the text must not be null.
int16_t Expected_Rc(const char *text) {
    const auto blanks = [](const char *p) {
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
        return p;
    };
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    for (const char *at = std::strstr(text, "RC"); at != nullptr; at = std::strstr(at + 1, "RC")) {
        if (at > text && std::isalnum(static_cast<unsigned char>(at[-1]))) {
            continue; // part of a word
        }
        const char *p = blanks(at + 2);
        if (*p != '=') {
            continue;
        }
        p = blanks(p + 1);
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') {
            ++p;
        }
        if (!digit(*p)) {
            continue;
        }
        long value = 0;
        // Stops once the value exceeds 32768, so a long row of digits cannot overflow. 32768
        // itself must get through the loop, because with a minus sign it is the valid code -32768.
        for (; digit(*p) && value <= 32768; ++p) {
            value = value * 10 + (*p - '0');
        }
        value = negative ? -value : value;
        if (value < -32768 || value > 32767 || digit(*p)) {
            continue; // no 16-bit code
        }
        return static_cast<int16_t>(value);
    }
    return 0;
}

// Elements reached through Line_Faults or Variations before this call are gone after it.
void Start_Run_Results() {
    faults.clear();
    variations.clear();
    currentLine = 0;
    Batch_Line_Hook = On_Line;
    Batch_Request_Hook = On_Request;
}

const std::vector<LineFault> &Line_Faults() {
    return faults;
}

const std::vector<VariationResult> &Variations() {
    return variations;
}

bool Any_Variation_Failed() {
    return std::any_of(variations.begin(), variations.end(),
                       [](const VariationResult &v) { return !v.passed(); });
}

void Write_Line_Faults(std::FILE *out) {
    for (const LineFault &f : faults) {
        std::fprintf(out, "tarnel-batch: line %d%s%s%s: %s\n", f.line, f.testid.empty() ? "" : " (",
                     f.testid.c_str(), f.testid.empty() ? "" : ")", f.reason.c_str());
    }
}

std::string Variation_Name(const VariationResult &v) {
    return !v.testid.empty() || v.line == 0 ? v.testid : "line " + std::to_string(v.line);
}

void Write_Failed_Variations(std::FILE *out) {
    for (const VariationResult &v : variations) {
        if (!v.passed()) {
            std::fprintf(out, "FAILED %s: RC = %d, expected %d\n", Variation_Name(v).c_str(), v.rc,
                         v.expected);
        }
    }
}
