// bench.cpp: zovdq bench. Producer and consumer threads drive the library's
// public C API against a queue of the bench's own; every entry carries the
// time it was sent (the monotonic clock, the same for every thread) and its
// number, so a receive gives its end-to-end latency.
#include "tools/zovdq/bench.h"

#include "tools/common/percentile.h"
#include "tools/zovdq/output.h"
#include "zovdq/zovdq.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zovdq_tool {
namespace {

using Clock = std::chrono::steady_clock;

// Measures throughput and send-to-receive latency on a queue that is created for the run and
// deleted after it. All threads share one Run, whose counters tell producers when to stop and
// consumers when the queue is drained, while each thread writes its times into a tally of its own.
// Once the last producer is through, end marks or the counters let the consumers go. The tallies
// are merged for the report only after the threads are joined. A signal merely sets the two
// globals here, which the loops poll, so that an interrupted run still reports and cleans up.
std::atomic<bool> interrupted{false};
std::atomic<int> interruptedBy{0}; // the signal that interrupted the run

// The number of the entry that tells a consumer that everything is sent.
constexpr uint64_t kEndMark = UINT64_MAX;

// The signal number is stored before the flag, so whoever sees interrupted set also finds the
// number that the exit status is built from.
void onSignal(int signal) {
    interruptedBy = signal;
    interrupted = true;
}

// Nanoseconds since the steady clock's epoch. Changes to the wall clock do not disturb it, so
// differences between threads of this process are usable as durations.
int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// What one thread did: its latencies (consumers) and the time it spent in
// the library and in all.
struct ThreadTally {
    // Guards latencies alone. The other fields are written by the owning thread and read by
    // runBench after the join.
    std::mutex lock; // the monitor reads the latencies while the run goes on
    std::vector<int64_t> latencies;
    uint64_t entries = 0;
    uint64_t failures = 0;
    int16_t lastFailure = 0;
    int64_t libraryNs = 0;
    int64_t totalNs = 0;
    int64_t pacedNs = 0; // of totalNs, asleep to keep the rate
};

// The state all threads share. It must outlive them, since they hold references to it and to its
// tallies. The two vectors get their full size in the constructor and are not resized, which keeps
// those references good.
struct Run {
    std::string system, queue;
    BenchArgs args;
    int64_t startNs = 0;
    int64_t endNs = 0;             // producers stop sending here (seconds mode)
    std::atomic<uint64_t> next{0}; // number of the next entry to send (count mode)
    std::atomic<uint64_t> sent{0};
    std::atomic<uint64_t> received{0};
    std::atomic<int> producersLeft{0};
    std::vector<ThreadTally> producers, consumers;

