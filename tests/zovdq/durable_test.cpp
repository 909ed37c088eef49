// A forced queue's requests under many processes: each send is answered only
// once a sync of the store's log that began after its entry was written
// there has returned (the workers run with sync_shim.cpp, which logs the
// syncs and writes beside the workers' answers), and every entry arrives
// once.
#include "tests/support/read_file.h"
#include "tests/zovdq/home.h"
#include "tests/zovdq/process_run.h"

#include <algorithm>
#include <fstream>
#include <map>

namespace {

using Strings = std::vector<std::string>;

// The answers in the log (a sender's line, the entry's name) that no sync
// covers: a sync begun after the entry's first write to the store's log (or,
// for an entry that a receive took in the same batch, after the send began)
// that returned before the answer.
Strings uncovered(const Strings &log, std::size_t &answers) {
    Strings out;
    std::map<std::string, std::size_t> since;               // entry -> first write, else its send
    std::map<std::string, std::size_t> begun;               // thread -> its sync under way
    std::vector<std::pair<std::size_t, std::size_t>> syncs; // begun, returned
    answers = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const std::string &line = log[i];
        if (line.rfind("> ", 0) == 0) {
            since[line.substr(2)] = i;
        } else if (line.rfind("W ", 0) == 0) {
            auto it = since.find(line.substr(2));
            if (it != since.end() && log[it->second][0] == '>')
                it->second = i;
        } else if (line.rfind("S+ ", 0) == 0) {
            begun[line.substr(3)] = i;
        } else if (line.rfind("S- ", 0) == 0) {
            auto it = begun.find(line.substr(3));
            if (it != begun.end()) {
                syncs.emplace_back(it->second, i);
                begun.erase(it);
            }
        } else {
            ++answers;
            auto from = since.find(line);
            bool covered = from != since.end() &&
                           std::any_of(syncs.begin(), syncs.end(),
                                       [&](auto sync) { return sync.first > from->second; });
            if (!covered)
                out.push_back(line + (from == since.end() ? " (never sent)" : ""));
        }
    }
    return out;
}

// Eight senders and four receivers on one forced queue, all sharing the
// board's batches: no send answered before a sync covers it, and every
// entry received once.
TEST_F(ZovdqTest, AForcedSendIsAnsweredOnlyAfterASyncOfTheLogThatCoversIt) {
    ASSERT_EQ(ZOVDQ_CREATE(0, "Q", "SYSA", 100, 0, 1, 0, 0, "forced"), 0);
    std::string log = home + "/syncs";
    Strings env = {"/usr/bin/env", "LD_PRELOAD=" ZOVDQ_SYNC_SHIM, "ZOVDQ_SYNC_LOG=" + log,
                   "ZOVDQ_SYNC_MARK=~"};
    constexpr int kSenders = 8, kReceivers = 4, kEach = 60;
    std::vector<pid_t> workers;
    for (int i = 0; i < kSenders; ++i) {
        Strings args = env;
        for (std::string arg :
             {std::string(ZOVDQ_WORKER), std::string("send"), std::string("SYSA"), std::string("Q"),
              "~" + std::to_string(i), std::to_string(kEach), log, std::string("marked")})
            args.push_back(arg);
        workers.push_back(startProcess(args));
    }
    for (int i = 0; i < kReceivers; ++i) {
        // A receiver's batch may hold sends too: it runs with the shim as well.
        // Twelve processes' forced commits on a loaded machine (or under a
        // sanitizer) can keep the store busy past a receive's one second:
        // such a receive says busy and takes nothing, and the receiver looks
        // again.
        Strings args = env;
        for (std::string arg :
             {std::string(ZOVDQ_WORKER), std::string("receive"), std::string("SYSA"),
              std::string("Q"), home + "/received-" + std::to_string(i), std::string("1"),
              std::string("retry-busy")})
            args.push_back(arg);
        workers.push_back(startProcess(args));
    }
    for (pid_t pid : workers)
        EXPECT_EQ(waitProcess(pid), 0);

    Strings all = Read_Lines(log);
    std::size_t answers = 0;
    Strings late = uncovered(all, answers);
    EXPECT_EQ(answers, std::size_t{kSenders * kEach}) << "every send returned 0";
    for (const std::string &entry : late)
        ADD_FAILURE() << entry << " answered before a sync covered it";
    std::size_t syncs = std::count_if(all.begin(), all.end(),
                                      [](const std::string &l) { return l.rfind("S- ", 0) == 0; });
    std::printf("%zu forced sends, %zu syncs of the log\n", answers, syncs);

    std::map<std::string, int> got;
    for (int i = 0; i < kReceivers; ++i)
        for (const std::string &entry : Read_Lines(home + "/received-" + std::to_string(i)))
            ++got[entry];
    for (std::string entry; receive("Q", entry) == 0;)
        ++got[entry];
    EXPECT_EQ(got.size(), std::size_t{kSenders * kEach});
    for (const auto &[entry, count] : got)
        EXPECT_EQ(count, 1) << entry;
}

} // namespace
