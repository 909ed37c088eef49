// The zovdq tool as a process: its subcommands, output and exit statuses.
#include "tests/zovdq/home.h"
#include "tests/zovdq/process.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

using ToolTest = StoreTest;
using ToolUsageTest = ZovdqTest;

// Runs the tool on a pseudo-terminal of `columns` (Python's pty module):
// its standard input, output and error; `typed` is typed at it. A tool
// that has not ended 20 s after its output stopped is killed (status -9),
// so that a tool that waits for more input fails instead of hanging. Status
// -1 when no pseudo-terminal can be had.
ProcessResult zovdq_tool_on_pty(const std::vector<std::string> &args, int columns = 80,
                                const std::string &typed = "") {
    // With -c, Python's sys.argv[1] is the width, sys.argv[2] the typed text and sys.argv[3]
    // onwards the tool's own argument vector, so the order of the last three elements must match
    // the script. The child sets the window size before it becomes the tool, so the tool finds it
    // from its start. The terminal turns each newline of the output into CR LF, which the script
    // undoes so that callers can compare plain lines.
    std::vector<std::string> all{
        "/usr/bin/python3",
        "-c",
        "import fcntl, os, pty, select, signal, struct, sys, termios\n"
        "pid, fd = pty.fork()\n"
        "if pid == 0:\n"
        "    size = struct.pack('HHHH', 24, int(sys.argv[1]), 0, 0)\n"
        "    fcntl.ioctl(1, termios.TIOCSWINSZ, size)\n"
        "    os.execv(sys.argv[3], sys.argv[3:])\n"
        "os.write(fd, sys.argv[2].encode('latin-1'))\n"
        "out = b''\n"
        "while True:\n"
        "    if not select.select([fd], [], [], 20)[0]:\n"
        "        os.kill(pid, signal.SIGKILL)\n"
        "        break\n"
        "    try: chunk = os.read(fd, 65536)\n"
        "    except OSError: break\n"
        "    if not chunk: break\n"
        "    out += chunk\n"
        "sys.stdout.buffer.write(out.replace(b'\\r\\n', b'\\n'))\n"
        "sys.exit(os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]) % 256)\n",
        std::to_string(columns),
        typed,
        ZOVDQ_TOOL};
    // The arguments must come after the path of the tool, because the script hands everything from
    // there on to execv.
    all.insert(all.end(), args.begin(), args.end());
    return runProcess(all);
}

