// result_log_test.cpp: the result log's lines, byte for byte.
#include "batch/log_time.h"
#include "batch/result_log.h"

#include "box_recorder.h"
#include "state/request_state.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <regex>
#include <string>

namespace {

using namespace std::string_literals;

// Checks the result log by driving the log routines through the program's global state and
// comparing the file's bytes. SetUp resets that state, aims Output_File at a file in a temporary
// directory and points the receive globals at memory the tests can fill. A test then creates the
// log, sets the globals that a result line reports, calls out_header, out_parms or out_text to
// append, and reads the outcome back through Body.
class ResultLogTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::string log;
    char buffer[64];
    void SetUp() override {
        ResetRequestState();
        log = dir.File("result.log");
        lstrcpyn(Output_File, log.c_str(), FILE_NAME_SIZE);
        // Filled with spaces because a test later compares all 64 bytes, including those it never
        // wrote itself.
        std::memset(buffer, ' ', sizeof buffer);
        Buf = buffer;
        buf_size = sizeof buffer;
        lplRecLength = &RecLength1;
        lpachSenderInfo = SenderInfo1;
        lpszRecKey_Name = RecKey_Name1;
    }
    // Buf points into this fixture, which is destroyed after the test, so the global must not keep
    // the address.
    void TearDown() override { Buf = nullptr; }
    // The log after its date line.
    std::string Body() {
        const std::string all = Read_File(log);
        // The file begins with a CR LF of its own, so the search starts at 2 to find the one that
        // ends the date line.
        const size_t end = all.find("\r\n", 2);
        return end == std::string::npos ? all : all.substr(end + 2);
    }
};

TEST_F(ResultLogTest, CreateEmptiesTheFileAndWritesTheDateLine) {
    // Same path as log, so leftover text would make the whole-file match below fail.
    dir.Write("result.log", "old content that must go");
    ASSERT_EQ(Create_Output_File(), 1);
    const std::string all = Read_File(log);
    EXPECT_TRUE(std::regex_match(
        all, std::regex("\r\n[0-3][0-9] (January|February|March|April|May|June|July|August|"
                        "September|October|November|December) [0-9]{4}\r\n")))
        << all;
}

TEST_F(ResultLogTest, StampsUseTheCLocaleWhateverTheProcessLocale) {
    struct tm t {};
    // tm_year counts from 1900 and tm_mon from 0, so 95 and 5 mean June 1995; hour 14 must come
    // out as 02 PM.
    t.tm_year = 95;
    t.tm_mon = 5;
    t.tm_mday = 7;
    t.tm_hour = 14;
    t.tm_min = 15;
    t.tm_sec = 7;
    z = &t;
    std::setlocale(LC_ALL, "");
    for (const char *name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
        std::setlocale(LC_ALL, name);
    }
    char out[80];
    Format_Log_Date(out, sizeof out);
    EXPECT_STREQ(out, "07 June 1995");
    Format_Log_Time(out, sizeof out);
    EXPECT_STREQ(out, "02:15:07 PM");
    std::setlocale(LC_ALL, "C");
    // z holds the address of the local t and must be cleared before t goes out of scope.
    z = nullptr;
}

TEST_F(ResultLogTest, HeaderPadsIdAndCommand) {
    ASSERT_EQ(Create_Output_File(), 1);
    std::strcpy(comment, "A comment ");
    // The id fills its 16 columns exactly, while the 7-letter command is padded to 11 before the
    // separating space.
    out_header("ID16CHARACTERSXX", "QGETMSG");
    const std::string body = Body();
    EXPECT_TRUE(std::regex_match(
        body, std::regex("Test ID : ID16CHARACTERSXX \\* Command : QGETMSG     \\* Time : "
                         "(0[1-9]|1[0-2]):[0-5][0-9]:[0-6][0-9] (AM|PM)\r\nComment : A comment "
                         "\r\n")))
        << body;
}

