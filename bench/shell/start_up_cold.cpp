// start_up_cold.cpp: the program's cold start beside a bare Qt program's.
//
// Runs start_up_tarnel and start_up_bare as fresh processes, alternately,
// N times each, and reports per display platform the medians of:
//   - exec to first frame: from just before the child is started to the end
//     of its main window's first paint (the children report the monotonic
//     clock then), loading, the application object and the window included
//   - what they time themselves (the program: WinMain to the end of its
//     first paint, the layer already started; the bare program: its window
//     to the end of the same picture's first paint, the application made)
//   - their resident memory just after that first paint, the window still
//     standing with what it needs to be painted again (VmRSS)
//   - the whole processes from start to exit
// and the ratio of the program's figure to the bare window's.
//
//   start_up_cold [N]        (N defaults to 21)
//
// Qt's offscreen platform always, also with a session bus of its own (as a
// desktop has; the program then joins it before its first paint, for DDE);
// an X server too when Xvfb is installed.
#include "tests/support/temp_dir.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double selfUs = 0;      // the figure the child timed itself
    double toFrameMs = 0;   // from before the fork to the end of the child's first paint
    double residentMiB = 0; // the child's VmRSS after its first paint
    double wholeMs = 0;     // the child process from spawn to exit
};

// Runs a child with the given environment additions; nullopt if it failed.
std::optional<Run> runChild(const char *path, const std::vector<std::string> &env) {
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        for (const std::string &e : env)
            putenv(const_cast<char *>(e.c_str()));
        execl(path, path, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Clock::time_point end = Clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) {
        std::fprintf(stderr, "start_up_cold: %s failed (status %d)\n", path, status);
        return std::nullopt;
    }
    long long selfNs = 0, frameNs = 0;
    long residentKiB = 0;
    if (std::sscanf(text.c_str(), "%lld %lld %ld", &selfNs, &frameNs, &residentKiB) != 3) {
        std::fprintf(stderr, "start_up_cold: %s printed no figures\n", path);
        return std::nullopt;
    }
    const long long startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    Run r;
    r.selfUs = (double)selfNs / 1000.0;
    r.toFrameMs = (double)(frameNs - startNs) / 1e6;
    r.residentMiB = (double)residentKiB / 1024.0;
    r.wholeMs = std::chrono::duration<double, std::milli>(end - start).count();
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

bool measure(const char *platform, const std::vector<std::string> &env, int runs) {
    std::vector<double> tSelf, tFrame, tResident, tWhole, bSelf, bFrame, bResident, bWhole;
    for (int i = 0; i < runs; ++i) {
        auto t = runChild(TARNEL_CHILD, env);
        auto b = runChild(BARE_CHILD, env);
        if (!t || !b)
            return false;
        tSelf.push_back(t->selfUs);
        tFrame.push_back(t->toFrameMs);
        tResident.push_back(t->residentMiB);
        tWhole.push_back(t->wholeMs);
        bSelf.push_back(b->selfUs);
        bFrame.push_back(b->toFrameMs);
        bResident.push_back(b->residentMiB);
        bWhole.push_back(b->wholeMs);
    }
    double ts = median(tSelf), bs = median(bSelf);
    double tf = median(tFrame), bf = median(bFrame);
    double tr = median(tResident), br = median(bResident);
    double tw = median(tWhole), bw = median(bWhole);
    std::printf("%-10s Tarnel  exec to first frame %7.1f ms   WinMain to first paint %7.0f us"
                "   resident %6.1f MiB   whole process %7.1f ms\n",
                platform, tf, ts, tr, tw);
    std::printf("%-10s bare Qt exec to first frame %7.1f ms   window to first paint  %7.0f us"
                "   resident %6.1f MiB   whole process %7.1f ms\n",
                platform, bf, bs, br, bw);
    std::printf("%-10s ratio   exec to first frame %.2f, first paint %.2f, resident %.2f, whole "
                "process %.2f   [medians of %d alternate runs]\n",
                platform, tf / bf, ts / bs, tr / br, tw / bw, runs);
    std::fflush(stdout);
    return true;
}

// Starts the program at `path` with `args` (in which "{fd}" stands for the
// descriptor it is to print on), and reads the first line it prints there,
// which says it is ready; its pid and that line, or nullopt. Its standard
// error goes to /dev/null when `quiet`.
std::optional<std::pair<pid_t, std::string>>
startReporting(const char *path, std::vector<std::string> args, bool quiet) {
    if (access(path, X_OK) != 0)
        return std::nullopt;
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    for (std::string &arg : args)
        if (auto at = arg.find("{fd}"); at != std::string::npos)
            arg.replace(at, 4, std::to_string(fds[1]));
    pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        close(fds[0]);
        if (quiet)
            dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(path, argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        line.push_back(c);
    close(fds[0]);
    if (line.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return std::nullopt;
    }
    return std::make_pair(pid, line);
}

// Starts Xvfb on a free display; its pid and display name, or nullopt.
std::optional<std::pair<pid_t, std::string>> startXvfb() {
    auto x = startReporting(
        "/usr/bin/Xvfb",
        {"Xvfb", "-displayfd", "{fd}", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, true);
    if (x)
        x->second = ":" + x->second;
    return x;
}

// Starts a private session bus; its pid and address, or nullopt.
std::optional<std::pair<pid_t, std::string>> startSessionBus() {
    return startReporting(
        "/usr/bin/dbus-daemon",
        {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"}, false);
}

} // namespace

int main(int argc, char **argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    // Qt wants a private runtime directory.
    const TempDir rt;
    if (rt.path().empty())
        return 1;
    chmod(rt.path().c_str(), 0700);
    std::string runtime = "XDG_RUNTIME_DIR=" + rt.path().string();

    bool ok = measure("offscreen", {runtime, "QT_QPA_PLATFORM=offscreen"}, runs);
    if (auto bus = startSessionBus()) {
        ok = measure(
                 "+bus",
                 {runtime, "QT_QPA_PLATFORM=offscreen", "DBUS_SESSION_BUS_ADDRESS=" + bus->second},
                 runs) &&
             ok;
        kill(bus->first, SIGTERM);
        waitpid(bus->first, nullptr, 0);
    } else {
        std::printf("+bus       not measured: dbus-daemon is not installed or did not start\n");
    }
    if (auto x = startXvfb()) {
        ok = measure("xcb/Xvfb", {runtime, "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x->second}, runs) &&
             ok;
        kill(x->first, SIGTERM);
        waitpid(x->first, nullptr, 0);
    } else {
        std::printf("xcb/Xvfb   not measured: Xvfb is not installed or did not start\n");
    }
    return ok ? 0 : 1;
}
