// one_shot_bench: one request per process, `zovdq query` on an embedded host
// beside `redis-cli ping` to a redis-server on a private Unix socket: each a
// fresh process from start to exit, alternately, so that both see the same
// machine. Reports the median of each round per side, and the medians of
// the rounds with their ratio.
//
//   zovdq_one_shot_bench [ROUNDS [RUNS]]   (defaults 5 rounds of 41 runs per side)
//
// The redis-server is the benchmark's own (no persistence, no TCP port),
// stopped at the end; it needs Debian's redis-server and redis-tools.
#include "bench/zovdq/bench_home.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Starts argv with standard output and error on /dev/null, unless keepErr.
pid_t spawn(const std::vector<std::string> &args, bool quiet = true) {
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs it to its end: the nanoseconds from start to exit, -1 if it failed.
int64_t timed(const std::vector<std::string> &args) {
    int64_t start = nowNs();
    pid_t pid = spawn(args, false);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    int64_t end = nowNs();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? end - start : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

} // namespace

int main(int argc, char **argv) {
    int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 41;
    const std::string home = makeBenchHome();
    const std::string socket = home + "/redis.sock";
    const std::string redisServer = "/usr/bin/redis-server", redisCli = "/usr/bin/redis-cli";
    if (access(redisServer.c_str(), X_OK) != 0 || access(redisCli.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "one_shot_bench: needs redis-server and redis-cli (Debian's "
                             "redis-server and redis-tools)\n");
        removeBenchHome(home);
        return 1;
    }
    pid_t server = spawn({redisServer, "--port", "0", "--unixsocket", socket, "--unixsocketperm",
                          "700", "--save", "", "--appendonly", "no", "--dir", home});
    const std::vector<std::string> ping = {redisCli, "-s", socket, "ping"};
    const std::vector<std::string> query = {ZOVDQ_TOOL, "query", "ONESHOT", "Q"};
    // The server is ready once it answers; the queue is made once.
    bool ready = false;
    for (int i = 0; i < 500 && !ready; ++i) {
        ready = access(socket.c_str(), F_OK) == 0 && timed(ping) >= 0;
        if (!ready) {
            timespec pause{0, 10 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
    bool ok = ready && timed({ZOVDQ_TOOL, "create", "ONESHOT", "Q", "--max", "100"}) >= 0;
    if (!ok)
        std::fprintf(stderr, "one_shot_bench: %s\n",
                     ready ? "zovdq create failed" : "redis-server did not answer");
    std::vector<double> zovdqRounds, redisRounds;
    for (int r = 0; ok && r < rounds; ++r) {
        std::vector<double> z, p;
        for (int i = 0; ok && i < runs; ++i) {
            int64_t a = timed(query), b = timed(ping);
            ok = a >= 0 && b >= 0;
            z.push_back((double)a / 1e6);
            p.push_back((double)b / 1e6);
        }
        if (!ok) {
            std::fprintf(stderr, "one_shot_bench: a run failed\n");
            break;
        }
        zovdqRounds.push_back(median(z));
        redisRounds.push_back(median(p));
        std::printf("round %d   zovdq query %6.2f ms   redis-cli ping %6.2f ms   ratio %.2f\n",
                    r + 1, zovdqRounds.back(), redisRounds.back(),
                    zovdqRounds.back() / redisRounds.back());
    }
    if (ok) {
        double z = median(zovdqRounds), p = median(redisRounds);
        std::printf("one-shot   zovdq query %6.2f ms   redis-cli ping %6.2f ms   ratio %.2f   "
                    "[medians of %d rounds of %d alternate runs]\n",
                    z, p, z / p, rounds, runs);
    }
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    removeBenchHome(home);
    return ok ? 0 : 1;
}
