// wake_probe.cpp: a waiting child process, and the sends that wake it.
#include "bench/zovdq/bench_home.h"
#include "bench/zovdq/wake_probe.h"

#include "zovdq/zovdq.h"

#include <algorithm>
#include <chrono>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// The waiting process: reports its CPU time over an idle wait, then the time
// each entry arrived and the CPU time that each wait and wake took.
[[noreturn]] void waiter(const char *system, const char *queue, int samples, int out) {
    char buf[64], sender[36];
    uint32_t length = sizeof buf;
    ZOVDQ_RECEIVE(0, queue, system, 0, 0, buf, &length, sender); // open the store
    int64_t cpu = cpuNs(), wall = nowNs();
    length = sizeof buf;
    ZOVDQ_RECEIVE(0, queue, system, 2, 0, buf, &length, sender); // times out after 2 s
    int64_t idle[2] = {cpuNs() - cpu, nowNs() - wall};
    if (write(out, idle, sizeof idle) != sizeof idle)
        _exit(1);
    for (int i = 0; i < samples; ++i) {
        length = sizeof buf;
        cpu = cpuNs();
        if (ZOVDQ_RECEIVE(0, queue, system, -1, 0, buf, &length, sender) != 0)
            _exit(1);
        int64_t sample[2] = {nowNs(), cpuNs() - cpu};
        if (write(out, sample, sizeof sample) != sizeof sample)
            _exit(1);
    }
    _exit(0);
}

double percentile(std::vector<int64_t> v, int percent) {
    std::sort(v.begin(), v.end());
    return static_cast<double>(v[v.size() * static_cast<std::size_t>(percent) / 100]);
}

} // namespace

bool measureWake(const char *system, const char *queue, int samples, WakeFigures &out) {
    if (ZOVDQ_CREATE(0, queue, system, 64, 0, 0, 0, 0, "wake") != 0)
        return false;
    ZOVDQ_STOP(0, system); // the child makes a connection of its own
    int fds[2];
    if (pipe(fds))
        return false;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        waiter(system, queue, samples, fds[1]);
    }
    close(fds[1]);
    int64_t idle[2];
    bool ok = read(fds[0], idle, sizeof idle) == sizeof idle;
    std::vector<int64_t> afterReturn, afterCall, wakeCpu;
    for (int i = 0; ok && i < samples; ++i) {
        // Give the waiter time to be back in its wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        int64_t before = nowNs();
        ok = ZOVDQ_SEND(0, queue, system, "wake", 4) == 0;
        int64_t after = nowNs();
        int64_t sample[2];
        ok = ok && read(fds[0], sample, sizeof sample) == sizeof sample;
        afterReturn.push_back(sample[0] - after);
        afterCall.push_back(sample[0] - before);
        wakeCpu.push_back(sample[1]);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ZOVDQ_STOP(0, system);
    if (!ok)
        return false;
    out.idleSeconds = static_cast<double>(idle[1]) / 1e9;
    out.idleCpuMs = static_cast<double>(idle[0]) / 1e6;
    out.afterReturnUs = percentile(afterReturn, 50) / 1e3;
    out.afterReturnP90Us = percentile(afterReturn, 90) / 1e3;
    out.afterCallUs = percentile(afterCall, 50) / 1e3;
    out.cpuUs = percentile(wakeCpu, 50) / 1e3;
    return true;
}
