// The console form: message boxes as blocks on standard output, answered.
#include "platform/console/console.h"
#include "platform/win16.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Sends standard output to a file for the duration of a call.
class StdoutCapture {
  public:
    // Flushes first, so that text already buffered goes to the old output and not into the file.
    // The copy in saved_ is the way back; after dup2, descriptor 1 holds the file open by itself,
    // so fd can be closed.
    explicit StdoutCapture(std::string path) : path_(std::move(path)) {
        std::fflush(stdout);
        saved_ = dup(1);
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(fd, 1);
        close(fd);
    }
    // Flushes while descriptor 1 is still the file, or the last blocks would land on the real
    // output. Setting saved_ to -1 tells the destructor that the output is already restored.
    std::string Finish() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        saved_ = -1;
        return Read_File(path_);
    }
    // Restores the output when a test leaves its scope before calling Finish.
    ~StdoutCapture() {
        if (saved_ >= 0) {
            Finish();
        }
    }

  private:
    std::string path_;
    int saved_ = -1;
};

class ConsoleTest : public ::testing::Test {
  protected:
    // The answerer outlives the test that sets it, and the one below captures that test's locals
    // by reference, so it must be cleared here.
    void TearDown() override { win16console::SetAnswerer({}); }
    TempDir dir_;
};

TEST_F(ConsoleTest, MessageBoxWritesOneBlockPerBox) {
    StdoutCapture capture(dir_.File("out.txt"));
    const int16_t first = MessageBox(0, "Return Code = 0\nMessage = caf\xE9", "Results...", MB_OK);
    const int16_t second = MessageBox(0, "Variation not found.", nullptr, MB_ICONERROR);
    const int16_t third = MessageBox(0, nullptr, "Empty", MB_OK);
    const std::string out = capture.Finish();
    EXPECT_EQ(first, IDOK);
    EXPECT_EQ(second, IDOK);
    EXPECT_EQ(third, IDOK);
    // A block is the caption in brackets, the text, then an empty line. The single byte E9 comes
    // out as the UTF-8 pair C3 A9, a null caption as "Error", and a null text as an empty line.
    EXPECT_EQ(out, "[Results...]\nReturn Code = 0\nMessage = caf\xC3\xA9\n\n"
                   "[Error]\nVariation not found.\n\n"
                   "[Empty]\n\n\n");
}

TEST_F(ConsoleTest, AnswererGivesTheResultAfterTheBlockIsOut) {
    std::string seenCaption, seenText, outputSoFar;
    UINT seenStyle = 0;
    const std::string outPath = dir_.File("out.txt");
    // Runs for both boxes, so the second call overwrites what the first one saw.
    win16console::SetAnswerer([&](const char *caption, const char *text, UINT style) {
        seenCaption = caption;
        seenText = text;
        seenStyle = style;
        outputSoFar = Read_File(outPath);
        return static_cast<int16_t>(IDCANCEL);
    });
    StdoutCapture capture(outPath);
    const int16_t answer =
        MessageBox(0, "Test ID : T1", "Run Variation", MB_OKCANCEL | MB_ICONQUESTION);
    MessageBox(0, "x", nullptr, MB_OK);
    capture.Finish();
    EXPECT_EQ(answer, IDCANCEL);
    // The file holds both blocks by then, so only the first is compared: 16 characters of caption
    // line, 12 of text and 2 newlines make 30.
    EXPECT_EQ(outputSoFar.substr(0, 30), "[Run Variation]\nTest ID : T1\n\n") << "flushed first";
    EXPECT_EQ(seenCaption, "Error") << "a null caption reaches the answerer as shown";
    EXPECT_EQ(seenText, "x");
    EXPECT_EQ(seenStyle, MB_OK);
}

TEST(ConsoleDefaults, DefaultAnswerPressesTheDefaultButton) {
    EXPECT_EQ(win16console::DefaultAnswer(MB_OK), IDOK);
    EXPECT_EQ(win16console::DefaultAnswer(MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(win16console::DefaultAnswer(MB_OKCANCEL | MB_ICONQUESTION), IDOK);
    // MB_DEFBUTTON2 moves the default to the second button, here Cancel.
    EXPECT_EQ(win16console::DefaultAnswer(MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(win16console::DefaultAnswer(MB_YESNO), IDYES);
    EXPECT_EQ(win16console::DefaultAnswer(MB_RETRYCANCEL), IDRETRY);
}

TEST(ConsoleDefaults, WindowOperationsFailHarmlessly) {
    EXPECT_EQ(CreateWindow("TarnelClass", "Tarnel", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0,
                           nullptr),
              0);
    EXPECT_EQ(DialogBox(0, "DLG_SEND", 0, nullptr), -1);
    EXPECT_EQ(SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, 0, 0), 0);
    EXPECT_EQ(PostMessage(1, WM_DDE_TERMINATE, 0, 0), FALSE);
    MSG msg;
    EXPECT_EQ(GetMessage(&msg, 0, 0, 0), FALSE) << "a message loop ends at once";
    EXPECT_EQ(msg.message, WM_QUIT);

    // Starts filled, so the check proves that the failing call empties the buffer.
    char text[8] = "stale";
    EXPECT_EQ(GetDlgItemText(1, 100, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    // Starts as TRUE, so that FALSE afterwards must have been written by the call.
    BOOL translated = TRUE;
    EXPECT_EQ(GetDlgItemInt(1, 146, &translated, FALSE), 0u);
    EXPECT_EQ(translated, FALSE);

    TEXTMETRIC tm{};
    EXPECT_TRUE(GetTextMetrics(GetDC(0), &tm));
    EXPECT_GT(tm.tmHeight, 0) << "layout code divides by it";
    EXPECT_GT(tm.tmAveCharWidth, 0);
    // The result is a running display count, so the order matters: up to 1, then back to 0.
    EXPECT_EQ(ShowCursor(TRUE), 1);
    EXPECT_EQ(ShowCursor(FALSE), 0);
}

} // namespace
