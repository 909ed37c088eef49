// tool_test.cpp: tarnel-batch as a process.
#include "batch/batch.h"
#include "tests/support/shell_command.h"

#include "fixture_path.h"
#include "run_fixture.h"
#include "zovdq/zovdq.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Result {
    int status = -1;
    std::string out; // standard output, or what `redirect` sends to it
    std::string err; // standard error, from Tool_Errors
};

std::string Quote(const std::string &s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// Runs tarnel-batch with the arguments, standard input from /dev/null and
// the other two as `redirect` says (by default standard error is dropped).
Result Tool(const std::string &args, const std::string &redirect = "2>/dev/null") {
    ShellResult run = RunShell(Quote(TARNEL_BATCH_TOOL) + " " + args + " </dev/null " + redirect);
    return Result{run.status, std::move(run.out), {}};
}

// Tool with standard error kept apart, in Result::err (through errFile).
Result Tool_Errors(const std::string &args, const std::string &errFile) {
    Result r = Tool(args, "2>" + Quote(errFile));
    r.err = Read_File(errFile);
    return r;
}

// Standard error only, in Result::out.
const std::string Errors_Only = "2>&1 >/dev/null";

class ToolTest : public RunFixture {};

TEST_F(ToolTest, WritesTheSameLogAsTheProgram) {
    const std::string batch = Fixture("tool.bat");
    Batch(batch);
    Execute_Batch();
    ASSERT_EQ(Batch_Status, BATCH_RAN);
    const std::string inProcess = Masked_Log(Read_File(log));

    const std::string toolLog = dir.File("tool.log");
    const Result r = Tool(Quote(Open_Name) + " " + Quote(toolLog));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Masked_Log(Read_File(toolLog)), inProcess);
    EXPECT_EQ(r.out, "[Pause]\nYou've reached a PAUSE in batch file\n\n"
                     "[Error]\nInvalid command detected : QNOSUCH\n\n");
    // Every box of the in-process run was the same.
    ASSERT_EQ(boxes.boxes.size(), 2u);
}

TEST_F(ToolTest, Variation) {
    ZOVDQ_DELETE(0, "TESTQ", "SYSA");
    Batch(Fixture("example.bat"));
    const std::string file = Quote(Open_Name);
    const std::string box = "[Run Variation]\nTest ID : CRT0001  Cmd : QCRTDTAQ \n"
                            "Queue : TESTQSystem : SYSA \n"
                            "Max Len   : 256Sequence  : 0Force    : 0Authority : 0\n"
                            "Send Id : 0\n"
                            "Description : Queue for batch tests\n\n";
    // Without --yes and without a terminal the box is answered Cancel.
    Result r = Tool("--variation CRT0001 " + file);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, box);

    r = Tool("--variation CRT0001 --yes " + file);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, box + "[Results...]\nReturn Code = 0\n\n");

    r = Tool("--variation NOPE " + file);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "[Error]\nVariation not found.\n\n");
}

// A file that cannot be used is named on standard error with the reason,
// exit 1; the box of the run stays on standard output.
TEST_F(ToolTest, FilesThatCannotBeUsedAreNamedWithTheReason) {
    Batch(Fixture("example.bat"));
    const std::string batch = Open_Name, missing = dir.File("missing.bat");
    const std::string noDir = dir.File("no/dir/x.log"), folder = dir.File(".");
    struct Case {
        std::string args, out, err;
    } cases[] = {
        {Quote(missing) + " " + Quote(log), "[OPEN]\nFile processing error.\n\n",
         "tarnel-batch: cannot read " + missing + ": No such file or directory\n"},
        {Quote(folder) + " " + Quote(log), "",
         "tarnel-batch: cannot read " + folder + ": Is a directory\n"},
        {Quote(batch) + " " + Quote(noDir), "[OPEN]\nFile processing error.\n\n",
         "tarnel-batch: cannot create " + noDir + ": No such file or directory\n"},
        {Quote(batch) + " " + Quote(folder), "",
         "tarnel-batch: cannot create " + folder + ": Is a directory\n"},
        {"--variation X " + Quote(missing), "[OPEN]\nFile processing error.\n\n",
         "tarnel-batch: cannot read " + missing + ": No such file or directory\n"},
        {"--variation NOPE " + Quote(batch), "[Error]\nVariation not found.\n\n",
         "tarnel-batch: " + batch + " holds no variation NOPE\n"},
    };
    for (const Case &c : cases) {
        const Result r = Tool_Errors(c.args, dir.File("err"));
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
        if (!c.out.empty()) {
            EXPECT_EQ(r.out, c.out) << c.args;
        }
    }
}

