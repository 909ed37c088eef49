// cleanup_buf.cpp: reset of the current buffer's received-entry set after
// a receive has been shown.
#include "buffers/buffers.h"

#include "state/request_state.h"

#include <cstring>

namespace {

// Receives that complete in the call (9, 10, 13, 14) and the two cancels
// (23, 24). Receive requests (11, 12) keep the set the library filled in.
bool resets_received_entry(WORD code) {
    switch (code) {
    case 9:
    case 10:
    case 13:
    case 14:
    case 23:
    case 24: return true;
    default: return false;
    }
}

} // namespace

void cleanup_buf() {
    if (!resets_received_entry(wType)) {
        return;
    }
    std::memset(lpachSenderInfo, ' ', SENDER_INFO_SIZE);
    // Blanks without a terminator, as before a keyed receive.
    std::memset(lpszRecKey_Name, ' ', REC_KEY_SIZE);
    *lplRecLength = 0;
}
