// status.cpp: building statuses and their messages.
#include "zovdq/status.h"

#include "zovdq/zovdq.h"

#include <cstdio>

namespace zovdq {

Status status(int16_t rc, const std::string &text) {
    char id[16];
    std::snprintf(id, sizeof id, "ZDQ%04d ", rc);
    Status st;
    st.rc = rc;
    st.message = id + text;
    // Kept whole for ZOVDQ_GETMESSAGETEXT (ZOVDQ_GETMESSAGE cuts it to its
    // area), but bounded: a server's text is not trusted to be short.
    if (st.message.size() > kMessageLimit)
        st.message.resize(kMessageLimit);
    return st;
}

} // namespace zovdq
