// test_main.cpp: runs the batch tests with their data and configuration in a
// fresh temporary directory of this process, so that every embedded host the
// library makes is the test's own.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char **argv) {
    const TempDir base;
    if (base.path().empty()) {
        return 1;
    }
    std::filesystem::create_directories(base.File("data"));
    std::filesystem::create_directories(base.File("config"));
    setenv("XDG_DATA_HOME", base.File("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", base.File("config").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
