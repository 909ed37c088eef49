// hosts.cpp: the hosts file and the default data directory.
#include "zovdq/hosts.h"

#include "zovdq/names.h"
#include "zovdq/zovdq.h"

#include <ini.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zovdq {
namespace {

std::string homeDir() {
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    struct passwd pw, *found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

// An XDG base directory: the variable when it holds an absolute path, else the default.
std::string baseDir(const char *variable, const char *fallback) {
    const char *value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    return homeDir() + "/" + fallback;
}

// Creates every missing folder of path with mode 0700.
bool makeDirs(const std::string &path) {
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct HostsParse {
    std::string system;
    bool found = false;
    std::string type, store, profile, conninfo;
    std::string error;
};

int onValue(void *user, const char *section, const char *name, const char *value) {
    auto *parse = static_cast<HostsParse *>(user);
    if (foldUpper(section) != parse->system)
        return 1;
    parse->found = true;
    std::string key = name;
    if (key == "type")
        parse->type = value;
    else if (key == "store")
        parse->store = value;
    else if (key == "profile")
        parse->profile = value;
    else if (key == "conninfo")
        parse->conninfo = value;
    else {
        parse->error = "unknown setting '" + printable(key) + "'";
        return 0;
    }
    return 1;
}

// A section for a PostgreSQL host: its connection string, and no user profile,
// since the server knows whom the connection authenticates as.
Status postgresHost(const std::string &system, const HostsParse &parse, Host &out) {
    if (!parse.store.empty() && parse.store != "postgresql")
        return status(ZOVDQ_RC_HOSTS_FILE, "Hosts file: system " + system +
                                               " is a PostgreSQL host; its store is postgresql.");
    if (parse.conninfo.empty())
        return status(ZOVDQ_RC_HOSTS_FILE,
                      "Hosts file: PostgreSQL host " + system + " needs a conninfo.");
    if (!parse.profile.empty())
        return status(ZOVDQ_RC_HOSTS_FILE,
                      "Hosts file: PostgreSQL host " + system +
                          " takes no profile: its user profile is the role the connection "
                          "authenticates as (user in conninfo).");
    out.type = StoreType::Postgresql;
    out.conninfo = parse.conninfo;
    out.profile.clear();
    return {};
}

} // namespace

std::string loginProfile() {
    std::string name;
    struct passwd pw, *found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    else if (const char *user = std::getenv("USER"))
        name = user;
    if (name.empty())
        name = std::to_string(getuid());
    return foldUpper(std::string_view(name).substr(0, 10));
}

Status resolveHost(const std::string &system, Host &out) {
    std::string configDir = baseDir("XDG_CONFIG_HOME", ".config") + "/zovdq";
    std::string hostsFile = configDir + "/hosts.conf";
    HostsParse parse;
    parse.system = system;
    if (access(hostsFile.c_str(), F_OK) == 0) {
        int line = ini_parse(hostsFile.c_str(), onValue, &parse);
        if (line < 0)
            return status(ZOVDQ_RC_HOSTS_FILE, "Hosts file " + hostsFile + " cannot be read.");
        if (line > 0)
            return status(ZOVDQ_RC_HOSTS_FILE,
                          "Hosts file " + hostsFile + ", line " + std::to_string(line) + ": " +
                              (parse.error.empty() ? "not valid" : parse.error) + ".");
    }
    out.profile = loginProfile();
    if (parse.found &&
        (parse.type == "postgresql" || (parse.type.empty() && parse.store == "postgresql")))
        return postgresHost(system, parse, out);
    if (parse.found) {
        if (!parse.conninfo.empty())
            return status(ZOVDQ_RC_HOSTS_FILE, "Hosts file: conninfo of system " + system +
                                                   " needs store = postgresql.");
        if (!parse.type.empty() && parse.type != "sqlite")
            return status(ZOVDQ_RC_HOSTS_FILE, "Hosts file: store type '" + printable(parse.type) +
                                                   "' of system " + system + " is not supported.");
        if (!parse.profile.empty() && !parseProfile(parse.profile, out.profile))
            return status(ZOVDQ_RC_HOSTS_FILE, "Hosts file: user profile '" +
                                                   printable(parse.profile) + "' of system " +
                                                   system + " is not valid.");
        if (!parse.store.empty()) {
            out.storePath = parse.store[0] == '/' ? parse.store : configDir + "/" + parse.store;
            return {};
        }
    }
    std::string dataDir = baseDir("XDG_DATA_HOME", ".local/share") + "/zovdq";
    if (!makeDirs(dataDir))
        return status(ZOVDQ_RC_STORE_ERROR, "Data directory " + dataDir + " cannot be created: " +
                                                std::strerror(errno) + ".");
    out.storePath = dataDir + "/" + system + ".db";
    return {};
}

} // namespace zovdq
