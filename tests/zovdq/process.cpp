// process.cpp: fork and exec with pipes.
#include "tests/zovdq/process.h"

#include "tests/support/read_file.h"

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a child before its exec: it is killed when the thread that started it
// ends, so that the workers of a test that is itself killed (a timeout, a
// developer's Ctrl-C) do not go on without it, some looking again for ever
// at a server that has gone. Every caller waits for its children in the
// thread that started them.
void endWithParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
}

// Runs child programs for the tests, either to completion with all three standard streams on pipes
// or in the background with standard output optionally piped. The argument list becomes a
// null-terminated pointer array, then fork and exec start the program. A full run polls both
// outputs and the input in one loop until all three are closed, and only then reaps the child. The
// pointers borrow from the strings in args, which must outlive them.
std::vector<char *> argv(const std::vector<std::string> &args) {
    std::vector<char *> out;
    for (const std::string &a : args)
        out.push_back(const_cast<char *>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

} // namespace

ProcessResult runProcess(const std::vector<std::string> &args, const std::string &input) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        return {};
    std::vector<char *> av = argv(args);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        endWithParent(parent);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        execv(av[0], av.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    ProcessResult result;
    int open = 2;
    while (open > 0 || in[1] >= 0) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0 && errno != EINTR)
            break;
        char buf[65536];
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                (i == 0 ? out[0] : err[0]) = -1;
                --open;
            }
        }
        if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if (n <= 0 || written == input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
    }
    result.status = waitProcess(pid);
    return result;
}

pid_t startProcess(const std::vector<std::string> &args, int *stdoutFd) {
    int out[2] = {-1, -1};
    if (stdoutFd && pipe2(out, O_CLOEXEC))
        return -1;
    std::vector<char *> av = argv(args);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        endWithParent(parent);
        if (stdoutFd)
            dup2(out[1], 1);
        execv(av[0], av.data());
        _exit(127);
    }
    if (stdoutFd) {
        close(out[1]);
        *stdoutFd = out[0];
    }
    return pid;
}

int waitProcess(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tool's path goes first because execv takes av[0] as the path and does no PATH search.
ProcessResult zovdq(const std::vector<std::string> &args, const std::string &input) {
    std::vector<std::string> all{ZOVDQ_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess(all, input);
}

bool stopped(pid_t pid) {
    std::string text = Read_File("/proc/" + std::to_string(pid) + "/stat");
    auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() &&
           (text[close + 2] == 't' || text[close + 2] == 'T');
}

pid_t childOf(pid_t pid) {
    std::string p = std::to_string(pid);
    return static_cast<pid_t>(
        std::atol(Read_File("/proc/" + p + "/task/" + p + "/children").c_str()));
}