TEST_F(ToolTest, ExitStatus) {
    Batch(Fixture("example.bat"));
    const std::string file = Quote(Open_Name);
    EXPECT_EQ(Tool(Quote(dir.File("missing.bat")) + " " + Quote(log)).status, 1);
    EXPECT_EQ(Tool(file + " " + Quote(dir.File("no/dir/x.log"))).status, 1);
    EXPECT_EQ(Tool("--variation X " + Quote(dir.File("missing.bat"))).status, 1);
    for (const std::string &usage :
         {std::string(), file, "--yes " + file + " " + Quote(log),
          "--variation X " + file + " " + Quote(log), "--variation 0123456789ABCDEF " + file,
          file + " " + Quote(dir.File(std::string(130, 'x'))), "--bogus " + file}) {
        EXPECT_EQ(Tool(usage).status, 2) << usage;
    }
    const Result help = Tool("--help");
    EXPECT_EQ(help.status, 0);
    // Wrapped to 80 columns when standard output is no terminal.
    std::size_t at = 0, end;
    while ((end = help.out.find('\n', at)) != std::string::npos) {
        EXPECT_LE(end - at, 80u) << help.out.substr(at, end - at);
        at = end + 1;
    }
}

// A log named for the batch file itself, by any of its names, would
// replace the batch file: a usage error that touches nothing.
TEST_F(ToolTest, ALogThatIsTheBatchFileIsAUsageError) {
    Batch(Fixture("example.bat"));
    const std::string batch = Open_Name;
    const std::string content = Read_File(batch);
    const std::string symlink = dir.File("link.log"), hardlink = dir.File("hard.log");
    ASSERT_EQ(::symlink(batch.c_str(), symlink.c_str()), 0);
    ASSERT_EQ(::link(batch.c_str(), hardlink.c_str()), 0);
    const std::string dotted = dir.File(".") + "/" + "run.bat";
    for (const std::string &logName : {batch, symlink, hardlink, dotted}) {
        const Result r = Tool(Quote(batch) + " " + Quote(logName), Errors_Only);
        EXPECT_EQ(r.status, 2) << logName;
        EXPECT_NE(r.out.find("is the batch file"), std::string::npos) << r.out;
        EXPECT_EQ(Read_File(batch), content) << logName;
    }
}

// A log or an output that cannot be written in full fails the run; the
// window's run of the same file shows no box for a short log.
TEST_F(ToolTest, ALogThatCannotBeWrittenIsAnError) {
    Batch(Fixture("example.bat"));
    Result r = Tool(Quote(Open_Name) + " /dev/full", Errors_Only);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("tarnel-batch: the result log /dev/full"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("No space left on device"), std::string::npos) << r.out;

    // The boxes on standard output are the run's output as well.
    Batch(Fixture("tool.bat"));
    r = Tool(Quote(Open_Name) + " " + Quote(log), "2>&1 >/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("tarnel-batch: the message boxes could not all be written"),
              std::string::npos)
        << r.out;

    lstrcpyn(Output_File, "/dev/full", FILE_NAME_SIZE);
    Execute_Batch();
    EXPECT_EQ(Batch_Status, BATCH_RAN);
    for (const auto &box : boxes.boxes) {
        EXPECT_NE(box.text, "File processing error.") << box.caption;
    }
}

