// Bad input gets a return code and a message, never a crash; system names
// never become paths.
#include "tests/zovdq/home.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

// A text of exactly `size` bytes with no terminator, on the heap so that a
// read beyond it is caught by the address sanitizer.
std::unique_ptr<char[]> unterminated(std::size_t size) {
    // Every byte is set, because make_unique hands out a zeroed array and any zero left over would
    // end the text.
    auto text = std::make_unique<char[]>(size);
    std::memset(text.get(), 'A', size);
    return text;
}

using BadInputTest = StoreTest;
using SqliteFileTest = ZovdqTest;

// Each name goes through three calls with otherwise good arguments, so the system name alone can
// cause the refusal. The last of the long names has 20 letters, one more than the 19 that the list
// of good names below still gets accepted.
TEST_F(SqliteFileTest, SystemNamesThatAreNotNamesAreRefusedAndMakeNoFiles) {
    const char *names[] = {"../x", "a/b",  "",        "ABCDEFGHIJKLMNOPQRST", ".hidden", "..",
                           "a b",  "x\\y", "SYS\xe9", "/etc/passwd",          "~",       "A*"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ZOVDQ_CREATE(0, "Q", name, 10, 0, 0, 0, 0, ""), ZOVDQ_RC_BAD_SYSTEM);
        EXPECT_EQ(send("Q", "x", name), ZOVDQ_RC_BAD_SYSTEM);
        EXPECT_EQ(ZOVDQ_SETMODE(0, name, 1), ZOVDQ_RC_BAD_SYSTEM);
        // The message is asked for under the refused name itself, so the lookup has to cope with
        // names that no call accepts.
        EXPECT_NE(message(name).find("is not valid"), std::string::npos) << message(name);
    }
    // With a limit of 19 characters the length check has to give up within these 21 bytes; reading
    // a 22nd leaves the heap block.
    auto system = unterminated(21);
    EXPECT_EQ(ZOVDQ_STOP(0, system.get()), ZOVDQ_RC_BAD_SYSTEM);
    EXPECT_NE(message(system.get()).find("longer than 19 characters"), std::string::npos)
        << message(system.get());
    // Looked at before the good names below are used, since accepted calls are free to make files.
    EXPECT_FALSE(std::filesystem::exists(home + "/data")) << "no store was made";
    EXPECT_FALSE(std::filesystem::exists(home + "/x.db"));

    // The limits from the accepted side: exactly 19 letters, the punctuation allowed inside a
    // name, and lower case with trailing blanks.
    for (const char *name : {"A", "SYS-1.TEST_2", "ABCDEFGHIJKLMNOPQRS", "sysa  "})
        EXPECT_EQ(ZOVDQ_SETMODE(0, name, 0), 0) << name;
}

TEST_P(BadInputTest, QueueNamesOutsideTheRulesAreRefused) {
    // A library and a queue name may have 10 characters each: ABCDEFGHIJK and LIBRARYNAME have 11.
    // An empty half on either side of the slash, a second slash and a leading blank are refused
    // too, although trailing blanks are accepted below.
    const char *names[] = {"",    "1ABC", "ABCDEFGHIJK",   "A/B/C", "LIB/", "/Q",
                           "A B", "Q;X",  "LIBRARYNAME/Q", "Q\xe9", " Q"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(create(name), ZOVDQ_RC_BAD_QUEUE);
        EXPECT_EQ(send(name, "x"), ZOVDQ_RC_BAD_QUEUE);
    }
    // The longest good name is 10 + 1 + 10 = 21 characters, so 41 bytes without a terminator must
    // be refused without reading to a NUL.
    auto queue = unterminated(41);
    EXPECT_EQ(create(queue.get()), ZOVDQ_RC_BAD_QUEUE);
    for (const char *name : {"$Q", "#LIB/@Q_1.2", "ABCDEFGHIJ/KLMNOPQRST", "q  "})
        EXPECT_EQ(create(name), 0) << name << ": " << message();
}

