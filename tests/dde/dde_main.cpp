// dde_main.cpp: the DDE tests run on a session bus of their own, so that no
// other test process answers their initiates.
#include "tests/support/private_bus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no bus.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return RUN_ALL_TESTS();
    if (!testbus::StartPrivateBus()) {
        std::fprintf(stderr, "no dbus-daemon to start a private bus\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