TEST_F(ToolTest, FailOnErrorExitsThreeExactlyWhenARequestFailed) {
    const std::string create = Line("C1", "QCRTDTAQ", "c|FAILQ|SYSA|64|0|0|0|0|d|");
    const std::string send = Line("S1", "QSNDDTAQ", "s|FAILQ|2|SYSA|OK|");
    const std::string empty = Line("R1", "QRCVDTAQ", "r|FAILQ|SYSA|0|0|"); // rc 26 once drained
    const std::string drop = Line("D1", "QDLTDTAQ", "d|FAILQ|SYSA|");
    struct Case {
        std::string batch;
        bool failOnError;
        int status;
    } cases[] = {
        {create + send + empty + drop, true, 0},
        {create + send + empty + empty + drop, true, 3},
        {create + send + empty + empty + drop, false, 0},
        {create + create + drop, true, 3}, // the second create finds the queue
        {Line("", "", "blank|"), true, 0}, // no request, nothing that could not be read
    };
    for (const Case &c : cases) {
        ZOVDQ_DELETE(0, "FAILQ", "SYSA");
        const std::string file = dir.Write("fail.bat", c.batch);
        const Result r = Tool(std::string(c.failOnError ? "--fail-on-error " : "") + Quote(file) +
                              " " + Quote(log));
        EXPECT_EQ(r.status, c.status) << c.batch;
    }
    // A file that cannot be loaded keeps status 1.
    EXPECT_EQ(Tool("--fail-on-error " + Quote(dir.File("none.bat")) + " " + Quote(log)).status, 1);
    // A single variation: its one request counts.
    ZOVDQ_DELETE(0, "FAILQ", "SYSA");
    const std::string file = dir.Write("var.bat", empty);
    EXPECT_EQ(Tool("--fail-on-error --yes --variation R1 " + Quote(file)).status, 3);
    EXPECT_EQ(Tool("--fail-on-error --variation R1 " + Quote(file)).status,
              0); // answered Cancel
}

// Under --fail-on-error a line that the run cannot read fails it, named by
// its line number on standard error; lines that are read as the format has
// them (continuation lines, CR LF, a last line without its line feed) pass.
TEST_F(ToolTest, FailOnErrorFailsOnLinesThatCannotBeRead) {
    const std::string create = Line("C1", "QCRTDTAQ", "c|LINEQ|SYSA|64|0|0|0|0|d|");
    const std::string drop = Line("D1", "QDLTDTAQ", "d|LINEQ|SYSA|");
    struct Case {
        std::string batch;
        std::string err; // "" when the run passes
    } cases[] = {
        {create + Line("X1", "QNOSUCH", "x|") + drop, "line 2 (X1): invalid command \"QNOSUCH\""},
        {create + "\n" + drop, "line 2: an empty line"},
        {create + "\r\n" + drop, "line 2: the line ends after column 1"},
        {create + "|S1              |SPACE\n" + drop, "line 2 (S1): the line ends after column 23"},
        {create + Line("S2", "SPACE", "no closing delimiter") + drop,
         "line 2 (S2): a field ends at the line's end"},
        {create + Line("K1", "SKIPON", "|") + "|K2  |QNOSUCH\n" + Line("K3", "SKIPOFF", "|") + drop,
         "line 3: the line ends after column 13"},
        // Read as the format has them: no fault.
        {create + Line("S3", "QSNDDTAQ", "two lines||") + "      |LINEQ|2|SYSA|OK|\n" + drop, ""},
        {create + Line("K4", "SKIPON", "|") + Line("K5", "QNOSUCH", "|") +
             Line("K6", "SKIPOFF", "|") + drop,
         ""},
        {create + "|D2              |QDLTDTAQ   |d|LINEQ|SYSA|\r\n", ""},
        {create + "|D3              |QDLTDTAQ   |d|LINEQ|SYSA|", ""},
    };
    for (const Case &c : cases) {
        ZOVDQ_DELETE(0, "LINEQ", "SYSA");
        const std::string file = dir.Write("lines.bat", c.batch);
        const Result r =
            Tool_Errors("--fail-on-error " + Quote(file) + " " + Quote(log), dir.File("lines.err"));
        if (c.err.empty()) {
            EXPECT_EQ(r.status, 0) << c.batch << r.err;
            EXPECT_EQ(r.err, "") << c.batch;
        } else {
            EXPECT_EQ(r.status, 3) << c.batch;
            EXPECT_NE(r.err.find("tarnel-batch: " + c.err), std::string::npos) << c.batch << r.err;
        }
        // Without the option the run passes as before.
        EXPECT_EQ(Tool(Quote(file) + " " + Quote(log)).status, 0) << c.batch;
    }
}

