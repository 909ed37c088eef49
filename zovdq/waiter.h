// waiter.h: waiting, without polling, for another process to commit to a store.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace zovdq {

// A signal that a conversation raises once when it is stopped.
class StopSignal {
  public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal &) = delete;
    StopSignal &operator=(const StopSignal &) = delete;
    void raise();
    int fd() const { return fd_; }

  private:
    int fd_;
};

// Watches files (those that a store changes when entries arrive) with inotify.
class ChangeWatch {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Woke { Changed, Stopped, TimedOut };

    explicit ChangeWatch(const std::vector<std::string> &files);
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch &) = delete;
    ChangeWatch &operator=(const ChangeWatch &) = delete;

    // Waits until the file changes, the stop signal is raised or the deadline
    // passes (never, when forever). Without inotify it re-checks every 100 ms.
    Woke wait(Clock::time_point deadline, bool forever, const StopSignal &stop);

  private:
    int fd_ = -1;
};

} // namespace zovdq
