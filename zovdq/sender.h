// sender.h: the sender information that entries of this process carry.
#pragma once

#include <array>
#include <string>

namespace zovdq {

using SenderInfo = std::array<char, 36>;

// Job name (process name), user name (login name), job number (process id,
// last six digits, zero padded) and the given user profile; blank padded,
// folded to upper case.
SenderInfo senderInfo(const std::string &profile);

} // namespace zovdq
