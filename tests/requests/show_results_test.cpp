// Show_Results: the text of each result box for real requests, the bounds
// of the texts that may lack a terminator, and the reset afterwards.
#include "tests/requests/request_fixture.h"

#include "requests/requests.h"
#include "resources/ids.h"
#include "state/request_state.h"
#include "zovdq/zovdq.h"

#include <cstring>
#include <sstream>

namespace {

// A final newline adds no extra empty line, and blanks at the end of a line are kept.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The value after "Name = " of a result line.
std::string ValueOf(const std::string &line) {
    // Splits at the first separator, so a value that itself contains " = " stays whole. A line
    // without one gives an empty string.
    size_t eq = line.find(" = ");
    return eq == std::string::npos ? std::string() : line.substr(eq + 3);
}

} // namespace

TEST_F(RequestTest, ReturnCodeOnlyResults) {
    // A sequence of real requests, each showing only its return code.
    const struct {
        WORD code;
        std::function<void()> prepare;
    } steps[] = {
        {1,
         [] {
             strcpy(DQ_Name, "PLAIN");
             MaxLength = 100;
             SendId = 1;
         }},
        {2,
         [] {
             strcpy(DQ_Name, "KEYED");
             // Four matches the length of the keys K001 and K002 used by the later steps.
             KeyLength = 4;
         }},
        {5,
         [] {
             strcpy(DQ_Name, "PLAIN");
             BufLength = 3;
         }},
        {7, [] { BufLength = 3; }},
        {6,
         [] {
             strcpy(DQ_Name, "KEYED");
             strcpy(Key_Name, "K001");
             BufLength = 3;
         }},
        {8, [] { strcpy(Key_Name, "K002"); }},
        {11, [] { strcpy(DQ_Name, "PLAIN"); }},
        {12,
         [] {
             strcpy(DQ_Name, "KEYED");
             strcpy(Search_Order, "GE");
         }},
        {16, [] { Mode = 0; }},
        {3, [] { strcpy(DQ_Name, "PLAIN"); }},
        {4, [] {}},
        {18, [] {}},
    };
    // The order matters because the steps share one request state and one system. A prepare sets
    // only what changes: code 7 still sends to PLAIN, code 8 to KEYED, and code 4 deletes the
    // PLAIN named by the step before it. Code 18 stops the system, so it has to come last.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.code);
        step.prepare();
        win16test::ClearModalLog();
        RunAndShow(step.code);
        EXPECT_EQ(ResultText(), "Return Code = 0");
    }
}

TEST_F(RequestTest, ReceiveShowsTheEntryThenResetsTheReceivedSet) {
    CreateQueue("RCV");
    SendEntry("RCV", "hello");
    PaintBuffer('#');
    ASSERT_EQ(Interactive(9, "DLG_RECEIVE",
                          [&](HWND d) {
                              SetDlgItemText(d, IDC_RECEIVE_QUEUE, "RCV");
                              SetDlgItemText(d, IDC_RECEIVE_SYSTEM, sys.c_str());
                              SetDlgItemText(d, IDC_RECEIVE_SEND_ID, "1");
                              SetDlgItemText(d, IDC_RECEIVE_WAIT, "0");
                              SetDlgItemText(d, IDC_RECEIVE_LENGTH, "100");
                          }),
              1);
    std::string text = ResultText();
    auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 7u) << text;
    EXPECT_EQ(lines[0], "Return Code = 0");
    EXPECT_EQ(lines[1], "Message Length = 5");
    EXPECT_EQ(lines[2].rfind("Job Name = ", 0), 0u);
    EXPECT_EQ(ValueOf(lines[2]).size(), 10u);
    EXPECT_EQ(lines[3].rfind("User Name = ", 0), 0u);
    EXPECT_EQ(ValueOf(lines[3]).size(), 10u);
    EXPECT_EQ(lines[4].rfind("Job Number = ", 0), 0u);
    EXPECT_EQ(ValueOf(lines[4]).size(), 6u);
    EXPECT_EQ(lines[5].rfind("User Profile = ", 0), 0u);
    EXPECT_EQ(ValueOf(lines[5]).size(), 10u);
    // A plain receive: the key is one blank.
    EXPECT_TRUE(text.ends_with("\nFrom Key =  ")) << text;

    // After the box: data intact, the received set blank and its length 0.
    EXPECT_EQ(std::string(Buf, 6), "hello#");
    EXPECT_EQ(*lplRecLength, 0u);
    EXPECT_EQ(std::string(lpachSenderInfo, SENDER_INFO_SIZE), std::string(SENDER_INFO_SIZE, ' '));
    EXPECT_EQ(std::string(lpszRecKey_Name, REC_KEY_SIZE), std::string(REC_KEY_SIZE, ' '));
}

