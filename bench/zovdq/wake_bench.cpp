// wake_bench: how soon a receive waiting in another process wakes, timed from
// the start of the send that wakes it, side by side (sample by sample) with a
// bare cross-process wake through a pipe and with Redis (LPUSH to a client
// blocked in BRPOP, on a redis-server of its own on a private Unix socket);
// what the send itself costs in CPU, what the woken waiter spends in CPU per wake,
// and what an idle wait costs.
#include "bench/zovdq/bench_home.h"
#include "zovdq/zovdq.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSamples = 400;

void report(int fd, int64_t value) {
    if (write(fd, &value, sizeof value) != sizeof value)
        _exit(1);
}

// Waits with the library: first an idle wait of 2 s (its CPU time
// reported), then one receive per sample, reporting when each woke.
void libraryWaiter(int out) {
    char buf[64], sender[36];
    uint32_t length = sizeof buf;
    int64_t cpu = cpuNs();
    ZOVDQ_RECEIVE(0, "W", "BENCH", 2, 0, buf, &length, sender); // times out
    report(out, cpuNs() - cpu);
    for (int i = 0; i < kSamples; ++i) {
        length = sizeof buf;
        if (ZOVDQ_RECEIVE(0, "W", "BENCH", -1, 0, buf, &length, sender) != 0)
            _exit(1);
        report(out, nowNs());
    }
    report(out, cpuNs() - cpu);
    _exit(0);
}

// A connection to the redis-server at the socket: -1 when it does not answer.
int redisConnect(const std::string &socketPath) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    socketPath.copy(addr.sun_path, sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A command in Redis's protocol; reads its reply, which ends after `lines`
// CRLFs (1 for an integer, 5 for BRPOP's key and value).
bool redisCommand(int fd, const std::vector<std::string> &args, int lines) {
    std::string out = "*" + std::to_string(args.size()) + "\r\n";
    for (const std::string &a : args)
        out += "$" + std::to_string(a.size()) + "\r\n" + a + "\r\n";
    if (write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
        return false;
    char buf[512], last = 0;
    bool first = true;
    for (int seen = 0; seen < lines;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0 || (first && buf[0] == '-'))
            return false; // an error reply
        first = false;
        for (ssize_t i = 0; i < n; last = buf[i++])
            seen += last == '\r' && buf[i] == '\n';
    }
    return true;
}

// Waits in BRPOP: one entry per sample; at the end its CPU time.
void redisWaiter(const std::string &socketPath, int out) {
    int fd = redisConnect(socketPath);
    if (fd < 0)
        _exit(1);
    int64_t cpu = cpuNs();
    for (int i = 0; i < kSamples; ++i) {
        if (!redisCommand(fd, {"BRPOP", "w", "0"}, 5))
            _exit(1);
        report(out, nowNs());
    }
    report(out, cpuNs() - cpu);
    _exit(0);
}

// Waits on a pipe: one byte per sample.
void bareWaiter(int in, int out) {
    for (int i = 0; i < kSamples; ++i) {
        char c;
        if (read(in, &c, 1) != 1)
            _exit(1);
        report(out, nowNs());
    }
    _exit(0);
}

// The CPU time of the calling thread so far.
int64_t threadCpuNs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int64_t readValue(int fd) {
    int64_t value = 0;
    if (read(fd, &value, sizeof value) != sizeof value)
        std::exit(1);
    return value;
}

double at(std::vector<int64_t> v, double q) {
    std::sort(v.begin(), v.end());
    return static_cast<double>(v[std::min(v.size() - 1, static_cast<std::size_t>(v.size() * q))]) /
           1e3;
}

} // namespace

