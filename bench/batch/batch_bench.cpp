// batch_bench.cpp: a batch run of 1,000 send and receive variations against
// the same 1,000 library calls made directly, side by side in one run.
//
// Both work on one queue of an embedded host in a temporary data directory:
// 500 sends of 32 bytes and 500 receives, alternating. The batch run pays
// for reading the file, parsing each line and appending three log writes per
// variation (each reopening and closing the log).
#include "batch/batch.h"
#include "buffers/buffers.h"
#include "state/request_state.h"
#include "tests/support/temp_dir.h"
#include "zovdq/zovdq.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kPairs = 500;
const char *const kQueue = "BENCHQ";
const char *const kSystem = "BENCH";
const std::string kData(32, 'D');

struct Environment {
    TempDir dir;
    const std::filesystem::path &base = dir.path();
    std::string batchFile, logFile;

    Environment() {
        setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
        std::filesystem::create_directories(base / "data");
        std::filesystem::create_directories(base / "config");
        batchFile = (base / "b.bat").string();
        logFile = (base / "b.log").string();

        std::ofstream out(batchFile, std::ios::binary);
        for (int i = 0; i < kPairs; ++i) {
            out << "|SND" << 10000 + i << "        |QSNDDTAQ   |send|" << kQueue << "|"
                << kData.size() << "|" << kSystem << "|" << kData << "|\n";
            out << "|RCV" << 10000 + i << "        |QRCVDTAQ   |receive|" << kQueue << "|"
                << kSystem << "|0|0|\n";
        }
        out.close();
        ResetRequestState();
        alloc_bufs();
        RcvBufLength = 64;
        ZOVDQ_CREATE(0, kQueue, kSystem, 256, 0, 0, 0, 0, "benchmark queue");
    }
    ~Environment() { ZOVDQ_DELETE(0, kQueue, kSystem); }
};

Environment &Env() {
    static Environment env;
    return env;
}

void Direct_Calls() {
    char data[64];
    char sender[36];
    for (int i = 0; i < kPairs; ++i) {
        benchmark::DoNotOptimize(
            ZOVDQ_SEND(hWnd1, kQueue, kSystem, kData.data(), static_cast<uint32_t>(kData.size())));
        uint32_t length = sizeof data;
        benchmark::DoNotOptimize(
            ZOVDQ_RECEIVE(hWnd1, kQueue, kSystem, 0, 0, data, &length, sender));
    }
}

bool Batch_Run() {
    Environment &env = Env();
    lstrcpyn(Open_Name, env.batchFile.c_str(), FILE_NAME_SIZE);
    lstrcpyn(Output_File, env.logFile.c_str(), FILE_NAME_SIZE);
    Execute_Batch();
    return Batch_Status == BATCH_RAN && DQ_RC == 0;
}

void BM_DirectCalls(benchmark::State &state) {
    Env();
    for (auto _ : state) {
        Direct_Calls();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPairs);
}

void BM_BatchRun(benchmark::State &state) {
    for (auto _ : state) {
        if (!Batch_Run()) {
            state.SkipWithError("the batch run failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPairs);
}

// Both in turn within each iteration, so that a busy machine weighs on both
// alike: the counters give each one's mean time and their ratio.
void BM_BatchOverDirect(benchmark::State &state) {
    Env();
    using Clock = std::chrono::steady_clock;
    Clock::duration direct{}, batch{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Direct_Calls();
        const auto t1 = Clock::now();
        if (!Batch_Run()) {
            state.SkipWithError("the batch run failed");
            break;
        }
        const auto t2 = Clock::now();
        direct += t1 - t0;
        batch += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    const double directMs = std::chrono::duration<double, std::milli>(direct).count() / n;
    const double batchMs = std::chrono::duration<double, std::milli>(batch).count() / n;
    state.counters["direct_ms"] = directMs;
    state.counters["batch_ms"] = batchMs;
    state.counters["ratio"] = batchMs / directMs;
}

BENCHMARK(BM_DirectCalls)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BatchRun)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BatchOverDirect)->Unit(benchmark::kMillisecond)->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
