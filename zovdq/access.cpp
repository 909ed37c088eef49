// access.cpp: the rules that every request checks against the queue it names.
#include "zovdq/store.h"

#include "zovdq/zovdq.h"

namespace zovdq {

Status checkAccess(const QueueName &queue, const QueueAttrs &attrs, const std::string &profile,
                   Right right, Kind kind) {
    if (profile != attrs.owner) {
        int needed = right == Right::Use      ? ZOVDQ_AUTH_USE
                     : right == Right::Change ? ZOVDQ_AUTH_CHANGE
                                              : ZOVDQ_AUTH_ALL;
        if (attrs.authority < needed)
            return status(ZOVDQ_RC_NOT_AUTHORIZED, "User profile " + profile +
                                                       " is not authorized to data queue " +
                                                       queue.text() + ".");
    }
    if (kind == Kind::Keyed && !attrs.keyed())
        return status(ZOVDQ_RC_NOT_KEYED, "Data queue " + queue.text() + " is not keyed.");
    if (kind == Kind::Plain && attrs.keyed())
        return status(ZOVDQ_RC_KEYED,
                      "Data queue " + queue.text() + " is keyed; use the keyed request.");
    return {};
}

} // namespace zovdq
