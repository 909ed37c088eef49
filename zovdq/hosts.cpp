// hosts.cpp: the hosts file and the default data directory.
//
// The hosts file is read strictly, so that a slip in it never sends a system
// to another store unnoticed: every fault is refused with its line and the
// reason. inih parses the lines; the reader below feeds them, counting them,
// with leading blanks dropped (inih would take an indented line for the
// continuation of the value above), and catches what inih passes over.
#include "zovdq/hosts.h"

#include "zovdq/names.h"
#include "zovdq/store_files.h"
#include "zovdq/zovdq.h"

#include <ini.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace zovdq {
namespace {

constexpr std::size_t kHostsFileLimit = 64 * 1024;
// The longest line, its line end not counted.
constexpr std::size_t kLineLimit = 200;
constexpr char kSqliteHeader[16] = "SQLite format 3"; // and its NUL

std::string homeDir() {
    const char *home = std::getenv("HOME");
    // A relative HOME would make the paths depend on the working directory, so it is passed over
    // for the password database.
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
    // Starts at 1 to skip the root slash: "/a/b" makes "/a" at position 2 and "/a/b" at position
    // 4, the end of the path.
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also what mkdir gives for a plain file of that name, so the last part must still
    // prove to be a folder.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The settings a section may hold, each at most once and never empty.
const char *const kSettings[] = {"type", "store", "profile", "conninfo"};

// A value with the line it stood on, so that a check made after parsing can still name that line.
struct Setting {
    std::string value;
    int line = 0;
};

struct HostsParse {
    std::string_view text;
    std::size_t pos = 0;
    int line = 0;
    std::string system; // the section wanted
    std::set<std::string> sections;
    std::string section;        // folded name of the section being read
    std::set<std::string> keys; // of that section
    std::map<std::string, Setting> wanted;
    bool found = false;
    std::optional<std::string> longValue; // the value of the line read, when inih gets it cut
    int errorLine = 0;
    std::string error;
    void fail(const std::string &why) {
        // The first fault stays: parsing may run on for some lines after it, and a later fault
        // must not replace its line number.
        if (error.empty()) {
            error = why;
            errorLine = line;
        }
    }
};

// A section heading "[NAME]" (after leading blanks), as inih reads it.
void headingSeen(HostsParse &parse, std::string_view line) {
    std::size_t end = line.find(']');
    if (line.empty() || line[0] != '[' || end == std::string_view::npos)
        return; // inih reports it
    std::string raw(line.substr(1, end - 1));
    // parseSystem drops trailing blanks but not tabs, so both go here: "[SYS1 ]" and "[SYS1]" name
    // the same section.
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t'))
        raw.pop_back();
    std::string name;
    if (!parseSystem(raw.c_str(), name).ok()) {
        parse.fail("section [" + printable(raw) + "] is not a system name");
        name = raw;
    } else if (!parse.sections.insert(name).second) {
        parse.fail("section [" + name + "] is given twice");
    }
    parse.section = name;
    // A setting may stand once per section, so the record of those seen starts empty at each
    // heading.
    parse.keys.clear();
    if (name == parse.system)
        parse.found = true;
}

bool space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// inih's buffer holds `room` characters and a NUL (199 in Debian's build),
// fewer than kLineLimit, so a line too long for it gets there in a form
// that means the same to it: without its trailing blanks,
// its comment (a ';' after a blank, where inih ends a value or, before the
// '=', finds no setting), and the blanks around its first '=' or ':', which
// inih drops from the name and the value. One that is still too long is a
// setting with nothing to drop, whose value is all after that separator:
// the value is kept (longValue) and inih gets the line cut short.
std::string fitForInih(std::string_view line, std::size_t room,
                       std::optional<std::string> &longValue) {
    if (line.size() <= room)
        return std::string(line);
    if (line[0] == ';' || line[0] == '#')
        return ";";
    std::string out;
    for (std::size_t i = 0; i < line.size() && !(i > 0 && line[i] == ';' && space(line[i - 1]));
         ++i)
        out += line[i];
    while (!out.empty() && space(out.back()))
        out.pop_back();
    std::size_t separator = out.find_first_of("=:");
    if (separator != std::string::npos) {
        std::size_t name = separator, value = separator + 1;
        while (name > 0 && space(out[name - 1]))
            --name;
        while (value < out.size() && space(out[value]))
            ++value;
        out = out.substr(0, name) + out[separator] + out.substr(value);
        separator = name;
    }
    if (out.size() > room) {
        if (separator != std::string::npos && out[0] != '[')
            longValue = out.substr(separator + 1);
        out.resize(room);
    }
    return out;
}

// inih's reader: the next line, at most num - 1 bytes, without its line end
// (inih strips what trails a line) and its leading blanks.
char *readLine(char *str, int num, void *stream) {
    auto &parse = *static_cast<HostsParse *>(stream);
    if (parse.pos >= parse.text.size())
        return nullptr;
    std::size_t end = parse.text.find('\n', parse.pos);
    end = end == std::string_view::npos ? parse.text.size() : end;
    std::string_view line = parse.text.substr(parse.pos, end - parse.pos);
    parse.pos = end + 1;
    ++parse.line;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.size() > kLineLimit) {
        parse.fail("line longer than " + std::to_string(kLineLimit) + " characters");
        line = line.substr(0, 0);
    }
    while (!line.empty() && (line[0] == ' ' || line[0] == '\t'))
        line.remove_prefix(1);
    headingSeen(parse, line);
    parse.longValue.reset();
    std::string fit = fitForInih(line, static_cast<std::size_t>(num) - 1, parse.longValue);
    std::memcpy(str, fit.data(), fit.size());
    str[fit.size()] = '\0';
    return str;
}

int onValue(void *user, const char *section, const char *name, const char *read) {
    auto &parse = *static_cast<HostsParse *>(user);
    const char *value = parse.longValue ? parse.longValue->c_str() : read;
    std::string key = name;
    bool known = false;
    for (const char *setting : kSettings)
        known = known || key == setting;
    if (!section[0])
        parse.fail("setting '" + printable(key) + "' stands before any [SYSTEM] section");
    else if (!known)
        parse.fail("unknown setting '" + printable(key) + "'");
    else if (!parse.keys.insert(key).second)
        parse.fail("setting '" + key + "' is given twice in section [" + parse.section + "]");
    else if (!value[0])
        parse.fail("setting '" + key + "' has no value");
    else if (parse.section == parse.system)
        parse.wanted[key] = Setting{value, parse.line};
    return parse.error.empty() ? 1 : 0;
}

Status hostsError(const std::string &file, int line, const std::string &why) {
    return status(ZOVDQ_RC_HOSTS_FILE,
                  "Hosts file " + file + ", line " + std::to_string(line) + ": " + why + ".");
}

// Reads the hosts file whole: false (st unset) when there is none. It says
// where entries go, so it is trusted only as the data directory is: a
// regular file of this user's alone (never through a symbolic link) in
// folders of this user's alone: base ($XDG_CONFIG_HOME) and zovdq/ in it.
bool readHostsFile(const std::string &base, const std::string &file, std::string &text,
                   Status &st) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT)
        return false;
    int openError = errno;
    for (const std::string &folder : {base, file.substr(0, file.find_last_of('/'))})
        if (st = checkPrivateFolder(folder, true, "Config folder", ZOVDQ_RC_HOSTS_FILE); !st.ok()) {
            if (fd >= 0)
                ::close(fd);
            st.rc = ZOVDQ_RC_HOSTS_FILE; // also for one that is no folder or cannot be read
            return false;
        }
    if (fd < 0) {
        std::string why = openError == ELOOP
                              ? "is a symbolic link; the library follows none"
                              : "cannot be read: " + std::string(std::strerror(openError));
        st = status(ZOVDQ_RC_HOSTS_FILE, "Hosts file " + file + " " + why + ".");
        return false;
    }
    struct stat info;
    std::string fault;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        fault = "is not a regular file";
    else
        fault = notPrivate(info);
    if (!fault.empty()) {
        ::close(fd);
        st = status(ZOVDQ_RC_HOSTS_FILE, "Hosts file " + file + " " + fault + ".");
        return false;
    }
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0 && text.size() <= kHostsFileLimit;)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    if (text.size() > kHostsFileLimit)
        st = status(ZOVDQ_RC_HOSTS_FILE, "Hosts file " + file + " is longer than " +
                                             std::to_string(kHostsFileLimit) + " bytes.");
    return st.ok();
}