// A comment may state the return code its variation expects ("RC = N", as
// the recorder writes it): under --fail-on-error the variation passes when
// it gets that code, and fails on any other, 0 included.
TEST_F(ToolTest, FailOnErrorHoldsEachVariationToTheCodeItsCommentExpects) {
    const std::string create =
        Line("C1", "QCRTDTAQ", "Create Data Queue, RC = 0|EXPQ|SYSA|64|0|0|0|0|d|");
    const std::string drop = Line("D1", "QDLTDTAQ", "d|EXPQ|SYSA|");
    const auto receive = [](const std::string &comment) {
        return Line("R1", "QRCVDTAQ", comment + "|EXPQ|SYSA|0|0|"); // the queue is empty: 26
    };
    struct Case {
        std::string comment;
        int status;
    } cases[] = {
        {"Receive from Data Queue, RC = 26", 0},
        {"RC=26 when empty", 0},
        {"empty RC =  +26, then RC = 0", 0}, // the first one counts
        {"Receive from Data Queue", 3},      // none stated: 0 expected
        {"Receive from Data Queue, RC = 0", 3},
        {"SRC = 26", 3},   // not a return code
        {"RC = 99999", 3}, // no 16-bit code: none stated
    };
    for (const Case &c : cases) {
        ZOVDQ_DELETE(0, "EXPQ", "SYSA");
        const std::string file = dir.Write("exp.bat", create + receive(c.comment) + drop);
        EXPECT_EQ(Tool("--fail-on-error " + Quote(file) + " " + Quote(log)).status, c.status)
            << c.comment;
    }
    // A variation that expects a failure and succeeds fails.
    ZOVDQ_DELETE(0, "EXPQ", "SYSA");
    const std::string file =
        dir.Write("exp.bat", create + Line("Q1", "QQRYDTAQ", "RC = 21|EXPQ|SYSA|") + drop);
    EXPECT_EQ(Tool("--fail-on-error " + Quote(file) + " " + Quote(log)).status, 3);
    // A single variation too.
    ZOVDQ_DELETE(0, "EXPQ", "SYSA");
    const std::string one = dir.Write("one.bat", receive("RC = 21"));
    EXPECT_EQ(Tool("--fail-on-error --yes --variation R1 " + Quote(one)).status, 0);
}

// Reads a JUnit report as a CI system does (Python's xml.etree, not the
// writer), checks the elements and attributes that the JUnit schema
// requires, and prints one line per testcase: name, classname, and the
// failure's or error's message.
const char *const kJunitReader = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == 'testsuites', root.tag
suites = root.findall('testsuite')
assert len(suites) == 1, suites
suite = suites[0]
for a in ('name', 'tests', 'failures', 'errors', 'time', 'timestamp', 'hostname'):
    assert suite.get(a), 'testsuite lacks ' + a
for e in ('properties', 'system-out', 'system-err'):
    assert suite.find(e) is not None, 'testsuite lacks ' + e
cases = suite.findall('testcase')
assert int(suite.get('tests')) == len(cases)
assert int(suite.get('failures')) == len(suite.findall('testcase/failure'))
assert int(suite.get('errors')) == len(suite.findall('testcase/error'))
for c in cases:
    for a in ('name', 'classname', 'time'):
        assert c.get(a) is not None, 'testcase lacks ' + a
    float(c.get('time'))
    line = c.get('name') + ' ' + c.get('classname')
    for f in c.findall('failure') + c.findall('error'):
        assert f.get('message') and f.get('type'), 'failure lacks message or type'
        line += ' | ' + f.get('message') + ' | ' + (f.text or '')
    print(line)
)";

// The same report as JSON, read by Python's json: one line per variation
// and per line that could not be read.
const char *const kJsonReader = R"(
import sys, json
r = json.load(open(sys.argv[1]))
assert r['tests'] == len(r['variations']) + len(r['unreadable_lines'])
assert r['failures'] == sum(1 for v in r['variations'] if not v['passed'])
for v in r['variations']:
    print(v['line'], v['test_id'], v['command'], v['rc'], v['expected'], v['passed'], v['message'] or '')
for u in r['unreadable_lines']:
    print(u['line'], u['test_id'], u['reason'])
)";