int main() {
    std::string home = makeBenchHome();
    // The processes are made before this one uses the library.
    int libOut[2], bareIn[2], bareOut[2], redisOut[2];
    if (pipe(libOut) || pipe(bareIn) || pipe(bareOut) || pipe(redisOut))
        return 1;
    std::string redisSocket = home + "/redis.sock";
    pid_t redis = fork();
    if (redis == 0) {
        execlp("redis-server", "redis-server", "--port", "0", "--unixsocket", redisSocket.c_str(),
               "--unixsocketperm", "700", "--save", "", "--appendonly", "no", "--dir", home.c_str(),
               "--logfile", (home + "/redis.log").c_str(), nullptr);
        _exit(127);
    }
    int pusher = -1;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         pusher < 0 && std::chrono::steady_clock::now() < until;)
        if ((pusher = redisConnect(redisSocket)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (pusher < 0) {
        std::fprintf(stderr, "redis-server did not start\n");
        kill(redis, SIGTERM);
        return 1;
    }
    pid_t setup = fork();
    if (setup == 0)
        _exit(ZOVDQ_CREATE(0, "W", "BENCH", 64, 0, 0, 0, 0, "wake") == 0 ? 0 : 1);
    int status = 0;
    waitpid(setup, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "create failed\n");
        return 1;
    }
    pid_t lib = fork();
    if (lib == 0)
        libraryWaiter(libOut[1]);
    pid_t bare = fork();
    if (bare == 0)
        bareWaiter(bareIn[0], bareOut[1]);
    pid_t redisClient = fork();
    if (redisClient == 0)
        redisWaiter(redisSocket, redisOut[1]);
    close(libOut[1]);
    close(redisOut[1]);
    close(bareOut[1]);
    close(bareIn[0]);
    int64_t idleCpu = readValue(libOut[0]);
    std::printf("idle wait: 2 s of waiting cost %.3f ms of CPU\n", idleCpu / 1e6);

    std::vector<int64_t> library, pipeWake, redisWake, sendDone, sendCpu;
    for (int i = 0; i < kSamples; ++i) {
        // Give each waiter time to be back in its wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        int64_t before = nowNs(), cpu = threadCpuNs();
        if (ZOVDQ_SEND(0, "W", "BENCH", "wake", 4))
            return 1;
        sendCpu.push_back(threadCpuNs() - cpu);
        sendDone.push_back(nowNs() - before);
        library.push_back(readValue(libOut[0]) - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        before = nowNs();
        if (write(bareIn[1], "w", 1) != 1)
            return 1;
        pipeWake.push_back(readValue(bareOut[0]) - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        before = nowNs();
        if (!redisCommand(pusher, {"LPUSH", "w", "wake"}, 1))
            return 1;
        redisWake.push_back(readValue(redisOut[0]) - before);
    }
    double libCpu = readValue(libOut[0]) / 1e3 / kSamples;
    double redisCpu = readValue(redisOut[0]) / 1e3 / kSamples;
    waitpid(lib, nullptr, 0);
    waitpid(bare, nullptr, 0);
    waitpid(redisClient, nullptr, 0);
    // The same send with nobody waiting, back to back and as far apart as in
    // the samples above (three pauses of 2 ms): what the send costs hot, and
    // what it costs after the machine's other work has had the CPU's caches.
    std::vector<int64_t> hotCpu, apartCpu;
    for (int i = 0; i < 2 * kSamples; ++i) {
        bool apart = i % 2 == 1;
        if (apart)
            std::this_thread::sleep_for(std::chrono::milliseconds(6));
        int64_t cpu = threadCpuNs();
        if (ZOVDQ_SEND(0, "W", "BENCH", "wake", 4))
            return 1;
        (apart ? apartCpu : hotCpu).push_back(threadCpuNs() - cpu);
    }
    close(pusher);
    kill(redis, SIGTERM);
    waitpid(redis, nullptr, 0);
    std::printf("wake from the start of the send, %d samples side by side (us):\n", kSamples);
    std::printf("  %-22s %9s %9s %9s\n", "", "median", "90%", "99%");
    std::printf("  %-22s %9.1f %9.1f %9.1f\n", "library send+receive", at(library, 0.5),
                at(library, 0.9), at(library, 0.99));
    std::printf("  %-22s %9.1f %9.1f %9.1f\n", "library send returned", at(sendDone, 0.5),
                at(sendDone, 0.9), at(sendDone, 0.99));
    std::printf("  %-22s %9.1f %9.1f %9.1f\n", "library send's CPU", at(sendCpu, 0.5),
                at(sendCpu, 0.9), at(sendCpu, 0.99));
    std::printf("  %-22s %9.1f %9.1f %9.1f\n", "  no waiter, hot", at(hotCpu, 0.5), at(hotCpu, 0.9),
                at(hotCpu, 0.99));
    std::printf("  %-22s %9.1f %9.1f %9.1f\n", "  no waiter, 6 ms apart", at(apartCpu, 0.5),
                at(apartCpu, 0.9), at(apartCpu, 0.99));
    std::printf("  %-22s %9.1f %9.1f %9.1f\n", "bare pipe", at(pipeWake, 0.5), at(pipeWake, 0.9),
                at(pipeWake, 0.99));
    std::printf("  %-22s %9.1f %9.1f %9.1f\n", "redis LPUSH+BRPOP", at(redisWake, 0.5),
                at(redisWake, 0.9), at(redisWake, 0.99));
    std::printf("library / redis: wake median %.2f; CPU of the woken waiter per wake %.1f us / "
                "%.1f us = %.2f\n",
                at(library, 0.5) / at(redisWake, 0.5), libCpu, redisCpu, libCpu / redisCpu);
    ZOVDQ_STOP(0, "BENCH");
    removeBenchHome(home);
    return 0;
}