TEST_F(ResultLogTest, ResultLinesByCode) {
    ASSERT_EQ(Create_Output_File(), 1);
    DQ_RC = -3;
    out_parms(5);
    out_parms(18);

    DQ_RC = 0;
    MaxLength = 256;
    Sequence = 1;
    Force = 0;
    SendId = 1;
    KeyLength = 4;
    std::memset(Description, ' ', DESCRIPTION_SIZE);
    // Copies the 21 letters without their terminator, so the spaces behind them stay part of the
    // text: 21 + 78 = 99 characters, ended by the last byte.
    std::memcpy(Description, "Queue for batch tests", 21);
    Description[DESCRIPTION_SIZE - 1] = '\0';
    out_parms(15);

    std::memset(msgd, ' ', MSGD_SIZE);
    MsgLength = 0;
    out_parms(17);
    std::memcpy(msgd, "No entry.", 9);
    MsgLength = 9;
    out_parms(17);
    // The line reports the length as 500, but its text stops at 152 characters: the 9 of "No
    // entry." and 143 spaces.
    MsgLength = 500;
    out_parms(17);

    out_text("\r\n");
    const std::string desc = "Queue for batch tests" + std::string(78, ' ');
    EXPECT_EQ(Body(), "RC = -3 \r\nRC = -3 \r\n"
                      "RC = 0 * MaxLen = 256 * Seq = 1 * Force = 0 * Sendid = 1 * KeyLen = 4 * "
                      "KeyTxt = " +
                          desc +
                          " * \r\n"
                          "RC = 0 * MsgLen = 0 * MsgTxt =  *\r\n"
                          "RC = 0 * MsgLen = 9 * MsgTxt = No entry. *\r\n"
                          "RC = 0 * MsgLen = 500 * MsgTxt = No entry." +
                          std::string(143, ' ') + " *\r\n\r\n");
}

TEST_F(ResultLogTest, ReceiveLineAndItsRawData) {
    ASSERT_EQ(Create_Output_File(), 1);
    std::memcpy(SenderInfo1, "BATCHJOB  TESTER    000042TESTER    ", SENDER_INFO_SIZE);
    std::strcpy(RecKey_Name1, " ");

    RecLength1 = 0;
    out_parms(9);
    // The s suffix keeps the embedded NUL, giving 6 bytes; a plain literal would end at B. The CR
    // LF and NUL must reach the log unchanged.
    const std::string data = "A\r\nB\0C"s;
    std::memcpy(buffer, data.data(), data.size());
    RecLength1 = static_cast<DWORD>(data.size());
    out_parms(13);
    // A keyed receive's key may fill all 300 bytes without a terminator.
    std::memset(RecKey_Name1, 'K', REC_KEY_SIZE);
    RecLength1 = 1000; // never more than the buffer
    out_parms(10);

    const std::string line = "RC = 0 * RecLen = %1 * Sender = BATCHJOB  TESTER    000042TESTER"
                             "     * FrmKey = %2 * \r\n";
    auto Line = [&](const std::string &len, const std::string &key) {
        std::string l = line;
        l.replace(l.find("%1"), 2, len);
        l.replace(l.find("%2"), 2, key);
        return l;
    };
    // The last record prints its claimed length of 1000, yet only the 64 bytes of buffer follow
    // it.
    EXPECT_EQ(Body(), Line("0", " ") + "*\r\n" + Line("6", " ") + data + "*\r\n" +
                          Line("1000", std::string(300, 'K')) + std::string(buffer, sizeof buffer) +
                          "*\r\n");
}

TEST_F(ResultLogTest, AppendToAVanishedDirectoryShowsOpenAndGoesOn) {
    BoxRecorder boxes;
    ASSERT_EQ(Create_Output_File(), 1);
    // With the directory gone the append cannot open the log; one out_parms call must then show
    // exactly two boxes and still return.
    std::filesystem::remove_all(dir.path());
    RecLength1 = 2;
    out_parms(9);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].caption, "OPEN");
    EXPECT_EQ(boxes.boxes[1].caption, "REOPEN");
    EXPECT_EQ(boxes.boxes[1].text, "File processing error.");

    lstrcpyn(Output_File, dir.File("no/such/dir.log").c_str(), FILE_NAME_SIZE);
    // Creating reports failure by returning 0, where a successful create returns 1.
    EXPECT_EQ(Create_Output_File(), 0);
    EXPECT_EQ(boxes.boxes.back().caption, "OPEN");
}

} // namespace
