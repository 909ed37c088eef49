// message_box_test.cpp: MessageBox answers and captions.
#include "test_program.h"

namespace testprog {
namespace {

using namespace win16test;

class MessageBoxes : public LayerTest {
  protected:
    int16_t Show(UINT style, const char *caption, std::function<void(HWND)> act) {
        owner = MakeMainWindow();
        SetModalObserver([this, act](const ModalBox &b) {
            ownerEnabled = IsWindowEnabled(owner);
            act(b.hwnd);
        });
        return MessageBox(owner, "Line one\nLine two", caption, style);
    }
    HWND owner = 0;
    bool ownerEnabled = true;
};

TEST_F(MessageBoxes, NullCaptionShowsErrorAndOkAnswers) {
    EXPECT_EQ(Show(MB_OK | MB_ICONERROR, nullptr, [](HWND b) { ClickButton(b, IDOK); }), IDOK);
    ASSERT_EQ(ModalLog().size(), 1u);
    EXPECT_TRUE(ModalLog()[0].isMessageBox);
    EXPECT_EQ(ModalLog()[0].caption, "Error");
    EXPECT_EQ(ModalLog()[0].text, "Line one\nLine two");
    EXPECT_EQ(ModalLog()[0].style, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(MessageBoxes, KeysAnswerAsTheOriginalSystem) {
    struct Case {
        UINT style;
        int16_t vk;
        int16_t answer;
    };
    for (const Case &c : {Case{MB_OKCANCEL | MB_ICONQUESTION, VK_ESCAPE, IDCANCEL},
                          Case{MB_OKCANCEL, VK_RETURN, IDOK}, Case{MB_OK, VK_ESCAPE, IDOK},
                          Case{MB_OK, VK_RETURN, IDOK}}) {
        int16_t vk = c.vk;
        EXPECT_EQ(Show(c.style, "Results...", [vk](HWND b) { PressKey(b, vk); }), c.answer)
            << c.style << " " << vk;
    }
    EXPECT_EQ(ModalLog().back().caption, "Results...");
}

TEST_F(MessageBoxes, CancelButtonAndClose) {
    EXPECT_EQ(Show(MB_OKCANCEL, "Q", [](HWND b) { ClickButton(b, IDCANCEL); }), IDCANCEL);
    EXPECT_EQ(Show(MB_OKCANCEL, "Q", [](HWND b) { CloseFromSystemMenu(b); }), IDCANCEL);
}

// A box is sized to its text set in the system font: as wide as its longest
// line (50 'n' of 8 pixels) with 2 pixels and a margin of two average
// widths (7) on each side; its text label, made before it has a size, is
// not set closer for that.
TEST_F(MessageBoxes, TheBoxIsSizedToItsTextInTheSystemFont) {
    RECT client{};
    owner = MakeMainWindow();
    SetModalObserver([&](const ModalBox &b) {
        GetClientRect(b.hwnd, &client);
        ClickButton(b.hwnd, IDOK);
    });
    MessageBox(owner, std::string(50, 'n').c_str(), "Results...", MB_OK);
    EXPECT_EQ(client.right, 14 + 400 + 2 + 14);
}

// Every line of a box's text is shown on a line of its own, as drawn:
// blanks before a line break, lines of blanks only, empty lines and
// leading blanks change nothing, and a line too long for the box is carried
// over, not cut.
TEST_F(MessageBoxes, EveryLineOfTheTextIsShown) {
    const std::string blanks(52, ' ');
    const std::string longWord(200, 'K');
    struct Case {
        std::string text;
        std::vector<std::string> lines; // the non-empty lines, as shown
    };
    const Case cases[] = {
        {"Description = " + blanks + "\nKey Length = 0", {"Description =", "Key Length = 0"}},
        {"a" + blanks + "\nb" + blanks + "\nc" + blanks, {"a", "b", "c"}},
        {"first\n" + blanks + "\n\nlast", {"first", "last"}},
        {"  indented\nplain", {"  indented", "plain"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> shown;
        owner = MakeMainWindow();
        SetModalObserver([&](const ModalBox &b) {
            shown = ShownLines(b.hwnd);
            ClickButton(b.hwnd, IDOK);
        });
        MessageBox(owner, c.text.c_str(), "Results...", MB_OK);
        EXPECT_EQ(shown, c.lines) << c.text;
    }
    // A line too long for the box is carried over whole.
    std::vector<std::string> shown;
    SetModalObserver([&](const ModalBox &b) {
        shown = ShownLines(b.hwnd);
        ClickButton(b.hwnd, IDOK);
    });
    MessageBox(owner, ("From Key = " + longWord + "\nend").c_str(), "Results...", MB_OK);
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.front(), "From Key =");
    EXPECT_EQ(shown.back(), "end");
    std::string carried;
    for (size_t i = 1; i + 1 < shown.size(); ++i)
        carried += shown[i];
    EXPECT_EQ(carried, longWord);
}

} // namespace
} // namespace testprog
