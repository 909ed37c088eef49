// The bounded formatter: conversions, 16/32-bit arguments, flags, truncation.
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Case {
    std::string expected;
    std::string formatted;
};

// Arguments are taken by value, so string literals arrive as plain pointers, as the formatter
// expects.
template <typename... Args> std::string Format(const char *fmt, Args... args) {
    char out[256];
    int16_t n;
    if constexpr (sizeof...(Args) == 0) {
        // The array form needs at least one argument to be chosen over the
        // deleted unbounded one.
        n = wsprintf_n(out, sizeof out, fmt);
    } else {
        // The buffer size is not passed here: this form takes it from the array type, so out must
        // stay an array and not become a pointer.
        n = wsprintf(out, fmt, args...);
    }
    // The count returned leaves out the terminator. Checking it here covers each case in the table
    // below.
    EXPECT_EQ(n, static_cast<int16_t>(std::strlen(out))) << fmt;
    return out;
}

TEST(Wsprintf, Conversions) {
    const uint32_t big = 4294967295u;
    const int32_t negLong = -100000;
    // The Format calls run while the array is built. Without 'l' only 16 bits of an argument
    // count: 65535 is -1 when signed, and 70000 leaves 70000 - 65536 = 4464. With 'l' all 32 bits
    // are used. Precision applies before width, so "%5.3i" turns 7 into "007" and then pads it to
    // five characters.
    const Case cases[] = {
        {"-1", Format("%i", 65535)}, // 16-bit signed
        {"-1", Format("%d", static_cast<int16_t>(-1))},
        {"32767", Format("%i", 32767)},
        {"-32768", Format("%i", 32768)},
        {"65535", Format("%u", 65535)}, // 16-bit unsigned
        {"65535", Format("%u", -1)},
        {"4464", Format("%u", 70000)}, // cut to 16 bits
        {"4294967295", Format("%lu", big)},
        {"-1", Format("%li", big)},
        {"-100000", Format("%ld", negLong)},
        {"-100000", Format("%li", negLong)},
        {"   1F", Format("%5X", 0x1F)},
        {" A", Format("%2X", 0x0A)},
        {"ff", Format("%x", 0xFF)},
        {"ffff", Format("%x", -1)},
        {"DEADBEEF", Format("%lX", 0xDEADBEEFu)},
        {"0x1f", Format("%#x", 0x1F)},
        {"0X1F", Format("%#X", 0x1F)},
        {"0", Format("%#x", 0)},
        {"00042", Format("%05i", 42)},
        {"-0042", Format("%05i", -42)},
        {"42   |", Format("%-5i|", 42)},
        {"  007", Format("%5.3i", 7)},
        {"", Format("%.0i", 0)},
        {"A", Format("%1c", 'A')},
        {"  A", Format("%3c", 'A')},
        {"\xE9", Format("%c", 0xE9)},
        {"TEST01          |", Format("%-16s|", "TEST01")},
        {"   ab", Format("%5s", "ab")},
        {"abc", Format("%.3s", "abcdef")},
        {"(null)", Format("%s", static_cast<const char *>(nullptr))},
        {"100%", Format("%i%%", 100)},
        {"RC = 0 * MaxLen = 256 * \r\n", Format("RC = %i * MaxLen = %lu * \r\n", 0, 256u)},
        {"Test ID : %-16s", Format("Test ID : %%-16s")},
        {"y", Format("%y")},     // unknown conversion: copied, no argument taken
        {"end", Format("end%")}, // a lone '%' at the end
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.formatted, c.expected);
    }
}

TEST(Wsprintf, OutputIsCutToTheBufferAndTerminated) {
    char out[8];
    std::memset(out, 'Z', sizeof out);
    // Eight bytes hold seven characters and the terminator; the count is what was written, not the
    // ten characters asked for.
    EXPECT_EQ(wsprintf(out, "%s", "0123456789"), 7);
    EXPECT_STREQ(out, "0123456");

    char canary[16];
    std::memset(canary, 'Z', sizeof canary);
    // Size 4 leaves room for three characters: "ab" and one of the 18 padding spaces. The number
    // after it is dropped entirely, and index 4 is the first byte outside.
    EXPECT_EQ(wsprintf_n(canary, 4, "%-20s%i", "ab", 12345), 3);
    EXPECT_STREQ(canary, "ab ");
    EXPECT_EQ(canary[4], 'Z') << "nothing written past the size";

    // Size 1 has room for the terminator alone, so the text is empty and the count 0.
    EXPECT_EQ(wsprintf_n(canary, 1, "abc"), 0);
    EXPECT_STREQ(canary, "");
    canary[0] = 'Q';
    EXPECT_EQ(wsprintf_n(canary, 0, "abc"), 0);
    EXPECT_EQ(canary[0], 'Q') << "a size of 0 writes nothing";

    // A width far beyond the buffer is cut too.
    char small[10];
    // The width is more than a 32-bit integer can hold, yet the result is nine characters and a
    // terminator in the ten bytes.
    EXPECT_EQ(wsprintf(small, "%99999999999i", 5), 9);
}

} // namespace