TEST_F(RequestTest, KeyedReceiveShowsTheKeyItFound) {
    CreateKeyedQueue("KQ", 4);
    ASSERT_EQ(ZOVDQ_SENDKEYED(0, "KQ", sys.c_str(), "abc", 3, "K002"), 0);
    strcpy(DQ_Name, "KQ");
    strcpy(Key_Name, "K001");
    // GE accepts an equal or higher key, so searching from K001 finds the entry under K002. The
    // box must show the key found, not the one asked for.
    strcpy(Search_Order, "GE");
    SendId = 0;
    RunAndShow(10);
    std::string text = ResultText();
    auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 7u) << text;
    EXPECT_EQ(lines[1], "Message Length = 3");
    // Only the four key characters are compared; what follows them in the wider key field is
    // merely bounded by the next check.
    EXPECT_EQ(ValueOf(lines[6]).substr(0, 4), "K002");
    EXPECT_LE(ValueOf(lines[6]).size(), (size_t)REC_KEY_SIZE);
}

TEST_F(RequestTest, TextsWithoutTerminatorAreBoundedToTheirField) {
    // A cancel shows the received set as it stands.
    memset(lpszRecKey_Name, 'k', REC_KEY_SIZE);
    // A different letter from the received key's, so taking the wrong field or running on into
    // this one would break the ends_with check below.
    memset(RecKey_Name2, 'Z', REC_KEY_SIZE);
    memset(lpachSenderInfo, 'j', SENDER_INFO_SIZE);
    *lplRecLength = 77;
    // Show_Results picks its layout from wType and reads the globals, so no request has to run
    // here.
    wType = 23;
    DQ_RC = 5;
    Show_Results();
    std::string text = ResultText();
    EXPECT_EQ(Lines(text)[1], "Message Length = 77");
    EXPECT_TRUE(text.ends_with("\nFrom Key = " + std::string(REC_KEY_SIZE, 'k'))) << text;

    win16test::ClearModalLog();
    // The field is filled to its last byte with no NUL, so only a bound at MSGD_SIZE can end the
    // message text.
    memset(msgd, 'm', MSGD_SIZE);
    MsgLength = 152;
    wType = 17;
    DQ_RC = 0;
    Show_Results();
    EXPECT_EQ(ResultText(),
              "Return Code = 0\nMessage Length = 152\nMessage = " + std::string(MSGD_SIZE, 'm'));
}

TEST_F(RequestTest, SenderInformationIsSplitByPosition) {
    // The 36 characters split at offsets 0, 10, 20 and 26. The letter inside 12X456 shows that the
    // job number is copied as text and not converted to a number.
    memcpy(lpachSenderInfo, "ABCD      USER1     12X456PROFILE   ", SENDER_INFO_SIZE);
    MoveSenderInfo();
    EXPECT_STREQ(JobName, "ABCD      ");
    EXPECT_STREQ(UserName, "USER1     ");
    EXPECT_STREQ(JobNum, "12X456");
    EXPECT_STREQ(UserProfile, "PROFILE   ");
    // The lp pointers must refer to the separated fields after the move, and the key pointer to
    // the received key field itself.
    EXPECT_EQ(lpJobName, JobName);
    EXPECT_EQ(lpUserProfile, UserProfile);
    EXPECT_EQ(lpRecKey_Name, lpszRecKey_Name);
    EXPECT_EQ(std::string(SenderInfo, SENDER_INFO_SIZE), "ABCD      USER1     12X456PROFILE   ");
}

