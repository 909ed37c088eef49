// private_bus_main.cpp: main() of the test binaries of DDE between processes:
// they run on a session bus of their own (private_bus.h), so that no other
// test process answers their initiates. Listing the tests needs no bus.
#include "tests/support/private_bus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return RUN_ALL_TESTS();
    if (!testbus::StartPrivateBus()) {
        std::fprintf(stderr, "no dbus-daemon to start a private bus\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
