// send_ops.cpp: send and put, plain and keyed.
#include "zovdq/ops.h"

#include "zovdq/ebcdic.h"
#include "zovdq/zovdq.h"

namespace zovdq {

// Sends one entry, plain or keyed, for both send and put. The arguments are checked first, then
// the entry is built as views of the caller's memory or of converted copies, and the store is
// opened and given it. Send and put differ only in their message and in how a failure of the store
// is reported.
int16_t sendEntry(const SendRequest &req) {
    Call call;
    QueueName name;
    Status st = enterQueue(req.queue, req.system, call, name);
    if (st.ok() && !req.data && req.length > 0)
        st = status(ZOVDQ_RC_NULL_POINTER, "No entry data was given.");
    std::string_view keyText;
    if (st.ok() && req.keyed)
        st = parseKey(req.key, keyText);
    if (st.ok() && req.length > ZOVDQ_MAX_ENTRY_LIMIT)
        st = status(ZOVDQ_RC_ENTRY_TOO_LONG, "Entry of " + std::to_string(req.length) +
                                                 " bytes is longer than any data queue allows.");
    if (!st.ok())
        return finish(call, st);

    NewEntry entry;
    entry.keyed = req.keyed;
    entry.data = std::string_view(static_cast<const char *>(req.data), req.data ? req.length : 0);
    entry.key = keyText;
    // Declared out here because the entry's views point into them until the store's send returns.
    // The caller's own bytes are never converted in place.
    std::string converted, convertedKey;
    if (call.conv->mode == ZOVDQ_MODE_EBCDIC) {
        converted.assign(entry.data);
        convertedKey.assign(entry.key);
        if (!toEbcdic(converted) || !toEbcdic(convertedKey))
            return finish(call, status(ZOVDQ_RC_CONVERSION,
                                       "Entry or key has a character that code page 37 lacks."));
        entry.data = converted;
        entry.key = convertedKey;
    }
    st = call.conv->open();
    if (st.ok()) {
        entry.sender = &call.conv->sender();
        st = call.conv->store->send(name, call.conv->profile, entry);
    }
    if (st.ok())
        return finish(call, status(0, std::string(req.put ? "Entry put to" : "Entry sent to") +
                                          " data queue " + name.text() + "."));
    // Only failures to open or to send get here; bad arguments and failed conversions were
    // returned above at once, for a put too.
    if (req.put) {
        // The host's answer to a put comes with the next call.
        call.conv->deferred = st;
        finish(call, st);
        return ZOVDQ_RC_OK;
    }
    return finish(call, st);
}

} // namespace zovdq
