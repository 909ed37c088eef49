// wake_files.h: the wake files of a SQLite store, and waiting on them without
// polling.
//
// Every queue that a receive waits on has a wake file in the folder
// <store>-wake beside the store: <LIBRARY>,<QUEUE>, and for a keyed queue
// one more per group of keys, <LIBRARY>,<QUEUE>,k<n> (n = a hash of the key,
// 0..15). After it commits, a send reads one byte of the queue's file and of
// its key's file (making them when missing, and keeping them open); a waiting receive watches
// (inotify IN_ACCESS) the file of its key when it searches for an equal key, else the queue's file.
// So a send wakes only the receives waiting on its queue (and key), and costs a sender nothing for
// waiters elsewhere. Deleting a queue wakes them all.
#pragma once

#include "zovdq/names.h"
#include "zovdq/stop_signal.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zovdq {

// The sending side: wakes the receives that watch a queue's files.
class WakeFiles {
  public:
    explicit WakeFiles(std::string folder) : folder_(std::move(folder)) {}
    ~WakeFiles();
    WakeFiles(const WakeFiles &) = delete;
    WakeFiles &operator=(const WakeFiles &) = delete;

    // The file that a receive waits on: its key's, for a receive of an
    // equal key (key given), else the queue's; made when missing, with its
    // one byte. Empty when it cannot be made. A file this process made or
    // found before is taken to be there still (no system call), unless
    // again; a watch that cannot be set on it asks again.
    std::string arm(const QueueName &queue, std::optional<std::string_view> key = std::nullopt,
                    bool again = false);
    // The file that arm would give, neither made nor looked at.
    std::string fileOf(const QueueName &queue, std::optional<std::string_view> key) const {
        return key ? keyFile(queue, *key) : queueFile(queue);
    }
    // After a send: wakes the queue's watchers, and its key's.
    void sent(const QueueName &queue, bool keyed, std::string_view key);
    // After a delete: wakes every watcher of the queue.
    void deleted(const QueueName &queue);

  private:
    std::string queueFile(const QueueName &queue) const;
    std::string keyFile(const QueueName &queue, std::string_view key) const;
    // Reads a byte of the file (made first when make).
    void ping(const std::string &path, bool make);

    std::string folder_;
    std::unordered_map<std::string, int> fds_; // open wake files, read to wake
    std::set<std::string> armed_;              // files that waits were armed on
};

// The waiting side: one inotify instance per thread, kept for the thread's
// life (closing one makes the kernel wait for a grace period, some ms).
class FileWatch {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Woke { Changed, Stopped, TimedOut };

    // This thread's watch, watching the files from now on and no others
    // (earlier events are forgotten). The watch stays set after the wait, so
    // that the next wait on the same files sets nothing (a wake file's
    // events meanwhile only queue up, merged, until the next wait reads them).
    static FileWatch &forThisThread(const std::vector<std::string> &files);
    // This thread's watch as it stands, if the thread made one: null when not.
    static FileWatch *ofThisThread();
    // Whether every file is watched (else it looks again now and then).
    bool watching() const { return !watched_.count(-1); }
    // Whether it watches these files, every one of them.
    bool watches(const std::vector<std::string> &files) const {
        return files == files_ && !files.empty() && watching();
    }
    // Forgets the events so far.
    void drain();
    // Counts what may have brought an entry since the files were watched:
    // each drain (a wait's too) that read an event, and each change of the
    // files watched. The same count after a drain: no watched file was
    // read or written since the drain that gave it.
    uint64_t changes() const { return changes_; }

    FileWatch();
    ~FileWatch();
    FileWatch(const FileWatch &) = delete;
    FileWatch &operator=(const FileWatch &) = delete;

    // Waits until a watched file is read or written, the stop signal is
    // raised or the deadline passes (never, when forever). Without a file to
    // watch (inotify missing, or a file that could not be made) it looks
    // again every 100 ms.
    Woke wait(Clock::time_point deadline, bool forever, const StopSignal &stop);

  private:
    void watch(const std::vector<std::string> &files);
    static FileWatch *&made();
    // In a child forked without exec: an inotify instance of its own (the
    // parent's, shared, would hand each event to whichever reads it first).
    static void afterFork();

    int fd_ = -1;
    std::set<int> watched_;
    std::vector<std::string> files_; // the files watched_ holds
    uint64_t changes_ = 0;
};

} // namespace zovdq
