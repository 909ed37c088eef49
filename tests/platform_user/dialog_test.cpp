// dialog_test.cpp: modal dialogs from templates and their controls.
#include "test_program.h"

#include <QApplication>

#include <functional>
#include <string>
#include <vector>

namespace testprog {
namespace {

using namespace win16test;

// Each test opens the ALLCTL dialog modally and drives it from inside. Run sets a modal observer
// and calls DialogBox, which blocks in its nested loop; the observer then runs the test's lambda
// with the dialog's handle. The lambda, or a callback it posts, has to press kOk or kCancel, or
// DialogBox would not return. Results are read in two places: inside the lambda while the controls
// exist, and after Run from ModalLog() and DialogCommands().
class Dialogs : public LayerTest {
  protected:
    // Opens "ALLCTL" owned by the main window; `act` runs once it is open.
    int16_t Run(std::function<void(HWND)> act) {
        // Stored in the member before the dialog opens, because the observer reads it through
        // `this`.
        owner = MakeMainWindow();
        SetModalObserver([this, act](const ModalBox &box) {
            dlg = box.hwnd;
            // Sampled before `act`, which may end the dialog and so enable the owner again.
            ownerEnabledWhileOpen = IsWindowEnabled(owner);
            act(box.hwnd);
        });
        // Returns the value the dialog ended with: 1 after kOk, 0 after kCancel.
        return DialogBox(inst, "ALLCTL", owner, TestDlgProc);
    }
    HWND owner = 0, dlg = 0;
    // Starts true, so a check for false also fails when the observer did not run.
    bool ownerEnabledWhileOpen = true;
};

TEST_F(Dialogs, OkEndsWithItsValueAndOwnerIsDisabledMeanwhile) {
    // The handle is fetched while the dialog is open and kept for comparing with the logged lParam
    // afterwards.
    HWND okButton = 0;
    int16_t r = Run([&](HWND d) {
        okButton = GetDlgItem(d, kOk);
        ClickButton(d, kOk);
    });
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(ownerEnabledWhileOpen);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(dlg));
    ASSERT_EQ(ModalLog().size(), 1u);
    EXPECT_EQ(ModalLog()[0].templateName, "ALLCTL");
    EXPECT_EQ(ModalLog()[0].caption, "All");
    EXPECT_EQ(ModalLog()[0].owner, owner);
    ASSERT_EQ(DialogCommands().size(), 1u);
    // A 16-bit WM_COMMAND packs lParam: the notification code in the high word, the control's
    // handle in the low word.
    EXPECT_EQ(HIWORD(DialogCommands()[0].lParam), BN_CLICKED);
    EXPECT_EQ(LOWORD(DialogCommands()[0].lParam), okButton);
}

TEST_F(Dialogs, EnterPressesDefaultButtonFromAnEditField) {
    int16_t r = Run([](HWND d) {
        // The focus is set explicitly, so the result does not rest on where the dialog puts it at
        // first. The edit field is no button, so the kOk command must come from the dialog's
        // default button.
        SetFocus(GetDlgItem(d, kEditScroll));
        PressKey(d, VK_RETURN);
    });
    EXPECT_EQ(r, 1);
    ASSERT_EQ(DialogCommands().size(), 1u);
    EXPECT_EQ(DialogCommands()[0].wParam, kOk);
}

// Escape and the system menu's close both become a WM_COMMAND with IDCANCEL, which does not end
// this dialog; the button kCancel, another id, does.
TEST_F(Dialogs, EscapeAndCloseSendCancelCommandAndStayOpen) {
    bool openAfter = false;
    int16_t r = Run([&](HWND d) {
        PressKey(d, VK_ESCAPE);
        CloseFromSystemMenu(d);
        // The close arrives as a message; let the nested loop handle it.
        PostCallback([&, d] {
            // Without this the check below could run before the close was handled, and would prove
            // nothing.
            ProcessPending();
            openAfter = IsWindow(d) && IsWindowVisible(d);
            ClickButton(d, kCancel);
        });
    });
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(openAfter);
    // One command for each action, in order: Escape, close, then the button that ends the dialog
    // with 0.
    ASSERT_EQ(DialogCommands().size(), 3u);
    EXPECT_EQ(DialogCommands()[0].wParam, IDCANCEL);
    EXPECT_EQ(DialogCommands()[1].wParam, IDCANCEL);
    EXPECT_EQ(DialogCommands()[2].wParam, kCancel);
}

// While a dialog is open its owner takes no close (the title bar's, or a
// window manager's): the program would end under the dialog. The dialog is
// modal to Qt as well. Once it has ended, the owner closes when asked.
TEST_F(Dialogs, OwnerRefusesCloseWhileTheDialogIsOpen) {
    bool ownerAfter = false, modalToQt = false;
    int16_t r = Run([&](HWND d) {
        modalToQt = QApplication::activeModalWidget() != nullptr;
        // Empties the log, so that a WM_SYSCOMMAND found later can only stem from the close
        // requested next.
        Log().clear();
        CloseFromSystemMenu(owner);
        // `d` is copied because it is a parameter of the lambda, which has returned by the time
        // the callback runs. The locals of the test can be captured by reference: the test is
        // still waiting in Run.
        PostCallback([&, d] {
            ProcessPending();
            // The window surviving is not enough: its procedure must not even have been sent the
            // close.
            ownerAfter = IsWindow(owner) && LoggedOf(WM_SYSCOMMAND).empty();
            ClickButton(d, kCancel);
        });
    });
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(modalToQt);
    EXPECT_TRUE(ownerAfter);
    ASSERT_TRUE(IsWindow(owner));
    // The same request as before, now with no dialog open. Were it refused again, no quit would be
    // posted and the loop below would keep waiting.
    CloseFromSystemMenu(owner);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) // until the quit that its destruction posts
        DispatchMessage(&m);
    EXPECT_FALSE(IsWindow(owner));
}

