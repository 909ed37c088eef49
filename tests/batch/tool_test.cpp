// tool_test.cpp: tarnel-batch as a process.
#include "batch/batch.h"

#include "fixture_path.h"
#include "run_fixture.h"
#include "zovdq/zovdq.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Result {
    int status = -1;
    std::string out; // standard output, or what `redirect` sends to it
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
    Result r;
    const std::string command = Quote(TARNEL_BATCH_TOOL) + " " + args + " </dev/null " + redirect;
    FILE *p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return r;
    }
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, p)) > 0) {
        r.out.append(chunk, n);
    }
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[Error]\nVariation not found.\n\n");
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
    EXPECT_EQ(Tool("--help").status, 0);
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

} // namespace
