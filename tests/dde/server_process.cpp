// server_process.cpp: zovdq-dde as a process beside the program.
#include "tests/dde/server_process.h"

#include "platform/win16.h"
#include "shell/request_state.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// Limits both the wait for the server's first line and Pump_Until.
const auto kDeadline = std::chrono::seconds(20);
} // namespace

ServerProcess::ServerProcess() {
    int out[2];
    if (pipe(out) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(ZOVDQ_DDE_BINARY, ZOVDQ_DDE_BINARY, static_cast<char *>(nullptr));
        // Reached only if execl fails. Unlike exit, it runs none of the handlers and flushes none
        // of the buffers copied from the parent.
        _exit(127);
    }
    // With the parent's write end closed, a child that dies early gives end of file here instead
    // of a wait for the deadline.
    close(out[1]);
    // The first line it writes says it is on the bus.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    char c;
    // The deadline applies to each byte waited for, not to the whole line.
    while (poll(&p, 1, (int)std::chrono::milliseconds(kDeadline).count()) == 1 &&
           read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    // Kept open: a server that writes more must not meet a closed pipe.
    output_ = out[0];
    ready_ = line.rfind("ready", 0) == 0;
}

ServerProcess::~ServerProcess() {
    Stop();
}

// Clearing pid_ makes a second call return -1 without a signal, so the destructor may follow an
// explicit Stop. A server ended by a signal also gives -1.
int ServerProcess::Stop() {
    if (pid_ <= 0)
        return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    close(output_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Shell(const std::string &command, int *status) {
    std::string out;
    FILE *f = popen(command.c_str(), "r");
    if (!f)
        return out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    const int rc = pclose(f);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

std::string Zovdq() {
    return ZOVDQ_BINARY;
}

// GetMessage blocks while the queue is empty, so the loop alone could never notice the deadline;
// the watchdog thread posts an empty message to wake it.
bool Pump_Until(const std::function<bool()> &done) {
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, kDeadline, [&] { return finished; }))
            PostMessage(hWnd1, WM_NULL, 0, 0); // wakes the loop to see the time
    });
    const auto until = std::chrono::steady_clock::now() + kDeadline;
    bool ok = true;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            ok = false;
            break;
        }
        MSG msg;
        // The quit message ends the loop early, and the final call of done decides the result.
        if (!GetMessage(&msg, 0, 0, 0))
            break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    {
        // Set under the mutex, so the watchdog cannot miss it between its check and its wait.
        std::lock_guard lock(m);
        finished = true;
    }
    cv.notify_one();
    // The thread uses the locals by reference and must end before they do.
    watchdog.join();
    return ok && done();
}