TEST_F(ToolTest, JunitAndJsonReportsAndTheFailedVariationsInTheStats) {
    ZOVDQ_DELETE(0, "REPQ", "SYSA");
    const std::string batch = Line("CRT0001", "QCRTDTAQ", "c|REPQ|SYSA|64|0|0|0|0|d|") +
                              Line("RCV0002", "QRCVDTAQ", "empty, RC = 26|REPQ|SYSA|0|0|") +
                              Line("BAD0003", "QNOSUCH", "x|") +
                              Line("RCV0004", "QRCVDTAQ", "Receive <&\"'>|REPQ|SYSA|0|0|") +
                              Line("DLT0005", "QDLTDTAQ", "d|REPQ|SYSA|");
    const std::string junit = dir.File("report.xml"), json = dir.File("report.json");
    const Result r = Tool_Errors("--stats --junit " + Quote(junit) + " --json " + Quote(json) +
                                     " " + Quote(dir.Write("rep.bat", batch)) + " " + Quote(log),
                                 dir.File("rep.err"));
    EXPECT_EQ(r.status, 0) << r.err; // without --fail-on-error
    EXPECT_NE(r.err.find("\nFAILED RCV0004: RC = 26, expected 0\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("FAILED RCV0002"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 3 (BAD0003): invalid command"), std::string::npos) << r.err;

    const ShellResult xml =
        RunShell("python3 -c " + Quote(kJunitReader) + " " + Quote(junit) + " 2>&1");
    ASSERT_EQ(xml.status, 0) << xml.out << Read_File(junit);
    const std::string message = "ZDQ0026"; // the host's message, whole
    EXPECT_TRUE(std::regex_match(
        xml.out, std::regex("CRT0001 QCRTDTAQ\nRCV0002 QRCVDTAQ\n"
                            "RCV0004 QRCVDTAQ \\| RC = 26, expected 0 \\| " +
                            message +
                            "[^\n]+\nDLT0005 QDLTDTAQ\n"
                            "BAD0003 unreadable line \\| invalid command \"QNOSUCH\" \\| line 3 "
                            "BAD0003\n")))
        << xml.out;

    const ShellResult js =
        RunShell("python3 -c " + Quote(kJsonReader) + " " + Quote(json) + " 2>&1");
    ASSERT_EQ(js.status, 0) << js.out << Read_File(json);
    EXPECT_TRUE(std::regex_match(js.out, std::regex("1 CRT0001 QCRTDTAQ 0 0 True \n"
                                                    "2 RCV0002 QRCVDTAQ 26 26 True \n"
                                                    "4 RCV0004 QRCVDTAQ 26 0 False ZDQ0026[^\n]+\n"
                                                    "5 DLT0005 QDLTDTAQ 0 0 True \n"
                                                    "3 BAD0003 invalid command \"QNOSUCH\"\n")))
        << js.out;

    // A report that cannot be made: nothing runs, exit 1 with the path and why.
    std::remove(log.c_str());
    const Result bad = Tool_Errors("--junit " + Quote(dir.File("no/such/dir/r.xml")) + " " +
                                       Quote(dir.File("rep.bat")) + " " + Quote(log),
                                   dir.File("bad.err"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("cannot create " + dir.File("no/such/dir/r.xml") +
                           ": No such file or directory"),
              std::string::npos)
        << bad.err;
    EXPECT_FALSE(std::filesystem::exists(log));
}

// --check reads the file as a run would and runs nothing: each line with
// its number, id, command and parameters as read, and why a line would not
// run.
TEST_F(ToolTest, CheckListsEachLineAsReadAndRunsNothing) {
    ZOVDQ_DELETE(0, "TOOLQ", "SYSA");
    const std::string toolBat = dir.Write("tool.bat", Fixture("tool.bat"));
    const std::string example = dir.Write("example.bat", Fixture("example.bat"));
    Result r = Tool_Errors("--check " + Quote(toolBat), dir.File("check.err"));
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "tarnel-batch: 1 line would not run as written\n");
    const std::string expected[] = {
        "    1  CRT0001           QCRTDTAQ     queue=\"TOOLQ\" system=\"SYSA\" max=256 sequence=0 "
        "force=0 authority=0 sendid=0 description=\"Queue for the tool\"\n",
        "    2  SND0002           QSNDDTAQ     queue=\"TOOLQ\" system=\"SYSA\" length=5 "
        "data=\"WORLD\"\n",
        "    4  PAU0003           PAUSE        control\n",
        "    6  BAD0004           QNOSUCH      WILL NOT RUN: invalid command \"QNOSUCH\"\n",
        "    7  RCV0005           QRCVDTAQ     queue=\"TOOLQ\" system=\"SYSA\" wait=0 sendid=0\n",
    };
    for (const std::string &line : expected) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    }
    EXPECT_EQ(r.out.find("[Pause]"), std::string::npos) << "no box: " << r.out;
    uint32_t max = 0;
    int16_t seq, force, sendId, keyLength;
    char description[ZOVDQ_DESCRIPTION_AREA_SIZE];
    EXPECT_EQ(ZOVDQ_QUERY(0, "TOOLQ", "SYSA", &max, &seq, &force, &sendId, description, &keyLength),
              ZOVDQ_RC_QUEUE_NOT_FOUND)
        << "nothing ran";

    // Skipped lines, a column slip, and what follows a STOP.
    const std::string batch =
        Line("K1", "SKIPON", "|") + Line("K2", "QDLTDTAQ", "d|Q|SYSA|") +
        Line("K3", "SKIPOFF", "|") + Line("C1", "QCLRDTAQ", "comment|Q|SYSA") +
        Line("D1", "QDLTDTAQ", "d|Q|SYSA|") + Line("S1", "STOP", "|") + Line("X1", "QNOSUCH", "|");
    r = Tool_Errors("--check " + Quote(dir.Write("check.bat", batch)), dir.File("check.err"));
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("    2  K2                QDLTDTAQ     passed over (after SKIPON)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("    4  C1                QCLRDTAQ     WILL NOT RUN: a field ends at the "
                         "line's end"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("    5  D1"), std::string::npos) << "read as part of line 4: " << r.out;
    EXPECT_NE(r.out.find("    6  S1                STOP         control\n(STOP: the lines after it "
                         "are not read)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("X1"), std::string::npos) << r.out;

    // A file that reads whole: 0; one that cannot be loaded: 1, said why.
    EXPECT_EQ(Tool("--check " + Quote(example)).status, 0);
    r = Tool_Errors("--check " + Quote(dir.File("none.bat")), dir.File("check.err"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read " + dir.File("none.bat")), std::string::npos) << r.err;
    for (const std::string &usage : {"--check " + Quote(example) + " " + Quote(log),
                                     "--check --variation X " + Quote(example)}) {
        EXPECT_EQ(Tool(usage).status, 2) << usage;
    }
}

TEST_F(ToolTest, StatsCountEachCommandAndTheRun) {
    ZOVDQ_DELETE(0, "STATQ", "SYSA");
    std::string batch = Line("C1", "QCRTDTAQ", "c|STATQ|SYSA|64|0|0|0|0|d|");
    for (int i = 0; i < 3; ++i) {
        batch += Line("S" + std::to_string(i), "QSNDDTAQ", "s|STATQ|2|SYSA|OK|");
    }
    for (int i = 0; i < 4; ++i) { // the fourth finds the queue empty
        batch += Line("R" + std::to_string(i), "QRCVDTAQ", "r|STATQ|SYSA|0|0|");
    }
    batch += Line("D1", "QDLTDTAQ", "d|STATQ|SYSA|");
    const Result r =
        Tool_Errors("--stats " + Quote(dir.Write("stats.bat", batch)) + " " + Quote(log),
                    dir.File("stats.err"));
    EXPECT_EQ(r.status, 0);
    const std::regex row("([A-Z]+) +([0-9]+) +([0-9]+) +([0-9.]+) +([0-9.]+) +([0-9.]+)\n");
    std::vector<std::string> seen;
    for (std::sregex_iterator it(r.err.begin(), r.err.end(), row), end; it != end; ++it) {
        const std::smatch &m = *it;
        seen.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str());
        const double p50 = std::stod(m[4]), p99 = std::stod(m[5]), max = std::stod(m[6]);
        EXPECT_LE(p50, p99) << m[0];
        EXPECT_LE(p99, max) << m[0];
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"QCRTDTAQ 1 0", "QSNDDTAQ 3 0", "QRCVDTAQ 4 1",
                                              "QDLTDTAQ 1 0"}))
        << r.err;
    // Then the variation that failed, by name.
    EXPECT_TRUE(
        std::regex_search(r.err, std::regex("\ntotal +9 +1 +requests [0-9.]+ s, run "
                                            "[0-9.]+ s\nFAILED R3: RC = 26, expected 0\n$")))
        << r.err;
    // Nothing of it on standard output, and nothing without the option.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(
        Tool_Errors(Quote(dir.File("stats.bat")) + " " + Quote(log), dir.File("plain.err")).err,
        "");
}

TEST_F(ToolTest, NewOptionsRefuseValues) {
    const std::string batch = dir.Write("v.bat", Line("D1", "QDLTDTAQ", "d|NOQ|SYSA|"));
    for (const std::string &bad :
         {std::string("--stats="), std::string("--stats=1"),
          std::string("--stats=") + std::string(5000, 'x'), std::string("--fail-on-error="),
          std::string("--fail-on-error=no"), std::string("--fail-on-error=true")}) {
        std::remove(log.c_str());
        EXPECT_EQ(Tool(bad + " " + Quote(batch) + " " + Quote(log)).status, 2) << bad;
        EXPECT_FALSE(std::filesystem::exists(log)) << bad; // nothing ran
    }
}

} // namespace
