// waiter.h: waiting, without polling, for another process to commit to a store.
#pragma once

#include "zovdq/stop_signal.h"

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace zovdq {

// Watches files (those that stores change when entries arrive) with inotify.
// One instance per thread, kept for the thread's life: closing an inotify
// instance makes the kernel wait for a grace period, some milliseconds.
class ChangeWatch {
  public:
    using Clock = std::chrono::steady_clock;
    // Arrived: a store's first file changed, which it writes after it
    // committed an entry; Changed: another file did.
    enum class Woke { Arrived, Changed, Stopped, TimedOut };

    // This thread's watch, watching the files from now on and no others
    // (earlier changes are forgotten). Files[0] is the store's arrival file.
    static ChangeWatch &forThisThread(const std::vector<std::string> &files);

    ChangeWatch();
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch &) = delete;
    ChangeWatch &operator=(const ChangeWatch &) = delete;

    // Waits until a file changes, the stop signal is raised or the deadline
    // passes (never, when forever). Without inotify it re-checks every 100 ms.
    Woke wait(Clock::time_point deadline, bool forever, const StopSignal &stop);

  private:
    void watch(const std::vector<std::string> &files);
    // Reads the queued events; whether one was an arrival.
    bool drain();

    int fd_ = -1;
    std::set<int> watched_;  // watch descriptors of the files watched now
    std::set<int> arrivals_; // those of them for arrival files
    bool watching_ = false;
};

} // namespace zovdq