    Run(const BenchArgs &a) : args(a), producers(a.producers), consumers(a.consumers) {}
    bool stopSending() const {
        if (interrupted) {
            return true;
        }
        // In count mode the clock is not looked at; the numbers drawn from next end the run
        // instead.
        return args.count ? false : nowNs() >= endNs;
    }
};

// Sends until the count is used up, the time is over or an interrupt comes. A failed send is
// tallied and not repeated, so in count mode it still uses up its number.
void produce(Run &run, ThreadTally &t) {
    std::string entry(run.args.size, 'b');
    const int64_t begin = nowNs();
    // With a rate, each producer sends its share at even intervals.
    const double interval =
        run.args.rate ? 1e9 * run.args.producers / *run.args.rate : 0; // nanoseconds
    for (uint64_t sends = 0;; ++sends) {
        if (interval > 0) {
            // Due times are reckoned from begin and not from the last send, so a late send does
            // not shift those after it. With 4 producers and a rate of 1000 the interval is
            // 4,000,000 ns, and the send with index 3 is due 12 ms after begin.
            const auto due = Clock::time_point(std::chrono::nanoseconds(
                begin + static_cast<int64_t>(interval * static_cast<double>(sends))));
            // In slices, so that an interrupt or the end of the run is not kept waiting.
            const int64_t asleep = nowNs();
            while (Clock::now() < due && !run.stopSending())
                std::this_thread::sleep_until(
                    std::min(due, Clock::now() + std::chrono::milliseconds(100)));
            // Time asleep is kept apart so that shareOf does not charge it to the tool.
            t.pacedNs += nowNs() - asleep;
        }
        uint64_t number = 0;
        if (run.args.count) {
            // The atomic add hands each number to one producer only. With a count of 3 and two
            // producers, 0, 1 and 2 are sent, and the producers that draw 3 and 4 stop.
            number = run.next.fetch_add(1);
            if (number >= *run.args.count || interrupted) {
                break;
            }
        } else if (run.stopSending()) {
            break;
        } else {
            number = run.next.fetch_add(1);
        }
        // Taken after the pacing sleep, so the latency starts at the send itself.
        const int64_t stamp = nowNs();
        // Bytes 0 to 7 hold the time and 8 to 15 the number, in the machine's own byte order, as
        // the same process reads them back. The rest of the entry stays filled with 'b'. This
        // needs a size of at least 16.
        std::memcpy(entry.data(), &stamp, sizeof stamp);
        std::memcpy(entry.data() + 8, &number, sizeof number);
        const int16_t rc =
            ZOVDQ_SEND(0, run.queue.c_str(), run.system.c_str(), entry.data(), run.args.size);
        t.libraryNs += nowNs() - stamp;
        if (rc == 0) {
            ++t.entries;
            run.sent.fetch_add(1, std::memory_order_relaxed);
        } else {
            ++t.failures;
            t.lastFailure = rc;
        }
    }
    // Read before the end marks go out, so their sends count neither in the sending time nor in
    // sent.
    t.totalNs = nowNs() - begin;
    // The last producer to end sends each consumer an end mark, behind every
    // entry, so that no consumer sits out its wait once all is sent.
    if (run.producersLeft.fetch_sub(1) == 1 && !interrupted) {
        std::memcpy(entry.data() + 8, &kEndMark, sizeof kEndMark);
        for (int i = 0; i < run.args.consumers; ++i)
            ZOVDQ_SEND(0, run.queue.c_str(), run.system.c_str(), entry.data(), run.args.size);
    }
}

// Receives until an end mark, an empty queue after the last send, or an interrupt. Failures while
// producers still run are tallied and the receive is tried again, except when the queue is gone.
void consume(Run &run, ThreadTally &t) {
    std::vector<char> room(run.args.size);
    char sender[ZOVDQ_SENDER_INFO_SIZE];
    const int64_t begin = nowNs();
    while (!interrupted) {
        // Must be read before the counters: once producersLeft is 0, sent no longer grows, so
        // received reaching it means that everything is taken. Read the other way round, a send in
        // between could be missed.
        const bool producing = run.producersLeft.load() > 0;
        if (!producing && run.received.load() >= run.sent.load()) {
            break;
        }
        // Set anew for each call, since the call gets its address and may change it.
        uint32_t length = run.args.size;
        const int64_t called = nowNs();
        // While entries may still come a receive waits (and wakes at the
        // next send); then only what is left is taken.
        const int16_t rc =
            ZOVDQ_RECEIVE(0, run.queue.c_str(), run.system.c_str(), producing ? 1 : 0,
                          ZOVDQ_SENDID_NO, room.data(), &length, sender);
        // One reading serves both as the end of the library call and as the arrival time, so the
        // copying below adds nothing to the latency.
        const int64_t back = nowNs();
        t.libraryNs += back - called;
        if (rc == ZOVDQ_RC_NO_ENTRY) {
            // Without producers the receive did not wait, so no entry means an empty queue. With
            // them it only means that the wait ran out.
            if (!producing) {
                break;
            }
            continue;
        }
        if (rc != 0) {
            ++t.failures;
            t.lastFailure = rc;
            // Once nothing more is sent, or without the queue, nothing is left to take.
            if (!producing || rc == ZOVDQ_RC_QUEUE_NOT_FOUND)
                break;
            continue;
        }
        int64_t stamp = 0;
        uint64_t number = 0;
        std::memcpy(&stamp, room.data(), sizeof stamp);
        std::memcpy(&number, room.data() + 8, sizeof number);
        // Leaves before the tallies, so end marks appear in neither received nor the latencies.
        if (number == kEndMark)
            break;
        {
            // push_back may move the whole vector, which must not happen while the monitor copies
            // from it.
            std::lock_guard<std::mutex> guard(t.lock);
            t.latencies.push_back(back - stamp);
        }
        ++t.entries;
        run.received.fetch_add(1, std::memory_order_relaxed);
    }
    t.totalNs = nowNs() - begin;
}

struct Latency {
    int64_t p50 = 0, p90 = 0, p99 = 0, p999 = 0, max = 0;
};

// Sorts the caller's vector in place, so pass one whose order no longer matters. The largest value
// is then at the back; an empty vector gives a max of 0.
Latency latencyOf(std::vector<int64_t> &values) {
    std::sort(values.begin(), values.end());
    Latency l;
    l.p50 = tools::Percentile(values, 50);
    l.p90 = tools::Percentile(values, 90);
    l.p99 = tools::Percentile(values, 99);
    l.p999 = tools::Percentile(values, 99.9);
    l.max = values.empty() ? 0 : values.back();
    return l;
}

double ms(int64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

// Once a second: the entries of that second and their latencies.
void monitor(Run &run, const std::atomic<bool> &done) {
    // For each consumer, how many of its latencies earlier lines have covered. With 100 seen and
    // 150 there now, the last 50 belong to this second.
    std::vector<size_t> seen(run.consumers.size(), 0);
    uint64_t lastSent = 0, lastReceived = 0;
    int64_t tick = run.startNs;
    while (!done) {
        // Short sleeps let the thread notice done soon after the run ends, rather than up to a
        // second later.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (nowNs() - tick < 1000000000 || done) {
            continue;
        }
        // Advances by exactly one second instead of to the present time, so late wake-ups do not
        // add up.
        tick += 1000000000;
        std::vector<int64_t> second;
        for (size_t i = 0; i < run.consumers.size(); ++i) {
            std::lock_guard<std::mutex> guard(run.consumers[i].lock);
            const auto &l = run.consumers[i].latencies;
            // Copied under the lock, for the iterators hold only until the next push_back. The
            // copy also lets latencyOf sort without upsetting the order that seen relies on.
            second.insert(second.end(), l.begin() + static_cast<long>(seen[i]), l.end());
            seen[i] = l.size();
        }
        const Latency l = latencyOf(second);
        const uint64_t sent = run.sent.load(), received = run.received.load();
        std::fprintf(stderr,
                     "%4llds  sent %8llu/s  received %8llu/s  latency ms p50 %.3f p90 %.3f "
                     "p99 %.3f p99.9 %.3f max %.3f\n",
                     static_cast<long long>((tick - run.startNs) / 1000000000),
                     static_cast<unsigned long long>(sent - lastSent),
                     static_cast<unsigned long long>(received - lastReceived), ms(l.p50), ms(l.p90),
                     ms(l.p99), ms(l.p999), ms(l.max));
        lastSent = sent;
        lastReceived = received;
    }
}

// The tool's own time per entry (outside the library) beside the library's.
struct Share {
    double toolUs = 0, libraryUs = 0;
};

// Averages over all threads of one kind. If they ran 10 ms in all, 6 ms of it asleep and 3 ms in
// the library, 1000 entries give 3 us for the library and 1 us for the tool.
Share shareOf(const std::vector<ThreadTally> &tallies) {
    int64_t library = 0, total = 0;
    uint64_t entries = 0;
    for (const ThreadTally &t : tallies) {
        library += t.libraryNs;
        total += t.totalNs - t.pacedNs;
        // Failed requests count too, because their time is in the library's sum.
        entries += t.entries + t.failures;
    }
    if (entries == 0) {
        return {};
    }
    return {static_cast<double>(total - library) / 1e3 / static_cast<double>(entries),
            static_cast<double>(library) / 1e3 / static_cast<double>(entries)};
}

// Prints one JSON object or the text for people, and sorts all on the way. Sending and receiving
// have rates over their own durations, since consumers may go on draining after the last send.
void report(const Run &run, double seconds, double receiveSeconds, std::vector<int64_t> &all,
            uint64_t failures) {
    const Latency l = latencyOf(all);
    const uint64_t sent = run.sent.load(), received = run.received.load();
    const double sentRate = seconds > 0 ? static_cast<double>(sent) / seconds : 0;
    const double receivedRate =
        receiveSeconds > 0 ? static_cast<double>(received) / receiveSeconds : 0;
    const Share send = shareOf(run.producers), take = shareOf(run.consumers);
    // The tool's part of the whole: 1 us beside 3 us gives 25. The test avoids dividing zero by
    // zero when nothing was handled.
    const auto percent = [](const Share &s) {
        return s.toolUs + s.libraryUs > 0 ? 100 * s.toolUs / (s.toolUs + s.libraryUs) : 0.0;
    };
    if (run.args.json) {
        std::printf("{\"system\":\"%s\",\"queue\":\"%s\",\"producers\":%d,\"consumers\":%d,"
                    "\"size\":%u,\"seconds\":%.3f,\"sent\":%llu,\"received\":%llu,"
                    "\"failures\":%llu,\"sent_per_second\":%.1f,\"received_per_second\":%.1f,"
                    "\"latency_ms\":{\"p50\":%.4f,\"p90\":%.4f,\"p99\":%.4f,\"p99_9\":%.4f,"
                    "\"max\":%.4f},\"send_us\":{\"library\":%.3f,\"tool\":%.3f},"
                    "\"receive_us\":{\"library\":%.3f,\"tool\":%.3f}}\n",
                    run.system.c_str(), run.queue.c_str(), run.args.producers, run.args.consumers,
                    run.args.size, seconds, static_cast<unsigned long long>(sent),
                    static_cast<unsigned long long>(received),
                    static_cast<unsigned long long>(failures), sentRate, receivedRate, ms(l.p50),
                    ms(l.p90), ms(l.p99), ms(l.p999), ms(l.max), send.libraryUs, send.toolUs,
                    take.libraryUs, take.toolUs);
        return;
    }
    std::printf("%d producer(s), %d consumer(s), %u-byte entries, %.3f s\n"
                "sent      %10llu entries %12.1f/s\n"
                "received  %10llu entries %12.1f/s\n"
                "failures  %10llu\n"
                "latency ms  p50 %.3f  p90 %.3f  p99 %.3f  p99.9 %.3f  max %.3f\n"
                "per send    library %.2f us, tool %.2f us (%.1f%%)\n"
                "per receive library %.2f us (its waits for entries included), tool %.2f us "
                "(%.1f%%)\n",
                run.args.producers, run.args.consumers, run.args.size, seconds,
                static_cast<unsigned long long>(sent), sentRate,
                static_cast<unsigned long long>(received), receivedRate,
                static_cast<unsigned long long>(failures), ms(l.p50), ms(l.p90), ms(l.p99),
                ms(l.p999), ms(l.max), send.libraryUs, send.toolUs, percent(send), take.libraryUs,
                take.toolUs, percent(take));
}

} // namespace

