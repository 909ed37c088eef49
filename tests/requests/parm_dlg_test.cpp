// The parameter dialogs: captions, hidden controls, reading rules, Cancel.
#include "tests/requests/request_fixture.h"

#include "resources/ids.h"
#include "state/command_table.h"
#include "state/request_state.h"

#include <cstring>
#include <map>

using win16test::IsControlVisible;
using win16test::ModalBox;

namespace {

// Labels and edits of each template, in pairs (label, edit).
const std::vector<std::pair<int16_t, int16_t>> &PairsOf(const std::string &tmpl) {
    // Built once, on the first call, and keyed by template name because several command codes
    // share one template. Each list must follow the order in which the dialog's fields take the
    // focus: the focus test takes the first visible edit of the list as the expected one, so a
    // pair moved up or down here changes what that test demands.
    static const std::map<std::string, std::vector<std::pair<int16_t, int16_t>>> pairs = {
        {"DLG_CREATE",
         {{IDC_CREATE_QUEUE_LABEL, IDC_CREATE_QUEUE},
          {IDC_CREATE_SYSTEM_LABEL, IDC_CREATE_SYSTEM},
          {IDC_CREATE_MAX_LENGTH_LABEL, IDC_CREATE_MAX_LENGTH},
          {IDC_CREATE_SEQUENCE_LABEL, IDC_CREATE_SEQUENCE},
          {IDC_CREATE_FORCE_LABEL, IDC_CREATE_FORCE},
          {IDC_CREATE_AUTHORITY_LABEL, IDC_CREATE_AUTHORITY},
          {IDC_CREATE_SEND_ID_LABEL, IDC_CREATE_SEND_ID},
          {IDC_CREATE_DESCRIPTION_LABEL, IDC_CREATE_DESCRIPTION},
          {IDC_CREATE_KEY_LENGTH_LABEL, IDC_CREATE_KEY_LENGTH}}},
        {"DLG_DQSYS",
         {{IDC_DQSYS_QUEUE_LABEL, IDC_DQSYS_QUEUE}, {IDC_DQSYS_SYSTEM_LABEL, IDC_DQSYS_SYSTEM}}},
        {"DLG_DQPREV",
         {{IDC_DQPREV_QUEUE_LABEL, IDC_DQPREV_QUEUE},
          {IDC_DQPREV_SYSTEM_LABEL, IDC_DQPREV_SYSTEM},
          {IDC_DQPREV_KEY_LABEL, IDC_DQPREV_KEY}}},
        {"DLG_MODE",
         {{IDC_MODE_SYSTEM_LABEL, IDC_MODE_SYSTEM}, {IDC_MODE_MODE_LABEL, IDC_MODE_MODE}}},
        {"DLG_RECEIVE",
         {{IDC_RECEIVE_QUEUE_LABEL, IDC_RECEIVE_QUEUE},
          {IDC_RECEIVE_SYSTEM_LABEL, IDC_RECEIVE_SYSTEM},
          {IDC_RECEIVE_WAIT_LABEL, IDC_RECEIVE_WAIT},
          {IDC_RECEIVE_SEND_ID_LABEL, IDC_RECEIVE_SEND_ID},
          {IDC_RECEIVE_LENGTH_LABEL, IDC_RECEIVE_LENGTH}}},
        {"DLG_RECKEY",
         {{IDC_RECKEY_QUEUE_LABEL, IDC_RECKEY_QUEUE},
          {IDC_RECKEY_SYSTEM_LABEL, IDC_RECKEY_SYSTEM},
          {IDC_RECKEY_WAIT_LABEL, IDC_RECKEY_WAIT},
          {IDC_RECKEY_SEND_ID_LABEL, IDC_RECKEY_SEND_ID},
          {IDC_RECKEY_ORDER_LABEL, IDC_RECKEY_ORDER},
          {IDC_RECKEY_KEY_LABEL, IDC_RECKEY_KEY},
          {IDC_RECKEY_LENGTH_LABEL, IDC_RECKEY_LENGTH}}},
        {"DLG_SEND",
         {{IDC_SEND_QUEUE_LABEL, IDC_SEND_QUEUE},
          {IDC_SEND_SYSTEM_LABEL, IDC_SEND_SYSTEM},
          {IDC_SEND_LENGTH_LABEL, IDC_SEND_LENGTH},
          {IDC_SEND_KEY_LABEL, IDC_SEND_KEY}}},
    };
    // at() throws for a template that has no entry, so a new template without pairs fails its test
    // instead of passing with nothing compared.
    return pairs.at(tmpl);
}

// What one command code expects of its dialog: the caption and at most one label and edit pair
// that is hidden. A code that hid two pairs would need more members here and a wider test of the
// hidden ids.
struct LayoutRow {
    WORD code;
    const char *caption;
    int16_t hiddenLabel; // 0: nothing hidden
    int16_t hiddenEdit;
};

// Rows that share a template differ in their caption and often in the hidden pair: the plain
// create hides the key length, the keyed create hides the sequence. The caption, focus and Cancel
// tests walk through the whole table, so a new row is covered by all three.
const LayoutRow kLayouts[] = {
    {CMD_CREATE, "Create Data Queue", IDC_CREATE_KEY_LENGTH_LABEL, IDC_CREATE_KEY_LENGTH},
    {CMD_CREATE_KEYED, "Create Keyed Data Queue", IDC_CREATE_SEQUENCE_LABEL, IDC_CREATE_SEQUENCE},
    {CMD_CLEAR, "Clear Data Queue", 0, 0},
    {CMD_DELETE, "Delete Data Queue", 0, 0},
    {CMD_SEND, "Send to Data Queue", IDC_SEND_KEY_LABEL, IDC_SEND_KEY},
    {CMD_SEND_KEYED, "Send to Keyed Data Queue", 0, 0},
    {CMD_PUT, "Put to Data Queue", IDC_SEND_KEY_LABEL, IDC_SEND_KEY},
    {CMD_PUT_KEYED, "Put to Keyed Data Queue", 0, 0},
    {CMD_RECEIVE, "Receive from Data Queue", 0, 0},
    {CMD_RECEIVE_KEYED, "Receive from Keyed Data Queue", 0, 0},
    {CMD_RECEIVE_REQUEST, "Receive Request from Data Queue", 0, 0},
    {CMD_RECEIVE_REQUEST_KEYED, "Receive Request from Keyed Data Queue", 0, 0},
    {CMD_RECEIVE_PREVIOUS, "Receive Previous Request", 0, 0},
    {CMD_RECEIVE_PREVIOUS_KEYED, "Receive Previous Request Keyed", 0, 0},
    {CMD_QUERY, "Query Data Queue", 0, 0},
    {CMD_SET_MODE, "Set Conversion Mode", 0, 0},
    {CMD_GET_MESSAGE, "Get Message", IDC_DQSYS_QUEUE_LABEL, IDC_DQSYS_QUEUE},
    {CMD_STOP, "Stop Conversation", IDC_DQSYS_QUEUE_LABEL, IDC_DQSYS_QUEUE},
    {CMD_CANCEL_REQUEST, "Cancel Request", 0, 0},
    {CMD_CANCEL_REQUEST_KEYED, "Cancel Request Keyed", 0, 0},
};

} // namespace