// A store named by the hosts file: a SQLite database, or an empty file, or
// none yet in a folder that exists. Otherwise the reason.
std::string storeFault(const std::string &path) {
    struct stat info;
    // lstat looks at the link itself, so a symbolic link is refused below instead of being
    // followed.
    if (lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return std::strerror(errno);
        // The slash stays on the folder, so "/x.db" gives "/" and not an empty path.
        std::string folder = path.substr(0, path.find_last_of('/') + 1);
        struct stat dir;
        if (stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode))
            return "its folder does not exist";
        return {};
    }
    if (S_ISLNK(info.st_mode))
        return "is a symbolic link";
    if (!S_ISREG(info.st_mode))
        return "is not a regular file";
    // An empty file has no header to compare yet, so it is accepted before the check below.
    if (info.st_size == 0)
        return {};
    char header[sizeof kSqliteHeader] = {};
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // A short read or an error differs from the full 16 bytes, so a file too small for the header
    // is refused.
    bool database = fd >= 0 && read(fd, header, sizeof header) == sizeof header &&
                    std::memcmp(header, kSqliteHeader, sizeof header) == 0;
    if (fd >= 0)
        ::close(fd);
    return database ? std::string() : "is not a SQLite database";
}

// A section for a PostgreSQL host: its connection string, and no user
// profile, since the server knows whom the connection authenticates as.
Status postgresHost(const std::string &file, const HostsSection &section, Host &out) {
    if (!section.store.empty() && section.store != "postgresql")
        return hostsError(file, section.storeLine,
                          "the store of a PostgreSQL host is postgresql, not a path");
    if (section.conninfo.empty())
        return hostsError(file, section.typeLine ? section.typeLine : section.storeLine,
                          "a PostgreSQL host needs a conninfo");
    if (!section.profile.empty())
        return hostsError(file, section.profileLine,
                          "a PostgreSQL host takes no profile: its user profile is the role the "
                          "connection authenticates as (user in conninfo)");
    out.type = StoreType::Postgresql;
    out.conninfo = section.conninfo;
    out.profile.clear();
    return {};
}

} // namespace

