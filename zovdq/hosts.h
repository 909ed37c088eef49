// hosts.h: where a system's store lives and which user profile works on it.
#pragma once

#include "zovdq/status.h"

#include <string>
#include <string_view>

namespace zovdq {

enum class StoreType { Sqlite, Postgresql };

struct Host {
    StoreType type = StoreType::Sqlite;
    std::string storePath; // the SQLite database
    std::string conninfo;  // libpq's connection string of a PostgreSQL host
    std::string profile;   // the user profile on a SQLite host; a PostgreSQL host names its own
};

// The section of one system in a hosts file, as written.
struct HostsSection {
    bool found = false;
    std::string type, store, profile, conninfo; // empty when not given
    int typeLine = 0, storeLine = 0, profileLine = 0, conninfoLine = 0;
};

// Parses a hosts file's text strictly, all of it: rc HOSTS_FILE with the line
// and the reason for a section given twice or whose name is no system name,
// a setting that is unknown, given twice in a section, empty or outside a
// section, a line that is neither, a line over 200 characters, a NUL byte.
// `file` names it in messages.
Status parseHosts(std::string_view text, const std::string &file, const std::string &system,
                  HostsSection &out);

// Resolves a valid, folded system name through the hosts file
// ($XDG_CONFIG_HOME/zovdq/hosts.conf) or, without a section for it, to the
// embedded store $XDG_DATA_HOME/zovdq/<SYSTEM>.db, whose folders it creates
// and checks (rc DATA_DIR unless they are the user's alone). A store that the
// hosts file names must be a SQLite database, an empty file, or not there yet
// in a folder that exists. A section with "store = postgresql" (or "type =
// postgresql") names a PostgreSQL host by its "conninfo"; it takes no
// "profile".
Status resolveHost(const std::string &system, Host &out);

// The login name, folded to upper case and cut to 10 characters.
std::string loginProfile();

} // namespace zovdq
