// start_up_test.cpp: the layer's main() reads the program's command line
// before the display, gives the window system only its own two options,
// runs the program's WinMain and returns its result.
#include "tests/support/read_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#ifndef FAKE_MAIN_PROGRAM
#error "FAKE_MAIN_PROGRAM must name the program to run"
#endif

TEST(StartUp, MainRunsWinMainAndReturnsItsExitCode) {
    std::string cmd =
        std::string("QT_QPA_PLATFORM=offscreen LANG=de_DE.UTF-8 ") + FAKE_MAIN_PROGRAM;
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

// Without any display: the X platform and no DISPLAY.
TEST(StartUp, TheCommandLineComesFirstAndOnlyPlatformAndDisplayGoToTheWindowSystem) {
    struct Case {
        const char *args;
        int status;
        const char *err; // in standard error
    } cases[] = {
        // CheckCommandLine ends it before a display is needed.
        {"refuse", 4, ""},
        // -platform reaches the window system and is not the program's: the
        // fake WinMain wants an empty line.
        {"-platform offscreen", 3, ""},
        // Qt's other options are the program's, so its WinMain sees them.
        {"-platform offscreen -qwindowtitle Foo", 10, ""},
        {"", 1, "platform_user_fake_main: cannot open the display: DISPLAY is not set\n"},
        {"-display :4711", 1, "platform_user_fake_main: cannot open the display \":4711\"\n"},
        {"-platform nosuchplatform", 1,
         "cannot open the display of the window system platform \"nosuchplatform\"\n"},
    };
    TempDir dir;
    const std::string err = dir.File("start_up_err");
    for (const Case &c : cases) {
        const std::string cmd =
            std::string("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb ") +
            FAKE_MAIN_PROGRAM + " " + c.args + " 2>" + err;
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
        const std::string text = Read_File(err);
        if (*c.err == '\0') {
            EXPECT_EQ(text, "") << c.args;
        } else {
            EXPECT_TRUE(text.ends_with(c.err)) << c.args << ": " << text;
        }
    }
    std::remove(err.c_str());
}
