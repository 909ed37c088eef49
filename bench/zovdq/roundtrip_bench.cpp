// roundtrip_bench: a send followed by a receive through the library, beside
// the same SQLite transactions issued directly, with force off and on. The
// direct side does the library's work without the library around it: the
// store's settings, the queue looked up in each transaction, and the wake
// (a read of the queue's wake file) after the send, and SQLite's own
// automatic checkpoints keeping its log bounded, as the library's thread does.
// The ratio library / direct is printed at the end.
#include "bench/zovdq/bench_home.h"
#include "zovdq/zovdq.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Set by main before the benchmarks start, because directSendReceive builds its database path from
// it.
std::string home;
const std::string kEntry(100, 'e');

// The framework calls this function several times, for its trial runs and repetitions, and times
// only the loop over state. Creating the queue therefore stays outside the measurement. Each force
// value has a queue name of its own.
void librarySendReceive(benchmark::State &state) {
    int16_t force = static_cast<int16_t>(state.range(0));
    const char *queue = force ? "FORCED" : "PLAIN";
    ZOVDQ_CREATE(0, queue, "BENCH", 1024, 0, force, 0, 1, "bench");
    char buf[1024], sender[36];
    for (auto _ : state) {
        if (ZOVDQ_SEND(0, queue, "BENCH", kEntry.data(), static_cast<uint32_t>(kEntry.size())))
            state.SkipWithError("send failed");
        // Passed by address together with the buffer, so it is set back to the full capacity
        // before every receive.
        uint32_t length = sizeof buf;
        if (ZOVDQ_RECEIVE(0, queue, "BENCH", 0, 1, buf, &length, sender))
            state.SkipWithError("receive failed");
    }
}

