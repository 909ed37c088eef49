// wake_files.cpp: wake files, inotify and the stop signal behind waiting receives.
#include "zovdq/sqlite/wake_files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace zovdq {
namespace {

constexpr int kKeyGroups = 16;
// Wake files kept open for sending; more are closed and opened again.
constexpr std::size_t kOpenLimit = 64;

unsigned keyGroup(std::string_view key) {
    uint32_t hash = 2166136261u; // FNV-1a
    for (char c : key)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash % kKeyGroups;
}

// Opens a wake file, made with its one byte when missing (a read of an empty
// file tells no watcher): -1 when it cannot be made.
int openWakeFile(const std::string &path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOATIME, 0600);
    if (fd < 0 && errno == EPERM)
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && lseek(fd, 0, SEEK_END) == 0 && write(fd, "", 1) != 1) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

} // namespace

WakeFiles::~WakeFiles() {
    for (auto &[path, fd] : fds_)
        close(fd);
}

std::string WakeFiles::queueFile(const QueueName &queue) const {
    return folder_ + "/" + queue.library + "," + queue.name;
}

std::string WakeFiles::keyFile(const QueueName &queue, std::string_view key) const {
    return queueFile(queue) + ",k" + std::to_string(keyGroup(key));
}

std::string WakeFiles::arm(const QueueName &queue, std::optional<std::string_view> key,
                           bool again) {
    std::string path = fileOf(queue, key);
    if (!again && armed_.count(path))
        return path;
    int fd = openWakeFile(path);
    if (fd < 0) {
        armed_.erase(path);
        return {};
    }
    ::close(fd);
    if (armed_.size() >= kOpenLimit)
        armed_.clear();
    armed_.insert(path);
    return path;
}

void WakeFiles::ping(const std::string &path, bool make) {
    auto it = fds_.find(path);
    if (it == fds_.end()) {
        // A sender makes the files it wakes, and keeps them open: no lookup
        // on its next send. (After a delete, a missing one has no watchers.)
        int fd =
            make ? openWakeFile(path) : ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        if (fds_.size() >= kOpenLimit) {
            for (auto &[other, otherFd] : fds_)
                close(otherFd);
            fds_.clear();
        }
        it = fds_.emplace(path, fd).first;
    }
    char byte;
    if (pread(it->second, &byte, 1, 0) < 0) {
        // Waiters then wake at their time; no entry is lost.
    }
}

void WakeFiles::sent(const QueueName &queue, bool keyed, std::string_view key) {
    ping(queueFile(queue), true);
    if (keyed)
        ping(keyFile(queue, key), true);
}

void WakeFiles::deleted(const QueueName &queue) {
    ping(queueFile(queue), false);
    for (int group = 0; group < kKeyGroups; ++group)
        ping(queueFile(queue) + ",k" + std::to_string(group), false);
}

FileWatch *&FileWatch::made() {
    thread_local FileWatch *watch = nullptr;
    return watch;
}

FileWatch *FileWatch::ofThisThread() {
    return made();
}

FileWatch &FileWatch::forThisThread(const std::vector<std::string> &files) {
    thread_local FileWatch watch;
    made() = &watch;
    watch.watch(files);
    watch.drain();
    return watch;
}

FileWatch::FileWatch() : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    static bool registered = (pthread_atfork(nullptr, nullptr, afterFork), true);
    (void)registered;
}

void FileWatch::afterFork() {
    // Only the thread that forked lives on in the child.
    FileWatch *watch = made();
    if (!watch)
        return;
    if (watch->fd_ >= 0)
        close(watch->fd_);
    watch->fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    watch->watched_.clear();
    watch->files_.clear();
    ++watch->changes_;
}

FileWatch::~FileWatch() {
    if (fd_ >= 0)
        close(fd_);
}

void FileWatch::watch(const std::vector<std::string> &files) {
    // The same files, all still watched: nothing to set. (A watched file
    // removed since is no longer among them: drain saw its IN_IGNORED.)
    if (files == files_ && !files.empty() && watching())
        return;
    ++changes_;
    files_ = files;
    std::set<int> watched;
    for (const std::string &file : files) {
        // Watching a file again gives the same descriptor; a replaced file a new one.
        int wd = fd_ >= 0 && !file.empty()
                     ? inotify_add_watch(fd_, file.c_str(), IN_ACCESS | IN_MODIFY | IN_DONT_FOLLOW)
                     : -1;
        if (wd >= 0)
            watched.insert(wd);
        else
            watched.insert(-1); // a file it cannot watch: look again now and then
    }
    // Files of a queue this thread waited on before would only wake it for nothing.
    for (int wd : watched_)
        if (wd >= 0 && !watched.count(wd))
            inotify_rm_watch(fd_, wd);
    watched_ = std::move(watched);
}

void FileWatch::drain() {
    if (fd_ < 0)
        return;
    alignas(inotify_event) char buf[4096];
    for (ssize_t got; (got = read(fd_, buf, sizeof buf)) > 0;) {
        // Any event counts, an overflow of the kernel's queue of them too.
        ++changes_;
        for (char *p = buf; p < buf + got;) {
            auto *event = reinterpret_cast<inotify_event *>(p);
            // A file watched now is gone: look again now and then. (A watch
            // removed on purpose is no longer among them.)
            if ((event->mask & IN_IGNORED) && watched_.erase(event->wd))
                watched_.insert(-1);
            p += sizeof(inotify_event) + event->len;
        }
    }
}

FileWatch::Woke FileWatch::wait(Clock::time_point deadline, bool forever, const StopSignal &stop) {
    // Whatever ends the wait, the look after it looks (see changes).
    ++changes_;
    bool polling = watched_.count(-1) > 0;
    int timeoutMs = -1;
    if (!forever) {
        auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return Woke::TimedOut;
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        timeoutMs = static_cast<int>(std::min<long long>(ms, 3600 * 1000));
    }
    if (polling)
        timeoutMs = timeoutMs < 0 ? 100 : std::min(timeoutMs, 100);
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
    int n = poll(fds, 2, timeoutMs);
    if (fds[1].revents & POLLIN)
        return Woke::Stopped;
    if (n > 0 && (fds[0].revents & POLLIN)) {
        drain();
        return Woke::Changed;
    }
    if (n == 0 && !polling && !forever && Clock::now() >= deadline)
        return Woke::TimedOut;
    // A signal, a poll error or the time to look again: let the caller look.
    return Woke::Changed;
}

} // namespace zovdq
