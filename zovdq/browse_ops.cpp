// browse_ops.cpp: listing a host's queues and browsing a queue's entries,
// both reads that change nothing on the host.
#include "zovdq/ops.h"

#include "zovdq/ebcdic.h"
#include "zovdq/zovdq.h"

namespace zovdq {

// Reads queue lists and entries through a conversation's store into the caller's vector. Each step
// runs only while the status is still good, and finish turns the final status into the return code
// on success and failure alike.
int16_t listQueues(const char *system, std::vector<QueueListing> &out) {
    Call call;
    Status st = enter(system, call);
    if (st.ok())
        st = call.conv->open();
    if (st.ok())
        st = call.conv->store->list(call.conv->profile, out);
    if (st.ok())
        st = status(0, std::to_string(out.size()) + " data queues listed.");
    return finish(call, st);
}

int16_t browseEntries(const char *queue, const char *system, const char *key,
                      const char *searchOrder, uint32_t limit, std::vector<BrowsedEntry> &out) {
    Call call;
    QueueName name;
    Browse spec;
    Status st = enterQueue(queue, system, call, name);
    std::string_view keyText;
    // Without a key, byKey stays unset and searchOrder is not even parsed.
    if (st.ok() && key) {
        spec.byKey = true;
        st = parseKey(key, keyText);
    }
    if (st.ok() && key)
        st = parseOrder(searchOrder, spec.order);
    spec.key = std::string(keyText);
    spec.limit = limit;
    // There may be no conversation if enterQueue failed, hence the test.
    const uint32_t mode = call.conv ? call.conv->mode : 0;
    // Converts the search key in place, so the store compares it in the host's encoding.
    if (st.ok() && mode == ZOVDQ_MODE_EBCDIC && !toEbcdic(spec.key))
        st = status(ZOVDQ_RC_CONVERSION, "Search key has a character that code page 37 lacks.");
    if (st.ok())
        st = call.conv->open();
    std::vector<Taken> taken;
    if (st.ok())
        st = call.conv->store->browse(name, call.conv->profile, spec, taken);
    if (st.ok()) {
        for (Taken &t : taken) {
            BrowsedEntry e{std::move(t), false};
            if (mode == ZOVDQ_MODE_EBCDIC) {
                // Works on copies so that data and key change together or not at all. If the data
                // converts but the key does not, both stay as the host sent them and asHost says
                // so.
                std::string data = e.entry.data, entryKey = e.entry.key;
                if (fromEbcdic(data) && fromEbcdic(entryKey)) {
                    e.entry.data = std::move(data);
                    e.entry.key = std::move(entryKey);
                } else {
                    e.asHost = true;
                }
            }
            out.push_back(std::move(e));
        }
        st = status(0, std::to_string(out.size()) + " entries of data queue " + name.text() +
                           " browsed.");
    }
    return finish(call, st);
}

} // namespace zovdq