// The store's own limit: the library's transactions, with statements
// prepared once, and no library around them.
void directSendReceive(benchmark::State &state) {
    bool force = state.range(0) != 0;
    std::string path = home + "/direct" + (force ? "1" : "0") + ".db";
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // The order matters: SQLite cannot change page_size once the database is in WAL mode, and
    // auto_vacuum has to be chosen before the first table exists. IF NOT EXISTS and OR IGNORE let
    // repeated calls reuse the same file.
    sqlite3_exec(db,
                 "PRAGMA page_size=1024; PRAGMA auto_vacuum=INCREMENTAL; PRAGMA journal_mode=WAL;"
                 "CREATE TABLE IF NOT EXISTS queues(id INTEGER PRIMARY KEY, library TEXT NOT NULL,"
                 " name TEXT NOT NULL, max_length INTEGER NOT NULL, sequence INTEGER NOT NULL,"
                 " key_length INTEGER NOT NULL, force INTEGER NOT NULL, authority INTEGER NOT "
                 "NULL, sender_id INTEGER NOT NULL, description TEXT NOT NULL, owner TEXT NOT "
                 "NULL, UNIQUE(library, name));"
                 "INSERT OR IGNORE INTO queues VALUES(1, 'QGPL', 'Q', 1024, 0, 0, 0, 0, 1, '', "
                 "'BENCH');"
                 "CREATE TABLE IF NOT EXISTS entries(id INTEGER PRIMARY KEY, queue_id INTEGER "
                 "NOT NULL, key BLOB, data BLOB NOT NULL, sender BLOB);"
                 "CREATE INDEX IF NOT EXISTS entries_by_queue ON entries(queue_id, key);",
                 nullptr, nullptr, nullptr);
    // In WAL mode FULL syncs the log at every commit, while NORMAL leaves syncing to the
    // checkpoints; this is the whole difference between the two direct runs.
    sqlite3_exec(db, force ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr,
                 nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA mmap_size=268435456; PRAGMA journal_size_limit=16777216", nullptr,
                 nullptr, nullptr);
    int wake = open((path + "-wake").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Puts one byte in the file, so that the pread at offset 0 inside the loop has something to
    // return.
    if (write(wake, "", 1) != 1)
        state.SkipWithError("no wake file");
    auto prepare = [db](const char *sql) {
        sqlite3_stmt *stmt = nullptr;
        // The persistent flag tells SQLite that the statement will be kept and reused many times.
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        return stmt;
    };
    // Takes the write lock at the start, so the receive, which selects before it deletes, never
    // has to upgrade a read lock halfway through.
    sqlite3_stmt *begin = prepare("BEGIN IMMEDIATE");
    sqlite3_stmt *commit = prepare("COMMIT");
    sqlite3_stmt *find =
        prepare("SELECT id, max_length, sequence, key_length, force, authority, sender_id, "
                "description, owner FROM queues WHERE library = ?1 AND name = ?2");
    sqlite3_stmt *insert =
        prepare("INSERT INTO entries(queue_id, key, data, sender) VALUES(?1, NULL, ?2, ?3)");
    sqlite3_stmt *first = prepare("SELECT id, data, sender, key FROM entries WHERE queue_id = ?1 "
                                  "AND key IS NULL ORDER BY id LIMIT 1");
    sqlite3_stmt *remove = prepare("DELETE FROM entries WHERE id = ?1");
    // Resetting after the step makes the statement ready for its next execution; bindings survive
    // a reset. The step's result is what is returned.
    auto run = [](sqlite3_stmt *stmt) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc;
    };
    // The id is copied out before the reset, which ends the row. A missing queue gives 0; here the
    // row inserted above gives 1.
    auto lookUp = [find] {
        sqlite3_bind_text(find, 1, "QGPL", 4, SQLITE_STATIC);
        sqlite3_bind_text(find, 2, "Q", 1, SQLITE_STATIC);
        sqlite3_int64 id = sqlite3_step(find) == SQLITE_ROW ? sqlite3_column_int64(find, 0) : 0;
        sqlite3_reset(find);
        return id;
    };
    const char sender[36] = {};
    char buf[1024];
    for (auto _ : state) {
        run(begin);
        sqlite3_int64 queue = lookUp();
        sqlite3_bind_int64(insert, 1, queue);
        // SQLITE_STATIC makes SQLite use the bytes in place without copying; kEntry and sender
        // both outlive the statement's execution.
        sqlite3_bind_blob(insert, 2, kEntry.data(), static_cast<int>(kEntry.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 3, sender, sizeof sender, SQLITE_STATIC);
        run(insert);
        run(commit);
        char byte;
        if (pread(wake, &byte, 1, 0) != 1)
            state.SkipWithError("no wake");
        run(begin);
        sqlite3_bind_int64(first, 1, lookUp());
        // Oldest entry first, by id. The data and the id must both be read before the reset, since
        // column pointers are valid only while the statement stands on its row.
        if (sqlite3_step(first) == SQLITE_ROW) {
            std::memcpy(buf, sqlite3_column_blob(first, 1),
                        static_cast<std::size_t>(sqlite3_column_bytes(first, 1)));
            sqlite3_bind_int64(remove, 1, sqlite3_column_int64(first, 0));
            sqlite3_reset(first);
            run(remove);
        } else {
            sqlite3_reset(first);
            state.SkipWithError("no entry");
        }
        run(commit);
        benchmark::DoNotOptimize(buf);
    }
    // Statements have to be finalized before the close, because sqlite3_close refuses with
    // SQLITE_BUSY while any remain.
    for (sqlite3_stmt *stmt : {begin, commit, find, insert, first, remove})
        sqlite3_finalize(stmt);
    close(wake);
    sqlite3_close(db);
}

// Side by side: each pair of runs one after the other, several times.
BENCHMARK(librarySendReceive)->Arg(0)->ArgName("force")->MinTime(1.0)->Repetitions(3);
BENCHMARK(directSendReceive)->Arg(0)->ArgName("force")->MinTime(1.0)->Repetitions(3);
BENCHMARK(librarySendReceive)->Arg(1)->ArgName("force")->MinTime(1.0)->Repetitions(3);
BENCHMARK(directSendReceive)->Arg(1)->ArgName("force")->MinTime(1.0)->Repetitions(3);

// Keeps each repetition's time per iteration, to print the ratios of the medians.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // With repetitions the framework also reports aggregates such as mean and stddev; only the
    // plain iteration runs are kept, so that these do not enter the median. The console output
    // still gets everything.
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name + "/" + run.run_name.args].push_back(
                    run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    // Sorts the stored times in place and takes the middle one: three repetitions of 9, 5 and 7
    // give index 1, which is 7. An unknown name yields 0.
    double median(const std::string &name) {
        std::vector<double> &v = times[name];
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    // Keyed by function name and arguments, as in "directSendReceive/force:1"; main builds the
    // same strings, so a renamed benchmark or argument must be changed there too.
    std::map<std::string, std::vector<double>> times;
};

} // namespace

int main(int argc, char **argv) {
    home = makeBenchHome();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *force : {"0", "1"}) {
        double lib = reporter.median(std::string("librarySendReceive/force:") + force);
        double direct = reporter.median(std::string("directSendReceive/force:") + force);
        // A benchmark left out by a command-line filter has median 0 and prints no ratio. These
        // are times, so the rate ratio is inverted: 10 for the library against 8 direct prints
        // 0.80.
        if (lib > 0 && direct > 0)
            std::printf("force %s: library reaches %.2f of the direct SQLite rate (medians)\n",
                        force, direct / lib);
    }
    // Ends the library's use of the system before its home directory is removed.
    ZOVDQ_STOP(0, "BENCH");
    benchmark::Shutdown();
    removeBenchHome(home);
    return 0;
}
