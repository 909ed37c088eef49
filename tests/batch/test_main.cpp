// test_main.cpp: runs the batch tests with their data and configuration in a
// fresh temporary directory of this process, so that every embedded host the
// library makes is the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char **argv) {
    std::string base = (std::filesystem::temp_directory_path() / "tarnel-batch-env-XXXXXX");
    if (mkdtemp(base.data()) == nullptr) {
        return 1;
    }
    std::filesystem::create_directories(base + "/data");
    std::filesystem::create_directories(base + "/config");
    setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    return rc;
}
