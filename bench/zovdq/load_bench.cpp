// load_bench: many clients of one embedded store, as whole processes, side
// by side in one run and over several rounds (the machine is shared):
//   - 16 processes doing send+receive pairs on one queue against one
//     process alone: pairs per second, the slowest process against the
//     mean, failed requests, the worst pair, the log's largest size, and
//     the p99.9 of a pair;
//   - a sender's rate with 15 receives waiting on other queues against none.
// Each pair's cost to the machine too: the workers' context switches (both
// kinds) and CPU time (user and system) per pair, from their rusage.
// Each figure also as the median of the rounds.
// Usage: zovdq_load_bench [ROUNDS] [SECONDS]   (defaults 3 and 2)
#include "bench/zovdq/bench_home.h"
#include "zovdq/zovdq.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const char *const kSystem = "BENCH";
const std::string kEntry(100, 'e');

// What one worker process reports.
struct Report {
    long pairs = 0;
    long failures = 0;
    int64_t worstNs = 0;
    int64_t p999Ns = 0;
};

// Runs body in a child process that waits for the start signal on `go`;
// its report comes back on the returned descriptor.
template <typename F> pid_t spawn(int go, int &reportFd, F body) {
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        char c;
        if (go >= 0 && read(go, &c, 1) != 1)
            _exit(1);
        Report r = body();
        if (write(fds[1], &r, sizeof r) != sizeof r)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    reportFd = fds[0];
    return pid;
}

void setupQueues(int waiters) {
    pid_t pid = fork();
    if (pid == 0) {
        int rc = ZOVDQ_CREATE(0, "Q", kSystem, 1024, 0, 0, 0, 0, "load");
        for (int i = 0; i < waiters && rc == 0; ++i)
            rc = ZOVDQ_CREATE(0, ("W" + std::to_string(i)).c_str(), kSystem, 64, 0, 0, 0, 0, "");
        _exit(rc == 0 || rc == ZOVDQ_RC_QUEUE_EXISTS ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "setting up the queues failed\n");
        std::exit(1);
    }
}

// Send+receive pairs until the deadline; every pair timed.
Report pairs(int64_t seconds, bool receive) {
    Report r;
    std::vector<int64_t> times;
    times.reserve(1 << 20);
    char buf[1024], sender[36];
    int64_t end = nowNs() + seconds * 1000000000LL;
    while (nowNs() < end) {
        int64_t start = nowNs();
        if (ZOVDQ_SEND(0, "Q", kSystem, kEntry.data(), static_cast<uint32_t>(kEntry.size())))
            ++r.failures;
        uint32_t length = sizeof buf;
        if (receive && ZOVDQ_RECEIVE(0, "Q", kSystem, 0, 0, buf, &length, sender))
            ++r.failures;
        int64_t took = nowNs() - start;
        times.push_back(took);
        r.worstNs = std::max(r.worstNs, took);
        ++r.pairs;
    }
    if (!receive)
        ZOVDQ_CLEAR(0, "Q", kSystem);
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        r.p999Ns = times[std::min(times.size() - 1, times.size() * 999 / 1000)];
    }
    return r;
}

// The median of the rounds' figures: the machine is shared, so single
// rounds vary.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Run {
    std::vector<Report> reports;
    double seconds = 0;
    off_t largestLog = 0;
    long switches = 0;     // the workers', voluntary and not
    double cpuSeconds = 0; // the workers', user and system
    long pairs() const {
        long n = 0;
        for (const Report &r : reports)
            n += r.pairs;
        return n;
    }
};

// Starts `workers` pair processes (receive false: sends only) and `idle`
// processes waiting on queues of their own, all at once; samples the log.
Run runRound(int workers, int idle, int64_t seconds, bool receive, const std::string &wal) {
    int go[2];
    if (pipe(go) != 0)
        std::abort();
    std::vector<pid_t> waiting;
    for (int i = 0; i < idle; ++i) {
        int unused = -1;
        std::string queue = "W" + std::to_string(i);
        waiting.push_back(spawn(-1, unused, [queue] {
            char buf[64], sender[36];
            uint32_t length = sizeof buf;
            ZOVDQ_RECEIVE(0, queue.c_str(), kSystem, -1, 0, buf, &length, sender);
            return Report{};
        }));
        close(unused);
    }
    std::vector<pid_t> pids;
    std::vector<int> reportFds(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i)
        pids.push_back(spawn(go[0], reportFds[static_cast<std::size_t>(i)],
                             [seconds, receive] { return pairs(seconds, receive); }));
    close(go[0]);
    if (idle > 0) {
        timespec settle{0, 300000000}; // the waiters reach their wait
        nanosleep(&settle, nullptr);
    }
    Run run;
    int64_t start = nowNs();
    std::string all(static_cast<std::size_t>(workers), 'g');
    if (write(go[1], all.data(), all.size()) != static_cast<ssize_t>(all.size()))
        std::abort();
    close(go[1]);
    std::vector<bool> reaped(pids.size());
    for (std::size_t done = 0; done < pids.size();) {
        struct stat info;
        if (stat(wal.c_str(), &info) == 0)
            run.largestLog = std::max(run.largestLog, info.st_size);
        timespec tick{0, 1000000};
        nanosleep(&tick, nullptr);
        for (std::size_t i = 0; i < pids.size(); ++i) {
            rusage usage{};
            if (reaped[i] || wait4(pids[i], nullptr, WNOHANG, &usage) != pids[i])
                continue;
            reaped[i] = true;
            ++done;
            run.switches += usage.ru_nvcsw + usage.ru_nivcsw;
            run.cpuSeconds +=
                static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        }
    }
    run.seconds = static_cast<double>(nowNs() - start) / 1e9;
    for (int fd : reportFds) {
        Report r;
        if (read(fd, &r, sizeof r) == sizeof r)
            run.reports.push_back(r);
        close(fd);
    }
    for (pid_t pid : waiting) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return run;
}

} // namespace

