// The parameter dialogs: captions, hidden controls, reading rules, Cancel.
#include "tests/requests/request_fixture.h"

#include "state/request_state.h"

#include <cstring>
#include <map>

using win16test::IsControlVisible;
using win16test::ModalBox;

namespace {

// Labels and edits of each template, in pairs (label, edit).
const std::vector<std::pair<int16_t, int16_t>> &PairsOf(const std::string &tmpl) {
    static const std::map<std::string, std::vector<std::pair<int16_t, int16_t>>> pairs = {
        {"DLG_CREATE",
         {{200, 100},
          {201, 101},
          {202, 102},
          {203, 103},
          {204, 104},
          {206, 106},
          {205, 105},
          {207, 107},
          {208, 108}}},
        {"DLG_DQSYS", {{209, 110}, {210, 111}}},
        {"DLG_DQPREV", {{229, 116}, {230, 117}, {240, 119}}},
        {"DLG_MODE", {{228, 115}, {211, 113}}},
        {"DLG_RECEIVE", {{217, 134}, {218, 135}, {219, 136}, {220, 137}, {221, 149}}},
        {"DLG_RECKEY",
         {{221, 139}, {222, 140}, {223, 141}, {224, 142}, {225, 143}, {226, 144}, {227, 150}}},
        {"DLG_SEND", {{212, 125}, {213, 126}, {214, 127}, {216, 132}}},
    };
    return pairs.at(tmpl);
}

struct LayoutRow {
    WORD code;
    const char *caption;
    int16_t hiddenLabel; // 0: nothing hidden
    int16_t hiddenEdit;
};

const LayoutRow kLayouts[] = {
    {1, "Create Data Queue", 208, 108},
    {2, "Create Keyed Data Queue", 203, 103},
    {3, "Clear Data Queue", 0, 0},
    {4, "Delete Data Queue", 0, 0},
    {5, "Send to Data Queue", 216, 132},
    {6, "Send to Keyed Data Queue", 0, 0},
    {7, "Put to Data Queue", 216, 132},
    {8, "Put to Keyed Data Queue", 0, 0},
    {9, "Receive from Data Queue", 0, 0},
    {10, "Receive from Keyed Data Queue", 0, 0},
    {11, "Receive Request from Data Queue", 0, 0},
    {12, "Receive Request from Keyed Data Queue", 0, 0},
    {13, "Receive Previous Request", 0, 0},
    {14, "Receive Previous Request Keyed", 0, 0},
    {15, "Query Data Queue", 0, 0},
    {16, "Set Conversion Mode", 0, 0},
    {17, "Get Message", 209, 110},
    {18, "Stop Conversation", 209, 110},
    {23, "Cancel Request", 0, 0},
    {24, "Cancel Request Keyed", 0, 0},
};

} // namespace

TEST_F(RequestTest, EachCodeOpensWithItsCaptionAndHiddenControls) {
    for (const LayoutRow &row : kLayouts) {
        SCOPED_TRACE(row.caption);
        const char *tmpl = TemplateOf(row.code);
        std::string caption;
        std::vector<std::pair<int16_t, bool>> visibility;
        RunDialog(
            row.code, tmpl,
            [&](HWND dlg) {
                caption = win16test::ModalLog().back().caption;
                for (auto [label, edit] : PairsOf(tmpl)) {
                    visibility.push_back({label, IsControlVisible(dlg, label)});
                    visibility.push_back({edit, IsControlVisible(dlg, edit)});
                }
            },
            121);
        EXPECT_EQ(caption, row.caption);
        for (auto [id, visible] : visibility) {
            bool hidden = id == row.hiddenLabel || id == row.hiddenEdit;
            EXPECT_EQ(visible, !hidden) << "control " << id;
        }
    }
}

// The focus goes to the first field the dialog still shows once its
// procedure has hidden what the code does not use (Get Message and Stop
// Conversation hide the queue name, their first field).
TEST_F(RequestTest, EachDialogOpensWithTheFocusOnItsFirstShownField) {
    for (const LayoutRow &row : kLayouts) {
        SCOPED_TRACE(row.caption);
        const char *tmpl = TemplateOf(row.code);
        int16_t expected = 0;
        int16_t focused = -1;
        RunDialog(
            row.code, tmpl,
            [&](HWND dlg) {
                for (auto [label, edit] : PairsOf(tmpl))
                    if (!expected && IsControlVisible(dlg, edit))
                        expected = edit;
                focused = win16test::FocusedControlId(dlg);
            },
            121);
        EXPECT_NE(expected, 0);
        EXPECT_EQ(focused, expected);
    }
}

