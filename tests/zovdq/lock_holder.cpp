// lock_holder: takes a store's write lock and holds it until it is killed,
// for the tests of a stalled or dying lock holder.
//   lock_holder STORE   prints "held" once it holds the lock of STORE
#include "zovdq/sqlite/lock_file.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lock_holder STORE\n");
        return 2;
    }
    zovdq::Status st;
    auto lock = zovdq::StoreLock::open(std::string(argv[1]) + "-lock", st);
    if (!lock || !lock->lockWrite({}, true)) {
        std::fprintf(stderr, "lock_holder: %s\n", st.message.c_str());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    for (;;)
        pause();
}
