// module_test.cpp: the PostgreSQL store is a module that the library loads
// only for a shared host: a process that uses embedded hosts alone never maps
// libpq, one that uses a PostgreSQL host maps it with the module, and without
// the module a request for a PostgreSQL host gets a return code that says so.
#include "tests/zovdq/home.h"
#include "tests/zovdq/process.h"

#include <filesystem>

namespace {

struct Probe {
    int rc = -1;
    std::string message;
    bool libpq = false, module = false;
};

// Runs the probe (a create, send and receive on SYSA) as a process of its
// own, with the environment additions given.
Probe probe(const std::vector<std::string> &env = {}) {
    std::vector<std::string> args = {"/usr/bin/env"};
    args.insert(args.end(), env.begin(), env.end());
    args.push_back(ZOVDQ_MAPS_PROBE);
    args.push_back("SYSA");
    ProcessResult run = runProcess(args);
    EXPECT_EQ(run.status, 0) << run.err;
    Probe p;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);) {
        std::string word = line.substr(0, line.find(' '));
        std::string value = line.size() > word.size() ? line.substr(word.size() + 1) : "";
        if (word == "rc")
            p.rc = std::stoi(value);
        else if (word == "message")
            p.message = value;
        else if (word == "libpq")
            p.libpq = value == "1";
        else if (word == "module")
            p.module = value == "1";
    }
    return p;
}

class ModuleTest : public StoreTest {};

TEST_P(ModuleTest, OnlyAPostgresqlHostLoadsTheModuleAndLibpq) {
    writeHosts("");
    Probe p = probe();
    EXPECT_EQ(p.rc, 0) << p.message;
    EXPECT_EQ(p.module, onPostgres());
    EXPECT_EQ(p.libpq, onPostgres());
}

ZOVDQ_FOR_EACH_STORE(ModuleTest);

// The library alone in a folder of its own, without its private folder: a
// PostgreSQL host's request is refused with STORE_ERROR and a message that
// names the module's package and the file looked for; an embedded host still
// works.
TEST_F(ZovdqTest, WithoutTheModuleAPostgresqlHostGetsStoreError) {
    const std::string lib = home + "/lib";
    std::filesystem::create_directories(lib);
    std::filesystem::copy_file(ZOVDQ_LIBRARY, lib + "/libzovdqw.so.1");
    const std::vector<std::string> env = {"LD_LIBRARY_PATH=" + lib};
    writeHosts("[SYSA]\nstore = postgresql\nconninfo = host=" + home + " dbname=none\n");
    Probe p = probe(env);
    EXPECT_EQ(p.rc, ZOVDQ_RC_STORE_ERROR);
    EXPECT_NE(p.message.find("PostgreSQL module is not installed (package libzovdqw1-postgresql)"),
              std::string::npos)
        << p.message;
    EXPECT_NE(p.message.find(lib + "/zovdqw1/postgresql.so"), std::string::npos) << p.message;
    EXPECT_FALSE(p.libpq);

    writeHosts("");
    p = probe(env);
    EXPECT_EQ(p.rc, 0) << p.message;
}

} // namespace