// Opens the dialog of each row and compares every control listed for its template, so a control
// that is wrongly hidden fails as well as one that is wrongly shown.
TEST_F(RequestTest, EachCodeOpensWithItsCaptionAndHiddenControls) {
    for (const LayoutRow &row : kLayouts) {
        SCOPED_TRACE(row.caption);
        const char *tmpl = TemplateOf(row.code);
        std::string caption;
        std::vector<std::pair<int16_t, bool>> visibility;
        // The callback only collects, because the controls can be asked only while the dialog is
        // open. The comparisons come after it has closed.
        RunDialog(
            row.code, tmpl,
            [&](HWND dlg) {
                // The newest entry of the modal log belongs to the dialog that has just opened;
                // entries of earlier rows may stand before it.
                caption = win16test::ModalLog().back().caption;
                for (auto [label, edit] : PairsOf(tmpl)) {
                    visibility.push_back({label, IsControlVisible(dlg, label)});
                    visibility.push_back({edit, IsControlVisible(dlg, edit)});
                }
            },
            IDC_CANCEL);
        EXPECT_EQ(caption, row.caption);
        for (auto [id, visible] : visibility) {
            // A row with 0 and 0 expects every control to be visible, which holds as long as no
            // listed control has the id 0.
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
        // 0 means that no visible edit has been found yet. The two start values differ, so a
        // callback that never ran fails the checks below instead of comparing equal.
        int16_t expected = 0;
        int16_t focused = -1;
        RunDialog(
            row.code, tmpl,
            [&](HWND dlg) {
                // Only the first visible edit is kept. For Get Message the queue edit is hidden,
                // so the expected field is IDC_DQSYS_SYSTEM, the second pair of DLG_DQSYS.
                for (auto [label, edit] : PairsOf(tmpl))
                    if (!expected && IsControlVisible(dlg, edit))
                        expected = edit;
                focused = win16test::FocusedControlId(dlg);
            },
            IDC_CANCEL);
        EXPECT_NE(expected, 0);
        EXPECT_EQ(focused, expected);
    }
}

// The conversion starts at the first character, takes at most ten digits and stops at the first
// other character. A leading blank or sign therefore gives 0. There is no overflow check:
// 9999999999 less twice 4294967296 leaves 1410065407.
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
        // A value that no case expects, so a dialog that left MaxLength untouched cannot pass, not
        // even in the cases that expect 0.
        MaxLength = 4242;
        ASSERT_EQ(RunDialog(1, "DLG_CREATE",
                            [&](HWND d) { SetDlgItemText(d, IDC_CREATE_MAX_LENGTH, c.text); }),
                  1);
        EXPECT_EQ(MaxLength, c.value);
    }
}

