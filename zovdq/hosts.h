// hosts.h: where a system's store lives and which user profile works on it.
#pragma once

#include "zovdq/status.h"

#include <string>

namespace zovdq {

enum class StoreType { Sqlite, Postgresql };

struct Host {
    StoreType type = StoreType::Sqlite;
    std::string storePath; // the SQLite database
    std::string conninfo;  // libpq's connection string of a PostgreSQL host
    std::string profile;   // the user profile on a SQLite host; a PostgreSQL host names its own
};

// Resolves a valid, folded system name through the hosts file
// ($XDG_CONFIG_HOME/zovdq/hosts.conf) or, without a section for it, to the
// embedded store $XDG_DATA_HOME/zovdq/<SYSTEM>.db, whose folders it creates.
// A section with "store = postgresql" (or "type = postgresql") names a
// PostgreSQL host by its "conninfo"; it takes no "profile".
Status resolveHost(const std::string &system, Host &out);

// The login name, folded to upper case and cut to 10 characters.
std::string loginProfile();

} // namespace zovdq