int runBench(const std::string &system, const std::string &queue, const BenchArgs &args) {
    // An interrupt ends the run early (from the first moment on); the queue is
    // still deleted.
    interrupted = false;
    // The flags belong to the process, so they are cleared before the handlers can set them.
    interruptedBy = 0;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const int16_t created =
        ZOVDQ_CREATE(0, queue.c_str(), system.c_str(), args.size, ZOVDQ_SEQ_FIFO, ZOVDQ_FORCE_NO,
                     ZOVDQ_AUTH_EXCLUDE, ZOVDQ_SENDID_NO, "zovdq bench");
    if (created == ZOVDQ_RC_QUEUE_EXISTS) {
        std::fprintf(stderr,
                     "zovdq: %s exists already; bench makes a queue of its own and leaves "
                     "every other alone\n",
                     queue.c_str());
        // Returns before the delete below, so the queue that was already there keeps its entries.
        return 1;
    }
    if (created != 0) {
        return reportFailure(system, created);
    }

    Run run(args);
    run.system = system;
    run.queue = queue;
    run.startNs = nowNs();
    // Set in count mode as well, where stopSending does not use it.
    run.endNs = run.startNs + static_cast<int64_t>(args.seconds.value_or(5) * 1e9);
    // Must be set before a consumer starts. With 0 producers left and 0 entries sent, it would
    // take the run as finished and leave at once.
    run.producersLeft = args.producers;
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (ThreadTally &t : run.consumers) {
        threads.emplace_back(consume, std::ref(run), std::ref(t));
    }
    for (ThreadTally &t : run.producers) {
        threads.emplace_back(produce, std::ref(run), std::ref(t));
    }
    std::thread progress;
    if (isatty(STDERR_FILENO)) {
        progress = std::thread(monitor, std::ref(run), std::cref(done));
    }
    for (std::thread &t : threads) {
        t.join();
    }
    // Only now, so that the monitor reports for as long as any worker runs; it is joined before
    // the latencies are read without their locks.
    done = true;
    if (progress.joinable()) {
        progress.join();
    }
    int64_t sendEnd = run.startNs, receiveEnd = run.startNs;
    for (const ThreadTally &t : run.producers) {
        // totalNs counts from the thread's own begin, so adding it to startNs places the thread's
        // end on the run's time line. The latest end decides the duration.
        sendEnd = std::max(sendEnd, run.startNs + t.totalNs);
    }
    std::vector<int64_t> all;
    uint64_t failures = 0;
    for (ThreadTally &t : run.consumers) {
        all.insert(all.end(), t.latencies.begin(), t.latencies.end());
        receiveEnd = std::max(receiveEnd, run.startNs + t.totalNs);
        failures += t.failures;
    }
    int16_t lastFailure = 0;
    for (const ThreadTally &t : run.producers) {
        failures += t.failures;
        // Goes by the order of the threads: a later one with failures replaces the code of an
        // earlier one, and consumers come after producers.
        lastFailure = t.failures ? t.lastFailure : lastFailure;
    }
    for (const ThreadTally &t : run.consumers) {
        lastFailure = t.failures ? t.lastFailure : lastFailure;
    }
    // ms turns nanoseconds into milliseconds and the division makes seconds: 2,500,000,000 becomes
    // 2500 and then 2.5.
    report(run, ms(sendEnd - run.startNs) / 1e3, ms(receiveEnd - run.startNs) / 1e3, all, failures);
    std::fflush(stdout);

    const int16_t deleted = ZOVDQ_DELETE(0, queue.c_str(), system.c_str());
    // The default handling returns only after the delete, so a second Ctrl-C cannot end the
    // process with the queue left behind.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (deleted != 0) {
        return reportFailure(system, deleted);
    }
    if (interrupted) {
        // As a shell reports a command its signal ended: 130 for Ctrl-C.
        std::fprintf(stderr, "zovdq: bench interrupted; its queue is deleted\n");
        // SIGTERM, number 15, gives 143. An interrupt takes precedence over failed requests, but
        // not over a failed delete.
        return 128 + interruptedBy;
    }
    if (failures > 0) {
        std::fprintf(stderr, "zovdq: %llu request(s) failed, the last with return code %d\n",
                     static_cast<unsigned long long>(failures), lastFailure);
        return 1;
    }
    return 0;
}

} // namespace zovdq_tool