// Three entries go in by three routes (standard input, a file, --put with --data) and must come
// out in the order they were sent, as the queue is FIFO; each receive below therefore depends on
// the one before it.
TEST_P(ToolTest, CreateSendReceiveQuery) {
    auto r = zovdq({"create", "SYSA", "TESTQ", "--max", "256", "--sender", "--description",
                    "Queue for tests"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The length is given because the bytes hold a NUL, at which a plain literal would end after
    // "A". The CR LF and the 0xFF show that nothing is translated on the way in or out.
    std::string binary("A\0B\r\n\xff", 6);
    r = zovdq({"send", "SYSA", "TESTQ"}, binary); // standard input
    ASSERT_EQ(r.status, 0) << r.err;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool opens it.
    std::ofstream(home + "/entry") << "FROM FILE";
    ASSERT_EQ(zovdq({"send", "SYSA", "TESTQ", "--file", home + "/entry"}).status, 0);
    // Lower-case names must reach the same queue: this entry is received from SYSA TESTQ further
    // down.
    ASSERT_EQ(zovdq({"send", "sysa", "testq", "--put", "--data", "PUT"}).status, 0);

    // The entry alone goes to standard output and the sender's fields to standard error, so that
    // the output can be compared byte for byte even with --sender.
    r = zovdq({"receive", "SYSA", "TESTQ", "--sender"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, binary);
    // The job name is filled with blanks to 10 characters, here 5 letters and 5 blanks; the JSON
    // answers trim them instead.
    EXPECT_NE(r.err.find("Job Name = ZOVDQ     \n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Job Number = "), std::string::npos);
    // The queue is not keyed, so the key's line is there but empty.
    EXPECT_NE(r.err.find("From Key = \n"), std::string::npos);
    r = zovdq({"receive", "SYSA", "TESTQ", "--hex"});
    // The last line of a dump is the length in hex, here 9 bytes.
    EXPECT_EQ(r.out, "00000000  46 52 4f 4d 20 46 49 4c  45                       |FROM FILE|\n"
                     "00000009\n");
    r = zovdq({"receive", "SYSA", "TESTQ"});
    EXPECT_EQ(r.out, "PUT");

    r = zovdq({"query", "SYSA", "TESTQ"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Sequence 0 stands for FIFO (a keyed queue answers 2, see KeyedLifoAndModeOptions), and
    // SendId is 1 because the queue was created with --sender.
    EXPECT_EQ(r.out, "Maximum Length = 256\nSequence = 0\nForce = 0\nSendId = 1\n"
                     "Description = Queue for tests\nKey Length = 0\n");
    EXPECT_EQ(zovdq({"clear", "SYSA", "TESTQ"}).status, 0);
    EXPECT_EQ(zovdq({"delete", "SYSA", "TESTQ"}).status, 0);
    r = zovdq({"level"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Functional Level = 1\n");
}

// Whether every line of the text is one JSON value (Python's json reads it).
bool jsonLines(const std::string &text) {
    // The assert makes an empty text fail, which would otherwise pass with no line to parse. A
    // line that is not JSON raises an exception, and Python then ends with a status other than 0.
    return runProcess({"/usr/bin/python3", "-c",
                       "import json, sys\n"
                       "lines = sys.stdin.read().splitlines()\n"
                       "assert lines\n"
                       "for line in lines: json.loads(line)\n"},
                      text)
               .status == 0;
}

// --json on each subcommand that makes one request: one object per answer
// with "rc" and the host's "message", on a failure too; entries as base64
// with a text where every byte is printable, sender fields trimmed.
TEST_P(ToolTest, JsonAnswersFromEachRequest) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string answer; // a part of the one line of JSON
    };
    // The rows run in order on the same queues and build on each other: the second create of JQ
    // finds it there (20), the two sends to JQ are taken by the next two receives, the third
    // receive finds it empty (26, exit 3), and the second delete finds no queue (21). The entry 61
    // 00 62 FF becomes YQBi/w== and has no "text", since not all of its bytes are printable.
    const Case cases[] = {
        {{"create", "SYSA", "JQ", "--sender", "--description", "d\"q", "--json"},
         "",
         0,
         "{\"rc\":0,\"message\":\"ZDQ0000 Data queue QGPL/JQ created"},
        {{"create", "SYSA", "JQ", "--json"}, "", 1, "{\"rc\":20,\"message\":\"ZDQ0020 "},
        {{"create", "SYSA", "KQ", "--keyed", "2", "--json"}, "", 0, "{\"rc\":0,"},
        {{"query", "SYSA", "JQ", "--json"},
         "",
         0,
         "\"max_length\":65535,\"type\":\"FIFO\",\"sequence\":0,\"force\":false,"
         "\"sender_id\":true,\"description\":\"d\\\"q\",\"key_length\":0}"},
        {{"send", "SYSA", "JQ", "--data", "hi there", "--json"}, "", 0, ",\"length\":8}"},
        {{"send", "SYSA", "JQ", "--json"}, std::string("a\0b\xff", 4), 0, ",\"length\":4}"},
        {{"send", "SYSA", "KQ", "--key", "K1", "--data", "keyed", "--json"}, "", 0, "\"rc\":0"},
        {{"receive", "SYSA", "JQ", "--sender", "--json"},
         "",
         0,
         ",\"length\":8,\"data\":\"aGkgdGhlcmU=\",\"text\":\"hi there\",\"sender\":{\"job\":"
         "\"ZOVDQ\",\"user\":\""},
        {{"receive", "SYSA", "JQ", "--json"},
         "",
         0,
         ",\"length\":4,\"data\":\"YQBi/w==\",\"sender\":null}"},
        {{"receive", "SYSA", "KQ", "--key", "K1", "--json"},
         "",
         0,
         "\"data\":\"a2V5ZWQ=\",\"text\":\"keyed\",\"key\":\"K1\",\"sender\":null}"},
        {{"receive", "SYSA", "JQ", "--json"}, "", 3, "{\"rc\":26,\"message\":\"ZDQ0026 "},
        {{"clear", "SYSA", "JQ", "--json"}, "", 0, "{\"rc\":0,\"message\":\"ZDQ0000 "},
        {{"delete", "SYSA", "JQ", "--json"}, "", 0, "{\"rc\":0,\"message\":\"ZDQ0000 "},
        {{"delete", "SYSA", "JQ", "--json"}, "", 1, "{\"rc\":21,"},
        {{"level", "--json"}, "", 0, "{\"rc\":0,\"message\":\"\",\"level\":1}"},
    };
    for (const Case &c : cases) {
        const auto r = zovdq(c.args, c.input);
        SCOPED_TRACE(c.args[0] + " " + c.args.back() + ": " + r.out + r.err);
        EXPECT_EQ(r.status, c.status);
        // Exactly one newline means one object for each request, failures included.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
        EXPECT_TRUE(jsonLines(r.out));
        EXPECT_NE(r.out.find(c.answer), std::string::npos);
    }
    // Sender fields trimmed: no blank ends a value.
    ASSERT_EQ(zovdq({"create", "SYSA", "SQ", "--sender"}).status, 0);
    ASSERT_EQ(zovdq({"send", "SYSA", "SQ", "--data", "x"}).status, 0);
    ASSERT_EQ(zovdq({"send", "SYSA", "SQ", "--data", "y"}).status, 0);
    // With --all one run takes both entries and writes one line for each.
    const auto all = zovdq({"receive", "SYSA", "SQ", "--all", "--sender", "--json"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 2) << all.out;
    EXPECT_TRUE(jsonLines(all.out)) << all.out;
    // A padded field would end in a blank before its closing quote. The search works only because
    // the JSON itself has no blank after a colon or comma and neither entry holds one.
    EXPECT_EQ(all.out.find(" \""), std::string::npos) << all.out;
    // The data goes to standard output: not with --out.
    EXPECT_EQ(zovdq({"receive", "SYSA", "SQ", "--json", "--out", home + "/x"}).status, 2);
}

// The longest line of a text.
std::size_t widest(const std::string &text) {
    // Counts bytes, and only lines that end in a newline: "ab\nabcd\nx" gives 4, and the final "x"
    // is not looked at. An empty text gives 0.
    std::size_t most = 0, at = 0, end;
    while ((end = text.find('\n', at)) != std::string::npos) {
        most = std::max(most, end - at);
        at = end + 1;
    }
    return most;
}

// Help for a terminal: wrapped to its width (80 when not a terminal), the
// hosts file said once, the nearest subcommand for a misspelt one.
TEST_F(ToolUsageTest, HelpFitsTheTerminalAndNamesTheNearestSubcommand) {
    const auto piped = zovdq({"receive", "--help"});
    EXPECT_EQ(piped.status, 0);
    EXPECT_LE(widest(piped.out), 80u) << piped.out;
    // The lower bound shows that the text really uses the 80 columns; without it, help always
    // wrapped at 60 would pass the narrow check below as well.
    EXPECT_GT(widest(piped.out), 60u) << piped.out;
    const auto narrow = zovdq_tool_on_pty({"receive", "--help"}, 60);
    // Without a pseudo-terminal only these checks are left out; the rest of the test needs none
    // and still runs.
    if (narrow.status >= 0) {
        EXPECT_LE(widest(narrow.out), 60u) << narrow.out;
        EXPECT_NE(narrow.out.find("--json"), std::string::npos) << narrow.out;
    }
    const auto main = zovdq({"--help"});
    EXPECT_LE(widest(main.out), 80u) << main.out;
    EXPECT_NE(main.out.find("store = postgresql"), std::string::npos) << main.out;
    // Subcommand help must point to the main help for the hosts file instead of repeating it.
    for (const char *sub : {"receive", "list", "bench"}) {
        const auto help = zovdq({sub, "--help"});
        EXPECT_EQ(help.out.find("store = postgresql"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("zovdq --help"), std::string::npos) << help.out;
    }

    // The misspelt word is found after a leading option and its value (--mode 1) and also one
    // level down, after host. A word close to no subcommand gets no suggestion, so its line ends
    // right after the name.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"recieve", "SYSA", "Q"}, "zovdq: no subcommand recieve; did you mean receive?\n"},
        {{"--mode", "1", "lsit", "SYSA"}, "zovdq: no subcommand lsit; did you mean list?\n"},
        {{"host", "grnat", "SYSA", "bob"}, "zovdq: no subcommand grnat; did you mean grant?\n"},
        {{"frobnicate"}, "zovdq: no subcommand frobnicate\n"},
    };
    for (const Case &c : cases) {
        const auto r = zovdq(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        // rfind from position 0 can match only at the start, so the message must come first, while
        // more text may follow it.
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    }
}

// ZOVDQ_SYSTEM names the system of a subcommand whose SYSTEM is left out;
// list says when a system has no queues.
TEST_F(ToolUsageTest, TheSystemMayComeFromTheEnvironment) {
    auto r = zovdq({"list", "SYSA"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "No data queues on SYSA that the user profile may query.\n");
    // With a single name and no variable set, the tool cannot tell which system is meant, which is
    // a usage error (2) and not a failed request (1).
    EXPECT_EQ(zovdq({"create", "Q"}).status, 2) << "no SYSTEM and no ZOVDQ_SYSTEM";
    EXPECT_EQ(zovdq({"list"}).status, 2);
    // Set in the test's own process, from which the tool runs below inherit it. A single name is
    // now the queue, while two names are still system and queue.
    ASSERT_EQ(setenv("ZOVDQ_SYSTEM", "SYSA", 1), 0);
    r = zovdq({"create", "Q", "--max", "10"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(zovdq({"send", "Q", "--data", "via env"}).status, 0);
    EXPECT_EQ(zovdq({"receive", "SYSA", "Q"}).out, "via env") << "a SYSTEM given still counts";
    EXPECT_NE(zovdq({"list"}).out.find("QGPL/Q "), std::string::npos);
    // Taken back so that later tests in this process do not inherit it; UsageErrorsExitTwo, for
    // one, expects "create SYSA" to lack a name.
    unsetenv("ZOVDQ_SYSTEM");
    std::string entry;
    // The entry was already received above, so "no entry" is the right answer here: a queue that
    // did not exist on the system would give another return code.
    EXPECT_EQ(receive("Q", entry), ZOVDQ_RC_NO_ENTRY) << "the queue is SYSA's";
}

// The host's message whole: libpq's reason a shared host cannot be reached
// is longer than the 152-byte message area of ZOVDQ_GETMESSAGE, which still
// cuts it; ZOVDQ_GETMESSAGETEXT and the tool give all of it.
TEST_F(ToolUsageTest, TheHostsMessageIsPrintedWhole) {
    // A host that begins with a slash is a folder of Unix sockets to libpq. As this one does not
    // exist, the connection fails at once, with no server or network needed.
    writeHosts("[SYSX]\nstore = postgresql\n"
               "conninfo = host=/nonexistent/zovdq-test-socket-folder port=5\n");
    // The last words of libpq's text; finding them shows that the end of the message was not cut
    // off.
    const std::string ending = "accepting connections on that socket?";
    auto r = zovdq({"query", "SYSX", "Q"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("return code 46: ZDQ0046 Host SYSX cannot be reached: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(ending + "\n"), std::string::npos) << r.err;
    r = zovdq({"query", "SYSX", "Q", "--json"});
    // The message is the last member of the object, so its end is followed directly by the closing
    // quote and brace.
    EXPECT_NE(r.out.find(ending + "\"}"), std::string::npos) << r.out;

    uint32_t max = 0;
    int16_t seq, force, sendId, keyLength;
    char description[ZOVDQ_DESCRIPTION_AREA_SIZE];
    // Called only to fail and leave its message for SYSX; the values it would fill in are not
    // looked at.
    ASSERT_EQ(ZOVDQ_QUERY(0, "Q", "SYSX", &max, &seq, &force, &sendId, description, &keyLength),
              ZOVDQ_RC_CONNECTION_LOST);
    const std::string cut = message("SYSX");
    // The area of 152 bytes holds 151 characters and the ending NUL.
    EXPECT_EQ(cut.size(), ZOVDQ_MESSAGE_SIZE - 1u) << "the API's area is as it was";
    uint32_t length = 0;
    // A null area of size 0 asks for the length alone. That length does not count the ending NUL,
    // hence the length + 1 for the buffer below.
    ASSERT_EQ(ZOVDQ_GETMESSAGETEXT(0, "SYSX", nullptr, 0, &length), 0);
    EXPECT_GT(length, cut.size());
    std::string whole(length + 1, '\0');
    char small[8];
    uint32_t again = 0;
    // An area that is too small is not an error: it gets the first 7 characters and a NUL, and the
    // length reported is still that of the whole message, so a caller can see that it was cut.
    ASSERT_EQ(ZOVDQ_GETMESSAGETEXT(0, "SYSX", small, sizeof small, &again), 0);
    EXPECT_EQ(again, length);
    EXPECT_EQ(std::string(small), cut.substr(0, 7));
    ASSERT_EQ(ZOVDQ_GETMESSAGETEXT(0, "SYSX", whole.data(), whole.size(), &length), 0);
    // Drops the place kept for the NUL, so that the comparison of the ending below counts back
    // from the last character of the text.
    whole.resize(length);
    EXPECT_EQ(whole.substr(0, cut.size()), cut);
    EXPECT_EQ(whole.substr(whole.size() - ending.size()), ending);
    EXPECT_EQ(ZOVDQ_GETMESSAGETEXT(0, "SYSX", small, sizeof small, nullptr), ZOVDQ_RC_NULL_POINTER);
}

// send from a terminal ends at one Ctrl-D at the start of a line.
TEST_F(ToolUsageTest, SendFromATerminalEndsAtOneCtrlD) {
    ASSERT_EQ(create("Q", 100), 0);
    // At the start of a line Ctrl-D makes one read return 0 bytes, and the terminal does not stay
    // at end of file after it. A tool that read once more would wait until the script kills it,
    // and the status would not be 0.
    const auto r = zovdq_tool_on_pty({"send", "SYSA", "Q"}, 80, "two\nlines\n\x04");
    if (r.status == -1)
        GTEST_SKIP() << "no pseudo-terminal";
    EXPECT_EQ(r.status, 0) << "still reading after one Ctrl-D: " << r.out;
    std::string entry;
    EXPECT_EQ(receive("Q", entry), 0);
    EXPECT_EQ(entry, "two\nlines\n");
}

TEST_P(ToolTest, KeyedLifoAndModeOptions) {
    ASSERT_EQ(zovdq({"create", "SYSA", "KQ", "--keyed", "2", "--force"}).status, 0);
    ASSERT_EQ(zovdq({"create", "SYSA", "LQ", "--lifo", "--authority", "3"}).status, 0);
    // BB is sent first and each entry equals its key, so the output tells which key was taken.
    // Order GT with key AA must skip AA itself and give BB.
    for (const char *k : {"BB", "AA"})
        ASSERT_EQ(zovdq({"send", "SYSA", "KQ", "--key", k, "--data", k}).status, 0);
    auto r = zovdq({"receive", "SYSA", "KQ", "--key", "AA", "--order", "GT", "--sender"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "BB");
    EXPECT_NE(r.err.find("From Key = BB\n"), std::string::npos) << r.err;
    r = zovdq({"query", "SYSA", "KQ"});
    EXPECT_NE(r.out.find("Sequence = 2\nForce = 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Key Length = 2\n"), std::string::npos) << r.out;

    // --mode is accepted before the subcommand here and after it further down. In mode 1 "AB" is
    // stored as EBCDIC C1 C2, and a receive without the mode shows those stored bytes.
    ASSERT_EQ(zovdq({"--mode", "1", "send", "SYSA", "LQ", "--data", "AB"}).status, 0);
    r = zovdq({"receive", "SYSA", "LQ", "--hex"});
    // 16 characters are the 8 digits of the offset, 2 blanks and two bytes of 3 characters each.
    EXPECT_EQ(r.out.substr(0, 16), "00000000  c1 c2 ") << "the host kept EBCDIC";
    r = zovdq({"send", "SYSA", "LQ", "--data", "x", "--mode", "7"});
    // A mode that is out of range is refused with a return code, so it counts as a failed request
    // (1), not as a usage error (2).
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
    // None of these rows leaves an entry on Q: 12345 is one byte over the maximum of 4 by either
    // way of sending, so both receives from Q find it empty. The exit status is not the return
    // code: the bad system name has return code 2 and still exits with 1.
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
        // The trace prints the third argument, so every row needs at least three.
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[2];
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
    }
    ASSERT_EQ(zovdq({"send", "SYSA", "Q", "--data", "12"}).status, 0);
    // The entry has 2 bytes and the room is 1. The receive must fail without taking it, which the
    // plain receive at the end proves.
    auto r = zovdq({"receive", "SYSA", "Q", "--room", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("return code 27"), std::string::npos) << r.err;
    EXPECT_EQ(zovdq({"receive", "SYSA", "Q"}).out, "12") << "the entry stayed";
}

TEST_F(ToolUsageTest, UsageErrorsExitTwo) {
    // Q is never created here, so a send or receive that got as far as the store would exit with 1
    // and fail the check. The rows cover a missing name, options that exclude each other, an order
    // without a key and a wait that is not a number.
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
        // The first row has no arguments at all, so args[0] may be read only after the check for
        // empty.
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]) << ": " << r.err;
    }
    auto help = zovdq({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("receive"), std::string::npos);
    EXPECT_NE(help.out.find("3 when a receive got no entry"), std::string::npos) << help.out;
}

// Dumps print two hex digits per byte with offsets, as hexdump -C -v does
// (0D 0A 42 is never "D  A42"); browse to a terminal shows control bytes
// escaped, and to a pipe as they are.
TEST_F(ToolUsageTest, DumpsShowEachByteAndATerminalGetsNoControlBytes) {
    ASSERT_EQ(create("Q", 100), 0);
    // The bytes 00 to 27 are 40 in number: two full rows of 16 and one of 8, with an end offset of
    // hex 28. They cover all control bytes below the blank and some printable ones after it.
    std::string all;
    for (int c = 0; c < 0x28; ++c)
        all += static_cast<char>(c);
    const std::string dumped[] = {
        "00000000  31 0d 0a 42                                       |1..B|\n"
        "00000004\n",
        "00000000  00 01 02 03 04 05 06 07  08 09 0a 0b 0c 0d 0e 0f  |................|\n"
        "00000010  10 11 12 13 14 15 16 17  18 19 1a 1b 1c 1d 1e 1f  |................|\n"
        "00000020  20 21 22 23 24 25 26 27                           | !\"#$%&'|\n"
        "00000028\n"};
    ASSERT_EQ(send("Q", "1\r\nB"), 0);
    ASSERT_EQ(send("Q", all), 0);
    auto r = zovdq({"browse", "SYSA", "Q", "--hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The newline before and the heading after show that the dump starts on its own line and that
    // nothing stands between it and the next entry.
    EXPECT_NE(r.out.find("\n" + dumped[0] + "Entry 2:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n" + dumped[1]), std::string::npos) << r.out;
    // Browsing took nothing, so both entries are still there to be received, in the same order and
    // with the same dumps.
    for (const std::string &dump : dumped)
        EXPECT_EQ(zovdq({"receive", "SYSA", "Q", "--hex"}).out, dump);

    // Eight bytes, the last a NUL, so the length must be given. The backslash followed by x is
    // there because it looks like the start of an escape: the terminal form must double it to stay
    // unambiguous.
    const std::string controls("\x1b[2J\r\\x\0", 8);
    ASSERT_EQ(send("Q", controls), 0);
    EXPECT_NE(zovdq({"browse", "SYSA", "Q"}).out.find("\n" + controls + "\n"), std::string::npos)
        << "a pipe gets the bytes";
    // Under a terminal (a pseudo-terminal, as a shell has it).
    const auto onTerminal = zovdq_tool_on_pty({"browse", "SYSA", "Q"});
    if (onTerminal.status < 0)
        GTEST_SKIP() << "no pseudo-terminal";
    EXPECT_EQ(onTerminal.out.find('\x1b'), std::string::npos) << onTerminal.out;
    EXPECT_NE(onTerminal.out.find("\\x1b[2J\\r\\\\x\\x00"), std::string::npos) << onTerminal.out;
}

} // namespace

namespace {

// The number of fsync and fdatasync calls of one tool run, or -1 without strace.
int syncsOf(const std::vector<std::string> &args, const std::string &home) {
    if (access("/usr/bin/strace", X_OK) != 0)
        return -1;
    // strace writes its table to this file, which keeps it apart from what the tool prints.
    std::string counts = home + "/syscalls";
    // The leak checker cannot run under ptrace.
    std::vector<std::string> all{"/usr/bin/strace", "-f", "-qq", "-c", "-o", counts};
    // -E sets the variable for the traced tool only.
    for (const char *arg : {"-E", "ASAN_OPTIONS=detect_leaks=0", "-e", "trace=fsync,fdatasync"})
        all.push_back(arg);
    all.push_back(ZOVDQ_TOOL);
    all.insert(all.end(), args.begin(), args.end());
    // strace ends with the status of the program it ran, so counts are read only from a run in
    // which the tool succeeded.
    if (runProcess(all).status != 0)
        return -1;
    std::ifstream in(counts);
    int syncs = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
        // A row holds share of time, seconds, microseconds per call, calls, errors if there were
        // some, and the name last. "100.00 0.000120 120 1 fsync" thus has 5 fields and f[3] is 1.
        // Headings and the total end in other words and are passed over; with no sync at all no
        // row matches and the sum is 0.
        if (f.size() >= 5 && (f.back() == "fsync" || f.back() == "fdatasync"))
            syncs += std::stoi(f[3]);
    }
    return syncs;
}

using ToolSyncTest = ZovdqTest;

TEST_F(ToolSyncTest, ForcedQueuesSyncEachEntryAndOthersDoNot) {
    ASSERT_EQ(zovdq({"create", "SYSA", "FQ", "--force"}).status, 0);
    ASSERT_EQ(zovdq({"create", "SYSA", "NQ"}).status, 0);
    // The creates ran untraced, so only the syncs of this one send are counted, including those of
    // opening and closing the store.
    int forced = syncsOf({"send", "SYSA", "FQ", "--data", "x"}, home);
    if (forced < 0)
        GTEST_SKIP() << "needs strace";
    EXPECT_GE(forced, 1);
    EXPECT_EQ(syncsOf({"send", "SYSA", "NQ", "--data", "x"}, home), 0);
    // The entry sent to FQ above is still there, so this receive has something to remove.
    EXPECT_GE(syncsOf({"receive", "SYSA", "FQ"}, home), 1) << "the removal is forced too";
}

// The TEST_P cases of ToolTest run only through this instantiation; the TEST_F cases do not depend
// on it.
ZOVDQ_FOR_EACH_STORE(ToolTest);

} // namespace