// A box over a dialog disables the dialog: its close waits as well.
TEST_F(Dialogs, DialogUnderABoxRefusesClose) {
    // A start value that cannot pass for the expected 0 if the callback does not run.
    size_t commandsWhileBoxOpen = 99;
    int16_t r = Run([&](HWND d) {
        // Replaces the observer that opened this dialog, so that the message box reaches this
        // lambda instead of `act`.
        SetModalObserver([&, d](const ModalBox &box) {
            DialogCommands().clear();
            CloseFromSystemMenu(d);
            // `box` is copied, since the reference may be dead once the callback runs.
            PostCallback([&, box] {
                ProcessPending();
                commandsWhileBoxOpen = DialogCommands().size();
                ClickButton(box.hwnd, IDOK);
            });
        });
        // Blocks until the callback presses IDOK; only then can the dialog below it be ended.
        MessageBox(d, "over the dialog", "Box", MB_OK);
        ClickButton(d, kCancel);
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(commandsWhileBoxOpen, 0u);
}

TEST_F(Dialogs, NestedLoopKeepsPaintingAndPostedMessages) {
    bool painted = false, posted = false;
    int16_t r = Run([&](HWND d) {
        // Recording has to be on before the owner is invalidated, or its paint would go unnoticed.
        RecordPaints(owner, true);
        InvalidateRect(owner, nullptr, TRUE);
        PostMessage(owner, WM_USER + 9, 0, 0);
        PostCallback([&, d] {
            ProcessPending();
            // Both results are taken before kOk is pressed, so they show what the owner received
            // while the dialog was still open.
            painted = !Paints(owner).empty();
            posted = !LoggedOf(WM_USER + 9).empty();
            ClickButton(d, kOk);
        });
    });
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(painted);
    EXPECT_TRUE(posted);
}

TEST_F(Dialogs, DialogUnitsBecomePixelsByTheFont) {
    Run([](HWND d) {
        // The dialog font's letters average 8 pixels (its 'x' is 7) and its
        // height is 15: x * 8 / 4 and y * 15 / 8, rounded.
        RECT ok = ControlRect(d, kOk);
        EXPECT_EQ(ok.left, 240);           // 120 * 8 / 4
        // Together with the height below this pins the rounding: 168.75 goes up to 169 and 26.25
        // down to 26, so neither cutting nor rounding up would pass both.
        EXPECT_EQ(ok.top, 169);            // 90 * 15 / 8 = 168.75
        EXPECT_EQ(ok.right - ok.left, 60); // 30 * 8 / 4
        EXPECT_EQ(ok.bottom - ok.top, 26); // 14 * 15 / 8 = 26.25
        RECT client;
        GetClientRect(d, &client);
        // The template's size is that of the client area, without the frame and caption.
        EXPECT_EQ(client.right, 380);  // 190 * 8 / 4
        EXPECT_EQ(client.bottom, 206); // 110 * 15 / 8 = 206.25
        ClickButton(d, kCancel);
    });
}

// A text a little wider than its control shows whole (its letters set
// closer), also when the program sets it; one far wider is still cut.
TEST_F(Dialogs, TextsALittleTooWideShowWhole) {
    std::vector<std::string> label, check, checkLeft, far;
    Run([&](HWND d) {
        // 85 pixels in the dialog font; the label has 80, the check boxes'
        // text 81 beside its box.
        for (int16_t id : {kLabel, kCheck, kCheckLeft})
            SetDlgItemText(d, id, "Descriptions:");
        label = ShownLines(GetDlgItem(d, kLabel));
        check = ShownLines(GetDlgItem(d, kCheck));
        checkLeft = ShownLines(GetDlgItem(d, kCheckLeft));
        // Far too wide to be squeezed into the label's 80 pixels.
        SetDlgItemText(d, kLabel, "Description of the queue");
        far = ShownLines(GetDlgItem(d, kLabel));
        ClickButton(d, kCancel);
    });
    const std::vector<std::string> whole{"Descriptions:"};
    EXPECT_EQ(label, whole);
    EXPECT_EQ(check, whole);
    EXPECT_EQ(checkLeft, whole);
    // The cut text stays on one line and is a proper prefix of the whole, so it is neither wrapped
    // nor ended with an ellipsis.
    ASSERT_EQ(far.size(), 1u);
    EXPECT_NE(far[0], "Description of the queue");
    EXPECT_TRUE(std::string("Description of the queue").starts_with(far[0])) << far[0];
}

TEST_F(Dialogs, FocusGoesToFirstTabStop) {
    Run([](HWND d) {
        EXPECT_EQ(FocusedControlId(d), kEditScroll);
        ClickButton(d, kCancel);
    });
}

TEST_F(Dialogs, CheckBoxesAndRadioGroups) {
    Run([](HWND d) {
        for (int16_t id : {kRadioA, kRadioB, kRadioC, kRadioD})
            EXPECT_EQ(IsDlgButtonChecked(d, id), 0u) << id;
        ClickButton(d, kCheck);
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), 1u);
        ClickButton(d, kCheck);
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), 0u);
        ClickButton(d, kRadioA);
        ClickButton(d, kRadioC);
        // Clears kRadioA, which shares its group, but leaves kRadioC checked.
        ClickButton(d, kRadioB);
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioA), 0u);
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioB), 1u);
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioC), 1u); // another group
        // Checks the last id given and clears the rest of the range from the first id to the
        // second.
        CheckRadioButton(d, kRadioA, kRadioB, kRadioA);
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioA), 1u);
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioB), 0u);
        CheckDlgButton(d, kRadioA, 0); // the program may clear a group
        EXPECT_EQ(IsDlgButtonChecked(d, kRadioA), 0u);
        CheckDlgButton(d, kCheckLeft, 1);
        EXPECT_EQ(SendDlgItemMessage(d, kCheckLeft, BM_GETCHECK, 0, 0), 1);
        ClickButton(d, kCancel);
    });
    int clicks = 0;
    for (const Logged &c : DialogCommands())
        clicks += HIWORD(c.lParam) == BN_CLICKED;
    // Two clicks on kCheck, three on radio buttons and one on kCancel make 6; the checks set by
    // the program notify nobody.
    EXPECT_EQ(clicks, 6);
}

