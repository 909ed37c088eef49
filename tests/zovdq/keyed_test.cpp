// Keyed queues: the search orders, keys of the wrong length, the received key.
#include "tests/zovdq/home.h"

#include <cstring>

namespace {

using KeyedTest = StoreTest;

// Entries a1 (AA), b1 (BB), c1 (CC), b2 (BB), sent in that order.
void fill(const char *queue) {
    // An ASSERT leaves only this function, not the test that called it. A failed set-up is
    // reported here, and the caller goes on.
    ASSERT_EQ(ZovdqTest::createKeyed(queue, 2), 0);
    // The entries arrive as b1, c1, a1, b2, so arrival order and key order differ: a1 has the
    // lowest key but comes third.
    for (auto [data, key] : {std::pair{"b1", "BB"}, {"c1", "CC"}, {"a1", "AA"}, {"b2", "BB"}})
        ASSERT_EQ(ZovdqTest::sendKeyed(queue, data, key), 0);
}

TEST_P(KeyedTest, EachSearchOrderTakesTheFirstMatchInKeyOrder) {
    // `data` is null where no entry matches, and `recKey` is then not looked at.
    struct Case {
        const char *order, *key, *data, *recKey;
    };
    // "NE BB" must give a1 although b1 and c1 arrived earlier, and "LE BB" gives AA and not the
    // equal key: the lowest matching key wins. "Bb" finds nothing, as keys are compared with their
    // case, while the order itself may be written "ge".
    const Case cases[] = {
        {"EQ", "BB", "b1", "BB"},       {"NE", "BB", "a1", "AA"},
        {"LT", "BB", "a1", "AA"},       {"LE", "BB", "a1", "AA"},
        {"GT", "BB", "c1", "CC"},       {"GE", "BB", "b1", "BB"},
        {"ge", "BC", "c1", "CC"},       {"le", "AB", "a1", "AA"},
        {"GT", "CC", nullptr, nullptr}, {"LT", "AA", nullptr, nullptr},
        {"EQ", "Bb", nullptr, nullptr},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.order << " " << c.key);
        // A receive takes its entry away, so each case gets a freshly filled queue: KQ0, KQ1 and
        // so on.
        std::string queue = "KQ" + std::to_string(n++);
        fill(queue.c_str());
        std::string got, key;
        int16_t rc = receiveKeyed(queue.c_str(), c.key, c.order, got, key);
        if (!c.data) {
            EXPECT_EQ(rc, ZOVDQ_RC_NO_ENTRY);
            continue;
        }
        ASSERT_EQ(rc, 0) << message();
        EXPECT_EQ(got, c.data);
        EXPECT_EQ(key, c.recKey);
    }
}

TEST_P(KeyedTest, EqualKeysComeOldestFirstAndMissesLeaveEntries) {
    fill("KQ");
    std::string got, key, all;
    // Takes b1, then b2, and ends on the first code that is not 0, when no BB is left.
    while (receiveKeyed("KQ", "BB", "EQ", got, key) == 0)
        all += got;
    EXPECT_EQ(all, "b1b2");
    EXPECT_EQ(receiveKeyed("KQ", "ZZ", "GE", got, key), ZOVDQ_RC_NO_ENTRY);
    // a1 and c1 remain and both satisfy GE AA. a1 is taken for its lower key, though c1 is older,
    // and the miss on ZZ has cost neither.
    EXPECT_EQ(receiveKeyed("KQ", "AA", "GE", got, key), 0);
    EXPECT_EQ(got, "a1");
}

TEST_P(KeyedTest, ReceivedKeyIsEndedByANul) {
    ASSERT_EQ(createKeyed("KQ", 5), 0);
    ASSERT_EQ(sendKeyed("KQ", "data", "K 1 2"), 0) << "blanks are part of a key";
    char buf[16], sender[36], recKey[300];
    // The blanks make every byte written visible: the key fills 0 to 4, its NUL is at 5, and byte
    // 6 must still be blank.
    std::memset(recKey, ' ', sizeof recKey);
    uint32_t length = sizeof buf;
    ASSERT_EQ(
        ZOVDQ_RECEIVEKEYED(0, "KQ", "SYSA", 0, "K 1 2", "EQ", 0, buf, &length, recKey, sender), 0)
        << message();
    EXPECT_STREQ(recKey, "K 1 2");
    EXPECT_EQ(recKey[6], ' ') << "nothing written behind the NUL";
}

TEST_P(KeyedTest, KeysOfTheWrongLengthAreRefused) {
    ASSERT_EQ(createKeyed("KQ", 3), 0);
    // "ABC " has four characters and is refused: blanks at the end of a key count, unlike those of
    // a search order.
    for (const char *key : {"", "AB", "ABCD", "ABC "}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(sendKeyed("KQ", "x", key), ZOVDQ_RC_BAD_KEY);
        EXPECT_NE(message().find("key length 3"), std::string::npos) << message();
        std::string got, recKey;
        EXPECT_EQ(receiveKeyed("KQ", key, "EQ", got, recKey), ZOVDQ_RC_BAD_KEY);
    }
    ASSERT_EQ(sendKeyed("KQ", "x", "ABC"), 0);
}

TEST_P(KeyedTest, BadSearchOrdersAreRefused) {
    fill("KQ");
    // It would read as EQ once its blanks were cut off, so only the absent terminator can be the
    // reason for the refusal.
    char tooLong[11]; // no terminator within the field
    std::memset(tooLong, ' ', sizeof tooLong);
    tooLong[0] = 'E';
    tooLong[1] = 'Q';
    // Blanks are dropped at the end only: before, between or followed by other characters they
    // spoil the order.
    for (const char *order : {"", "XX", "E", "=", "EQX", " EQ", "E Q", "EQ X"}) {
        SCOPED_TRACE(order);
        std::string got, key;
        EXPECT_EQ(receiveKeyed("KQ", "BB", order, got, key), ZOVDQ_RC_BAD_SEARCH_ORDER);
    }
    char buf[8], sender[36], recKey[300];
    uint32_t length = sizeof buf;
    EXPECT_EQ(
        ZOVDQ_RECEIVEKEYED(0, "KQ", "SYSA", 0, "BB", tooLong, 0, buf, &length, recKey, sender),
        ZOVDQ_RC_BAD_SEARCH_ORDER);
    // A null order has a code of its own, apart from that for a bad one.
    EXPECT_EQ(
        ZOVDQ_RECEIVEKEYED(0, "KQ", "SYSA", 0, "BB", nullptr, 0, buf, &length, recKey, sender),
        ZOVDQ_RC_NULL_POINTER);
    std::string got, key;
    EXPECT_EQ(receiveKeyed("KQ", "BB", "E", got, key), ZOVDQ_RC_BAD_SEARCH_ORDER);
}

TEST_P(KeyedTest, TrailingBlanksOfASearchOrderAreIgnored) {
    fill("KQ");
    std::string got, key;
    // Both rounds find BB because the queue holds two such entries: b1 goes in the first round, b2
    // in the second. A third order in this list would receive CC.
    for (const char *order : {"GE ", "ge        "}) {
        SCOPED_TRACE(order);
        ASSERT_EQ(receiveKeyed("KQ", "BB", order, got, key), 0) << message();
        EXPECT_EQ(key, "BB");
    }
}

ZOVDQ_FOR_EACH_STORE(KeyedTest);

} // namespace
