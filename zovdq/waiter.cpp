// waiter.cpp: inotify and eventfd behind the waiting receives.
#include "zovdq/waiter.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace zovdq {

StopSignal::StopSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal() {
    if (fd_ >= 0)
        close(fd_);
}

void StopSignal::raise() {
    uint64_t one = 1;
    if (fd_ >= 0 && write(fd_, &one, sizeof one) < 0) {
        // The counter cannot overflow from a single raise; nothing to do.
    }
}

ChangeWatch::ChangeWatch(const std::vector<std::string> &files) {
    fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    bool watching = false;
    for (const std::string &file : files)
        if (fd_ >= 0 && inotify_add_watch(fd_, file.c_str(), IN_MODIFY) >= 0)
            watching = true;
    if (fd_ >= 0 && !watching) {
        close(fd_);
        fd_ = -1;
    }
}

ChangeWatch::~ChangeWatch() {
    if (fd_ >= 0)
        close(fd_);
}

ChangeWatch::Woke ChangeWatch::wait(Clock::time_point deadline, bool forever,
                                    const StopSignal &stop) {
    for (;;) {
        int timeoutMs = -1;
        if (!forever) {
            auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return Woke::TimedOut;
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            timeoutMs = static_cast<int>(std::min<long long>(ms, 3600 * 1000));
        }
        if (fd_ < 0)
            timeoutMs = timeoutMs < 0 ? 100 : std::min(timeoutMs, 100);
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
        int n = poll(fds, 2, timeoutMs);
        if (n < 0 && errno != EINTR)
            return Woke::Changed; // let the caller look again rather than spin here
        if (fds[1].revents & POLLIN)
            return Woke::Stopped;
        if (fd_ < 0 && n == 0)
            return Woke::Changed;
        if (fds[0].revents & POLLIN) {
            alignas(inotify_event) char buf[4096];
            while (read(fd_, buf, sizeof buf) > 0) {
            }
            return Woke::Changed;
        }
    }
}

} // namespace zovdq
