// zovdq bench as a process: sane figures for one and for several threads on
// each side, a queue of its own that is gone afterwards, and usage errors
// that change nothing.
#include "tests/zovdq/home.h"
#include "tests/zovdq/process.h"

#include <csignal>
#include <map>
#include <pty.h>
#include <unistd.h>
#include <regex>
#include <string>
#include <vector>

namespace {

using BenchToolTest = ZovdqTest;

// The numbers of the --json object by name ("latency_ms.p50", ...).
std::map<std::string, double> Figures(const std::string &json) {
    std::map<std::string, double> out;
    std::string prefix;
    // A match is a name with a number, a name with an opening brace, or a closing brace alone. The
    // outermost opening brace has no name before it and is passed over.
    const std::regex item("\"([a-z_0-9]+)\":(\\{|-?[0-9.]+)|(\\})");
    for (std::sregex_iterator it(json.begin(), json.end(), item), end; it != end; ++it) {
        const std::smatch &m = *it;
        if (m[3].matched) {
            // One level of nesting is enough for this: {"sent":400,"latency_ms":{"p50":0.2}} gives
            // sent = 400 and latency_ms.p50 = 0.2, and the closing brace drops the prefix again.
            prefix.clear();
        } else if (m[2] == "{") {
            prefix = m[1].str() + ".";
        } else {
            out[prefix + m[1].str()] = std::stod(m[2]);
        }
    }
    return out;
}

// Asks through the tool in a process of its own; a query that fails for another reason also counts
// as no queue.
bool QueueExists(const char *queue) {
    return zovdq({"query", "SYSA", queue}).status == 0;
}

TEST_F(BenchToolTest, CountedRunsGiveSaneFiguresAndLeaveOnlyOtherQueues) {
    ASSERT_EQ(create("OTHER"), 0);
    ASSERT_EQ(send("OTHER", "stays"), 0);
    // The second round uses the same queue name, which works only if the first round deleted its
    // queue, as bench refuses one that exists.
    for (const char *threads : {"1", "4"}) {
        auto r = zovdq({"bench", "SYSA", "LOADQ", "--producers", threads, "--consumers", threads,
                        "--size", "100", "--count", "400", "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        auto f = Figures(r.out);
        EXPECT_EQ(f["producers"], std::stod(threads)) << r.out;
        EXPECT_EQ(f["size"], 100) << r.out;
        // The count is the total of all threads: four producers send 400 entries together, not
        // 1600.
        EXPECT_EQ(f["sent"], 400) << r.out;
        EXPECT_EQ(f["received"], 400) << r.out;
        EXPECT_EQ(f["failures"], 0) << r.out;
        EXPECT_GT(f["sent_per_second"], 0) << r.out;
        EXPECT_GT(f["received_per_second"], 0) << r.out;
        // A name missing from the output reads as 0 from the map, so the figures that must be
        // above 0 are also shown to be there.
        EXPECT_GT(f["latency_ms.p50"], 0) << r.out;
        EXPECT_LE(f["latency_ms.p50"], f["latency_ms.p90"]) << r.out;
        EXPECT_LE(f["latency_ms.p90"], f["latency_ms.p99"]) << r.out;
        EXPECT_LE(f["latency_ms.p99"], f["latency_ms.p99_9"]) << r.out;
        EXPECT_LE(f["latency_ms.p99_9"], f["latency_ms.max"]) << r.out;
        EXPECT_GT(f["send_us.library"], 0) << r.out;
        EXPECT_GT(f["receive_us.library"], 0) << r.out;
        EXPECT_FALSE(QueueExists("LOADQ"));
    }
    std::string entry;
    EXPECT_EQ(receive("OTHER", entry), 0);
    EXPECT_EQ(entry, "stays");
}

TEST_F(BenchToolTest, TimedRunReceivesWhatItSentAndPrintsItsFigures) {
    auto r = zovdq({"bench", "SYSA", "LOADQ", "--seconds", "0.2", "--consumers", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch sent, received;
    ASSERT_TRUE(std::regex_search(r.out, sent, std::regex("sent +([0-9]+) entries"))) << r.out;
    ASSERT_TRUE(std::regex_search(r.out, received, std::regex("received +([0-9]+) entries")))
        << r.out;
    // Without this the comparison below would hold for 0 and 0.
    EXPECT_GT(std::stoul(sent[1]), 0u);
    // Equal figures mean that entries still queued when the time is up are received before the run
    // ends.
    EXPECT_EQ(sent[1], received[1]);
    EXPECT_TRUE(std::regex_search(r.out, std::regex("latency ms  p50 [0-9.]+  p90 [0-9.]+  p99 "
                                                    "[0-9.]+  p99.9 [0-9.]+  max [0-9.]+\n")))
        << r.out;
    EXPECT_NE(r.out.find("per send    library "), std::string::npos) << r.out;
    EXPECT_EQ(r.err, ""); // not a terminal: no progress lines
    EXPECT_FALSE(QueueExists("LOADQ"));
}

TEST_F(BenchToolTest, OnATerminalEverySecondHasItsLine) {
    int terminal = -1;
    // The child gets the new pseudo-terminal as its standard input, output and error, which makes
    // the tool print its progress lines.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A run of 2.5 seconds passes the marks at 1 and 2 seconds with half a second to spare.
        execl(ZOVDQ_TOOL, ZOVDQ_TOOL, "bench", "SYSA", "LOADQ", "--seconds", "2.5", "--rate", "100",
              static_cast<char *>(nullptr));
        // Reached only if execl fails; _exit keeps the child from running the exit handlers of the
        // test process it was copied from.
        _exit(127);
    }
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(terminal, buf, sizeof buf)) > 0) // until the tool ends (EIO)
        out.append(buf, static_cast<std::size_t>(n));
    close(terminal);
    // Waited for only after the output is drained: a tool blocked on a full terminal buffer would
    // never end.
    EXPECT_EQ(waitProcess(pid), 0) << out;
    for (const char *second : {"   1s  sent ", "   2s  sent "})
        EXPECT_NE(out.find(second), std::string::npos) << out;
    // The pattern stops short of the line end, which a terminal by default turns into a carriage
    // return and a line feed.
    EXPECT_TRUE(std::regex_search(out, std::regex("1s  sent +[0-9]+/s  received +[0-9]+/s  "
                                                  "latency ms p50 [0-9.]+ p90 [0-9.]+ p99 [0-9.]+ "
                                                  "p99.9 [0-9.]+ max [0-9.]+")))
        << out;
    EXPECT_FALSE(QueueExists("LOADQ"));
}

// Ctrl-C ends a run with its summary, its queue deleted and exit status
// 130, as a shell reports a command that SIGINT ended. The first progress
// line on the terminal says that the run is under way.
TEST_F(BenchToolTest, CtrlCEndsTheRunWithItsSummaryAndStatus130) {
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Ten minutes is far longer than the test needs, so the run ends by the signal and not by
        // its own time.
        execl(ZOVDQ_TOOL, ZOVDQ_TOOL, "bench", "SYSA", "LOADQ", "--seconds", "600", "--rate", "100",
              static_cast<char *>(nullptr));
        _exit(127);
    }
    std::string out;
    char buf[4096];
    ssize_t n;
    bool signalled = false;
    while ((n = read(terminal, buf, sizeof buf)) > 0) { // until the tool ends (EIO)
        out.append(buf, static_cast<std::size_t>(n));
        // The search covers all output so far, as one read may end in the middle of the line; the
        // flag keeps the signal to a single one.
        if (!signalled && out.find("   1s  sent ") != std::string::npos) {
            ASSERT_EQ(kill(pid, SIGINT), 0);
            signalled = true;
        }
    }
    close(terminal);
    // Tells a tool that ended before its first progress line from one that handled the signal
    // wrongly.
    EXPECT_TRUE(signalled) << out;
    // 130 is 128 plus 2, the number of SIGINT.
    EXPECT_EQ(waitProcess(pid), 130) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("sent +[0-9]+ entries"))) << out;
    EXPECT_NE(out.find("bench interrupted; its queue is deleted"), std::string::npos) << out;
    EXPECT_FALSE(QueueExists("LOADQ"));
}