TEST_F(RequestTest, UnsignedDecimalConversionOfMaximumLength) {
    const struct {
        const char *text;
        DWORD value;
    } cases[] = {
        {"123abc", 123},
        {" 123", 0},
        {"12345678901", 1234567890u}, // only the first ten digits
        {"9999999999", 1410065407u},  // ten nines, modulo 2^32
        {"4294967295", 4294967295u},
        {"-1", 0},
        {"+5", 0},
        {"", 0},
        {"0007", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        MaxLength = 4242;
        ASSERT_EQ(RunDialog(1, "DLG_CREATE", [&](HWND d) { SetDlgItemText(d, 102, c.text); }), 1);
        EXPECT_EQ(MaxLength, c.value);
    }
}

TEST_F(RequestTest, SignedDecimalConversionOfWaitTime) {
    const struct {
        const char *text;
        int32_t value;
        int16_t negative;
    } cases[] = {
        {"-1", -1, 1},
        {"  5", 5, 0},
        {"- 5", 0, 1},
        {"", 0, 0},
        {"    ", 0, 0},
        {"+5", 0, 0},
        {"  -123", -123, 1},
        {"12345678901", 1234567890, 0},
        {"        -12", -1, 1}, // blanks and sign use up positions: one digit is left
        {"         5", 5, 0},   // the digit stands at position 9
        {"          5", 0, 0},  // position 10 ends the conversion
        {"-2147483648", -214748364, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        WaitTime = 4242;
        ASSERT_EQ(RunDialog(9, "DLG_RECEIVE", [&](HWND d) { SetDlgItemText(d, 136, c.text); }), 1);
        EXPECT_EQ(WaitTime, c.value);
        EXPECT_EQ(nNegativeFlag, c.negative);
    }
}

TEST_F(RequestTest, CreateReadsEveryFieldAndHiddenOnesAsTheCodeSays) {
    KeyLength = 77;
    auto fill = [](HWND d) {
        SetDlgItemText(d, 100, "ORDERS");
        SetDlgItemText(d, 101, "SYSA");
        SetDlgItemText(d, 102, "256");
        SetDlgItemText(d, 103, "-5");
        SetDlgItemText(d, 104, "1");
        SetDlgItemText(d, 106, "2");
        SetDlgItemText(d, 105, "abc"); // not a number: 0, no message
        SetDlgItemText(d, 107, "Orders in");
        SetDlgItemText(d, 108, "12");
        CheckDlgButton(d, 109, BST_CHECKED);
    };
    ASSERT_EQ(RunDialog(1, "DLG_CREATE", fill), 1);
    EXPECT_STREQ(DQ_Name, "ORDERS");
    EXPECT_STREQ(Sys_Name, "SYSA");
    EXPECT_EQ(MaxLength, 256u);
    EXPECT_EQ(Sequence, -5);
    EXPECT_EQ(Force, 1);
    EXPECT_EQ(Authority, 2);
    EXPECT_EQ(SendId, 0);
    EXPECT_STREQ(Description, "Orders in");
    EXPECT_EQ(KeyLength, 77); // code 1 does not read the key length
    EXPECT_EQ(Send_Null_Win, 1);

    // Code 2: the hidden sequence edit is read all the same and is empty.
    ASSERT_EQ(RunDialog(2, "DLG_CREATE",
                        [](HWND d) {
                            SetDlgItemText(d, 100, "KEYED");
                            SetDlgItemText(d, 108, "12");
                        }),
              1);
    EXPECT_EQ(Sequence, 0);
    EXPECT_EQ(KeyLength, 12);
    EXPECT_EQ(Send_Null_Win, 0);
    EXPECT_EQ(wType, 2);
}

TEST_F(RequestTest, TextsAreCutToTheirFields) {
    std::string longName(60, 'Q'), longSys(30, 'S'), longKey(400, 'k');
    ASSERT_EQ(RunDialog(12, "DLG_RECKEY",
                        [&](HWND d) {
                            SetDlgItemText(d, 139, longName.c_str());
                            SetDlgItemText(d, 140, longSys.c_str());
                            SetDlgItemText(d, 144, longKey.c_str());
                            SetDlgItemText(d, 143, "GEX");
                            SetDlgItemText(d, 142, "1");
                            SetDlgItemText(d, 141, "30");
                            SetDlgItemText(d, 150, "100");
                        }),
              1);
    EXPECT_EQ(std::string(DQ_Name), std::string(39, 'Q'));
    EXPECT_EQ(std::string(Sys_Name), std::string(19, 'S'));
    EXPECT_EQ(std::string(Key_Name), std::string(299, 'k'));
    EXPECT_STREQ(Search_Order, "GE");
    EXPECT_EQ(SendId, 1);
    EXPECT_EQ(WaitTime, 30);
    EXPECT_EQ(RcvBufLength, 100u);
}

TEST_F(RequestTest, GetMessageAndStopLeaveTheQueueNameAlone) {
    strcpy(DQ_Name, "KEEPME");
    for (WORD code : {17, 18}) {
        ASSERT_EQ(RunDialog(code, "DLG_DQSYS",
                            [](HWND d) {
                                SetDlgItemText(d, 110, "IGNORED");
                                SetDlgItemText(d, 111, "SYSB");
                            }),
                  1);
        EXPECT_STREQ(DQ_Name, "KEEPME");
        EXPECT_STREQ(Sys_Name, "SYSB");
    }
}

TEST_F(RequestTest, ModeAndPreviousDialogsStoreTheirFields) {
    ASSERT_EQ(RunDialog(16, "DLG_MODE",
                        [](HWND d) {
                            SetDlgItemText(d, 115, "SYSM");
                            SetDlgItemText(d, 113, "1");
                            CheckDlgButton(d, 114, BST_CHECKED);
                        }),
              1);
    EXPECT_STREQ(Sys_Name, "SYSM");
    EXPECT_EQ(Mode, 1u);
    EXPECT_EQ(Send_Null_Win, 1);

    ASSERT_EQ(RunDialog(24, "DLG_DQPREV",
                        [](HWND d) {
                            SetDlgItemText(d, 116, "PREVQ");
                            SetDlgItemText(d, 117, "SYSP");
                            SetDlgItemText(d, 119, "K001");
                        }),
              1);
    EXPECT_STREQ(DQ_Name, "PREVQ");
    EXPECT_STREQ(Sys_Name, "SYSP");
    EXPECT_STREQ(Key_Name, "K001");
    EXPECT_EQ(Send_Null_Win, 0);
}

TEST_F(RequestTest, CancelInAnyDialogRunsNothingAndShowsNothing) {
    for (const LayoutRow &row : kLayouts) {
        SCOPED_TRACE(row.caption);
        strcpy(DQ_Name, "BEFORE");
        win16test::ClearModalLog();
        int16_t result = Interactive(
            row.code, TemplateOf(row.code),
            [](HWND d) {
                for (int16_t id : {100, 110, 116, 125, 134, 139})
                    SetDlgItemText(d, id, "AFTER");
            },
            121);
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(DQ_Name, "BEFORE");
        EXPECT_STREQ(Sys_Name, sys.c_str());
        EXPECT_TRUE(MessageBoxes().empty());
    }
}

TEST_F(RequestTest, EscapeLeavesTheDialogOpenAndEnterActsAsOk) {
    bool openAfterEscape = false;
    int16_t result = RunDialog(
        3, "DLG_DQSYS",
        [&](HWND d) {
            win16test::PressKey(d, VK_ESCAPE);
            openAfterEscape = IsWindowVisible(d);
        },
        121);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(result, 0);

    wType = 3;
    win16test::SetModalObserver([](const ModalBox &box) {
        SetDlgItemText(box.hwnd, 110, "ENTERQ");
        win16test::PressKey(box.hwnd, VK_RETURN);
    });
    EXPECT_EQ(DialogBox(inst, "DLG_DQSYS", hWnd1, ParmDlgProc), 1);
    EXPECT_STREQ(DQ_Name, "ENTERQ");
}

TEST_F(RequestTest, AdjustCodeIsHandledByTheBufferDialog) {
    std::string caption;
    ASSERT_EQ(RunDialog(19, "DLG_ADJUST",
                        [&](HWND d) {
                            caption = win16test::ModalLog().back().caption;
                            SetDlgItemText(d, 146, "1024");
                        }),
              1);
    EXPECT_EQ(caption, "Adjust Buffer Size");
    EXPECT_EQ(buf_size, 1024);
}
