// cleanup_buf.cpp: reset of the current buffer's received-entry set after
// a receive has been shown.
#include "buffers/buffers.h"

#include "state/command_table.h"
#include "state/request_state.h"

#include <cstring>

void cleanup_buf() {
    // The receives that complete in the call and the two cancels; a
    // receive request keeps the set the library filled in.
    const Command *c = Find_Command(wType);
    if (c == nullptr || !c->resetsReceived) {
        return;
    }
    std::memset(lpachSenderInfo, ' ', SENDER_INFO_SIZE);
    // Blanks without a terminator, as before a keyed receive.
    std::memset(lpszRecKey_Name, ' ', REC_KEY_SIZE);
    *lplRecLength = 0;
}