TEST_P(BadInputTest, NullPointersAreRefused) {
    // Both queues exist, so a refusal below comes from the null pointer and not from a missing
    // queue.
    ASSERT_EQ(create("Q"), 0);
    ASSERT_EQ(createKeyed("KQ", 2), 0);
    char buf[8], sender[36], key[300], text[100];
    uint32_t length = 8, max;
    int16_t n;
    EXPECT_EQ(ZOVDQ_CREATE(0, nullptr, "SYSA", 10, 0, 0, 0, 0, ""), ZOVDQ_RC_NULL_POINTER);
    EXPECT_EQ(ZOVDQ_CREATE(0, "Q", nullptr, 10, 0, 0, 0, 0, ""), ZOVDQ_RC_NULL_POINTER);
    EXPECT_EQ(ZOVDQ_SEND(0, "Q", "SYSA", nullptr, 5), ZOVDQ_RC_NULL_POINTER);
    EXPECT_EQ(ZOVDQ_SENDKEYED(0, "KQ", "SYSA", "x", 1, nullptr), ZOVDQ_RC_NULL_POINTER);
    EXPECT_EQ(ZOVDQ_RECEIVE(0, "Q", "SYSA", 0, 0, buf, nullptr, sender), ZOVDQ_RC_NULL_POINTER);
    EXPECT_EQ(ZOVDQ_RECEIVE(0, "Q", "SYSA", 0, 0, nullptr, &length, sender), ZOVDQ_RC_NULL_POINTER);
    // The sender is null while the argument before the buffer is 1 rather than 0; that argument is
    // the send id choice, whose value 2 another test sees refused.
    EXPECT_EQ(ZOVDQ_RECEIVE(0, "Q", "SYSA", 0, 1, buf, &length, nullptr), ZOVDQ_RC_NULL_POINTER);
    EXPECT_EQ(ZOVDQ_RECEIVEKEYED(0, "KQ", "SYSA", 0, "AA", "EQ", 0, buf, &length, nullptr, sender),
              ZOVDQ_RC_NULL_POINTER);
    EXPECT_EQ(ZOVDQ_RECEIVEDATAKEYED(0, "KQ", "SYSA", nullptr), ZOVDQ_RC_NULL_POINTER);
    // One variable serves several outputs here, as only the return code is looked at.
    EXPECT_EQ(ZOVDQ_QUERY(0, "Q", "SYSA", &max, &n, &n, &n, nullptr, &n), ZOVDQ_RC_NULL_POINTER);
    EXPECT_EQ(ZOVDQ_QUERY(0, "Q", "SYSA", nullptr, &n, &n, &n, text, &n), ZOVDQ_RC_NULL_POINTER);
    EXPECT_EQ(ZOVDQ_GETMESSAGE(0, "SYSA", nullptr, &n), ZOVDQ_RC_NULL_POINTER);
    EXPECT_EQ(ZOVDQ_GETMESSAGE(0, "SYSA", text, nullptr), ZOVDQ_RC_NULL_POINTER);
    EXPECT_EQ(ZOVDQ_GETMESSAGE(0, nullptr, text, &n), ZOVDQ_RC_NULL_POINTER);
    EXPECT_EQ(ZOVDQ_GETCAPABILITY(0, nullptr), ZOVDQ_RC_NULL_POINTER);
    int16_t level = 0;
    EXPECT_EQ(ZOVDQ_GETCAPABILITY(0, &level), 0);
    EXPECT_EQ(level, ZOVDQ_FUNCTIONAL_LEVEL);
    (void)key;
}

