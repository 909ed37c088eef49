// zovdq list and browse, through the tool as a process and the library's
// extension functions: what a host holds, shown without changing it, on
// every store.
#include "tests/zovdq/home.h"
#include "tests/zovdq/process.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using BrowseTest = StoreTest;
using SqliteBrowseTest = ZovdqTest;

// The values of one "name" in a --json output, in order.
std::vector<std::string> field(const std::string &json, const std::string &name) {
    std::vector<std::string> out;
    // Group 2 matches only a quoted value, so a string comes out without its quotes, while a
    // number or boolean comes from group 1 up to the next comma or brace: "entries":3 gives 3.
    // JSON escapes stay undecoded, and expected values must be written that way.
    const std::regex item("\"" + name + "\":(\"([^\"]*)\"|[^,}]+)");
    for (std::sregex_iterator it(json.begin(), json.end(), item), end; it != end; ++it)
        out.push_back((*it)[2].matched ? (*it)[2].str() : (*it)[1].str());
    return out;
}

// Only text ended by a newline counts as a line: "a\nb" gives just "a". Empty lines are kept.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::size_t at = 0, end;
    while ((end = text.find('\n', at)) != std::string::npos) {
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// What collect() gathers, as parallel vectors: index i in each belongs to the same entry. A browse
// appends, so a test that wants one browse's result alone starts with a fresh object.
struct Browsed {
    std::vector<std::string> data, keys;
    std::vector<int64_t> sentAt;
    std::vector<std::string> senders; // 36 bytes, or "" without sender information
};

int collect(void *context, const ZOVDQ_ENTRYINFO *e) {
    auto &b = *static_cast<Browsed *>(context);
    // Built from pointer and length, not as a C string, so a NUL inside an entry or key would not
    // cut it short.
    b.data.emplace_back(static_cast<const char *>(e->data), e->length);
    b.keys.emplace_back(e->key, e->keyLength);
    b.sentAt.push_back(e->sentAt);
    b.senders.emplace_back(e->hasSender ? std::string(e->senderInfo, sizeof e->senderInfo) : "");
    return 0;
}

// The defaults browse the whole queue: no key, and limit 0, which sets no limit. With three
// entries sent, limit 0 gives all three and limit 2 the oldest two of a FIFO queue.
int16_t browse(const char *queue, Browsed &out, const char *key = nullptr, const char *order = "EQ",
               uint32_t limit = 0) {
    return ZOVDQ_BROWSE(0, queue, "SYSA", key, order, limit, collect, &out);
}

// Wall clock milliseconds since the epoch, the scale of sentAt, so the two can be compared
// directly; a steady clock could not bound a send time.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST_P(BrowseTest, ListShowsEveryQueueWithItsAttributesAndDepth) {
    // An empty host lists nothing.
    auto r = zovdq({"list", "SYSA", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[]\n");
    ASSERT_EQ(
        zovdq({"create", "SYSA", "FIFOQ", "--max", "256", "--description", "plain one"}).status, 0);
    ASSERT_EQ(
        zovdq({"create", "SYSA", "LIB2/LIFOQ", "--lifo", "--sender", "--authority", "1"}).status,
        0);
    ASSERT_EQ(
        zovdq({"create", "SYSA", "KEYQ", "--keyed", "3", "--force", "--authority", "2"}).status, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(send("FIFOQ", "x"), 0);
    ASSERT_EQ(sendKeyed("KEYQ", "y", "abc"), 0);
    r = zovdq({"list", "SYSA", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The rows come by library, then name, not in order of creation: FIFOQ was made first but
    // follows LIB2's queue. Every list below uses this order: LIFOQ, FIFOQ, KEYQ. Names given
    // without a library show up under QGPL.
    EXPECT_EQ(field(r.out, "library"), (std::vector<std::string>{"LIB2", "QGPL", "QGPL"}));
    EXPECT_EQ(field(r.out, "name"), (std::vector<std::string>{"LIFOQ", "FIFOQ", "KEYQ"}));
    EXPECT_EQ(field(r.out, "type"), (std::vector<std::string>{"LIFO", "FIFO", "KEYED"}));
    EXPECT_EQ(field(r.out, "max_length"), (std::vector<std::string>{"65535", "256", "65535"}));
    EXPECT_EQ(field(r.out, "key_length"), (std::vector<std::string>{"0", "0", "3"}));
    EXPECT_EQ(field(r.out, "force"), (std::vector<std::string>{"false", "false", "true"}));
    EXPECT_EQ(field(r.out, "sender_id"), (std::vector<std::string>{"true", "false", "false"}));
    // LIFOQ was made with authority 1 and KEYQ with 2; FIFOQ was given none and shows as EXCLUDE,
    // which the SYSB listing at the end relies on.
    EXPECT_EQ(field(r.out, "authority"), (std::vector<std::string>{"USE", "EXCLUDE", "CHANGE"}));
    EXPECT_EQ(field(r.out, "description"), (std::vector<std::string>{"", "plain one", ""}));
    EXPECT_EQ(field(r.out, "entries"), (std::vector<std::string>{"0", "3", "1"}));
    // The owner as the host stamps it on the entries it sends.
    const std::vector<std::string> owners = field(r.out, "owner");
    // Stops the test on a wrong count, because owners[0] is read below.
    ASSERT_EQ(owners.size(), 3u);
    EXPECT_EQ(std::set<std::string>(owners.begin(), owners.end()).size(), 1u);
    EXPECT_FALSE(owners[0].empty());
    // Only on PostgreSQL is the owner's name fixed in advance; for other stores it is enough that
    // one non-empty name stands on all three queues.
    if (onPostgres()) {
        EXPECT_EQ(owners[0], "ZOVDQ_A");
    }
    r = zovdq({"list", "SYSA"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex("\nQGPL/FIFOQ +FIFO +256 +0 +0 +0 +EXCLUDE +3 +\\S+ +plain one\n")))
        << r.out;

    // Another profile sees only what it may query.
    r = zovdq({"list", "SYSB", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // FIFOQ is EXCLUDE and drops out; USE and CHANGE both let another profile see the queue and
    // its depth.
    EXPECT_EQ(field(r.out, "name"), (std::vector<std::string>{"LIFOQ", "KEYQ"}));
    EXPECT_EQ(field(r.out, "entries"), (std::vector<std::string>{"0", "1"}));
}

// Another profile's queue whose description holds terminal controls (a
// title change, a screen clear, a carriage return and a forged line): the
// text listing and the query show them escaped, the JSON listing as JSON.
TEST_P(BrowseTest, ControlBytesOfAnotherProfilesQueueReachNoTerminal) {
    // The text ends in a real backslash and an x. If the listing did not double that backslash,
    // plain text in a description could pass for one of its escapes.
    const std::string hostile = "\x1b]0;pwned\x07\x1b[2J\rQGPL/FORGED\nA\\x";
    // Made under SYSB with USE authority, so that SYSA, a different profile, can list and query
    // it.
    ASSERT_EQ(ZOVDQ_CREATE(0, "HOSTILE", "SYSB", 100, ZOVDQ_SEQ_FIFO, 0, ZOVDQ_AUTH_USE, 0,
                           hostile.c_str()),
              0)
        << message("SYSB");
    const std::string shown = "\\x1b]0;pwned\\x07\\x1b[2J\\rQGPL/FORGED\\nA\\\\x";
    auto r = zovdq({"list", "SYSA"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The newline is not among these bytes, since the listing ends its own lines with it. The line
    // count below covers it: a heading and one row make 2, and a raw newline in the description
    // would make 3.
    EXPECT_EQ(r.out.find_first_of("\x1b\x07\r"), std::string::npos) << r.out;
    EXPECT_EQ(lines(r.out).size(), 2u) << r.out;
    EXPECT_NE(r.out.find(" " + shown + "\n"), std::string::npos) << r.out;
    r = zovdq({"query", "SYSA", "HOSTILE"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nDescription = " + shown + "\nKey Length"), std::string::npos) << r.out;
    r = zovdq({"list", "SYSA", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(field(r.out, "description"),
              (std::vector<std::string>{"\\u001b]0;pwned\\u0007\\u001b[2J\\u000dQGPL/FORGED"
                                        "\\u000aA\\\\x"}));
}

TEST_P(BrowseTest, BrowseOrderIsTheOrderOfTheReceivesThatFollowAndNothingIsRemoved) {
    // FIFOQ carries sender information, which the receives near the end compare with what the
    // browse showed.
    ASSERT_EQ(create("FIFOQ", 100, ZOVDQ_SEQ_FIFO, 1), 0);
    ASSERT_EQ(create("LIFOQ", 100, ZOVDQ_SEQ_LIFO), 0);
    ASSERT_EQ(createKeyed("KEYQ", 2), 0);
    const int64_t before = nowMs();
    for (const char *e : {"one", "two", "three"}) {
        ASSERT_EQ(send("FIFOQ", e), 0);
        ASSERT_EQ(send("LIFOQ", e), 0);
    }
    for (const char *k : {"CC", "AA", "DD", "BB", "AA", "EE"})
        ASSERT_EQ(sendKeyed("KEYQ", std::string(k) + "-" + std::to_string(nowMs() % 1000), k), 0);

    // The KEYQ cases depend on their order once entries are taken. Of CC AA DD BB AA EE, LT CC
    // takes AA, AA, BB; of the remaining CC, DD, EE, ne DD takes CC and EE; GE AA then takes DD.
    // The trailing comments describe this second loop. In the first loop nothing is removed, so
    // each case sees the full queue.
    struct Case {
        const char *queue;
        std::vector<std::string> options; // of both browse and receive
    } cases[] = {
        {"FIFOQ", {}},
        {"LIFOQ", {}},
        {"KEYQ", {"--key", "CC", "--order", "LT"}}, // AA, AA, BB
        {"KEYQ", {"--key", "DD", "--order", "ne"}}, // CC, EE
        {"KEYQ", {"--key", "AA", "--order", "GE"}}, // DD
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"browse", "SYSA", c.queue, "--json"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto first = zovdq(args);
        ASSERT_EQ(first.status, 0) << first.err;
        auto again = zovdq(args);
        // The whole JSON text is compared, so the send times must be the same in both browses too.
        EXPECT_EQ(again.out, first.out) << c.queue << ": a browse removes nothing";
        // The twelve characters after the T are a time with milliseconds, such as 12:34:56.789.
        for (const std::string &sent : field(first.out, "sent"))
            EXPECT_TRUE(
                std::regex_match(sent, std::regex("20[0-9]{2}-[0-9]{2}-[0-9]{2}T[0-9:.]{12}Z")))
                << sent;
    }
    // The receives that follow take the entries in the browsed order.
    for (const Case &c : cases) {
        std::vector<std::string> args = {"browse", "SYSA", c.queue, "--json"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // Browsed afresh just before the receive, as the earlier cases have already taken entries
        // from KEYQ.
        const std::vector<std::string> browsed = field(zovdq(args).out, "data");
        args = {"receive", "SYSA", c.queue, "--all"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto taken = zovdq(args);
        ASSERT_EQ(taken.status, 0) << taken.err;
        EXPECT_EQ(lines(taken.out), browsed) << c.queue;
        // Without this, two empty results would agree and the case would prove nothing.
        EXPECT_FALSE(browsed.empty()) << c.queue;
    }

    // The library's form: every entry of a keyed queue in key order, equal
    // keys oldest first; send times; the limit.
    ASSERT_EQ(sendKeyed("KEYQ", "first BB", "BB"), 0);
    // Sent between the two BB entries, so arrival order and key order differ. The cases above
    // emptied KEYQ, so these three entries are all it holds.
    ASSERT_EQ(sendKeyed("KEYQ", "AA", "AA"), 0);
    ASSERT_EQ(sendKeyed("KEYQ", "second BB", "BB"), 0);
    Browsed keyed;
    ASSERT_EQ(browse("KEYQ", keyed), 0);
    EXPECT_EQ(keyed.keys, (std::vector<std::string>{"AA", "BB", "BB"}));
    EXPECT_EQ(keyed.data, (std::vector<std::string>{"AA", "first BB", "second BB"}));
    for (const char *e : {"x", "y", "z"})
        ASSERT_EQ(send("FIFOQ", e), 0);
    Browsed all, two;
    ASSERT_EQ(browse("FIFOQ", all), 0);
    EXPECT_EQ(all.data, (std::vector<std::string>{"x", "y", "z"}));
    for (int64_t t : all.sentAt) {
        EXPECT_GE(t, before);
        EXPECT_LE(t, nowMs());
    }
    // The entries come out the same after the first browse, cut off at two from the front.
    ASSERT_EQ(browse("FIFOQ", two, nullptr, "EQ", 2), 0);
    EXPECT_EQ(two.data, (std::vector<std::string>{"x", "y"}));
    // Each entry's sender information is what its receive gets.
    ASSERT_EQ(all.senders.size(), 3u);
    for (const std::string &sender : all.senders) {
        char buf[8], info[36];
        // Set again on each turn, because the call takes the buffer's size in here and puts the
        // entry's length in its place.
        uint32_t length = sizeof buf;
        ASSERT_EQ(ZOVDQ_RECEIVE(0, "FIFOQ", "SYSA", 0, 1, buf, &length, info), 0) << message();
        EXPECT_EQ(sender, std::string(info, sizeof info));
    }
    EXPECT_EQ(keyed.senders, (std::vector<std::string>{"", "", ""})) << "a queue without them";
}

TEST_P(BrowseTest, KeysAreInHostByteOrder) {
    // Converted to code page 37, where a (0x81) < A (0xC1) < Z (0xE9) < 1
    // (0xF1): the host's order, not the program's.
    ASSERT_EQ(createKeyed("KEYQ", 1), 0);
    ASSERT_EQ(ZOVDQ_SETMODE(0, "SYSA", ZOVDQ_MODE_EBCDIC), 0);
    for (const char *k : {"1", "Z", "A", "a"})
        ASSERT_EQ(sendKeyed("KEYQ", std::string("d") + k, k), 0) << message();
    Browsed all, some;
    ASSERT_EQ(browse("KEYQ", all), 0) << message();
    // In the program's ASCII the order would be 1, A, Z, a. The keys still come back as the
    // program's characters, although they were ordered by their host bytes.
    EXPECT_EQ(all.keys, (std::vector<std::string>{"a", "A", "Z", "1"}));
    EXPECT_EQ(all.data, (std::vector<std::string>{"da", "dA", "dZ", "d1"}));
    // The search compares host bytes as well: "1" is above "A" and is found, while "a" is below it
    // and is not, the reverse of ASCII.
    ASSERT_EQ(browse("KEYQ", some, "A", "GT"), 0) << message();
    EXPECT_EQ(some.keys, (std::vector<std::string>{"Z", "1"}));
    std::vector<std::string> received;
    std::string entry, key;
    // "a" is the lowest key here, so GE matches every entry, and the loop ends when a receive
    // finds none left. An earlier failure would leave the list short and fail the comparison.
    while (receiveKeyed("KEYQ", "a", "GE", entry, key) == 0)
        received.push_back(key);
    EXPECT_EQ(received, all.keys);
}

TEST_P(BrowseTest, BrowseRefusesWhatAReceiveRefuses) {
    ASSERT_EQ(create("PLAIN"), 0);
    ASSERT_EQ(createKeyed("KEYQ", 2), 0);
    ASSERT_EQ(create("OTHERS", 100, 0, 0, ZOVDQ_AUTH_USE), 0);
    // Shared by all the refused browses, so one check that it is still empty shows that none of
    // them delivered an entry.
    Browsed b;
    EXPECT_EQ(browse("PLAIN", b, "AA"), ZOVDQ_RC_NOT_KEYED);
    // One byte against a key length of 2: a key must have the queue's full length.
    EXPECT_EQ(browse("KEYQ", b, "A"), ZOVDQ_RC_BAD_KEY);
    EXPECT_EQ(browse("KEYQ", b, "AA", "XX"), ZOVDQ_RC_BAD_SEARCH_ORDER);
    EXPECT_EQ(browse("NOSUCH", b), ZOVDQ_RC_QUEUE_NOT_FOUND);
    EXPECT_EQ(browse("BAD NAME", b), ZOVDQ_RC_BAD_QUEUE);
    EXPECT_EQ(ZOVDQ_BROWSE(0, "PLAIN", "SYSA", nullptr, "EQ", 0, nullptr, nullptr),
              ZOVDQ_RC_NULL_POINTER);
    EXPECT_EQ(ZOVDQ_LISTQUEUES(
                  0, "BAD SYSTEM", [](void *, const ZOVDQ_QUEUEINFO *) { return 0; }, nullptr),
              ZOVDQ_RC_BAD_SYSTEM);
    EXPECT_TRUE(b.data.empty());
    // Another profile with USE may list the queue but not browse it.
    auto r = zovdq({"browse", "SYSB", "OTHERS"});
    // Status 1 is for a request that was refused; a malformed command line gives 2, as the usage
    // test below expects.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("return code 25"), std::string::npos) << r.err;
    EXPECT_NE(zovdq({"list", "SYSB"}).out.find("QGPL/OTHERS"), std::string::npos);
}

TEST_P(BrowseTest, BrowsesWhileFourReceiversDrainNeitherBlockNorDoubleAnything) {
    constexpr int kEntries = 1000;
    ASSERT_EQ(create("DRAIN", 100), 0);
    std::vector<std::string> all;
    for (int i = 0; i < kEntries; ++i) {
        char text[16];
        // Zero padding makes text order equal send order: E00009 sorts before E00010, while E9
        // would sort after E10. The sorted check in the loop needs this.
        std::snprintf(text, sizeof text, "E%05d", i);
        all.push_back(text);
        ASSERT_EQ(send("DRAIN", text), 0);
    }
    std::vector<pid_t> receivers;
    std::vector<int> outputs;
    for (int i = 0; i < 4; ++i) {
        int fd = -1;
        receivers.push_back(startProcess({ZOVDQ_TOOL, "receive", "SYSA", "DRAIN", "--all"}, &fd));
        outputs.push_back(fd);
    }
    // Browse until the queue is empty; each browse is one view of the queue:
    // in order, no entry twice.
    int browses = 0, partial = 0;
    for (;;) {
        Browsed b;
        ASSERT_EQ(browse("DRAIN", b), 0);
        ++browses;
        EXPECT_TRUE(std::is_sorted(b.data.begin(), b.data.end()));
        // Finds equal neighbours only, which is enough because the entries were just checked to be
        // sorted; that check alone lets duplicates pass.
        EXPECT_EQ(std::adjacent_find(b.data.begin(), b.data.end()), b.data.end());
        if (b.data.empty())
            break;
        // Counts browses that saw between 1 and 999 entries, meaning those that ran during the
        // drain.
        partial += b.data.size() < static_cast<std::size_t>(kEntries) ? 1 : 0;
    }
    // A multiset keeps duplicates, so an entry taken twice makes it differ from what was sent; a
    // set would hide that. It also ignores which receiver took which entry.
    std::multiset<std::string> taken;
    for (int i = 0; i < 4; ++i) {
        std::string out;
        char buf[65536];
        ssize_t n;
        // Read to the end of the output before waiting, so a receiver cannot hang on a full buffer
        // while the test waits for its exit.
        while ((n = read(outputs[i], buf, sizeof buf)) > 0)
            out.append(buf, static_cast<std::size_t>(n));
        close(outputs[i]);
        EXPECT_EQ(waitProcess(receivers[i]), 0);
        for (const std::string &line : lines(out))
            taken.insert(line);
    }
    EXPECT_EQ(taken, std::multiset<std::string>(all.begin(), all.end()))
        << "every entry received exactly once";
    // Recorded, not checked: how many browses fall within the drain depends on timing.
    RecordProperty("browses", browses);
    RecordProperty("browses during the drain", partial);
}

TEST_F(SqliteBrowseTest, AStoreOfTheEarlierSchemaGainsSendTimes) {
    // A store as the library's schema version 1 made it, with one entry.
    std::filesystem::create_directories(home + "/data/zovdq");
    std::filesystem::permissions(home + "/data", std::filesystem::perms::owner_all);
    std::filesystem::permissions(home + "/data/zovdq", std::filesystem::perms::owner_all);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &db), SQLITE_OK);
    // This entries table has no column for a send time, and user_version=1 marks the schema. The
    // blob x'6f6c64' is the text "old".
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL;"
                           "CREATE TABLE queues(id INTEGER PRIMARY KEY, library TEXT NOT NULL, "
                           "name TEXT NOT NULL, max_length INTEGER NOT NULL, sequence INTEGER "
                           "NOT NULL, key_length INTEGER NOT NULL, force INTEGER NOT NULL, "
                           "authority INTEGER NOT NULL, sender_id INTEGER NOT NULL, description "
                           "TEXT NOT NULL, owner TEXT NOT NULL, UNIQUE(library, name));"
                           "CREATE TABLE entries(id INTEGER PRIMARY KEY, queue_id INTEGER NOT "
                           "NULL, key BLOB, data BLOB NOT NULL, sender BLOB);"
                           "CREATE INDEX entries_by_queue ON entries(queue_id, key);"
                           "INSERT INTO queues VALUES(1, 'QGPL', 'OLDQ', 100, 0, 0, 0, 3, 0, "
                           "'old', 'SOMEONE');"
                           "INSERT INTO entries(queue_id, data) VALUES(1, x'6f6c64');"
                           "PRAGMA user_version=1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // The first use of the store through the library; the old entry must survive it and stay ahead
    // of the new one.
    ASSERT_EQ(send("OLDQ", "new"), 0);
    Browsed b;
    ASSERT_EQ(browse("OLDQ", b), 0);
    EXPECT_EQ(b.data, (std::vector<std::string>{"old", "new"}));
    ASSERT_EQ(b.sentAt.size(), 2u);
    EXPECT_EQ(b.sentAt[0], -1) << "not known for an entry of the earlier schema";
    EXPECT_GT(b.sentAt[1], 0);
    auto r = zovdq({"browse", "SYSA", "OLDQ"});
    EXPECT_NE(r.out.find("sent (not known)"), std::string::npos) << r.out;
}

TEST_P(BrowseTest, BadOptionsAreUsageErrorsThatShowNothing) {
    // The entry gives a wrongly accepted browse something to show, and the receive at the end
    // proves it is still there.
    ASSERT_EQ(createKeyed("KEYQ", 2), 0);
    ASSERT_EQ(sendKeyed("KEYQ", "v", "AA"), 0);
    // Limits that are missing, empty, zero, negative, not a number or too big for 32 bits; empty
    // or missing keys; bad orders, or an order without a key; switches given a value; missing or
    // extra operands. A limit of 0 is refused here although the library's call takes it as no
    // limit.
    const std::vector<std::vector<std::string>> bad = {
        {"browse", "SYSA", "KEYQ", "--limit"},
        {"browse", "SYSA", "KEYQ", "--limit", ""},
        {"browse", "SYSA", "KEYQ", "--limit", "0"},
        {"browse", "SYSA", "KEYQ", "--limit", "-1"},
        {"browse", "SYSA", "KEYQ", "--limit", "x"},
        {"browse", "SYSA", "KEYQ", "--limit", "99999999999999"},
        {"browse", "SYSA", "KEYQ", "--key", ""},
        {"browse", "SYSA", "KEYQ", "--key"},
        {"browse", "SYSA", "KEYQ", "--key", "AA", "--order", "XX"},
        {"browse", "SYSA", "KEYQ", "--key", "AA", "--order", ""},
        {"browse", "SYSA", "KEYQ", "--order", "GE"},
        {"browse", "SYSA", "KEYQ", "--json=1"},
        {"browse", "SYSA", "KEYQ", "--hex="},
        {"browse", "SYSA"},
        {"list"},
        {"list", "SYSA", "--json=no"},
        {"list", "SYSA", "EXTRA"},
    };
    for (const auto &args : bad) {
        auto r = zovdq(args);
        std::string shown;
        for (const auto &a : args)
            shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
    std::string entry, key;
    EXPECT_EQ(receiveKeyed("KEYQ", "AA", "EQ", entry, key), 0);
}

// GoogleTest runs TEST_P cases only through an instantiation such as this one; the TEST_F case on
// SQLite does not depend on it.
ZOVDQ_FOR_EACH_STORE(BrowseTest);

} // namespace
