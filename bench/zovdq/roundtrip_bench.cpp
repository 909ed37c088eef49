// roundtrip_bench: a send followed by a receive through the library, beside
// the same SQLite transactions issued directly, with force off and on. The
// ratio library / direct is printed at the end.
#include "bench/zovdq/bench_home.h"
#include "zovdq/zovdq.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

std::string home;
const std::string kEntry(100, 'e');

void librarySendReceive(benchmark::State &state) {
    int16_t force = static_cast<int16_t>(state.range(0));
    const char *queue = force ? "FORCED" : "PLAIN";
    ZOVDQ_CREATE(0, queue, "BENCH", 1024, 0, force, 0, 1, "bench");
    char buf[1024], sender[36];
    for (auto _ : state) {
        if (ZOVDQ_SEND(0, queue, "BENCH", kEntry.data(), static_cast<uint32_t>(kEntry.size())))
            state.SkipWithError("send failed");
        uint32_t length = sizeof buf;
        if (ZOVDQ_RECEIVE(0, queue, "BENCH", 0, 1, buf, &length, sender))
            state.SkipWithError("receive failed");
    }
}

// The store's own limit: the library's transactions, with statements
// prepared once, and no library around them.
void directSendReceive(benchmark::State &state) {
    bool force = state.range(0) != 0;
    std::string path = home + "/direct.db";
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL;"
                 "CREATE TABLE IF NOT EXISTS entries(id INTEGER PRIMARY KEY, queue_id INTEGER "
                 "NOT NULL, key BLOB, data BLOB NOT NULL, sender BLOB);"
                 "CREATE INDEX IF NOT EXISTS entries_by_queue ON entries(queue_id, key);",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, force ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr,
                 nullptr, nullptr);
    auto prepare = [db](const char *sql) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        return stmt;
    };
    sqlite3_stmt *begin = prepare("BEGIN IMMEDIATE");
    sqlite3_stmt *commit = prepare("COMMIT");
    sqlite3_stmt *insert =
        prepare("INSERT INTO entries(queue_id, key, data, sender) VALUES(1, NULL, ?1, ?2)");
    sqlite3_stmt *first = prepare("SELECT id, data, sender, key FROM entries WHERE queue_id = 1 "
                                  "AND key IS NULL ORDER BY id LIMIT 1");
    sqlite3_stmt *remove = prepare("DELETE FROM entries WHERE id = ?1");
    auto run = [](sqlite3_stmt *stmt) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc;
    };
    const char sender[36] = {};
    char buf[1024];
    for (auto _ : state) {
        run(begin);
        sqlite3_bind_blob(insert, 1, kEntry.data(), static_cast<int>(kEntry.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, sender, sizeof sender, SQLITE_STATIC);
        run(insert);
        run(commit);
        run(begin);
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
    for (sqlite3_stmt *stmt : {begin, commit, insert, first, remove})
        sqlite3_finalize(stmt);
    sqlite3_close(db);
}

BENCHMARK(librarySendReceive)->Arg(0)->Arg(1)->ArgName("force")->MinTime(1.0);
BENCHMARK(directSendReceive)->Arg(0)->Arg(1)->ArgName("force")->MinTime(1.0);

// Keeps each run's time per iteration, to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv) {
    home = makeBenchHome();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *force : {"0", "1"}) {
        std::string suffix = std::string("/force:") + force + "/min_time:1.000";
        auto lib = reporter.times.find("librarySendReceive" + suffix);
        auto direct = reporter.times.find("directSendReceive" + suffix);
        if (lib != reporter.times.end() && direct != reporter.times.end())
            std::printf("force %s: library reaches %.2f of the direct SQLite rate\n", force,
                        direct->second / lib->second);
    }
    ZOVDQ_STOP(0, "BENCH");
    benchmark::Shutdown();
    removeBenchHome(home);
    return 0;
}
