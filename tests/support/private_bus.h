// private_bus.h: a session bus of a test binary's own.
//
// Tests of DDE between processes start their own dbus-daemon, so that no
// other test running at the same time answers their initiates. Call
// StartPrivateBus() in main() before the window system starts: it sets
// DBUS_SESSION_BUS_ADDRESS for this process and every process it starts, and
// stops the daemon when the process exits.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testbus {

inline pid_t &DaemonPid() {
    static pid_t pid = 0;
    return pid;
}

inline void StopPrivateBus() {
    if (DaemonPid() > 0) {
        kill(DaemonPid(), SIGTERM);
        waitpid(DaemonPid(), nullptr, 0);
        DaemonPid() = 0;
    }
}

// Returns false if no daemon could be started.
inline bool StartPrivateBus() {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL); // goes with the test, however it ends
        close(fds[0]);
        // Its notes (an fd limit it may not raise) are not the test's output.
        if (int null = open("/dev/null", O_WRONLY); null >= 0)
            dup2(null, 2);
        const std::string printAddress = "--print-address=" + std::to_string(fds[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nosyslog",
               printAddress.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string address;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        address += c;
    close(fds[0]);
    if (address.empty()) {
        waitpid(pid, nullptr, 0);
        return false;
    }
    DaemonPid() = pid;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    std::atexit(StopPrivateBus);
    return true;
}

} // namespace testbus
