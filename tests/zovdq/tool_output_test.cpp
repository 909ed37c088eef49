// The zovdq tool when its standard output cannot be written: receive
// refuses before anything is taken when that can be known, and says plainly
// (taken, how long) when a write fails after the take; every other
// subcommand fails with a word on standard error. Never a death by SIGPIPE.
#include "tests/zovdq/home.h"
#include "tests/zovdq/process.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using ToolOutputTest = ZovdqTest;

// How standard output stands when the tool starts.
enum class Output {
    Closed,       // no descriptor 1 at all
    ReadOnly,     // open, but for reading
    PipeNoReader, // a pipe whose reading end is closed already
    Full,         // /dev/full: every write fails
    PipeOneByte,  // a pipe whose reader takes one byte and closes
};

struct Outcome {
    int status = -1; // exit status; -1 when a signal ended it
    int signal = 0;  // the signal that ended it
    std::string err; // its standard error
};

// Runs the tool with standard output as `how` says and SIGPIPE at its
// default disposition, as a shell starts it.
Outcome runWithOutput(Output how, const std::vector<std::string> &args) {
    std::vector<std::string> all{ZOVDQ_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> av;
    for (std::string &a : all)
        av.push_back(a.data());
    av.push_back(nullptr);
    int err[2], out[2] = {-1, -1};
    if (pipe2(err, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        return {};
    // Closed before the fork, so that no reader is left at any moment.
    if (how == Output::PipeNoReader) {
        close(out[0]);
        out[0] = -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        dup2(err[1], 2);
        switch (how) {
        case Output::Closed: close(1); break;
        case Output::ReadOnly: dup2(open("/dev/null", O_RDONLY | O_CLOEXEC), 1); break;
        case Output::Full: dup2(open("/dev/full", O_WRONLY | O_CLOEXEC), 1); break;
        case Output::PipeNoReader:
        case Output::PipeOneByte: dup2(out[1], 1); break;
        }
        execv(av[0], av.data());
        _exit(127);
    }
    close(err[1]);
    close(out[1]);
    if (how == Output::PipeOneByte) {
        char byte;
        EXPECT_EQ(read(out[0], &byte, 1), 1);
    }
    if (out[0] >= 0)
        close(out[0]);
    Outcome outcome;
    char buf[4096];
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;)
        outcome.err.append(buf, static_cast<std::size_t>(n));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    return outcome;
}

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

TEST_F(ToolOutputTest, AnOutputThatCannotBeWrittenTakesNothing) {
    ASSERT_EQ(zovdq({"create", "SYSA", "Q"}).status, 0);
    ASSERT_EQ(zovdq({"send", "SYSA", "Q", "--data", "KEEP"}).status, 0);
    for (Output how : {Output::Closed, Output::ReadOnly, Output::PipeNoReader}) {
        SCOPED_TRACE(static_cast<int>(how));
        for (const char *format : {"--sender", "--hex"}) {
            Outcome o = runWithOutput(how, {"receive", "SYSA", "Q", format});
            EXPECT_EQ(o.signal, 0);
            EXPECT_EQ(o.status, 1);
            EXPECT_TRUE(contains(o.err, "zovdq: standard output")) << o.err;
            EXPECT_TRUE(contains(o.err, "no entry was taken")) << o.err;
        }
    }
    EXPECT_EQ(zovdq({"receive", "SYSA", "Q"}).out, "KEEP");
}

TEST_F(ToolOutputTest, AWriteThatFailsAfterTheTakeSaysSo) {
    ASSERT_EQ(zovdq({"create", "SYSA", "Q", "--max", "300000"}).status, 0);
    struct Case {
        Output how;
        std::string entry;
    };
    // The long entry fills the pipe, so that its reader is gone before the
    // rest is written.
    const Case cases[] = {{Output::Full, "LOST!"}, {Output::PipeOneByte, std::string(200000, 'x')}};
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        ASSERT_EQ(zovdq({"send", "SYSA", "Q"}, c.entry).status, 0);
        Outcome o = runWithOutput(c.how, {"receive", "SYSA", "Q"});
        EXPECT_EQ(o.signal, 0);
        EXPECT_EQ(o.status, 1);
        EXPECT_TRUE(contains(o.err, "was taken from the queue")) << o.err;
        EXPECT_TRUE(contains(o.err, "(" + std::to_string(c.entry.size()) + " bytes)")) << o.err;
        EXPECT_EQ(zovdq({"receive", "SYSA", "Q"}).status, 3) << "the entry is off the queue";
    }
}

// The subcommands that only print: their output lost is a failure, said on
// standard error, never exit 0 (nor a death by SIGPIPE).
TEST_F(ToolOutputTest, AnOutputThatCannotBeWrittenFailsEverySubcommand) {
    ASSERT_EQ(zovdq({"create", "SYSA", "Q"}).status, 0);
    const std::vector<std::vector<std::string>> commands = {
        {"query", "SYSA", "Q"}, {"level"}, {"--version"}, {"--help"}};
    for (Output how : {Output::Closed, Output::Full, Output::PipeNoReader}) {
        for (const std::vector<std::string> &args : commands) {
            SCOPED_TRACE(args[0] + " " + std::to_string(static_cast<int>(how)));
            Outcome o = runWithOutput(how, args);
            EXPECT_EQ(o.signal, 0);
            EXPECT_EQ(o.status, 1);
            EXPECT_TRUE(contains(o.err, "zovdq: standard output: ")) << o.err;
        }
    }
}

} // namespace
