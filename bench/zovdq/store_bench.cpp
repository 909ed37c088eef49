// store_bench: what each host costs, side by side in one run. Send+receive
// pairs per second through the library on the embedded SQLite store and on a
// PostgreSQL host, beside a bare SKIP LOCKED queue table on the same
// PostgreSQL, each driven by 1 and by 16 client processes on one shared
// queue; then how soon a receive waiting on another connection wakes after a
// send returns, on each host. It starts a PostgreSQL cluster of its own
// (with fsync, as a real host), and commits the bare queue asynchronously as
// the library does for a queue without force, and synchronously beside a
// forced queue; and 16 clients each on a queue of its own in one system.
//   zovdq_store_bench [SECONDS [PARTS]]   seconds per measurement (default 2),
//   in 3 rounds; PARTS, a list of shared, forced, queues and wake separated by
//   commas, runs only those (default all); pg alone runs the shared queue's
//   PostgreSQL columns and the PostgreSQL wake
#include "bench/zovdq/bench_home.h"
#include "bench/zovdq/wake_probe.h"
#include "zovdq/zovdq.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string kEntry(100, 'e');
constexpr int kRounds = 3;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One client process's work (the index-th of them): makes its connection,
// then does pairs until the deadline; the number of pairs done.
using Client = std::function<long(int64_t deadline, int index)>;

// Runs `clients` processes at once for `seconds`; pairs per second of them all.
double pairsPerSecond(int clients, double seconds, const Client &client) {
    int ready[2], go[2], done[2];
    if (pipe(ready) || pipe(go) || pipe(done))
        std::abort();
    std::vector<pid_t> pids;
    for (int i = 0; i < clients; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            char byte = 1;
            int64_t deadline = 0;
            if (write(ready[1], &byte, 1) != 1 ||
                read(go[0], &deadline, sizeof deadline) != sizeof deadline)
                _exit(1);
            long pairs = client(deadline, i);
            if (write(done[1], &pairs, sizeof pairs) != sizeof pairs)
                _exit(1);
            _exit(0);
        }
        pids.push_back(pid);
    }
    for (int i = 0; i < clients; ++i) {
        char byte;
        if (read(ready[0], &byte, 1) != 1)
            std::abort();
    }
    int64_t deadline = nowNs() + static_cast<int64_t>(seconds * 1e9);
    for (int i = 0; i < clients; ++i)
        if (write(go[1], &deadline, sizeof deadline) != sizeof deadline)
            std::abort();
    long total = 0;
    for (int i = 0; i < clients; ++i) {
        long pairs = 0;
        if (read(done[0], &pairs, sizeof pairs) != sizeof pairs)
            std::abort();
        total += pairs;
    }
    for (pid_t pid : pids)
        waitpid(pid, nullptr, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1], done[0], done[1]})
        close(fd);
    return static_cast<double>(total) / seconds;
}

// Through the library, on the queue (PAIRS, or the forced FORCED) of the
// system, or with ownQueue on the queue of its own (Q0, Q1, ...).
Client libraryClient(const char *system, const char *shared = "PAIRS", bool ownQueue = false) {
    return [system, shared, ownQueue](int64_t deadline, int index) {
        std::string own = "Q" + std::to_string(index);
        const char *queue = ownQueue ? own.c_str() : shared;
        char buf[256], sender[36];
        long pairs = 0;
        while (nowNs() < deadline) {
            uint32_t length = sizeof buf;
            if (ZOVDQ_SEND(0, queue, system, kEntry.data(), static_cast<uint32_t>(kEntry.size())) ==
                    0 &&
                ZOVDQ_RECEIVE(0, queue, system, 0, 0, buf, &length, sender) == 0)
                ++pairs;
        }
        return pairs;
    };
}

