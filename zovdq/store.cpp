// store.cpp: what a store answers for the reads it does not offer: that the
// host cannot list or browse. A store that offers them overrides these.
#include "zovdq/store.h"

#include "zovdq/zovdq.h"

namespace zovdq {

Status Store::list(const std::string &, std::vector<QueueListing> &) {
    return status(ZOVDQ_RC_STORE_ERROR, "This host's store cannot list its data queues.");
}

Status Store::browse(const QueueName &queue, const std::string &, const Browse &,
                     std::vector<Taken> &) {
    return status(ZOVDQ_RC_STORE_ERROR,
                  "This host's store cannot browse data queue " + queue.text() + ".");
}

} // namespace zovdq
