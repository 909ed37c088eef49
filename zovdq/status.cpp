// status.cpp: building statuses and their messages.
#include "zovdq/status.h"

#include "zovdq/zovdq.h"

#include <cstdio>

namespace zovdq {

Status status(int16_t rc, const std::string &text) {
    char id[16];
    // Zero-pads to four digits, so rc 7 gives "ZDQ0007 "; even -32768 needs only 11 of the 16
    // bytes, terminator included.
    std::snprintf(id, sizeof id, "ZDQ%04d ", rc);
    Status st;
    st.rc = rc;
    st.message = id + text;
    if (st.message.size() > ZOVDQ_MESSAGE_SIZE - 1)
        st.message.resize(ZOVDQ_MESSAGE_SIZE - 1);
    return st;
}

} // namespace zovdq