Status parseHosts(std::string_view text, const std::string &file, const std::string &system,
                  HostsSection &out) {
    std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        int line = 1;
        for (std::size_t i = 0; i < nul; ++i)
            line += text[i] == '\n';
        return hostsError(file, line, "a NUL byte");
    }
    HostsParse parse;
    parse.text = text;
    parse.system = system;
    int line = ini_parse_stream(readLine, &parse, onValue, &parse);
    // Comes before the test of line, since a 0 from onValue makes inih return a line number as
    // well and its general message would hide the exact one.
    if (!parse.error.empty())
        return hostsError(file, parse.errorLine, parse.error);
    if (line < 0)
        return status(ZOVDQ_RC_NO_MEMORY, "Hosts file " + file + " cannot be read: no memory.");
    if (line > 0)
        return hostsError(file, line, "not [SYSTEM] or setting = value");
    out.found = parse.found;
    struct Field {
        const char *key;
        std::string HostsSection::*value;
        int HostsSection::*line;
    };
    // Member pointers tie each setting name to its value and line in HostsSection; a name added to
    // kSettings needs a row here or its value is dropped.
    static const Field fields[] = {
        {"type", &HostsSection::type, &HostsSection::typeLine},
        {"store", &HostsSection::store, &HostsSection::storeLine},
        {"profile", &HostsSection::profile, &HostsSection::profileLine},
        {"conninfo", &HostsSection::conninfo, &HostsSection::conninfoLine},
    };
    for (auto &[key, setting] : parse.wanted)
        for (const Field &field : fields)
            if (key == field.key) {
                out.*field.value = setting.value;
                out.*field.line = setting.line;
            }
    return {};
}

std::string loginProfile() {
    std::string name;
    struct passwd pw, *found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    else if (const char *user = std::getenv("USER"))
        name = user;
    // An empty name would leave the profile blank, so the numeric user id stands in.
    if (name.empty())
        name = std::to_string(getuid());
    // Ten characters is the longest profile parsePart accepts: "administrator" becomes
    // "ADMINISTRA".
    return foldUpper(std::string_view(name).substr(0, 10));
}

Status resolveHost(const std::string &system, Host &out) {
    std::string configBase = baseDir("XDG_CONFIG_HOME", ".config");
    std::string configDir = configBase + "/zovdq";
    std::string hostsFile = configDir + "/hosts.conf";
    HostsSection section;
    std::string text;
    Status st;
    if (readHostsFile(configBase, hostsFile, text, st))
        st = parseHosts(text, hostsFile, system, section);
    if (!st.ok())
        return st;
    out.profile = loginProfile();
    if (section.found &&
        (section.type == "postgresql" || (section.type.empty() && section.store == "postgresql")))
        return postgresHost(hostsFile, section, out);
    if (section.found) {
        if (!section.conninfo.empty())
            return hostsError(hostsFile, section.conninfoLine,
                              "conninfo is for a section with store = postgresql");
        if (!section.type.empty() && section.type != "sqlite")
            return hostsError(hostsFile, section.typeLine,
                              "store type '" + printable(section.type) + "' is not supported");
        if (!section.profile.empty() && !parseProfile(section.profile, out.profile))
            return hostsError(hostsFile, section.profileLine,
                              "user profile '" + printable(section.profile) + "' is not valid");
        if (!section.store.empty()) {
            std::string path =
                section.store[0] == '/' ? section.store : configDir + "/" + section.store;
            if (std::string fault = storeFault(path); !fault.empty())
                return hostsError(hostsFile, section.storeLine,
                                  "store " + printable(path) + " " + fault);
            out.storePath = path;
            return {};
        }
    }
    std::string base = baseDir("XDG_DATA_HOME", ".local/share");
    std::string dataDir = base + "/zovdq";
    if (!makeDirs(dataDir))
        return status(ZOVDQ_RC_STORE_ERROR, "Data directory " + dataDir + " cannot be created: " +
                                                std::strerror(errno) + ".");
    if (st = checkPrivateFolder(base, true, "Data directory"); !st.ok())
        return st;
    if (st = checkPrivateFolder(dataDir, false, "Data directory"); !st.ok())
        return st;
    out.storePath = dataDir + "/" + system + ".db";
    return {};
}

} // namespace zovdq
