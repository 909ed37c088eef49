// Conversion mode 1: Windows-1252 on this side, EBCDIC code page 37 on the host.
#include "tests/zovdq/home.h"

namespace {

using ConversionTest = StoreTest;

// Two copies are sent in mode 1 so that the same stored bytes can be read once with conversion and
// once without. A receive takes its entry off the queue, so one copy would not do.
TEST_P(ConversionTest, HostKeepsEbcdicAndModeOneConvertsBack) {
    ASSERT_EQ(create("Q"), 0);
    ASSERT_EQ(ZOVDQ_SETMODE(0, "SYSA", 1), 0) << message();
    const std::string text = "Hello, World 09 \xe9\xfc"; // é ü
    ASSERT_EQ(send("Q", text), 0) << message();
    ASSERT_EQ(send("Q", text), 0);
    std::string got;
    ASSERT_EQ(receive("Q", got), 0) << message();
    EXPECT_EQ(got, text) << "the round trip";

    ASSERT_EQ(ZOVDQ_SETMODE(0, "SYSA", 0), 0);
    ASSERT_EQ(receive("Q", got), 0);
    // Eighteen characters give eighteen bytes: H (0x48) is stored as 0xC8, a blank as 0x40, the
    // digits 0 and 9 as 0xF0 and 0xF9, and 0xE9 as 0x51.
    EXPECT_EQ(got, "\xc8\x85\x93\x93\x96\x6b\x40\xe6\x96\x99\x93\x84\x40\xf0\xf9\x40\x51\xdc")
        << "mode 0 shows the host's EBCDIC bytes";

    // The other direction: mode 0 sends these bytes as they are, and mode 1 then reads 0xC1 to
    // 0xC3 as A, B and C.
    ASSERT_EQ(send("Q", "\xc1\xc2\xc3"), 0);
    ASSERT_EQ(ZOVDQ_SETMODE(0, "SYSA", 1), 0);
    ASSERT_EQ(receive("Q", got), 0);
    EXPECT_EQ(got, "ABC");
}

TEST_P(ConversionTest, KeysAreConvertedAndSortInEbcdicOrder) {
    ASSERT_EQ(createKeyed("KQ", 1), 0);
    ASSERT_EQ(ZOVDQ_SETMODE(0, "SYSA", 1), 0);
    for (const char *key : {"1", "A", "a"})
        ASSERT_EQ(sendKeyed("KQ", std::string("v") + key, key), 0) << message();
    std::string got, key, order;
    // The blank search key is 0x40 on the host, below a (0x81), A (0xC1) and 1 (0xF1), so GE
    // matches every key and takes the lowest one left. The loop ends on any nonzero code, so a
    // failure halfway shows as a short order.
    while (receiveKeyed("KQ", " ", "GE", got, key) == 0)
        order += key;
    EXPECT_EQ(order, "aA1") << "EBCDIC: lower case < upper case < digits";

    ASSERT_EQ(sendKeyed("KQ", "x", "A"), 0);
    ASSERT_EQ(ZOVDQ_SETMODE(0, "SYSA", 0), 0);
    // In mode 0 the search key goes out as 0x41, while the entry was stored under 0xC1.
    EXPECT_EQ(receiveKeyed("KQ", "A", "EQ", got, key), ZOVDQ_RC_NO_ENTRY);
    ASSERT_EQ(receiveKeyed("KQ", "\xc1", "EQ", got, key), 0) << "the host key is EBCDIC";
    EXPECT_EQ(key, "\xc1");
}

TEST_P(ConversionTest, CharactersWithoutCounterpartAreRefusedAndNothingIsLost) {
    ASSERT_EQ(create("Q"), 0);
    ASSERT_EQ(ZOVDQ_SETMODE(0, "SYSA", 1), 0);
    EXPECT_EQ(send("Q", "price \x80"), ZOVDQ_RC_CONVERSION) << "the euro sign is not in 037";
    // Mode 0 is set before looking, so that a stored entry would be received whatever its bytes
    // are.
    ASSERT_EQ(ZOVDQ_SETMODE(0, "SYSA", 0), 0);
    std::string got;
    EXPECT_EQ(receive("Q", got), ZOVDQ_RC_NO_ENTRY) << "the refused send stored nothing";

    ASSERT_EQ(send("Q", "\x04"), 0); // an EBCDIC control without a Windows-1252 character
    ASSERT_EQ(ZOVDQ_SETMODE(0, "SYSA", 1), 0);
    EXPECT_EQ(receive("Q", got), ZOVDQ_RC_CONVERSION);
    EXPECT_NE(message().find("stays"), std::string::npos) << message();
    ASSERT_EQ(ZOVDQ_SETMODE(0, "SYSA", 0), 0);
    ASSERT_EQ(receive("Q", got), 0) << "the entry stayed on the queue";
    EXPECT_EQ(got, "\x04");
}

TEST_P(ConversionTest, ModeBelongsToOneSystemsConversationAndStopEndsIt) {
    ASSERT_EQ(create("Q"), 0);
    ASSERT_EQ(create("Q2", 100, 0, 0, 0, "SYSB"), 0);
    EXPECT_EQ(ZOVDQ_SETMODE(0, "SYSA", 2), ZOVDQ_RC_BAD_MODE);
    EXPECT_NE(message().find("mode 2"), std::string::npos) << message();
    ASSERT_EQ(ZOVDQ_SETMODE(0, "SYSA", 1), 0);
    ASSERT_EQ(send("Q2", "A", "SYSB"), 0);
    std::string got;
    ASSERT_EQ(receive("Q2", got, 0, "SYSB"), 0);
    EXPECT_EQ(got, "A") << "SYSB's mode is still 0";
    ASSERT_EQ(ZOVDQ_STOP(0, "SYSA"), 0);
    ASSERT_EQ(send("Q", "A"), 0);
    ASSERT_EQ(receive("Q", got), 0);
    EXPECT_EQ(got, "A") << "stop set the mode back to 0";
}

ZOVDQ_FOR_EACH_STORE(ConversionTest);

} // namespace
