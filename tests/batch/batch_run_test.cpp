// batch_run_test.cpp: batch runs with their control commands, and the log of
// a run compared byte for byte with its fixture.
#include "batch/batch.h"
#include "batch/reader.h"

#include "fixture_path.h"
#include "run_fixture.h"
#include "zovdq/zovdq.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Ids = std::vector<std::string>;

class BatchRunTest : public RunFixture {};

const std::string kStop = Line("A1", "QSTPDTAQ", "one|SYSA|");

TEST_F(BatchRunTest, LastLineWithoutLineFeedRuns) {
    std::string last = Line("A2", "QSTPDTAQ", "two|SYSA|");
    last.pop_back();
    Batch(kStop + last);
    Execute_Batch();
    EXPECT_EQ(Batch_Status, BATCH_RAN);
    EXPECT_EQ(Logged(), (Ids{"A1", "A2"}));
}

TEST_F(BatchRunTest, SkipPassesOverEveryLineUntilSkipoff) {
    Batch(Line("S1", "SKIPON", "|") + Line("X1", "STOP", "|") + Line("X2", "RESET", "|") +
          Line("X3", "PAUSE", "|") + Line("X4", "SPACE", "|") + Line("X5", "QBOGUS", "|") +
          Line("X6", "QSTPDTAQ", "c|SYSA|") + Line("S2", "SKIPOFF", "|") +
          Line("A3", "QSTPDTAQ", "c|SYSA|"));
    Execute_Batch();
    EXPECT_EQ(Logged(), (Ids{"A3"}));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(BatchRunTest, StopEndsTheRun) {
    Batch(kStop + Line("S", "STOP", "|") + Line("A2", "QSTPDTAQ", "c|SYSA|"));
    Execute_Batch();
    EXPECT_EQ(Batch_Status, BATCH_RAN);
    EXPECT_EQ(Logged(), (Ids{"A1"}));
}

TEST_F(BatchRunTest, ResetRunsTheFirstLinesAgainAsFarAsTheUnreadCharactersReach) {
    // After the rewind only the RESET line's line end and the last line are
    // left to read: as many characters as the first line holds, plus one.
    Batch(kStop + Line("R", "RESET", "|") + Line("A3", "QSTPDTAQ", "two|SYSA|"));
    Execute_Batch();
    EXPECT_EQ(Logged(), (Ids{"A1", "A1"}));

    // At the end of the file what is left is the line end alone.
    Batch(kStop + Line("R", "RESET", "|"));
    Execute_Batch();
    EXPECT_EQ(Logged(), (Ids{"A1"}));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(BatchRunTest, PauseWaitSpaceAndAnInvalidKeyword) {
    Batch(kStop + Line("P", "PAUSE", "|") + Line("", "SPACE", "|") + Line("W", "WAIT", "|") +
          Line("I", "QSND", "ignored|Q|S|") + Line("", "", "blank|") + Line("T", "TESTAPI", "|") +
          Line("A2", "QSTPDTAQ", "c|SYSA|"));
    // While a box is open the log holds every line written so far.
    std::vector<std::string> seen;
    boxes.onBox = [&](const RecordedBox &) { seen.push_back(Read_File(log)); };
    Execute_Batch();
    EXPECT_EQ(Logged(), (Ids{"A1", "SPACE", "A2"}));
    ASSERT_EQ(boxes.boxes.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(boxes.boxes[i].caption, "Pause");
        EXPECT_EQ(boxes.boxes[i].text, "You've reached a PAUSE in batch file");
        EXPECT_EQ(boxes.boxes[i].style, MB_OK);
    }
    EXPECT_EQ(boxes.boxes[2].caption, "Error");
    EXPECT_EQ(boxes.boxes[2].text, "Invalid command detected : QSND");
    EXPECT_EQ(boxes.boxes[2].style, MB_ICONERROR);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[0].find("RC = "), std::string::npos);
    EXPECT_EQ(seen[2], Read_File(log).substr(0, seen[2].size()));
    EXPECT_NE(seen[2].find("\r\n\r\n"), std::string::npos) << "the SPACE line";
}

TEST_F(BatchRunTest, EveryRequestPassesTheMainWindowAndNoFieldNotReadChanges) {
    Send_Null_Win = 1;
    RcvBufLength = 77;
    Batch(kStop);
    Execute_Batch();
    EXPECT_EQ(Send_Null_Win, 0);
    EXPECT_EQ(RcvBufLength, 77u);
    EXPECT_EQ(wType, 0);
}

TEST_F(BatchRunTest, LoadAndLogFailuresStopBeforeTheRun) {
    lstrcpyn(Open_Name, dir.File("missing.bat").c_str(), FILE_NAME_SIZE);
    Execute_Batch();
    EXPECT_EQ(Batch_Status, BATCH_NOT_LOADED);
    EXPECT_FALSE(std::filesystem::exists(log));

    Batch(kStop);
    lstrcpyn(Output_File, dir.File("no/dir/result.log").c_str(), FILE_NAME_SIZE);
    Execute_Batch();
    EXPECT_EQ(Batch_Status, BATCH_NO_LOG);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].caption, "OPEN");

    // A log that is the batch file would empty it before it is read.
    lstrcpyn(Output_File, Open_Name, FILE_NAME_SIZE);
    Execute_Batch();
    EXPECT_EQ(Batch_Status, BATCH_LOG_IS_BATCH);
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[2].caption, "OPEN");
    EXPECT_EQ(Read_File(Open_Name), kStop);
}

TEST_F(BatchRunTest, LogMatchesItsFixtureByteForByte) {
    // An entry with a CR LF and a NUL, sent as another program would.
    ASSERT_EQ(ZOVDQ_CREATE(0, "TESTQ", "SYSA", 256, 0, 0, 0, 0, "Queue for batch tests"), 0);
    const std::string entry = "X\r\nY\0Z"s;
    ASSERT_EQ(ZOVDQ_SEND(0, "TESTQ", "SYSA", entry.data(), 6), 0);
    RcvBufLength = 64;
    Batch(Fixture("receive.bat"));
    Execute_Batch();
    EXPECT_EQ(Masked_Log(Read_File(log)), Fixture("receive.log"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Invalid command detected : QBOGUS");
}

} // namespace