TEST_F(RequestTest, QueryShowsTheAttributes) {
    CreateQueue("QRY", 300, 1);
    strcpy(DQ_Name, "QRY");
    RunAndShow(15);
    auto lines = Lines(ResultText());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Return Code = 0");
    EXPECT_EQ(lines[1], "Maximum Length = 300");
    // Only the label is checked here, while the other numeric attributes are compared with their
    // values.
    EXPECT_EQ(lines[2].rfind("Sequence = ", 0), 0u);
    EXPECT_EQ(lines[3], "Force = 0");
    EXPECT_EQ(lines[4], "SendId = 1");
    // Compared as a prefix, because the description may be followed by padding.
    EXPECT_EQ(ValueOf(lines[5]).rfind("test queue", 0), 0u) << lines[5];
    EXPECT_EQ(lines[6], "Key Length = 0");
}

// A failed query leaves the description blank: the box still shows every
// one of its lines, the last one after the blanks included, as the person
// sees them.
TEST_F(RequestTest, FailedQueryBoxShowsEveryLine) {
    strcpy(DQ_Name, "MISSING");
    std::vector<std::string> shown;
    // Replaces the standing observer because the lines have to be read while the box is still
    // open; it must then click OK itself. It refers to the local `shown`, and TearDown removes it
    // before another test can show a box.
    win16test::SetModalObserver([&](const win16test::ModalBox &box) {
        shown = win16test::ShownLines(box.hwnd);
        win16test::ClickButton(box.hwnd, IDOK);
    });
    RunAndShow(15);
    EXPECT_EQ(DQ_RC, ZOVDQ_RC_QUEUE_NOT_FOUND);
    // The description line is expected without trailing blanks, since these are lines as displayed
    // and not the raw box text.
    EXPECT_EQ(shown, (std::vector<std::string>{"Return Code = " + std::to_string(DQ_RC),
                                               "Maximum Length = 0", "Sequence = 0", "Force = 0",
                                               "SendId = 0", "Description =", "Key Length = 0"}));
}

TEST_F(RequestTest, GetMessageAndFunctionalLevel) {
    strcpy(DQ_Name, "MISSING");
    // Called without Show_Results, so the box for code 17 is the only one in the log.
    EXPECT_EQ(Run_Command(3), ZOVDQ_RC_QUEUE_NOT_FOUND); // leaves a message from the host
    RunAndShow(17);
    auto lines = Lines(ResultText());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Return Code = 0");
    EXPECT_EQ(lines[1], "Message Length = " + std::to_string(MsgLength));
    EXPECT_GT(MsgLength, 0);
    EXPECT_EQ(lines[2].rfind("Message = ", 0), 0u);
    // Ties the reported length to the text: the message is shown in full, on one line and without
    // padding.
    EXPECT_EQ(ValueOf(lines[2]).size(), (size_t)MsgLength);

    win16test::ClearModalLog();
    RunAndShow(22);
    EXPECT_EQ(ResultText(),
              "Return Code = 0\nFunctional Level = " + std::to_string(ZOVDQ_FUNCTIONAL_LEVEL));
}

TEST_F(RequestTest, ReceivePreviousRequestShowsTheEntryOfTheRequest) {
    CreateQueue("PRV");
    strcpy(DQ_Name, "PRV");
    SendId = 1;
    // The queue is still empty, yet the request returns 0 at once; it does not wait for an entry.
    RunAndShow(11);
    EXPECT_EQ(ResultText(), "Return Code = 0");
    SendEntry("PRV", "later");

    win16test::ClearModalLog();
    // Code 13 collects the entry that arrived after the request was made.
    RunAndShow(13);
    auto lines = Lines(ResultText());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Return Code = 0");
    EXPECT_EQ(lines[1], "Message Length = 5");
    EXPECT_EQ(std::string(Buf, 5), "later");
    // The box reported 5 before Show_Results reset the length, while the entry's bytes stay in
    // Buf.
    EXPECT_EQ(*lplRecLength, 0u);
}