TEST_F(Dialogs, HiddenControlsStayInPlaceAndTakeNoClicks) {
    Run([](HWND d) {
        RECT before = ControlRect(d, kCheck);
        ShowWindow(GetDlgItem(d, kCheck), SW_HIDE);
        EXPECT_FALSE(IsControlVisible(d, kCheck));
        EXPECT_EQ(ControlRect(d, kCheck).left, before.left);
        // The click must be ignored, which leaves the box at its initial 0.
        ClickButton(d, kCheck);
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), 0u);
        SetWindowText(d, "New caption");
        char buf[32];
        GetWindowText(d, buf, sizeof buf);
        EXPECT_STREQ(buf, "New caption");
        ClickButton(d, kCancel);
    });
}

TEST_F(Dialogs, EditTextIsAnsiAndCutToTheBuffer) {
    Run([](HWND d) {
        const char text[] = "caf\xE9 \x80 10";
        SetDlgItemText(d, kEditScroll, text);
        char buf[64];
        // One byte counts as one character: four for the word, a blank, \x80, a blank and two
        // digits make 9.
        EXPECT_EQ(GetDlgItemText(d, kEditScroll, buf, sizeof buf), 9);
        EXPECT_STREQ(buf, text);
        char small[5];
        // Five bytes hold four characters and the terminating zero.
        EXPECT_EQ(GetDlgItemText(d, kEditScroll, small, sizeof small), 4);
        EXPECT_STREQ(small, "caf\xE9");
        // The low word is the start and the high word the end; an end beyond the text is brought
        // back to its length, 9.
        SendDlgItemMessage(d, kEditScroll, EM_SETSEL, 0, MAKELONG(0, 32767));
        EXPECT_EQ(EditSelection(d, kEditScroll), (std::pair<int, int>{0, 9}));
        SendDlgItemMessage(d, kEditScroll, EM_LIMITTEXT, 3, 0);
        ClickButton(d, kCancel);
    });
    bool changed = false;
    // No key was typed, so the EN_CHANGE comes from setting the text.
    for (const Logged &c : DialogCommands())
        changed |= c.wParam == kEditScroll && HIWORD(c.lParam) == EN_CHANGE;
    EXPECT_TRUE(changed);
}

