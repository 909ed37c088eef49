// start_up_test.cpp: the layer's main() runs a program's WinMain and
// returns its result.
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