TEST_F(BenchToolTest, ARateIsKept) {
    // 40 entries at 200 a second take about 0.2 seconds: not much less.
    auto r = zovdq(
        {"bench", "SYSA", "LOADQ", "--count", "40", "--rate", "200", "--json", "--producers", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto f = Figures(r.out);
    EXPECT_EQ(f["received"], 40) << r.out;
    // The 40th entry is due 39 / 200 = 0.195 seconds after the first. The rate holds for both
    // producers together: at 200 each the run would take only about half as long.
    EXPECT_GE(f["seconds"], 0.19) << r.out;
    // 40 entries in 0.19 seconds are about 210 a second, so this bound agrees with the one above.
    EXPECT_LE(f["sent_per_second"], 215) << r.out;
    EXPECT_FALSE(QueueExists("LOADQ"));
}

TEST_F(BenchToolTest, AQueueThatExistsIsLeftAlone) {
    ASSERT_EQ(create("MINE"), 0);
    ASSERT_EQ(send("MINE", "keep"), 0);
    auto r = zovdq({"bench", "SYSA", "MINE", "--count", "10"});
    // Status 1 is for a run that was refused; wrong options give 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("exists already"), std::string::npos) << r.err;
    std::string entry;
    // The entry is still there, so bench neither received from the queue nor deleted it.
    EXPECT_EQ(receive("MINE", entry), 0);
    EXPECT_EQ(entry, "keep");
}

TEST_F(BenchToolTest, BadOptionsAreUsageErrorsThatCreateNothing) {
    // Besides values out of range, the table has options without a value, numbers with text behind
    // them (1k), a number too large for 64 bits, nan and inf, a value for the plain switch --json,
    // and --seconds with --count, which are good alone but not together.
    const std::vector<std::vector<std::string>> bad = {
        {"--producers"},
        {"--producers", ""},
        {"--producers", "0"},
        {"--producers", "-1"},
        {"--producers", "257"},
        {"--producers", "x"},
        {"--consumers", "99999999999999999999"},
        {"--size", "15"},
        {"--size", "0"},
        {"--size", "1048577"},
        {"--size", "1k"},
        {"--seconds", "0"},
        {"--seconds", "-1"},
        {"--seconds", "86401"},
        {"--seconds", "nan"},
        {"--seconds", ""},
        {"--count", "0"},
        {"--count", "-5"},
        {"--count", "1e12"},
        {"--count", "2000000000"},
        {"--count", ""},
        {"--seconds", "1", "--count", "5"},
        {"--json=yes"},
        {"--rate", "0"},
        {"--rate", "-3"},
        {"--rate", "inf"},
        {"--rate", "1e9"},
        {"--rate", ""},
    };
    for (const auto &options : bad) {
        // System and queue are good in every command line, so only the options can be at fault.
        std::vector<std::string> args = {"bench", "SYSA", "LOADQ"};
        args.insert(args.end(), options.begin(), options.end());
        auto r = zovdq(args);
        EXPECT_EQ(r.status, 2) << options[0] << " " << (options.size() > 1 ? options[1] : "");
        EXPECT_FALSE(QueueExists("LOADQ"));
    }
    EXPECT_EQ(zovdq({"bench", "SYSA"}).status, 2);
    // A bad queue name is not a usage error: the command line is well formed and the status is 1.
    EXPECT_EQ(zovdq({"bench", "SYSA", "BAD NAME", "--count", "1"}).status, 1);
}

} // namespace
