// The zovdq tool as a process: its subcommands, output and exit statuses.
#include "tests/zovdq/home.h"
#include "tests/zovdq/process.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

using ToolTest = StoreTest;
using ToolUsageTest = ZovdqTest;

TEST_P(ToolTest, CreateSendReceiveQuery) {
    auto r = zovdq({"create", "SYSA", "TESTQ", "--max", "256", "--sender", "--description",
                    "Queue for tests"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string binary("A\0B\r\n\xff", 6);
    r = zovdq({"send", "SYSA", "TESTQ"}, binary); // standard input
    ASSERT_EQ(r.status, 0) << r.err;
    std::ofstream(home + "/entry") << "FROM FILE";
    ASSERT_EQ(zovdq({"send", "SYSA", "TESTQ", "--file", home + "/entry"}).status, 0);
    ASSERT_EQ(zovdq({"send", "sysa", "testq", "--put", "--data", "PUT"}).status, 0);

    r = zovdq({"receive", "SYSA", "TESTQ", "--sender"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, binary);
    EXPECT_NE(r.err.find("Job Name = ZOVDQ     \n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Job Number = "), std::string::npos);
    EXPECT_NE(r.err.find("From Key = \n"), std::string::npos);
    r = zovdq({"receive", "SYSA", "TESTQ", "--hex"});
    EXPECT_EQ(r.out, "00000000  46 52 4f 4d 20 46 49 4c 45                       |FROM FILE|\n");
    r = zovdq({"receive", "SYSA", "TESTQ"});
    EXPECT_EQ(r.out, "PUT");

    r = zovdq({"query", "SYSA", "TESTQ"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Maximum Length = 256\nSequence = 0\nForce = 0\nSendId = 1\n"
                     "Description = Queue for tests\nKey Length = 0\n");
    EXPECT_EQ(zovdq({"clear", "SYSA", "TESTQ"}).status, 0);
    EXPECT_EQ(zovdq({"delete", "SYSA", "TESTQ"}).status, 0);
    r = zovdq({"level"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Functional Level = 1\n");
}

TEST_P(ToolTest, KeyedLifoAndModeOptions) {
    ASSERT_EQ(zovdq({"create", "SYSA", "KQ", "--keyed", "2", "--force"}).status, 0);
    ASSERT_EQ(zovdq({"create", "SYSA", "LQ", "--lifo", "--authority", "3"}).status, 0);
    for (const char *k : {"BB", "AA"})
        ASSERT_EQ(zovdq({"send", "SYSA", "KQ", "--key", k, "--data", k}).status, 0);
    auto r = zovdq({"receive", "SYSA", "KQ", "--key", "AA", "--order", "GT", "--sender"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "BB");
    EXPECT_NE(r.err.find("From Key = BB\n"), std::string::npos) << r.err;
    r = zovdq({"query", "SYSA", "KQ"});
    EXPECT_NE(r.out.find("Sequence = 2\nForce = 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Key Length = 2\n"), std::string::npos) << r.out;

    ASSERT_EQ(zovdq({"--mode", "1", "send", "SYSA", "LQ", "--data", "AB"}).status, 0);
    r = zovdq({"receive", "SYSA", "LQ", "--hex"});
    EXPECT_EQ(r.out.substr(0, 16), "00000000  c1 c2 ") << "the host kept EBCDIC";
    r = zovdq({"send", "SYSA", "LQ", "--data", "x", "--mode", "7"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("return code 14"), std::string::npos) << r.err;
}

// Exit status 3 when a receive gets nothing (return code 26), 1 for every
// other failure; each with the return code and the host's message.
TEST_P(ToolTest, FailuresExitWithTheirStatusTheReturnCodeAndMessage) {
    ASSERT_EQ(zovdq({"create", "SYSA", "Q", "--max", "4"}).status, 0);
    ASSERT_EQ(zovdq({"create", "SYSB", "MINE", "--max", "4"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *text;
    };
    const Case cases[] = {
        {{"create", "SYSA", "Q"}, 1, "return code 20: ZDQ0020 Data queue QGPL/Q exists"},
        {{"query", "SYSA", "NOPE"}, 1, "return code 21"},
        {{"receive", "SYSA", "NOPE"}, 1, "return code 21"},
        {{"receive", "SYSA", "MINE"}, 1, "return code 25"}, // no authority
        {{"send", "SYSA", "Q", "--data", "12345"}, 1, "return code 24"},
        {{"send", "SYSA", "Q", "--put", "--data", "12345"}, 1, "return code 24"},
        {{"receive", "SYSA", "Q"}, 3, "return code 26"},
        {{"receive", "SYSA", "Q", "--wait", "1"}, 3, "return code 26"},
        {{"receive", "../x", "Q"}, 1, "return code 2: ZDQ0002 System name '../x' is not valid"},
        {{"send", "SYSA", "Q", "--file", "/nonexistent/file"}, 1, "/nonexistent/file"},
    };
    for (const Case &c : cases) {
        auto r = zovdq(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[2];
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
    }
    ASSERT_EQ(zovdq({"send", "SYSA", "Q", "--data", "12"}).status, 0);
    auto r = zovdq({"receive", "SYSA", "Q", "--room", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("return code 27"), std::string::npos) << r.err;
    EXPECT_EQ(zovdq({"receive", "SYSA", "Q"}).out, "12") << "the entry stayed";
}

TEST_F(ToolUsageTest, UsageErrorsExitTwo) {
    const std::vector<std::string> cases[] = {
        {},
        {"bogus"},
        {"create", "SYSA"},
        {"create", "SYSA", "Q", "--lifo", "--keyed", "4"},
        {"send", "SYSA", "Q", "--data", "x", "--file", "y"},
        {"receive", "SYSA", "Q", "--order", "EQ"},
        {"receive", "SYSA", "Q", "--wait", "soon"},
    };
    for (const auto &args : cases) {
        auto r = zovdq(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]) << ": " << r.err;
    }
    auto help = zovdq({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("receive"), std::string::npos);
    EXPECT_NE(help.out.find("3 when a receive got no entry"), std::string::npos) << help.out;
}

} // namespace

namespace {

// The number of fsync and fdatasync calls of one tool run, or -1 without strace.
int syncsOf(const std::vector<std::string> &args, const std::string &home) {
    if (access("/usr/bin/strace", X_OK) != 0)
        return -1;
    std::string counts = home + "/syscalls";
    // The leak checker cannot run under ptrace.
    std::vector<std::string> all{"/usr/bin/strace", "-f", "-qq", "-c", "-o", counts};
    for (const char *arg : {"-E", "ASAN_OPTIONS=detect_leaks=0", "-e", "trace=fsync,fdatasync"})
        all.push_back(arg);
    all.push_back(ZOVDQ_TOOL);
    all.insert(all.end(), args.begin(), args.end());
    if (runProcess(all).status != 0)
        return -1;
    std::ifstream in(counts);
    int syncs = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
        if (f.size() >= 5 && (f.back() == "fsync" || f.back() == "fdatasync"))
            syncs += std::stoi(f[3]);
    }
    return syncs;
}

using ToolSyncTest = ZovdqTest;

TEST_F(ToolSyncTest, ForcedQueuesSyncEachEntryAndOthersDoNot) {
    ASSERT_EQ(zovdq({"create", "SYSA", "FQ", "--force"}).status, 0);
    ASSERT_EQ(zovdq({"create", "SYSA", "NQ"}).status, 0);
    int forced = syncsOf({"send", "SYSA", "FQ", "--data", "x"}, home);
    if (forced < 0)
        GTEST_SKIP() << "needs strace";
    EXPECT_GE(forced, 1);
    EXPECT_EQ(syncsOf({"send", "SYSA", "NQ", "--data", "x"}, home), 0);
    EXPECT_GE(syncsOf({"receive", "SYSA", "FQ"}, home), 1) << "the removal is forced too";
}

ZOVDQ_FOR_EACH_STORE(ToolTest);

} // namespace
