// check_listing.cpp: the listing of tarnel-batch --check.
#include "tools/tarnel-batch/check_listing.h"

#include "batch/batch.h"
#include "batch/commands.h"
#include "batch/reader.h"
#include "platform/kernel/codepage.h"
#include "state/request_state.h"
#include "tools/common/control_bytes.h"
#include "tools/tarnel-batch/run_results.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Lists a batch file by hanging List on the reader's line hook while Check_Batch reads it, then
// turns what List recorded into an exit status. The parameters are taken from the request globals,
// not from the BatchLine, so each line has to be printed during its own hook call. These two
// variables carry the outcome from List back to Check_Listing.
int unreadable = 0;
bool stopped = false;

// A text parameter as read, quoted, its control bytes escaped.
std::string Text(const char *ansi) {
    return "\"" + tools::Escape_Controls(win16::AnsiToUtf8(ansi)) + "\"";
}

// The parameters that the line's command read, in the order the Run
// Variation box shows them, with the data that a send would send.
std::string Parameters(int16_t code) {
    std::string p;
    const auto add = [&p](int16_t flag, const char *name, const std::string &value) {
        if (flag) {
            p += (p.empty() ? "" : " ") + std::string(name) + "=" + value;
        }
    };
    add(show_dq, "queue", Text(DQ_Name));
    add(show_sys, "system", Text(Sys_Name));
    add(show_max, "max", std::to_string(MaxLength));
    add(show_seq, "sequence", std::to_string(Sequence));
    add(show_force, "force", std::to_string(Force));
    add(show_auth, "authority", std::to_string(Authority));
    add(show_wait, "wait", std::to_string(WaitTime));
    add(show_sendid, "sendid", std::to_string(SendId));
    add(show_keylen, "keylen", std::to_string(KeyLength));
    add(show_mode, "mode", std::to_string(Mode));
    add(show_len, "length", std::to_string(BufLength));
    add(show_order, "order", Text(Search_Order));
    add(show_text, "description", Text(Description));
    add(show_key, "key", Text(Key_Name));
    // The data is bounded by both sizes: a BufLength of 500 with a buf_size of 200 shows 200
    // bytes. The explicit count keeps zero bytes from ending the string early.
    if (code >= 5 && code <= 8 && Buf != nullptr) {
        const std::size_t n = std::min<std::size_t>(BufLength, buf_size);
        p += " data=\"" + tools::Escape_Controls(win16::AnsiToUtf8(std::string(Buf, n))) + "\"";
    }
    return p;
}

void List(const BatchLine &l) {
    const std::string reason = Line_Fault_Of(l);
    std::string what;
    // The fault is tested first, so a line that has one counts as unreadable whatever its skipped
    // flag or code says.
    if (!reason.empty()) {
        ++unreadable;
        what = "WILL NOT RUN: " + reason;
    } else if (l.skipped) {
        what = "passed over (after SKIPON)";
    } else if (l.code >= 1 && l.code <= 18) {
        what = Parameters(l.code);
    } else {
        what = l.code == BATCH_NOTHING ? "no action" : "control";
    }
    std::printf("%5d  %-16s  %-11s  %s\n", Line_Number_Of(l.start),
                tools::Escape_Controls(Test_Id_Of(l)).c_str(),
                tools::Escape_Controls(win16::AnsiToUtf8(l.command)).c_str(), what.c_str());
    // Assigned on every call, not just set, so after the read it describes the last line listed; a
    // STOP that was skipped or faulty leaves it false.
    stopped = !l.skipped && reason.empty() && l.code == BATCH_STOP;
}

} // namespace

int Check_Listing() {
    unreadable = 0;
    stopped = false;
    Batch_Line_Hook = List;
    std::printf("%5s  %-16s  %-11s  %s\n", "LINE", "TEST ID", "COMMAND", "AS READ");
    Check_Batch();
    // Cleared so that a later read of a batch does not call List.
    Batch_Line_Hook = nullptr;
    if (Batch_Status != BATCH_RAN) {
        return 1;
    }
    // A STOP on the last line leaves nothing unread, so it gets no note.
    if (stopped && !End_Of_Input()) {
        std::puts("(STOP: the lines after it are not read)");
    }
    if (unreadable > 0) {
        std::fprintf(stderr, "tarnel-batch: %d line%s would not run as written\n", unreadable,
                     unreadable == 1 ? "" : "s");
        return 3;
    }
    return 0;
}
