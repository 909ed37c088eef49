// hosts.h: where a system's store lives and which user profile works on it.
#pragma once

#include "zovdq/status.h"

#include <string>

namespace zovdq {

struct Host {
    std::string storePath; // the SQLite database
    std::string profile;   // the user profile on that system
};

// Resolves a valid, folded system name through the hosts file
// ($XDG_CONFIG_HOME/zovdq/hosts.conf) or, without a section for it, to the
// embedded store $XDG_DATA_HOME/zovdq/<SYSTEM>.db, whose folders it creates.
Status resolveHost(const std::string &system, Host &out);

// The login name, folded to upper case and cut to 10 characters.
std::string loginProfile();

} // namespace zovdq
