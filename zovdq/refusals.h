// refusals.h: the statuses, with their messages, that a store gives when a
// request is refused, the same whichever store refuses it.
#pragma once

#include "zovdq/names.h"
#include "zovdq/status.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zovdq {

// For QUEUE_EXISTS, QUEUE_NOT_FOUND, NOT_KEYED, KEYED, NOT_AUTHORIZED (of
// the profile) and NO_ENTRY.
Status refusal(int16_t rc, const QueueName &queue, const std::string &profile = {});
Status entryTooLong(std::size_t size, uint32_t maxLength, const QueueName &queue);
// A key (search: a search key) of the wrong length for the queue.
Status wrongKeyLength(bool search, std::size_t size, int keyLength, const QueueName &queue);
Status roomTooSmall(uint32_t length, uint32_t room, const QueueName &queue);

} // namespace zovdq