TEST_P(BadInputTest, TextsWithoutTerminatorAndHugeLengths) {
    ASSERT_EQ(create("Q", 16), 0);
    ASSERT_EQ(createKeyed("KQ", 2), 0);
    // Neither text has a NUL, so the library must stop at its own limits for keys and
    // descriptions; a plain strlen would run off the heap block.
    auto key = unterminated(300);
    auto description = unterminated(100);
    EXPECT_EQ(sendKeyed("KQ", "x", key.get()), ZOVDQ_RC_BAD_KEY);
    EXPECT_EQ(ZOVDQ_CREATE(0, "Q2", "SYSA", 10, 0, 0, 0, 0, description.get()),
              ZOVDQ_RC_BAD_DESCRIPTION);
    EXPECT_EQ(ZOVDQ_CANCELREQUESTKEYED(0, "KQ", "SYSA", key.get()), ZOVDQ_RC_BAD_KEY);
    // The array holds 4 bytes while the calls claim 4294967295 and 2147483647, so the length has
    // to be refused against the queue's maximum of 16 before a byte is copied. The first value
    // would be -1 as a signed 32-bit number, the second is the largest positive one.
    char small[4] = "abc";
    EXPECT_EQ(ZOVDQ_SEND(0, "Q", "SYSA", small, 0xFFFFFFFFu), ZOVDQ_RC_ENTRY_TOO_LONG);
    EXPECT_EQ(ZOVDQ_PUT(0, "Q", "SYSA", small, 0x7FFFFFFFu), ZOVDQ_RC_ENTRY_TOO_LONG);
    std::string got;
    // Neither refused call may have left an entry behind.
    EXPECT_EQ(receive("Q", got), ZOVDQ_RC_NO_ENTRY);
    char buf[8], sender[36];
    uint32_t length = sizeof buf;
    EXPECT_EQ(ZOVDQ_RECEIVE(0, "Q", "SYSA", -2, 0, buf, &length, sender), ZOVDQ_RC_BAD_WAIT_TIME);
    EXPECT_EQ(ZOVDQ_RECEIVE(0, "Q", "SYSA", 0, 2, buf, &length, sender), ZOVDQ_RC_BAD_SEND_ID);
}

TEST_P(BadInputTest, MessageIsBoundedAndEndedByANul) {
    char text[ZOVDQ_MESSAGE_SIZE];
    // The filler shows afterwards which bytes the library wrote.
    std::memset(text, '#', sizeof text);
    int16_t length = -1;
    ASSERT_EQ(ZOVDQ_GETMESSAGE(0, "SYSC", text, &length), 0);
    EXPECT_EQ(length, 0) << "no message yet";
    EXPECT_EQ(text[0], '\0');
    // A maximum length of 0 is refused, which gives SYSC its first message.
    EXPECT_EQ(create("Q", 0, 0, 0, 0, "SYSC"), ZOVDQ_RC_BAD_MAX_LENGTH);
    ASSERT_EQ(ZOVDQ_GETMESSAGE(0, "SYSC", text, &length), 0);
    ASSERT_GT(length, 0);
    ASSERT_LT(length, ZOVDQ_MESSAGE_SIZE);
    EXPECT_EQ(std::strlen(text), static_cast<std::size_t>(length));
    // For a message of 30 characters the NUL is text[30] and text[31] must still be the filler:
    // the rest of the buffer is not padded.
    EXPECT_EQ(text[length + 1], '#') << "nothing written behind the NUL";
}

TEST_F(SqliteFileTest, StoresThatAreNotDatabasesOrCannotBeMade) {
    std::filesystem::create_directories(home + "/data/zovdq");
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the library opens it.
    std::ofstream(storePath("SYSB")) << std::string(8192, 'x');
    EXPECT_EQ(create("Q", 10, 0, 0, 0, "SYSB"), ZOVDQ_RC_STORE_ERROR);
    EXPECT_NE(message("SYSB").find("not a database"), std::string::npos) << message("SYSB");
    std::string got;
    EXPECT_EQ(receive("Q", got, 0, "SYSB"), ZOVDQ_RC_STORE_ERROR);

    std::ofstream(home + "/afile") << "x";
    // The data home is now a regular file, under which no directory can be made. SYSA has not been
    // used in this test, so its store still has to be created.
    setenv("XDG_DATA_HOME", (home + "/afile").c_str(), 1);
    EXPECT_EQ(create("Q", 10, 0, 0, 0, "SYSA"), ZOVDQ_RC_STORE_ERROR);
    EXPECT_NE(message().find("cannot be created"), std::string::npos) << message();
}

TEST_F(SqliteFileTest, StoreThatCannotBeWritten) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    ASSERT_EQ(create("Q"), 0);
    // Stopped before the mode changes, because permissions are checked when a file is opened: a
    // descriptor already open for writing would go on working.
    ASSERT_EQ(ZOVDQ_STOP(0, "SYSA"), 0);
    std::filesystem::permissions(storePath(), std::filesystem::perms::owner_read);
    EXPECT_EQ(send("Q", "x"), ZOVDQ_RC_STORE_ERROR);
    EXPECT_NE(message().find("Store"), std::string::npos) << message();
}

// Supplies the parameters of the TEST_P tests; those on SqliteFileTest are plain TEST_F tests and
// run once.
ZOVDQ_FOR_EACH_STORE(BadInputTest);

} // namespace
