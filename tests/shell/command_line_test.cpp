// command_line_test.cpp: the tarnel binary's command line with no display at
// all: help and usage errors need none, Qt's options are refused like any
// other that is not the program's, and a missing display is said, not an
// abort.
#include "tests/support/read_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs tarnel with `args` on the X platform with no display to open.
Outcome Tarnel_Without_Display(const TempDir &dir, const std::string &args) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " +
                                std::string(TARNEL_BINARY) + " " + args + " >" + dir.File("out") +
                                " 2>" + dir.File("err") + " </dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read_File(dir.File("out")),
            Read_File(dir.File("err"))};
}

TEST(TarnelCommandLine, WorksWithoutADisplayAndTakesOnlyTheProgramsOwnOptions) {
    TempDir dir;
    const std::string record = dir.File("x.bat");
    struct Case {
        std::string args;
        int status;
        const char *out; // the start of standard output
        const char *err; // in standard error
    } cases[] = {
        {"--help", 0, "Usage: tarnel [--record FILE] [-platform NAME] [-display DISPLAY]\n", ""},
        {"--bogus", 2, "", "tarnel: unknown argument \"--bogus\"\nUsage: tarnel"},
        {"-h", 2, "", "unknown argument \"-h\""},
        {"--record=" + record, 2, "", "unknown argument \"--record="},
        {"-qwindowtitle Foo -qwindowgeometry 300x200+50+60", 2, "",
         "unknown argument \"-qwindowtitle\""},
        {"-platform", 2, "", "tarnel: -platform needs a name"},
        {"--record", 2, "", "--record needs the name of a file"},
        // A usage error is told before the display is looked for.
        {"-display :4711 --bogus", 2, "", "unknown argument \"--bogus\""},
        {"", 1, "", "tarnel: cannot open the display: DISPLAY is not set\n"},
        {"--record " + record, 1, "", "tarnel: cannot open the display: DISPLAY is not set\n"},
        {"-display :4711", 1, "", "tarnel: cannot open the display \":4711\"\n"},
        // The platform reaches the window system: the display opens, and
        // then the record file cannot be made.
        {"-platform offscreen --record " + dir.File("no/such/dir.bat"), 1, "",
         "tarnel: cannot create the record file"},
        {"--version", 0, "tarnel ", ""},
    };
    for (const Case &c : cases) {
        const Outcome run = Tarnel_Without_Display(dir, c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << c.args << "\n" << run.out;
        if (*c.err == '\0') {
            EXPECT_EQ(run.err, "") << c.args;
        } else {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args << "\n" << run.err;
        }
        EXPECT_EQ(run.err.find("Abort"), std::string::npos) << c.args;
    }
    // Nothing was made: not even an empty record file without a display.
    EXPECT_FALSE(std::filesystem::exists(record));
}

} // namespace
