// Windows-1252 <-> UTF-8.
#include "platform/kernel/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using win16::AnsiToUtf8;
using win16::Utf8ToAnsi;

// Zero is left out. The five bytes 1252 leaves unassigned must survive too, so each needs a
// Unicode character of its own.
TEST(Codepage, EveryByteRoundTrips) {
    std::string all;
    for (int c = 1; c < 256; ++c) {
        all.push_back(static_cast<char>(c));
    }
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(Codepage, KnownCharacters) {
    EXPECT_EQ(AnsiToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(AnsiToUtf8("\x80"), "\xE2\x82\xAC"); // euro sign
    EXPECT_EQ(AnsiToUtf8("\x9F"), "\xC5\xB8");     // Ÿ
    EXPECT_EQ(AnsiToUtf8("\x81\x8D\x8F\x90\x9D"),  // unassigned: C1 controls
              "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    // The lengths are spelled out because a plain literal would end at the NUL; the conversion
    // must carry on past it.
    EXPECT_EQ(AnsiToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(Utf8ToAnsi("\xE2\x80\x9C"
                         "x"
                         "\xE2\x80\x9D"),
              "\x93x\x94");
}

// A valid character without a 1252 byte gives one mark whatever its length. Malformed input is
// marked byte by byte: C0 AF gives two, ED A0 80 three.
TEST(Codepage, WhatDoesNotFitBecomesQuestionMarks) {
    EXPECT_EQ(Utf8ToAnsi("\xE6\x97\xA5"), "?");     // CJK
    EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80"), "?"); // outside the BMP
    EXPECT_EQ(Utf8ToAnsi("\xC2\x80"), "?");         // U+0080 has no 1252 byte
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(Utf8ToAnsi("a\xFF"
                         "b"),
              "a?b");                             // invalid byte
    EXPECT_EQ(Utf8ToAnsi("\xC3"), "?");           // cut sequence at the end
    EXPECT_EQ(Utf8ToAnsi("\xC3(x"), "?(x");       // bad continuation
    EXPECT_EQ(Utf8ToAnsi("\xC0\xAF"), "??");      // overlong
    EXPECT_EQ(Utf8ToAnsi("\xED\xA0\x80"), "???"); // surrogate
}

} // namespace
