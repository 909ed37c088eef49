// dde_bench: a DDE request and its data answer between this process and
// zovdq-dde, beside a bare D-Bus method call round trip to the same process
// (org.freedesktop.DBus.Peer.Ping), in one run on a private session bus: a
// query request (QRYDTAQ) and a request that receives an entry. Each
// iteration times one of each; the medians' ratio is printed at the end.
#include "tests/support/dde_session.h"
#include "tests/support/private_bus.h"
#include "tests/support/temp_dir.h"

#include "platform/dde.h"
#include "platform/testhooks.h"
#include "platform/win16.h"
#include "zovdq/zovdq.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <map>
#include <memory>
#include <string>

namespace {

std::unique_ptr<ddetest::ReadyProcess> g_server;
HWND g_client = 0, g_serverWindow = 0;
int g_data = 0;

LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DDE_ACK:
        if (g_serverWindow == 0)
            g_serverWindow = wParam;
        GlobalDeleteAtom(LOWORD(lParam));
        GlobalDeleteAtom(HIWORD(lParam));
        return 0;
    case WM_DDE_DATA:
        ++g_data;
        GlobalFree(LOWORD(lParam));
        GlobalDeleteAtom(HIWORD(lParam));
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// One request and its data answer, which the message loop waits for as the
// program's own loop does.
void request(benchmark::State &state, const char *item) {
    const int before = g_data;
    if (!PostMessage(g_serverWindow, WM_DDE_REQUEST, g_client,
                     MAKELPARAM(CF_TEXT, GlobalAddAtom(item)))) {
        state.SkipWithError("post failed");
        return;
    }
    MSG msg;
    while (g_data == before && GetMessage(&msg, 0, 0, 0))
        DispatchMessage(&msg);
}

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Each iteration times a bare round trip and then a request, so that both
// see the same load of the machine; the medians and their ratio are reported.
void requestBesideBareRoundTrip(benchmark::State &state, bool entry) {
    QDBusConnection bus(QStringLiteral("tarnel_dde"));
    const QDBusMessage ping = QDBusMessage::createMethodCall(g_server->busName(), "/",
                                                             "org.freedesktop.DBus.Peer", "Ping");
    std::vector<double> bare, dde;
    for (auto _ : state) {
        if (entry) {
            state.PauseTiming();
            ZOVDQ_SEND(0, "BENCHQ", "SYSA", "HELLO", 5);
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        if (bus.call(ping).type() != QDBusMessage::ReplyMessage)
            state.SkipWithError("no reply to the ping");
        const auto t1 = Clock::now();
        request(state, entry ? "BENCHQ" : "QRYDTAQ BENCHQ");
        const auto t2 = Clock::now();
        bare.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        dde.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    state.counters["bare_us"] = median(bare);
    state.counters["request_us"] = median(dde);
    state.counters["ratio"] = median(dde) / std::max(median(bare), 1e-9);
}

void queryRequest(benchmark::State &state) {
    requestBesideBareRoundTrip(state, false);
}
void entryRequest(benchmark::State &state) {
    requestBesideBareRoundTrip(state, true);
}
BENCHMARK(queryRequest)->MinTime(2.0)->UseRealTime();
BENCHMARK(entryRequest)->MinTime(2.0)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.counters.count("ratio"))
                ratios[run.run_name.function_name] = run.counters.at("ratio");
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ratios;
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (!testbus::StartPrivateBus()) {
        std::fprintf(stderr, "no dbus-daemon to start a private bus\n");
        return 1;
    }
    TempDir home;
    setenv("XDG_DATA_HOME", home.File("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.File("config").c_str(), 1);
    ZOVDQ_CREATE(0, "BENCHQ", "SYSA", 100, 0, 0, 0, 0, "bench");

    const HINSTANCE inst = win16test::StartForTests(nullptr);
    WNDCLASS wc{};
    wc.lpfnWndProc = ClientProc;
    wc.hInstance = inst;
    wc.lpszClassName = "BenchClient";
    RegisterClass(&wc);
    g_client = CreateWindow("BenchClient", "client", 0, 0, 0, 100, 100, 0, 0, inst, nullptr);
    g_server = std::make_unique<ddetest::ReadyProcess>(std::vector<std::string>{ZOVDQ_DDE});
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, g_client,
                MAKELPARAM(GlobalAddAtom("ZOVDQ"), GlobalAddAtom("SYSA")));
    if (g_serverWindow == 0) {
        std::fprintf(stderr, "zovdq-dde did not answer the initiate\n");
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, ratio] : reporter.ratios)
        std::printf("%s and its data answer: %.2f times a bare D-Bus round trip (goal: at most "
                    "3)\n",
                    name.c_str(), ratio);
    g_server.reset();
    benchmark::Shutdown();
    return 0;
}
