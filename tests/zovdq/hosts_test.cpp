// The hosts file is read strictly, and the data directory is the user's
// alone: each fault is refused with its line (or folder) and the reason, by
// the tool as a process, and nothing is made beside a store that is refused.
#include "tests/support/read_file.h"
#include "tests/zovdq/home.h"
#include "tests/zovdq/process.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using HostsTest = ZovdqTest;

// The unnamed stream is closed at the end of its statement, so the bytes are on disk before a tool
// process reads them. The path is returned so that a caller can create a file and name it in one
// line.
std::string dump(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Files in a folder, for "nothing was made beside it".
std::set<std::string> filesIn(const std::string &folder) {
    // Names only, of this one folder and not of those below it. As sets, two listings compare
    // equal whatever order the directory gives them in.
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

struct HostsCase {
    const char *what;
    std::string text; // "@" stands for the test's folder
    int line;
    const char *reason;
};

TEST_F(HostsTest, FaultsAreRefusedWithTheLineAndTheReason) {
    fs::create_directories(home + "/stores/folder.db");
    dump(home + "/stores/text.db", "not a database, only words");
    fs::create_symlink(home + "/stores/text.db", home + "/stores/link.db");
    const HostsCase cases[] = {
        {"duplicate section", "[SYSC]\nprofile = a\n[SYSD]\n[sysc]\n", 4, "given twice"},
        {"empty duplicate", "[SYSC]\n[SYSC]\nprofile = a\n", 2, "given twice"},
        {"duplicate key", "[SYSC]\nstore = a.db\n  store = b.db\n", 3, "given twice"},
        {"unknown key", "[SYSA]\nprofile = a\ncolour = red\n", 3, "unknown setting 'colour'"},
        {"empty store", "[SYSC]\nstore =\n", 2, "no value"},
        {"empty profile", "; hosts\n[SYSC]\nprofile = ; none\n", 3, "no value"},
        {"NUL byte", std::string("[SYSC]\nprofile = ab\0cd\n", 21), 2, "NUL"},
        {"outside a section", "profile = a\n[SYSC]\n", 1, "before any [SYSTEM]"},
        {"bad section name", "[../etc]\nprofile = a\n", 1, "not a system name"},
        {"not a setting", "[SYSC]\nstore\n", 2, "not [SYSTEM] or setting = value"},
        {"201 characters", "[SYSC]\nprofile = " + std::string(191, 'a') + "\n", 2,
         "line longer than 200 characters"},
        {"201 with the indent", "[SYSC]\n" + std::string(185, ' ') + "profile = tester\n", 2,
         "line longer than 200 characters"},
        {"store is a folder", "[SYSC]\nstore = @/stores/folder.db\n", 2, "not a regular file"},
        {"store is a device", "[SYSC]\n\nstore = /dev/null\n", 3, "not a regular file"},
        {"store is no database", "[SYSC]\nstore = @/stores/text.db\n", 2, "not a SQLite database"},
        {"store is a link", "[SYSC]\nstore = @/stores/link.db\n", 2, "symbolic link"},
        {"store folder missing", "[SYSC]\nstore = @/none/c.db\n", 2, "folder does not exist"},
    };
    auto before = filesIn(home + "/stores");
    for (const HostsCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        for (std::size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, home);
        writeHosts(text);
        auto r = zovdq({"create", "SYSC", "Q", "--max", "10"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("return code 42"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("line " + std::to_string(c.line) + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    EXPECT_EQ(filesIn(home + "/stores"), before) << "nothing beside a refused store";
    EXPECT_FALSE(fs::exists(home + "/data")) << "and no default store either";
    EXPECT_FALSE(fs::exists("/dev/null-lock"));
}

// A folder stands where the hosts file belongs. The whole file is at fault, so the answer has the
// code and the reason, and no line is looked for.
TEST_F(HostsTest, HostsFileThatIsNotAFileIsRefused) {
    fs::create_directories(home + "/config/zovdq/hosts.conf");
    auto r = zovdq({"create", "SYSA", "Q", "--max", "10"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("return code 42"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
}

TEST_F(HostsTest, GoodHostsFileNamesStoresAndProfiles) {
    fs::create_directories(home + "/stores");
    dump(home + "/stores/empty.db", "");
    // SYSB names its store by an absolute path, SYSC by a relative one. Counted from the hosts
    // file's folder, config/zovdq, "../../stores/empty.db" is the file made above, so relative
    // paths start there and not at the working directory.
    writeHosts("; systems of the test\n[SYSB]\n  type = sqlite ; the embedded store\n"
               "  store = " +
               home +
               "/stores/b.db\n\n[SYSC]\nstore = ../../stores/empty.db\n"
               "profile = tester\n");
    // Two ways for a store to begin: b.db does not exist yet and is created, empty.db exists with
    // no bytes and is taken over.
    for (const char *system : {"SYSB", "SYSC"}) {
        auto r = zovdq({"create", system, "Q", "--max", "10"});
        EXPECT_EQ(r.status, 0) << system << ": " << r.err;
    }
    EXPECT_TRUE(fs::exists(home + "/stores/b.db"));
    // The same create a second time: code 20 says that the queue is there already, so the first
    // create really reached a store that lasts.
    auto r = zovdq({"create", "SYSC", "Q", "--max", "10"});
    EXPECT_NE(r.err.find("return code 20"), std::string::npos) << "empty.db is a store now";
}

// Lines of up to 200 characters are read as they stand, whatever inih's
// buffer holds: with nothing to drop, with an indent and a comment, and
// with blanks around the '='.
TEST_F(HostsTest, LinesOfUpTo200CharactersAreRead) {
    fs::create_directories(home + "/stores");
    struct Case {
        const char *system;
        std::string before, after; // the store's path stands between
    };
    const Case cases[] = {
        {"SYSB", "store=", ""},
        {"SYSC", "store = ", "    ; its store"},
        {"SYSD", "store      =    ", ""},
        {"SYSE", "    store=", ""},
    };
    std::string text;
    std::vector<std::string> stores;
    for (const Case &c : cases) {
        std::string folder = home + "/stores/";
        std::size_t name = 200 - c.before.size() - c.after.size() - folder.size() - 3;
        stores.push_back(folder + std::string(name, 'p') + ".db");
        text += std::string("[") + c.system + "]\n" + c.before + stores.back() + c.after +
                "\r\nprofile = tester\n";
    }
    writeHosts(text);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto r = zovdq({"create", cases[i].system, "Q", "--max", "10"});
        EXPECT_EQ(r.status, 0) << cases[i].system << ": " << r.err;
        EXPECT_TRUE(fs::exists(stores[i])) << cases[i].system;
    }
}

// The hosts file says where entries go, so it is trusted only as the data
// directory is: a file that others may change, in a folder that others may
// change, or a symbolic link (never followed, its target never shown) is
// refused with the reason, and nothing is made where it points.
TEST_F(HostsTest, HostsFileOthersMayChangeIsRefused) {
    std::string config = home + "/config", hosts = config + "/zovdq/hosts.conf";
    std::string mine = dump(home + "/mine.conf", "[SYSA]\nstore = " + home + "/a.db\n");
    struct Case {
        const char *what;
        std::function<void()> spoil;
        const char *reason;
    };
    const Case cases[] = {
        {"file others may write", [&] { chmod(hosts.c_str(), 0666); },
         "may be written by group or others; it must be this user's alone (chmod go-w)"},
        {"zovdq/ others may write", [&] { chmod((config + "/zovdq").c_str(), 0777); },
         "may be written by group or others"},
        {"config folder group may write", [&] { chmod(config.c_str(), 0770); },
         "may be written by group or others"},
        {"link to another file",
         [&] {
             fs::remove(hosts);
             fs::create_symlink("/etc/passwd", hosts);
         },
         "symbolic link"},
        {"link to this user's own",
         [&] {
             fs::remove(hosts);
             fs::create_symlink(mine, hosts);
         },
         "symbolic link"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(config);
        writeHosts("[SYSA]\nstore = " + home + "/a.db\n");
        c.spoil();
        auto r = zovdq({"create", "SYSA", "Q", "--max", "10"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("return code 42"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("root"), std::string::npos) << "nothing of the target: " << r.err;
        EXPECT_FALSE(fs::exists(home + "/a.db"));
        EXPECT_FALSE(fs::exists(home + "/data"));
        chmod(config.c_str(), 0700);
    }
}

// A hosts file, or its folder, given to another user (nobody, which needs
// root to do) is refused, with what fixes ownership.
TEST_F(HostsTest, HostsFileOfAnotherUserIsRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    for (const char *given : {"/zovdq/hosts.conf", "/zovdq"}) {
        SCOPED_TRACE(given);
        fs::remove_all(home + "/config");
        writeHosts("[SYSA]\nstore = " + home + "/a.db\n");
        ASSERT_EQ(chown((home + "/config" + given).c_str(), 65534, 65534), 0);
        auto r = zovdq({"create", "SYSA", "Q", "--max", "10"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("return code 42"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("is owned by another user; it must be this user's alone (chown it "
                             "to this user)"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(home + "/a.db"));
    }
}

// A data directory, or zovdq/ under it, that others may change is refused.
TEST_F(HostsTest, DataDirectoryOthersMayChangeIsRefused) {
    std::string data = home + "/data";
    fs::create_directories(data + "/zovdq");
    // Set with chmod, because the mode of a newly made folder is cut by the process's umask.
    chmod(data.c_str(), 0777);
    auto r = zovdq({"create", "SYSA", "Q", "--max", "10"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("return code 48"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("may be written by group or others"), std::string::npos) << r.err;
    // The outer folder is put right first, so that the next refusal can only come from zovdq/
    // itself. There 0770 shows that write permission for the group is enough.
    chmod(data.c_str(), 0700);
    chmod((data + "/zovdq").c_str(), 0770);
    r = zovdq({"create", "SYSA", "Q", "--max", "10"});
    EXPECT_NE(r.err.find("return code 48"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(data + "/zovdq/SYSA.db")) << "nothing made in it";
    chmod((data + "/zovdq").c_str(), 0700);
    // This removes an empty folder only and throws for any other, so it also fails the test if a
    // refused request left a file behind.
    fs::remove(data + "/zovdq");
    fs::create_directories(home + "/elsewhere");
    fs::create_directory_symlink(home + "/elsewhere", data + "/zovdq");
    r = zovdq({"create", "SYSA", "Q", "--max", "10"});
    EXPECT_NE(r.err.find("return code 48"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
    // The link's target is still empty, so the refusal came before anything was made through the
    // link.
    EXPECT_TRUE(fs::is_empty(home + "/elsewhere"));
}

// Another user's folder: as root, one given to nobody; otherwise the root's
// own "/", which no other user owns.
TEST_F(HostsTest, DataDirectoryOfAnotherUserIsRefused) {
    std::string data = "/";
    if (geteuid() == 0) {
        data = home + "/theirs";
        fs::create_directories(data);
        ASSERT_EQ(chown(data.c_str(), 65534, 65534), 0);
    }
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto r = zovdq({"create", "SYSA", "Q", "--max", "10"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("return code 48"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("owned by another user"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(chown it to this user)"), std::string::npos) << r.err;
}

// Links planted where the store's files go are never followed: the target
// stays as it was, and the request is refused.
TEST_F(HostsTest, PlantedLinksAreNotFollowed) {
    std::string target = dump(home + "/target", "precious");
    // The system's store file and the one that holds Q (the same file when
    // Q's shard is the first), each with the files beside it (the reserve is
    // the first file's, which the shards share).
    ASSERT_EQ(zovdq({"create", "SYSA", "Q", "--max", "10"}).status, 0);
    const std::string files[] = {storePath(), queuePath()};
    const char *const suffixes[] = {"", "-wal", "-shm", "-lock", "-board", "-reserve"};
    for (const std::string &store : files)
        for (const char *suffix : suffixes) {
            SCOPED_TRACE(store + suffix);
            if (store != files[0] && std::string(suffix) == "-reserve")
                continue;
            for (const std::string &each : files)
                for (const char *other : suffixes)
                    fs::remove(each + other);
            ASSERT_EQ(zovdq({"create", "SYSA", "Q", "--max", "10"}).status, 0);
            fs::remove(store + suffix);
            fs::create_symlink(target, store + suffix);
            auto r = zovdq({"send", "SYSA", "Q", "--data", "x"});
            EXPECT_NE(r.err.find("return code 48"), std::string::npos) << r.err;
            EXPECT_EQ(Read_File(target), "precious");
        }
    for (const std::string &store : files) {
        fs::remove_all(store + "-wake");
        fs::create_directory_symlink(home, store + "-wake");
        auto r = zovdq({"send", "SYSA", "Q", "--data", "x"});
        EXPECT_NE(r.err.find("return code 48"), std::string::npos) << r.err;
    }
}

} // namespace
