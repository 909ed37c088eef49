// waiter.cpp: inotify and eventfd behind the waiting receives.
#include "zovdq/waiter.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace zovdq {

ChangeWatch &ChangeWatch::forThisThread(const std::vector<std::string> &files) {
    thread_local ChangeWatch watch;
    watch.watch(files);
    watch.drain();
    return watch;
}

ChangeWatch::ChangeWatch() : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {}

ChangeWatch::~ChangeWatch() {
    if (fd_ >= 0)
        close(fd_);
}

void ChangeWatch::watch(const std::vector<std::string> &files) {
    std::set<int> watched, arrivals;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Watching a file again gives the same descriptor; a replaced file a new one.
        int wd = fd_ >= 0 ? inotify_add_watch(fd_, files[i].c_str(), IN_MODIFY) : -1;
        if (wd < 0)
            continue;
        watched.insert(wd);
        if (i == 0)
            arrivals.insert(wd);
    }
    // The files of a store this thread waited on before would only wake it
    // for nothing.
    for (int wd : watched_)
        if (!watched.count(wd))
            inotify_rm_watch(fd_, wd);
    watched_ = std::move(watched);
    arrivals_ = std::move(arrivals);
    watching_ = !watched_.empty();
}

bool ChangeWatch::drain() {
    if (fd_ < 0)
        return false;
    alignas(inotify_event) char buf[4096];
    bool arrived = false;
    for (ssize_t got; (got = read(fd_, buf, sizeof buf)) > 0;) {
        for (char *p = buf; p < buf + got;) {
            auto *event = reinterpret_cast<inotify_event *>(p);
            if (event->mask & IN_IGNORED) {
                // Removed, or its file is gone: without any watch left, poll.
                watched_.erase(event->wd);
                arrivals_.erase(event->wd);
                watching_ = !watched_.empty();
            } else if (arrivals_.count(event->wd))
                arrived = true;
            p += sizeof(inotify_event) + event->len;
        }
    }
    return arrived;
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
        if (!watching_)
            timeoutMs = timeoutMs < 0 ? 100 : std::min(timeoutMs, 100);
        pollfd fds[2] = {{watching_ ? fd_ : -1, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
        int n = poll(fds, 2, timeoutMs);
        if (n < 0 && errno != EINTR)
            return Woke::Changed; // let the caller look again rather than spin here
        if (fds[1].revents & POLLIN)
            return Woke::Stopped;
        if (!watching_ && n == 0)
            return Woke::Changed;
        if (fds[0].revents & POLLIN)
            return drain() ? Woke::Arrived : Woke::Changed;
    }
}

} // namespace zovdq
