// The send-data fill of the send and put dialogs, and what is then sent.
#include "tests/requests/request_fixture.h"

#include "buffers/buffers.h"
#include "resources/ids.h"
#include "state/request_state.h"
#include "zovdq/zovdq.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// Fills DLG_SEND for queue Q of the test's system with a buffer length,
// one of the data buttons (0 for none) and the text of IDC_SEND_FILL_TEXT.
std::function<void(HWND)> SendFill(const std::string &sys, const char *length, int16_t button,
                                   const std::string &text) {
    return [=](HWND d) {
        SetDlgItemText(d, IDC_SEND_QUEUE, "Q");
        SetDlgItemText(d, IDC_SEND_SYSTEM, sys.c_str());
        SetDlgItemText(d, IDC_SEND_LENGTH, length);
        if (button)
            CheckDlgButton(d, button, BST_CHECKED);
        SetDlgItemText(d, IDC_SEND_FILL_TEXT, text.c_str());
    };
}

} // namespace

class SendFillTest : public RequestTest {
  protected:
    void SetUp() override {
        RequestTest::SetUp();
        CreateQueue("Q", 2000);
        PaintBuffer('#');
    }
    // The next entry of queue Q, taken with the library.
    std::string NextEntry() {
        std::string data(4096, '\0');
        uint32_t length = (uint32_t)data.size();
        char sender[36];
        EXPECT_EQ(ZOVDQ_RECEIVE(0, "Q", sys.c_str(), 0, 0, data.data(), &length, sender), 0);
        data.resize(length);
        return data;
    }
    std::string BufferBytes(size_t n) const { return std::string(Buf, n); }
    std::string WriteFile(const std::string &name, const std::string &content) {
        std::string path = dataDir.File(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
};

TEST_F(SendFillTest, ManualTextIsWrittenWithItsNulAndBufferLengthIsSent) {
    ASSERT_EQ(Interactive(5, "DLG_SEND", SendFill(sys, "10", IDC_SEND_MANUAL, "ABC")), 1);
    EXPECT_EQ(BufferBytes(12), std::string("ABC\0########", 12));
    EXPECT_EQ(Manual_Fill, 1);
    EXPECT_EQ(Repeat_Fill, 0);
    EXPECT_EQ(Input_Fill, 0);
    EXPECT_EQ(BufLength, 10u);
    EXPECT_EQ(ResultText(), "Return Code = 0");
    EXPECT_EQ(NextEntry(), std::string("ABC\0######", 10));
}

TEST_F(SendFillTest, ManualTextLongerThanTheBufferKeepsItsLastByteForTheNul) {
    std::string text(600, 'm');
    ASSERT_EQ(RunDialog(5, "DLG_SEND", SendFill(sys, "512", IDC_SEND_MANUAL, text)), 1);
    EXPECT_EQ(BufferBytes(buf_size), std::string(buf_size - 1, 'm') + '\0');
}

// The edit field takes as much as the fill reads: 32,766 characters and the
// NUL, the most the dialog manager hands out.
TEST_F(SendFillTest, ManualTextInALargeBufferHoldsUpTo32766Characters) {
    buf_size = 40000;
    ASSERT_TRUE(adjust_buf());
    PaintBuffer('#');
    int16_t held = 0;
    auto fill = SendFill(sys, "40000", IDC_SEND_MANUAL, std::string(33000, 'm'));
    ASSERT_EQ(RunDialog(5, "DLG_SEND",
                        [&](HWND d) {
                            fill(d);
                            held = (int16_t)GetWindowTextLength(GetDlgItem(d, IDC_SEND_FILL_TEXT));
                        }),
              1);
    EXPECT_EQ(held, 32766);
    const std::string bytes = BufferBytes(32768);
    EXPECT_EQ(bytes.find_first_not_of('m'), 32766u);
    EXPECT_EQ(bytes.substr(32766), std::string("\0#", 2));
}

TEST_F(SendFillTest, RepeatCharacter) {
    const struct {
        const char *length;
        const char *text;
        size_t written;
        char c;
    } cases[] = {
        {"5", "xyz", 5, 'x'},    // only the first character
        {"4", "", 4, '\0'},      // an empty edit repeats 0
        {"0", "r", 0, 'r'},      // nothing is written
        {"1000", "w", 512, 'w'}, // never more than the buffer
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.length) + " '" + c.text + "'");
        PaintBuffer('#');
        ASSERT_EQ(RunDialog(7, "DLG_SEND", SendFill(sys, c.length, IDC_SEND_REPEAT, c.text)), 1);
        EXPECT_EQ(Repeat_Fill, 1);
        std::string expected = std::string(c.written, c.c) + std::string(buf_size - c.written, '#');
        EXPECT_EQ(BufferBytes(buf_size), expected);
    }
}

