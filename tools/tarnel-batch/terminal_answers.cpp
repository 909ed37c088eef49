// terminal_answers.cpp: answering message boxes on the terminal.
#include "tools/tarnel-batch/terminal_answers.h"

#include "platform/console/console.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// One line from standard input without its line end; false at its end.
bool Read_Line(std::string &line) {
    line.clear();
    // An int, since a char could not tell EOF from a byte of value 0xFF.
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') {
        line += static_cast<char>(c);
    }
    // Text that ends without a newline still counts as a line, and an empty line gives true with
    // nothing in it.
    return c != EOF || !line.empty();
}

bool Is_Pause(const char *caption, UINT style) {
    // The low four bits of the style hold the set of buttons, so the bits for icons do not disturb
    // the comparison.
    return (style & 0x000F) == MB_OK && std::strcmp(caption, "Pause") == 0;
}

int16_t Ask_Ok_Cancel() {
    for (;;) {
        std::fputs("OK or Cancel? [o/c] ", stderr);
        std::fflush(stderr);
        std::string line;
        if (!Read_Line(line)) {
            // The end of the input counts as Cancel; without this the loop would ask for ever.
            return IDCANCEL;
        }
        if (line == "o" || line == "O" || line == "ok" || line == "OK") {
            return IDOK;
        }
        if (line == "c" || line == "C" || line == "cancel" || line == "Cancel") {
            return IDCANCEL;
        }
    }
}

} // namespace

void Install_Answers(const AnswerPolicy &policy) {
    // The policy is captured by value, since the answerer stays installed after this function has
    // returned.
    win16console::SetAnswerer([policy](const char *caption, const char *, UINT style) -> int16_t {
        // Tested without regard to policy.yes, so on a terminal a pause waits for Enter even when
        // OK/Cancel boxes are answered unasked.
        if (Is_Pause(caption, style)) {
            if (policy.stdinTty) {
                std::fputs("Press Enter to continue. ", stderr);
                std::fflush(stderr);
                std::string line;
                // The result does not matter: Enter, other text and the end of the input all go
                // on.
                Read_Line(line);
            }
            return IDOK;
        }
        if ((style & 0x000F) == MB_OKCANCEL) {
            if (policy.yes) {
                return IDOK;
            }
            if (policy.stdinTty) {
                return Ask_Ok_Cancel();
            }
            // Nobody can answer: say so, so that a script sees why nothing ran.
            std::fputs("tarnel-batch: standard input is not a terminal; answered Cancel "
                       "(use --yes to answer OK)\n",
                       stderr);
            return IDCANCEL;
        }
        return win16console::DefaultAnswer(style);
    });
}
