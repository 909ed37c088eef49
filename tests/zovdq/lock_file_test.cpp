// The lock file beside a SQLite store: mutexes that no process can ever let
// go (damaged, or held by no process that lives) behind a sound magic are
// found, made anew and reported, and requests go on.
#include "tests/zovdq/home.h"
#include "tests/zovdq/process.h"

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using LockFileTest = ZovdqTest;

// The lock file's three mutexes (turnstile, write, checkpoint), after its
// 16 bytes of magic, as this machine's threads library lays them out.
struct Mutexes {
    char magic[16];
    pthread_mutex_t turnstile, gate, checkpoint;
};

// The id of a process that has ended.
pid_t goneProcess() {
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST_F(LockFileTest, LocksThatCanNeverBeTakenAreMadeAnewAndRequestsGoOn) {
    struct Case {
        const char *what;
        std::function<void(Mutexes &)> damage;
    };
    const pid_t gone = goneProcess();
    const Case cases[] = {
        {"garbage behind the magic",
         [](Mutexes &m) { std::memset(&m.turnstile, 0xa5, 3 * sizeof m.turnstile); }},
        {"the write lock held by a process that has ended",
         [gone](Mutexes &m) {
             m.gate.__data.__lock = gone;
             m.gate.__data.__owner = gone;
         }},
        {"every lock held by a process that has ended, with waiters",
         [gone](Mutexes &m) {
             for (pthread_mutex_t *mutex : {&m.turnstile, &m.gate, &m.checkpoint}) {
                 mutex->__data.__lock = static_cast<int>(gone | FUTEX_WAITERS);
                 mutex->__data.__owner = gone;
             }
         }},
        {"the write lock taken by no thread at all",
         [](Mutexes &m) { m.gate.__data.__lock = static_cast<int>(FUTEX_WAITERS); }},
        {"the write lock not recoverable", [](Mutexes &m) { m.gate.__data.__owner = INT_MAX; }},
    };
    ASSERT_EQ(create("Q"), 0);
    int fd = open((storePath() + "-lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    auto *map = static_cast<Mutexes *>(
        mmap(nullptr, sizeof(Mutexes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    close(fd);
    ASSERT_NE(map, MAP_FAILED);
    // The guard only ends a run that would otherwise hang.
    auto tool = [](std::vector<std::string> args) {
        args.insert(args.begin(), {"/usr/bin/timeout", "-s", "KILL", "60", ZOVDQ_TOOL});
        return runProcess(args);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // This process has the store open: its requests find the damage
        // while they wait for the lock.
        std::string got;
        c.damage(*map);
        EXPECT_EQ(send("Q", "one"), 0) << message();
        EXPECT_EQ(receive("Q", got), 0) << message();
        // A process that opens the store finds it on opening.
        c.damage(*map);
        auto r = tool({"send", "SYSA", "Q", "--data", "one"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("was made anew"), std::string::npos) << r.err;
        // A receive that waits for ever takes the lock as well.
        c.damage(*map);
        r = tool({"receive", "SYSA", "Q", "--wait", "-1"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "one");
    }
    munmap(map, sizeof(Mutexes));
}

} // namespace
