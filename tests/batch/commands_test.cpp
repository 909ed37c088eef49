// commands_test.cpp: the keyword table, the parameters of each command and
// the Run Variation box, on the example lines.
#include "batch/batch.h"
#include "batch/commands.h"
#include "batch/reader.h"

#include "box_recorder.h"
#include "fixture_path.h"
#include "state/request_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks how a batch line becomes a command code, parameter globals and the text of the
// confirmation box. The fixture resets the shared state, lends the program a 512-byte data buffer
// and loads input from a string. The tests then call the reader in field order, since each call
// goes on from where the last one stopped, and look at the globals and show_ flags that get_parms
// leaves for DisplayParams.
class CommandsTest : public ::testing::Test {
  protected:
    char buffer[512];
    void SetUp() override {
        ResetRequestState();
        delimiter = '|';
        std::memset(buffer, ' ', sizeof buffer);
        Buf = buffer;
        buf_size = sizeof buffer;
    }
    void TearDown() override {
        Release_Input_File();
        // Buf points into this fixture object, so it must not outlive the test.
        Buf = nullptr;
    }
    void Load(const std::string &bytes) {
        // A failed ASSERT leaves only this helper; the calling test goes on with whatever input is
        // there.
        ASSERT_NE(Load_Input_Block(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
    }
    // Reads one line as the batch run does and returns its command code.
    int16_t Read_Line(char *id, char *cmd) {
        char tc;
        get_id(id, &tc);
        get_cmd(cmd);
        const int16_t code = parse_cmd(cmd);
        get_comment();
        get_parms(code);
        // Drops the rest of the line, so that the next call starts at the next line's id. END_MARK
        // ends the loop too, because the last line may lack its line feed.
        while (tc != '\n' && tc != END_MARK) {
            tc = Get_Char();
        }
        return code;
    }
};

// A keyword has to match whole and in upper case: "Stop", "QSND" and "QSNDDTAQX" all give 0, the
// code for an unknown command. An empty keyword is not unknown; it shares code 26 with TESTAPI.
TEST(ParseCmd, Keywords) {
    const std::pair<const char *, int16_t> cases[] = {
        {"SPACE", 19},    {"QSNDDTAQ", 5},    {"QPUTDTAQ", 7},  {"QSNDDQKY", 6},  {"QPUTDQKY", 8},
        {"QRCVDTAQ", 9},  {"QRCVIMDQ", 11},   {"QRCVDQKY", 10}, {"QRCVIMKY", 12}, {"QCLRDTAQ", 3},
        {"QQRYDTAQ", 15}, {"QDLTDTAQ", 4},    {"QCRTDTAQ", 1},  {"QCRTDQKY", 2},  {"QGETMSG", 17},
        {"QSTPDTAQ", 18}, {"QRCVDATA", 13},   {"QSETMODE", 16}, {"STOP", 20},     {"RESET", 21},
        {"SKIPON", 22},   {"SKIPOFF", 23},    {"PAUSE", 24},    {"WAIT", 25},     {"", 26},
        {"TESTAPI", 26},  {"qsnddtaq", 0},    {"QSNDDTAQX", 0}, {"QSND", 0},      {"Stop", 0},
        {"QRCVDTKY", 0},  {"QRCVDATAKEY", 0},
    };
    for (const auto &[text, code] : cases) {
        EXPECT_EQ(parse_cmd(text), code) << text;
    }
}

TEST_F(CommandsTest, TheExampleFieldByField) {
    Load(Fixture("example.bat"));
    char id[TESTID_SIZE], cmd[COMMAND_SIZE];

    EXPECT_EQ(Read_Line(id, cmd), 1);
    EXPECT_STREQ(id, "CRT0001");
    EXPECT_STREQ(cmd, "QCRTDTAQ");
    EXPECT_STREQ(comment, "Create the test queue");
    EXPECT_STREQ(DQ_Name, "TESTQ");
    EXPECT_STREQ(Sys_Name, "SYSA");
    EXPECT_EQ(MaxLength, 256u);
    EXPECT_EQ(Sequence, 0);
    EXPECT_EQ(Force, 0);
    EXPECT_EQ(Authority, 0);
    EXPECT_EQ(SendId, 0);
    EXPECT_STREQ(Description, "Queue for batch tests");
    EXPECT_EQ(show_keylen, 0);

    BoxRecorder boxes;
    boxes.answer = IDCANCEL;
    EXPECT_EQ(DisplayParams(1, cmd, id), IDCANCEL);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Run Variation");
    EXPECT_EQ(boxes.boxes[0].style, MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(boxes.boxes[0].text, "Test ID : CRT0001  Cmd : QCRTDTAQ \n"
                                   "Queue : TESTQSystem : SYSA \n"
                                   "Max Len   : 256Sequence  : 0Force    : 0Authority : 0\n"
                                   "Send Id : 0\n"
                                   "Description : Queue for batch tests");

    // Both lines name TESTQ, so the old value is overwritten first to prove that the second line's
    // name is really read.
    std::strcpy(DQ_Name, "OLD");
    EXPECT_EQ(Read_Line(id, cmd), 5);
    EXPECT_STREQ(id, "SND0002");
    EXPECT_STREQ(cmd, "QSNDDTAQ");
    EXPECT_STREQ(comment, "Send on two lines");
    EXPECT_STREQ(DQ_Name, "TESTQ");
    EXPECT_EQ(BufLength, 5u);
    EXPECT_STREQ(Sys_Name, "SYSA");
    // The length is 5, yet six bytes are compared: SetUp filled the buffer with blanks, so the NUL
    // after WORLD must come from reading the data.
    EXPECT_EQ(std::string(buffer, 6), std::string("WORLD\0", 6));
    EXPECT_EQ(show_key, 0);
    EXPECT_EQ(show_len, 1);
    // Nothing is left over: two calls of Read_Line used up the whole fixture.
    EXPECT_EQ(Get_Char(), END_MARK);
}

TEST_F(CommandsTest, FlagsFollowTheParametersRead) {
    Send_Null_Win = 1;
    Load("SYSQ|300|FIFO|\n");
    get_parms(0);
    EXPECT_EQ(Send_Null_Win, 0);
    EXPECT_EQ(Get_Char(), 'S') << "code 0 reads nothing";

    // These codes take no parameters, even though the input offers some. The last one, 114, lies
    // outside the keyword table.
    for (int16_t control : {19, 20, 21, 22, 23, 24, 25, 26, 14 + 100}) {
        Load("Q|S|");
        get_parms(control);
        EXPECT_EQ(show_dq, 0) << control;
        EXPECT_EQ(Char_Count, 0) << control;
    }

    Load("Q|4|S|DATA|");
    get_parms(5);
    EXPECT_EQ(show_key, 0);
    // Code 6 takes one field more than code 5: the key, between the system and the data.
    Load("Q|4|S|K1|DATA|");
    get_parms(6);
    EXPECT_EQ(show_key, 1);
    EXPECT_STREQ(Key_Name, "K1");

    Load("Q|S|100|0|0|0|0|D|");
    get_parms(1);
    EXPECT_EQ(show_keylen, 0);
    // The key length comes last, after the description, so the fields before it stand as they do
    // for code 1.
    Load("Q|S|100|1|0|0|0|D|8|");
    get_parms(2);
    EXPECT_EQ(show_keylen, 1);
    EXPECT_EQ(KeyLength, 8);

    Load("Q|S|-1|1|GE|KEY|");
    get_parms(10);
    EXPECT_EQ(WaitTime, -1);
    EXPECT_EQ(SendId, 1);
    EXPECT_STREQ(Search_Order, "GE");
    EXPECT_STREQ(Key_Name, "KEY");
    // With flags of 0 or 1, a sum of 4 means that all four are set.
    EXPECT_EQ(show_order + show_key + show_wait + show_sendid, 4);

    Load("SYSB|1|");
    get_parms(16);
    EXPECT_STREQ(Sys_Name, "SYSB");
    EXPECT_EQ(Mode, 1u);
    EXPECT_EQ(show_mode, 1);
    EXPECT_EQ(show_dq, 0);

    // No keyword selects code 14, but its parameters are the queue, system and key.
    Load("Q14|S14|K14|");
    get_parms(14);
    EXPECT_STREQ(Key_Name, "K14");
    EXPECT_EQ(show_key, 1);
}

TEST_F(CommandsTest, RunVariationBoxShowsEveryFlagInOrder) {
    Load("Q|S|-1|3|EQ|KEY|");
    get_parms(10);
    BoxRecorder boxes;
    char cmd[] = "QRCVDQKY", id[] = "R1";
    EXPECT_EQ(DisplayParams(10, cmd, id), IDOK);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Test ID : R1  Cmd : QRCVDQKY \nQueue : QSystem : S \n"
                                   "Wait time : -1Send Id : 3Order     : EQ\nKey Name  : KEY");

    // A control line shows only the first line.
    get_parms(20);
    char stop[] = "STOP";
    DisplayParams(20, stop, id);
    // The flags set for code 10 must be gone after get_parms(20), or this box would still show the
    // queue, wait time and key.
    EXPECT_EQ(boxes.boxes[1].text, "Test ID : R1  Cmd : STOP \n");

    // 4000000000 is above 2147483647, the largest signed 32-bit value, so the length has to stay
    // unsigned both when it is read and when it is printed.
    Load("Q|4000000000|S|x|");
    get_parms(7);
    DisplayParams(7, cmd, id);
    // The box takes the command name from the cmd argument, which still holds QRCVDQKY, while the
    // fields shown are those read for code 7.
    EXPECT_EQ(boxes.boxes[2].text,
              "Test ID : R1  Cmd : QRCVDQKY \nQueue : QSystem : S Buffer Length : 4000000000");
}

} // namespace