// The bare queue: one INSERT, one DELETE of the oldest entry that no other
// client holds, each a prepared statement of its own transaction, committed
// asynchronously or, with sync, synchronously (as a forced queue); with
// ownQueue each client has a queue of its own in the table (its index).
Client bareClient(const std::string &conninfo, bool sync = false, bool ownQueue = false) {
    return [conninfo, sync, ownQueue](int64_t deadline, int index) {
        PGconn *conn = PQconnectdb(conninfo.c_str());
        auto ok = [](PGresult *res) {
            ExecStatusType st = PQresultStatus(res);
            bool good = st == PGRES_COMMAND_OK || (st == PGRES_TUPLES_OK && PQntuples(res) == 1);
            PQclear(res);
            return good;
        };
        ok(PQexec(conn, sync ? "SET synchronous_commit = on" : "SET synchronous_commit = off"));
        ok(PQprepare(conn, "send", "INSERT INTO bare_queue(queue, data) VALUES ($2::int, $1)", 0,
                     nullptr));
        ok(PQprepare(conn, "receive",
                     "DELETE FROM bare_queue WHERE id = (SELECT id FROM bare_queue WHERE queue = "
                     "$1::int ORDER BY queue, id LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING data",
                     0, nullptr));
        std::string queue = std::to_string(ownQueue ? index : 0);
        const char *values[] = {kEntry.data(), queue.c_str()};
        const int lengths[] = {static_cast<int>(kEntry.size()), 0};
        const int formats[] = {1, 0};
        const char *receiveValues[] = {queue.c_str()};
        long pairs = 0;
        while (nowNs() < deadline) {
            if (ok(PQexecPrepared(conn, "send", 2, values, lengths, formats, 1)) &&
                ok(PQexecPrepared(conn, "receive", 1, receiveValues, nullptr, nullptr, 1)))
                ++pairs;
        }
        PQfinish(conn);
        return pairs;
    };
}

bool run(const std::string &command) {
    return std::system(command.c_str()) == 0;
}

bool psql(const std::string &socket, const std::string &role, const std::string &database,
          const std::string &sql) {
    return run("psql -X -q -v ON_ERROR_STOP=1 -h '" + socket + "' -U " + role + " -d " + database +
               " -c '" + sql + "'");
}

void printWake(const char *host, const WakeFigures &w) {
    std::printf("%-10s wake after the send returned: median %.2f ms, 90%% %.2f ms; "
                "CPU per wait and wake %.0f us; a 2 s idle wait cost %.2f ms of CPU\n",
                host, w.afterReturnUs / 1e3, w.afterReturnP90Us / 1e3, w.cpuUs, w.idleCpuMs);
}

} // namespace