TEST_F(SendFillTest, LengthAboveTheBufferSendsTheWholeBufferAndKeepsTheEnteredValue) {
    ASSERT_EQ(Interactive(5, "DLG_SEND", SendFill(sys, "1000", IDC_SEND_REPEAT, "z")), 1);
    EXPECT_EQ(ResultText(), "Return Code = 0");
    EXPECT_EQ(BufLength, 1000u);
    EXPECT_EQ(NextEntry(), std::string(512, 'z'));
}

TEST_F(SendFillTest, ShortInputFileFillsItsBytesAndTheLengthIsSent) {
    std::string path = WriteFile("five.bin", "12345");
    ASSERT_EQ(Interactive(5, "DLG_SEND", SendFill(sys, "8", IDC_SEND_INPUT_FILE, path)), 1);
    EXPECT_EQ(Input_Fill, 1);
    EXPECT_EQ(BufferBytes(10), "12345#####");
    EXPECT_EQ(ResultText(), "Return Code = 0");
    EXPECT_EQ(NextEntry(), "12345###");
}

TEST_F(SendFillTest, LongInputFileReadsAtMostTheBuffer) {
    std::string content;
    for (int i = 0; i < 700; ++i)
        content += (char)('a' + i % 26);
    std::string path = WriteFile("long.bin", content);
    ASSERT_EQ(RunDialog(5, "DLG_SEND", SendFill(sys, "900", IDC_SEND_INPUT_FILE, path)), 1);
    EXPECT_EQ(BufferBytes(buf_size), content.substr(0, buf_size));
}

TEST_F(SendFillTest, MissingInputFileShowsOpenErrorAndRunsNoRequest) {
    strcpy(Key_Name, "OLDKEY");
    std::string path = dataDir.File("no-such-file");
    auto fill = [&](HWND d) {
        SendFill(sys, "8", IDC_SEND_INPUT_FILE, path)(d);
        SetDlgItemText(d, IDC_SEND_KEY, "NEWKEY");
        CheckDlgButton(d, IDC_SEND_NULL_WINDOW, BST_CHECKED);
    };
    EXPECT_EQ(Interactive(6, "DLG_SEND", fill), 0);

    auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "File processing error.");
    EXPECT_EQ(boxes[0].caption, "OPEN");
    EXPECT_EQ(boxes[0].style & 0xF0, (UINT)MB_ICONERROR);
    EXPECT_EQ(boxes[0].owner, hWnd1);
    // Read before the fill: kept. After it: not read.
    EXPECT_STREQ(DQ_Name, "Q");
    EXPECT_EQ(BufLength, 8u);
    EXPECT_STREQ(Key_Name, "OLDKEY");
    EXPECT_EQ(Send_Null_Win, 0);
    EXPECT_EQ(BufferBytes(buf_size), std::string(buf_size, '#'));

    EXPECT_TRUE(QueueEmpty("Q")); // nothing was sent
}

TEST_F(SendFillTest, CurrentBufferOrNoButtonSendsTheBufferAsItStands) {
    for (int16_t button : {(int16_t)IDC_SEND_CURRENT_BUFFER, (int16_t)0}) {
        SCOPED_TRACE(button);
        ASSERT_EQ(RunDialog(8, "DLG_SEND",
                            [&](HWND d) {
                                SendFill(sys, "6", button, "ignored text")(d);
                                SetDlgItemText(d, IDC_SEND_KEY, "K1");
                            }),
                  1);
        EXPECT_EQ(BufferBytes(buf_size), std::string(buf_size, '#'));
        EXPECT_EQ(Manual_Fill + Repeat_Fill + Input_Fill, 0);
        EXPECT_STREQ(Key_Name, "K1");
    }
}

TEST_F(RequestTest, BufferWithoutABlockIsNeitherWrittenNorRead) {
    win16test::FailNextAllocations(5);
    alloc_bufs(); // every block fails: size 0, no address
    ASSERT_EQ(Buf, nullptr);
    ASSERT_EQ(buf_size, 0);
    CreateQueue("Q", 100);
    std::string path = dataDir.File("data.bin");
    { std::ofstream(path, std::ios::binary) << "12345"; }

    for (int16_t button :
         {(int16_t)IDC_SEND_MANUAL, (int16_t)IDC_SEND_REPEAT, (int16_t)IDC_SEND_INPUT_FILE}) {
        SCOPED_TRACE(button);
        win16test::ClearModalLog();
        ASSERT_EQ(Interactive(5, "DLG_SEND", SendFill(sys, "8", button, path)), 1);
        EXPECT_EQ(ResultText(), "Return Code = 0"); // an empty entry
    }
    win16test::ClearModalLog();
    strcpy(DQ_Name, "Q");
    RunAndShow(9);
    // One of the empty entries, into no room at all.
    EXPECT_EQ(ResultText().rfind("Return Code = 0\nMessage Length = 0\n", 0), 0u);
}