// Unlike the maximum length, the wait time may start with blanks and a minus sign, but they count
// towards the ten positions that are read. In "-2147483648" the sign takes one position, so nine
// digits remain and the last 8 is lost: -214748364. A plus sign is not accepted and ends the
// conversion at 0.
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
        ASSERT_EQ(RunDialog(9, "DLG_RECEIVE",
                            [&](HWND d) { SetDlgItemText(d, IDC_RECEIVE_WAIT, c.text); }),
                  1);
        EXPECT_EQ(WaitTime, c.value);
        // The flag is checked apart from the value because "- 5" gives 0 and still sets it. The
        // empty text comes next and expects 0, so the flag must not carry over from one dialog to
        // the next.
        EXPECT_EQ(nNegativeFlag, c.negative);
    }
}

TEST_F(RequestTest, CreateReadsEveryFieldAndHiddenOnesAsTheCodeSays) {
    // The dialog below is given the key length 12 in its hidden edit. If 77 is still there
    // afterwards, code 1 did not read that edit.
    KeyLength = 77;
    auto fill = [](HWND d) {
        SetDlgItemText(d, IDC_CREATE_QUEUE, "ORDERS");
        SetDlgItemText(d, IDC_CREATE_SYSTEM, "SYSA");
        SetDlgItemText(d, IDC_CREATE_MAX_LENGTH, "256");
        SetDlgItemText(d, IDC_CREATE_SEQUENCE, "-5");
        SetDlgItemText(d, IDC_CREATE_FORCE, "1");
        SetDlgItemText(d, IDC_CREATE_AUTHORITY, "2");
        SetDlgItemText(d, IDC_CREATE_SEND_ID, "abc"); // not a number: 0, no message
        SetDlgItemText(d, IDC_CREATE_DESCRIPTION, "Orders in");
        SetDlgItemText(d, IDC_CREATE_KEY_LENGTH, "12");
        CheckDlgButton(d, IDC_CREATE_NULL_WINDOW, BST_CHECKED);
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
                            SetDlgItemText(d, IDC_CREATE_QUEUE, "KEYED");
                            SetDlgItemText(d, IDC_CREATE_KEY_LENGTH, "12");
                        }),
              1);
    // The first dialog left Sequence at -5, so 0 shows that code 2 overwrote it from the empty
    // hidden edit. Hidden fields are thus not skipped as a rule; it depends on the code.
    EXPECT_EQ(Sequence, 0);
    EXPECT_EQ(KeyLength, 12);
    // The box was checked in the first dialog and is left alone in this one, so the flag has to be
    // stored on every OK and not only when the box is checked.
    EXPECT_EQ(Send_Null_Win, 0);
    EXPECT_EQ(wType, 2);
}

// Texts that are too long are cut without refusing the dialog, which still returns 1. The limits
// are 39 characters for the queue, 19 for the system, 299 for the key and 2 for the search order,
// so "GEX" becomes "GE".
TEST_F(RequestTest, TextsAreCutToTheirFields) {
    std::string longName(60, 'Q'), longSys(30, 'S'), longKey(400, 'k');
    ASSERT_EQ(RunDialog(12, "DLG_RECKEY",
                        [&](HWND d) {
                            SetDlgItemText(d, IDC_RECKEY_QUEUE, longName.c_str());
                            SetDlgItemText(d, IDC_RECKEY_SYSTEM, longSys.c_str());
                            SetDlgItemText(d, IDC_RECKEY_KEY, longKey.c_str());
                            SetDlgItemText(d, IDC_RECKEY_ORDER, "GEX");
                            SetDlgItemText(d, IDC_RECKEY_SEND_ID, "1");
                            SetDlgItemText(d, IDC_RECKEY_WAIT, "30");
                            SetDlgItemText(d, IDC_RECKEY_LENGTH, "100");
                        }),
              1);
    // Building a string from each field also checks that the cut text is terminated exactly at its
    // limit.
    EXPECT_EQ(std::string(DQ_Name), std::string(39, 'Q'));
    EXPECT_EQ(std::string(Sys_Name), std::string(19, 'S'));
    EXPECT_EQ(std::string(Key_Name), std::string(299, 'k'));
    EXPECT_STREQ(Search_Order, "GE");
    EXPECT_EQ(SendId, 1);
    EXPECT_EQ(WaitTime, 30);
    EXPECT_EQ(RcvBufLength, 100u);
}