int main(int argc, char **argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    const std::string parts = argc > 2 ? argv[2] : "shared,forced,queues,wake";
    auto part = [&parts](const char *name) {
        return ("," + parts + ",").find(std::string(",") + name + ",") != std::string::npos;
    };
    std::string home = makeBenchHome();
    std::string info = home + "/pg.info";
    if (!run(std::string(ZOVDQ_PG_CLUSTER) + " start " + info + " " + ZOVDQ_TOOL +
             " durable >/dev/null")) {
        std::fprintf(stderr, "the PostgreSQL cluster did not start\n");
        return 1;
    }
    std::string socket;
    std::getline(std::ifstream(info), socket);
    bool ok = psql(socket, "postgres", "postgres",
                   "CREATE DATABASE bench OWNER zovdq_owner TEMPLATE zovdq_template") &&
              psql(socket, "zovdq_owner", "bench",
                   "CREATE TABLE bare_queue(id bigint GENERATED ALWAYS AS IDENTITY PRIMARY "
                   "KEY, queue int NOT NULL, data bytea NOT NULL); "
                   "CREATE INDEX bare_queue_order ON bare_queue(queue, id)");
    std::string hosts = home + "/config/zovdq";
    ok = ok && run("mkdir -p '" + hosts + "'");
    std::ofstream(hosts + "/hosts.conf")
        << "[PG]\nstore = postgresql\nconninfo = host=" << socket << " dbname=bench user=zovdq_a\n";
    for (const char *system : {"LITE", "PG"})
        ok = ok && ZOVDQ_CREATE(0, "PAIRS", system, 1024, 0, 0, 0, 0, "pairs") == 0 &&
             ZOVDQ_STOP(0, system) == 0;
    ok = ok && ZOVDQ_CREATE(0, "FORCED", "LITE", 1024, 0, 1, 0, 0, "forced pairs") == 0;
    for (int i = 0; i < 16; ++i)
        ok = ok && ZOVDQ_CREATE(0, ("Q" + std::to_string(i)).c_str(), "LITE", 1024, 0, 0, 0, 0,
                                "own queue") == 0;
    ok = ok && ZOVDQ_STOP(0, "LITE") == 0;
    if (!ok) {
        std::fprintf(stderr, "setting up failed\n");
        run(std::string(ZOVDQ_PG_CLUSTER) + " stop " + info);
        return 1;
    }
    std::string bare = "host=" + socket + " dbname=bench user=zovdq_owner";
    const bool pgOnly = parts == "pg";
    if (part("shared") || pgOnly) {
        std::printf("send+receive pairs per second, medians of %d rounds of %.0f s, one shared "
                    "queue, 100-byte entries, no force\n",
                    kRounds, seconds);
        std::printf("%-8s %12s %12s %12s %18s\n", "clients", "SQLite lib", "PG lib", "PG bare",
                    "PG lib / PG bare");
        for (int clients : {1, 16}) {
            // Rounds taken in turn, so that a change in the machine's load falls
            // on every column alike; the medians.
            std::vector<double> lite, pg, raw, ratio;
            for (int round = 0; round < kRounds; ++round) {
                lite.push_back(pgOnly ? 0
                                      : pairsPerSecond(clients, seconds, libraryClient("LITE")));
                pg.push_back(pairsPerSecond(clients, seconds, libraryClient("PG")));
                raw.push_back(pairsPerSecond(clients, seconds, bareClient(bare)));
                ratio.push_back(pg.back() / raw.back());
            }
            std::printf("%-8d %12.0f %12.0f %12.0f %18.2f\n", clients, median(lite), median(pg),
                        median(raw), median(ratio));
            std::fflush(stdout);
        }
    }
    // A forced queue's requests are on disk when they return: against the
    // bare queue committed synchronously.
    if (part("forced")) {
        std::printf("forced queue: send+receive pairs per second, medians of %d rounds of %.0f s\n",
                    kRounds, seconds);
        std::printf("%-8s %12s %12s %18s %12s\n", "clients", "SQLite lib", "PG bare sync",
                    "SQLite / PG sync", "spread");
        for (int clients : {1, 16}) {
            std::vector<double> lite, raw, ratio;
            for (int round = 0; round < kRounds; ++round) {
                lite.push_back(pairsPerSecond(clients, seconds, libraryClient("LITE", "FORCED")));
                raw.push_back(pairsPerSecond(clients, seconds, bareClient(bare, true)));
                ratio.push_back(lite.back() / raw.back());
            }
            std::printf("%-8d %12.0f %12.0f %18.2f %5.2f-%-5.2f\n", clients, median(lite),
                        median(raw), median(ratio), *std::min_element(ratio.begin(), ratio.end()),
                        *std::max_element(ratio.begin(), ratio.end()));
            std::fflush(stdout);
        }
    }
    // Each client on a queue of its own, in one system: against the bare
    // table (asynchronous commit) with one queue per client in it.
    if (part("queues")) {
        std::printf("16 clients on 16 queues of one system: pairs per second, medians of %d rounds "
                    "of %.0f s\n",
                    kRounds, seconds);
        std::printf("%-8s %12s %12s %18s %12s\n", "clients", "SQLite lib", "PG bare", "SQLite / PG",
                    "spread");
        {
            std::vector<double> lite, raw, ratio;
            for (int round = 0; round < kRounds; ++round) {
                lite.push_back(pairsPerSecond(16, seconds, libraryClient("LITE", nullptr, true)));
                raw.push_back(pairsPerSecond(16, seconds, bareClient(bare, false, true)));
                ratio.push_back(lite.back() / raw.back());
            }
            std::printf("%-8d %12.0f %12.0f %18.2f %5.2f-%-5.2f\n", 16, median(lite), median(raw),
                        median(ratio), *std::min_element(ratio.begin(), ratio.end()),
                        *std::max_element(ratio.begin(), ratio.end()));
            std::fflush(stdout);
        }
    }
    WakeFigures w;
    if ((part("wake") || pgOnly) && measureWake("PG", "WAKE", 200, w))
        printWake("PostgreSQL", w);
    if (part("wake") && measureWake("LITE", "WAKE", 200, w))
        printWake("SQLite", w);
    run(std::string(ZOVDQ_PG_CLUSTER) + " stop " + info);
    removeBenchHome(home);
    return 0;
}
