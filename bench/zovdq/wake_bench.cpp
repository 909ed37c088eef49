// wake_bench: how soon a receive waiting in another process wakes after a
// send's commit, and what the waiting costs that process in CPU time.
#include "bench/zovdq/bench_home.h"
#include "zovdq/zovdq.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSamples = 300;

int64_t nowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int64_t cpuNs() {
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    auto ns = [](const timeval &tv) { return tv.tv_sec * 1000000000LL + tv.tv_usec * 1000LL; };
    return ns(ru.ru_utime) + ns(ru.ru_stime);
}

// The waiting process: reports its CPU time over an idle wait, then the time
// each entry arrived and the CPU time that each wait and wake took.
void waiter(int out) {
    char buf[64], sender[36];
    uint32_t length = sizeof buf;
    ZOVDQ_RECEIVE(0, "W", "BENCH", 0, 0, buf, &length, sender); // open the store
    int64_t cpu = cpuNs(), wall = nowNs();
    length = sizeof buf;
    ZOVDQ_RECEIVE(0, "W", "BENCH", 2, 0, buf, &length, sender); // times out after 2 s
    int64_t idle[2] = {cpuNs() - cpu, nowNs() - wall};
    if (write(out, idle, sizeof idle) != sizeof idle)
        _exit(1);
    for (int i = 0; i < kSamples; ++i) {
        length = sizeof buf;
        cpu = cpuNs();
        if (ZOVDQ_RECEIVE(0, "W", "BENCH", -1, 0, buf, &length, sender) != 0)
            _exit(1);
        int64_t sample[2] = {nowNs(), cpuNs() - cpu};
        if (write(out, sample, sizeof sample) != sizeof sample)
            _exit(1);
    }
    _exit(0);
}

double median(std::vector<int64_t> v) {
    std::sort(v.begin(), v.end());
    return static_cast<double>(v[v.size() / 2]);
}

} // namespace

int main() {
    std::string home = makeBenchHome();
    if (ZOVDQ_CREATE(0, "W", "BENCH", 64, 0, 0, 0, 0, "wake")) {
        std::fprintf(stderr, "create failed\n");
        return 1;
    }
    int fds[2];
    if (pipe(fds))
        return 1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        waiter(fds[1]);
    }
    close(fds[1]);
    int64_t idle[2];
    if (read(fds[0], idle, sizeof idle) != sizeof idle)
        return 1;
    std::printf("idle wait: %.3f s of waiting cost %.3f ms of CPU\n", idle[1] / 1e9, idle[0] / 1e6);

    std::vector<int64_t> afterReturn, afterCall, wakeCpu;
    for (int i = 0; i < kSamples; ++i) {
        // Give the waiter time to be back in its wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        int64_t before = nowNs();
        if (ZOVDQ_SEND(0, "W", "BENCH", "wake", 4))
            return 1;
        int64_t after = nowNs();
        int64_t sample[2];
        if (read(fds[0], sample, sizeof sample) != sizeof sample)
            return 1;
        afterReturn.push_back(sample[0] - after);
        afterCall.push_back(sample[0] - before);
        wakeCpu.push_back(sample[1]);
    }
    waitpid(pid, nullptr, 0);
    std::printf("wake after the send returned: median %.1f us, 90%% %.1f us\n",
                median(afterReturn) / 1e3, [&] {
                    auto v = afterReturn;
                    std::sort(v.begin(), v.end());
                    return v[v.size() * 9 / 10] / 1e3;
                }());
    std::printf("wake after the send began:    median %.1f us\n", median(afterCall) / 1e3);
    std::printf("CPU per wait and wake: median %.1f us\n", median(wakeCpu) / 1e3);
    ZOVDQ_STOP(0, "BENCH");
    removeBenchHome(home);
    return 0;
}
