// String helpers: copies bounded as in Windows, 1252 case rules.
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

TEST(Strings, LstrcpynCopiesAtMostNMinusOne) {
    char buf[8];
    // The fill shows stray writes: a count of 5 allows four characters and the terminator, indexes
    // 0 to 4, so index 5 must still be 'Z'.
    std::memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(lstrcpyn(buf, "abcdefghij", 5), buf);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(buf[5], 'Z');

    lstrcpyn(buf, "ab", 5);
    EXPECT_STREQ(buf, "ab");
    lstrcpyn(buf, "abc", 1);
    EXPECT_STREQ(buf, "");
    buf[0] = 'Q';
    lstrcpyn(buf, "abc", 0);
    EXPECT_EQ(buf[0], 'Q') << "a count of 0 writes nothing";
    // A null source acts as an empty string, so the 'Q' is replaced by a terminator.
    lstrcpyn(buf, nullptr, 5);
    EXPECT_STREQ(buf, "");
}

TEST(Strings, CopyConcatLength) {
    char buf[32];
    lstrcpy(buf, "Return");
    lstrcat(buf, " Code");
    EXPECT_STREQ(buf, "Return Code");
    EXPECT_EQ(lstrlen(buf), 11);
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrlen(""), 0);
    // The length is a signed 16-bit value: 40000 would turn into -25536, so it is held at 32767.
    const std::string huge(40000, 'a');
    EXPECT_EQ(lstrlen(huge.c_str()), INT16_MAX) << "never a negative length";
}

TEST(Strings, Compare) {
    EXPECT_EQ(lstrcmp("abc", "abc"), 0);
    EXPECT_LT(lstrcmp("abc", "abd"), 0);
    EXPECT_GT(lstrcmp("abcd", "abc"), 0);
    EXPECT_NE(lstrcmp("ABC", "abc"), 0);
    // As unsigned bytes 0xE9 is 233 and 'z' is 122; as signed char 0xE9 would be -23 and sort
    // first.
    EXPECT_GT(lstrcmp("\xE9", "z"), 0) << "bytes compare unsigned";

    EXPECT_EQ(lstrcmpi("SEND", "send"), 0);
    EXPECT_EQ(lstrcmpi("\xC9T\xC9", "\xE9t\xE9"), 0);               // ÉTÉ / été
    EXPECT_EQ(lstrcmpi("\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"), 0); // Š Œ Ž Ÿ
    // These two codes lie 0x20 apart, just like a letter pair such as 0xC9 and 0xE9, so folding by
    // a plain offset would wrongly make them equal.
    EXPECT_NE(lstrcmpi("\xD7", "\xF7"), 0) << "multiplication and division signs differ";
    EXPECT_LT(lstrcmpi("abc", "ABD"), 0);
    EXPECT_EQ(lstrcmpi(nullptr, ""), 0);
}

TEST(Strings, UpperAndLowerIn1252) {
    // The bytes 0xF7, 0xDF and 0xB5 have no other case in 1252 and must come through both
    // conversions unchanged.
    char text[] = "abc \xE9\xE0\xFE\xF7\xFF\x9A\xDF\xB5 xyz";
    EXPECT_EQ(AnsiUpper(text), text);
    EXPECT_STREQ(text, "ABC \xC9\xC0\xDE\xF7\x9F\x8A\xDF\xB5 XYZ");
    AnsiLower(text);
    EXPECT_STREQ(text, "abc \xE9\xE0\xFE\xF7\xFF\x9A\xDF\xB5 xyz");

    // A pointer whose high word is zero carries one character.
    const auto up =
        reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t{0xE9})));
    // The result comes back in the pointer value itself, and no memory is read: 0xE9 becomes 0xC9.
    EXPECT_EQ(up, 0xC9u);
    EXPECT_EQ(AnsiLower(nullptr), nullptr);
}

TEST(Strings, NextAndPrevStayInTheText) {
    const char text[] = "ab";
    EXPECT_EQ(AnsiNext(text), text + 1);
    EXPECT_EQ(AnsiNext(text + 2), text + 2) << "not past the terminator";
    EXPECT_EQ(AnsiPrev(text, text + 2), text + 1);
    EXPECT_EQ(AnsiPrev(text, text), text) << "not before the start";
}

} // namespace