// The queue edit is hidden for both codes but can still be filled, so "IGNORED" is there to be
// read. DQ_Name must keep its old value all the same.
TEST_F(RequestTest, GetMessageAndStopLeaveTheQueueNameAlone) {
    strcpy(DQ_Name, "KEEPME");
    for (WORD code : {17, 18}) {
        ASSERT_EQ(RunDialog(code, "DLG_DQSYS",
                            [](HWND d) {
                                SetDlgItemText(d, IDC_DQSYS_QUEUE, "IGNORED");
                                SetDlgItemText(d, IDC_DQSYS_SYSTEM, "SYSB");
                            }),
                  1);
        EXPECT_STREQ(DQ_Name, "KEEPME");
        EXPECT_STREQ(Sys_Name, "SYSB");
    }
}

TEST_F(RequestTest, ModeAndPreviousDialogsStoreTheirFields) {
    ASSERT_EQ(RunDialog(16, "DLG_MODE",
                        [](HWND d) {
                            SetDlgItemText(d, IDC_MODE_SYSTEM, "SYSM");
                            SetDlgItemText(d, IDC_MODE_MODE, "1");
                            CheckDlgButton(d, IDC_MODE_NULL_WINDOW, BST_CHECKED);
                        }),
              1);
    EXPECT_STREQ(Sys_Name, "SYSM");
    EXPECT_EQ(Mode, 1u);
    EXPECT_EQ(Send_Null_Win, 1);

    ASSERT_EQ(RunDialog(24, "DLG_DQPREV",
                        [](HWND d) {
                            SetDlgItemText(d, IDC_DQPREV_QUEUE, "PREVQ");
                            SetDlgItemText(d, IDC_DQPREV_SYSTEM, "SYSP");
                            SetDlgItemText(d, IDC_DQPREV_KEY, "K001");
                        }),
              1);
    EXPECT_STREQ(DQ_Name, "PREVQ");
    EXPECT_STREQ(Sys_Name, "SYSP");
    EXPECT_STREQ(Key_Name, "K001");
    // The mode dialog above left the flag at 1, so this shows that the second dialog resets it.
    EXPECT_EQ(Send_Null_Win, 0);
}

TEST_F(RequestTest, CancelInAnyDialogRunsNothingAndShowsNothing) {
    for (const LayoutRow &row : kLayouts) {
        SCOPED_TRACE(row.caption);
        strcpy(DQ_Name, "BEFORE");
        // Cleared for each row, so that the check for message boxes at the end sees only what this
        // row caused.
        win16test::ClearModalLog();
        int16_t result = Interactive(
            row.code, TemplateOf(row.code),
            [](HWND d) {
                // The queue edits of all templates are tried on every dialog, which spares a
                // lookup by template. DLG_MODE has no queue field, so for that row the system name
                // and the absence of message boxes are what count.
                const int16_t queueEdits[] = {IDC_CREATE_QUEUE,  IDC_DQSYS_QUEUE,
                                              IDC_DQPREV_QUEUE,  IDC_SEND_QUEUE,
                                              IDC_RECEIVE_QUEUE, IDC_RECKEY_QUEUE};
                for (int16_t id : queueEdits)
                    SetDlgItemText(d, id, "AFTER");
            },
            IDC_CANCEL);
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
            // Has to be read here, before the dialog is closed by IDC_CANCEL; that button, not
            // Escape, gives the result 0.
            openAfterEscape = IsWindowVisible(d);
        },
        IDC_CANCEL);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(result, 0);

    // DialogBox takes no command code, so wType must be set before the call. It is called directly
    // here so that no button is pressed by the helper and Enter alone has to end the dialog with
    // 1.
    wType = 3;
    win16test::SetModalObserver([](const ModalBox &box) {
        SetDlgItemText(box.hwnd, IDC_DQSYS_QUEUE, "ENTERQ");
        win16test::PressKey(box.hwnd, VK_RETURN);
    });
    EXPECT_EQ(DialogBox(inst, "DLG_DQSYS", hWnd1, ParmDlgProc), 1);
    EXPECT_STREQ(DQ_Name, "ENTERQ");
}

// Code 19 has its own template and is missing from kLayouts and PairsOf, so its caption is checked
// here. The size goes to buf_size.
TEST_F(RequestTest, AdjustCodeIsHandledByTheBufferDialog) {
    std::string caption;
    ASSERT_EQ(RunDialog(19, "DLG_ADJUST",
                        [&](HWND d) {
                            caption = win16test::ModalLog().back().caption;
                            SetDlgItemText(d, IDC_ADJUST_SIZE, "1024");
                        }),
              1);
    EXPECT_EQ(caption, "Adjust Buffer Size");
    EXPECT_EQ(buf_size, 1024);
}
