// zovdq receive --out and --all as a process: entries written byte for byte
// to files, a queue drained in order, and nothing taken when the output
// cannot take it or the options are bad.
#include "tests/support/read_file.h"
#include "tests/zovdq/home.h"
#include "tests/zovdq/process.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using ReceiveOutTest = ZovdqTest;
namespace fs = std::filesystem;

// Every byte value, and again backwards.
std::string allBytes() {
    std::string b;
    for (int i = 0; i < 256; ++i)
        b += static_cast<char>(i);
    return b + std::string(b.rbegin(), b.rend());
}

TEST_F(ReceiveOutTest, OutWritesTheEntryByteForByteAndNeverOverAFileWithoutForce) {
    ASSERT_EQ(create("Q", 1000), 0);
    ASSERT_EQ(send("Q", allBytes()), 0);
    ASSERT_EQ(send("Q", "second"), 0);
    const std::string file = home + "/entry.bin";
    auto r = zovdq({"receive", "SYSA", "Q", "--out", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Read_File(file), allBytes());

    // An existing file is refused before anything is taken.
    r = zovdq({"receive", "SYSA", "Q", "--out", file});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no entry was taken"), std::string::npos) << r.err;
    EXPECT_EQ(Read_File(file), allBytes());
    // With --force it is replaced, and no temporary file is left.
    r = zovdq({"receive", "SYSA", "Q", "--out", file, "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read_File(file), "second");
    // No entry: the old file stays as it was.
    EXPECT_EQ(zovdq({"receive", "SYSA", "Q", "--out", file, "--force"}).status, 3);
    EXPECT_EQ(Read_File(file), "second");
    for (const auto &f : fs::directory_iterator(home))
        EXPECT_EQ(f.path().filename().string().rfind("entry.bin.", 0), std::string::npos)
            << "a temporary file is left: " << f.path();

    // A file that cannot be made takes nothing.
    ASSERT_EQ(send("Q", "stays"), 0);
    r = zovdq({"receive", "SYSA", "Q", "--out", home + "/no/such/dir/x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no entry was taken"), std::string::npos) << r.err;
    std::string entry;
    EXPECT_EQ(receive("Q", entry), 0);
    EXPECT_EQ(entry, "stays");
}

TEST_F(ReceiveOutTest, AllDrainsTheQueueInReceiveOrder) {
    ASSERT_EQ(create("Q", 1000), 0);
    for (const char *e : {"one", "two", "three"})
        ASSERT_EQ(send("Q", e), 0);
    auto r = zovdq({"receive", "SYSA", "Q", "--all"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "one\ntwo\nthree\n");
    // An empty queue drains to nothing, which is no failure.
    r = zovdq({"receive", "SYSA", "Q", "--all"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");

    // One file per entry; keyed, in key order from the search key on.
    ASSERT_EQ(createKeyed("K", 2, 1000), 0);
    for (const char *k : {"CC", "AA", "BB", "DD"})
        ASSERT_EQ(sendKeyed("K", std::string(k) + allBytes(), k), 0);
    const std::string dir = home + "/drained/";
    r = zovdq({"receive", "SYSA", "K", "--all", "--key", "BB", "--order", "GE", "--out", dir});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> files;
    for (const auto &f : fs::directory_iterator(dir))
        files.push_back(f.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"000001", "000002", "000003"}));
    EXPECT_EQ(Read_File(dir + "000001"), "BB" + allBytes());
    EXPECT_EQ(Read_File(dir + "000003"), "DD" + allBytes());
    // Into the same directory again: refused at the first name, AA stays.
    r = zovdq({"receive", "SYSA", "K", "--all", "--key", "AA", "--out", dir});
    EXPECT_EQ(r.status, 1);
    std::string entry, key;
    EXPECT_EQ(receiveKeyed("K", "AA", "EQ", entry, key), 0);

    // All into one file, one entry a line.
    for (const char *e : {"x", "y"})
        ASSERT_EQ(send("Q", e), 0);
    r = zovdq({"receive", "SYSA", "Q", "--all", "--out", home + "/lines"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read_File(home + "/lines"), "x\ny\n");
}

TEST_F(ReceiveOutTest, BadOptionsAreUsageErrorsThatTakeNothing) {
    ASSERT_EQ(create("Q", 100), 0);
    ASSERT_EQ(send("Q", "stays"), 0);
    const std::vector<std::vector<std::string>> bad = {
        {"--out"},
        {"--out", ""},
        {"--out", home + "/" + std::string(PATH_MAX, 'x')},
        {"--force"},
        {"--out", home + "/d/"}, // a directory needs --all
        {"--out", home},         // an existing one too
        {"--all=1"},
        {"--all="},
        {"--out", home + "/f", "--force=no"},
    };
    for (const auto &options : bad) {
        std::vector<std::string> args = {"receive", "SYSA", "Q"};
        args.insert(args.end(), options.begin(), options.end());
        auto r = zovdq(args);
        EXPECT_EQ(r.status, 2) << options[0] << " " << (options.size() > 1 ? options[1] : "")
                               << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(home + "/d"));
    EXPECT_FALSE(fs::exists(home + "/f"));
    std::string entry;
    EXPECT_EQ(receive("Q", entry), 0);
    EXPECT_EQ(entry, "stays");
}

} // namespace