int main(int argc, char **argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    int64_t seconds = argc > 2 ? std::atoi(argv[2]) : 2;
    std::string home = makeBenchHome();
    std::string wal = home + "/data/zovdq/" + kSystem + ".db-wal";
    setupQueues(15);
    std::printf("16 processes on one queue against one process, %d rounds of %lld s\n", rounds,
                static_cast<long long>(seconds));
    std::printf("%-6s %10s %10s %8s %9s %9s %8s %10s %9s\n", "round", "1 pairs/s", "16 pairs/s",
                "ratio", "slowest", "failures", "worst", "p99.9(1)", "log max");
    std::vector<double> ratios, slowests, worsts, switches1, switches16, cpu1, cpu16;
    for (int round = 1; round <= rounds; ++round) {
        Run one, many;
        if (round % 2) {
            one = runRound(1, 0, seconds, true, wal);
            many = runRound(16, 0, seconds, true, wal);
        } else {
            many = runRound(16, 0, seconds, true, wal);
            one = runRound(1, 0, seconds, true, wal);
        }
        double oneRate = static_cast<double>(one.pairs()) / one.seconds;
        double manyRate = static_cast<double>(many.pairs()) / many.seconds;
        long slowest = many.pairs(), failures = 0;
        int64_t worst = 0;
        for (const Report &r : many.reports) {
            slowest = std::min(slowest, r.pairs);
            failures += r.failures;
            worst = std::max(worst, r.worstNs);
        }
        failures += one.reports.empty() ? 1 : one.reports[0].failures;
        double mean = static_cast<double>(many.pairs()) / 16.0;
        ratios.push_back(manyRate / oneRate);
        slowests.push_back(static_cast<double>(slowest) / mean);
        worsts.push_back(static_cast<double>(worst) / 1e6);
        auto perPair = [](double total, const Run &run) {
            return run.pairs() ? total / static_cast<double>(run.pairs()) : 0.0;
        };
        switches1.push_back(perPair(static_cast<double>(one.switches), one));
        switches16.push_back(perPair(static_cast<double>(many.switches), many));
        cpu1.push_back(perPair(one.cpuSeconds * 1e6, one));
        cpu16.push_back(perPair(many.cpuSeconds * 1e6, many));
        std::printf("%-6d %10.0f %10.0f %8.2f %8.2fx %9ld %6.1fms %8.1fus %7.1fMiB\n", round,
                    oneRate, manyRate, manyRate / oneRate, static_cast<double>(slowest) / mean,
                    failures, static_cast<double>(worst) / 1e6,
                    one.reports.empty() ? 0.0 : static_cast<double>(one.reports[0].p999Ns) / 1e3,
                    static_cast<double>(std::max(one.largestLog, many.largestLog)) / 1048576.0);
        std::fflush(stdout);
    }
    std::printf("%-6s %10s %10s %8.2f %8.2fx %9s %6.1fms\n", "median", "", "", median(ratios),
                median(slowests), "", median(worsts));
    std::printf("\nper pair, the workers' context switches and CPU time (user+system)\n");
    std::printf("%-6s %10s %10s %10s %10s\n", "round", "1 cs", "16 cs", "1 cpu us", "16 cpu us");
    for (std::size_t i = 0; i < ratios.size(); ++i)
        std::printf("%-6zu %10.2f %10.2f %10.1f %10.1f\n", i + 1, switches1[i], switches16[i],
                    cpu1[i], cpu16[i]);
    std::printf("%-6s %10.2f %10.2f %10.1f %10.1f\n", "median", median(switches1),
                median(switches16), median(cpu1), median(cpu16));
    std::printf("\na sender with 15 receives waiting on other queues against none\n");
    std::printf("%-6s %12s %14s %8s\n", "round", "none sends/s", "15 idle sends/s", "ratio");
    std::vector<double> idleRatios;
    for (int round = 1; round <= rounds; ++round) {
        // Which goes first changes each round, so that a drift of the
        // machine's load favours neither.
        Run none, idle;
        if (round % 2) {
            none = runRound(1, 0, seconds, false, wal);
            idle = runRound(1, 15, seconds, false, wal);
        } else {
            idle = runRound(1, 15, seconds, false, wal);
            none = runRound(1, 0, seconds, false, wal);
        }
        double a = static_cast<double>(none.pairs()) / none.seconds;
        double b = static_cast<double>(idle.pairs()) / idle.seconds;
        std::printf("%-6d %12.0f %14.0f %8.2f\n", round, a, b, b / a);
        std::fflush(stdout);
        idleRatios.push_back(b / a);
    }
    std::printf("%-6s %12s %14s %8.2f\n", "median", "", "", median(idleRatios));
    removeBenchHome(home);
    return 0;
}