TEST_F(Dialogs, FixedEditTakesOnlyWhatFits) {
    Run([](HWND d) {
        SetFocus(GetDlgItem(d, kEditFixed));
        // More than the fixed field can show; the scrolling field below takes all 40. The 64-byte
        // buffer holds either text, so the counts are not cut by it.
        for (int i = 0; i < 40; ++i)
            PressKey(d, 'W');
        char buf[64];
        int16_t n = GetDlgItemText(d, kEditFixed, buf, sizeof buf);
        EXPECT_GT(n, 0);
        EXPECT_LT(n, 40);
        SetFocus(GetDlgItem(d, kEditScroll));
        for (int i = 0; i < 40; ++i)
            PressKey(d, 'W');
        EXPECT_EQ(GetDlgItemText(d, kEditScroll, buf, sizeof buf), 40);
        ClickButton(d, kCancel);
    });
}

TEST_F(Dialogs, DialogIntegersReadAsWindowsDoes) {
    struct Case {
        const char *text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    };
    // Values are 16 bits wide: -5 reads as 0x10000 - 5 = 0xFFFB. Leading blanks are skipped and a
    // letter ends the number, but no digits at all, or a value out of range, gives 0 and FALSE.
    const Case cases[] = {
        {"42", FALSE, 42, TRUE},          {"  17", FALSE, 17, TRUE},
        {"-5", TRUE, 0xFFFB, TRUE},       {"-5", FALSE, 0, FALSE},
        {"12abc", FALSE, 12, TRUE},       {"", FALSE, 0, FALSE},
        {"abc", TRUE, 0, FALSE},          {"65535", FALSE, 65535, TRUE},
        {"65536", FALSE, 0, FALSE},       {"32767", TRUE, 32767, TRUE},
        {"32768", TRUE, 0, FALSE},        {"-32768", TRUE, 0x8000, TRUE},
        {"99999999999", FALSE, 0, FALSE}, {"-", TRUE, 0, FALSE},
    };
    Run([&](HWND d) {
        for (const Case &c : cases) {
            SetDlgItemText(d, kEditScroll, c.text);
            // Neither TRUE nor FALSE, so a call that leaves it unwritten is noticed.
            BOOL ok = 2;
            EXPECT_EQ(GetDlgItemInt(d, kEditScroll, &ok, c.isSigned), c.value) << c.text;
            EXPECT_EQ(ok, c.ok) << c.text;
        }
        SetDlgItemInt(d, kEditScroll, static_cast<UINT>(-3), TRUE);
        char buf[16];
        GetDlgItemText(d, kEditScroll, buf, sizeof buf);
        EXPECT_STREQ(buf, "-3");
        ClickButton(d, kCancel);
    });
}

TEST_F(Dialogs, MissingTemplateFails) {
    HWND h = MakeMainWindow();
    // -1 cannot be mistaken for the 0 or 1 of a dialog that ran, and the owner must not be left
    // disabled.
    EXPECT_EQ(DialogBox(inst, "NOSUCH", h, TestDlgProc), -1);
    EXPECT_TRUE(IsWindowEnabled(h));
}

} // namespace
} // namespace testprog
