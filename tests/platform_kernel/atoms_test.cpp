// Global atoms: case, reference counts, integer atoms, bounded names.
#include "platform/kernel/atoms.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GlobalAtoms, CaseInsensitiveAndCounted) {
    const ATOM a = GlobalAddAtom("TarnelTopic");
    ASSERT_GE(a, 0xC000);
    // Adding the name in another case yields the same atom and takes a second reference, which is
    // why two deletions are needed below before the name is gone.
    EXPECT_EQ(GlobalAddAtom("TARNELTOPIC"), a);
    EXPECT_EQ(GlobalFindAtom("tarneltopic"), a);

    char name[64];
    // The returned length leaves out the closing NUL.
    EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 11u);
    EXPECT_STREQ(name, "TarnelTopic") << "the name keeps the case it was first added with";

    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtom("TarnelTopic"), a) << "one reference is left";
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtom("TarnelTopic"), 0);
    // GlobalDeleteAtom returns 0 on success and the atom itself on failure.
    EXPECT_EQ(GlobalDeleteAtom(a), a) << "deleting a gone atom fails";
    EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 0u);
    EXPECT_STREQ(name, "");
}

TEST(GlobalAtoms, AccentedLettersFoldIn1252) {
    const ATOM a = GlobalAddAtom("caf\xE9");
    ASSERT_NE(a, 0);
    // 0xE9 and 0xC9 are the small and capital e-acute in 1252. Folding must cover them as well as
    // ASCII, but must not drop the accent.
    EXPECT_EQ(GlobalFindAtom("CAF\xC9"), a);
    EXPECT_EQ(GlobalFindAtom("cafe"), 0);
    GlobalDeleteAtom(a);
}

// Integer atoms run from 1 to 0xBFFF and carry their value in the atom itself. They take no
// reference, so 123 still has its name "#123" after being deleted.
TEST(GlobalAtoms, IntegerAtoms) {
    EXPECT_EQ(GlobalAddAtom("#123"), 123);
    EXPECT_EQ(GlobalAddAtom(MAKEINTRESOURCE(456)), 456);
    EXPECT_EQ(GlobalFindAtom("#123"), 123);
    EXPECT_EQ(GlobalAddAtom("#0"), 0);
    EXPECT_EQ(GlobalAddAtom("#49152"), 0) << "0xC000 is no integer atom";
    EXPECT_EQ(GlobalAddAtom(MAKEINTRESOURCE(0xC000)), 0);
    EXPECT_EQ(GlobalDeleteAtom(123), 0);

    char name[16];
    EXPECT_EQ(GlobalGetAtomName(123, name, sizeof name), 4u);
    EXPECT_STREQ(name, "#123");

    // "#" followed by other characters is an ordinary name.
    const ATOM s = GlobalAddAtom("#12a");
    EXPECT_GE(s, 0xC000);
    GlobalDeleteAtom(s);
}

TEST(GlobalAtoms, NameLengthAndBuffers) {
    const std::string longest(255, 'x');
    const ATOM a = GlobalAddAtom(longest.c_str());
    ASSERT_NE(a, 0);
    EXPECT_EQ(GlobalAddAtom(std::string(256, 'y').c_str()), 0);
    EXPECT_EQ(GlobalAddAtom(""), 0);
    EXPECT_EQ(GlobalAddAtom(nullptr), 0);

    char big[300];
    EXPECT_EQ(GlobalGetAtomName(a, big, sizeof big), 255u);
    EXPECT_EQ(std::string(big), longest);

    char small[5] = "QQQQ";
    // Five bytes of room hold four characters and the NUL; the rest of the name is dropped without
    // an error.
    EXPECT_EQ(GlobalGetAtomName(a, small, sizeof small), 4u);
    EXPECT_STREQ(small, "xxxx");
    EXPECT_EQ(GlobalGetAtomName(a, small, 0), 0u);
    EXPECT_EQ(GlobalGetAtomName(a, nullptr, 10), 0u);
    GlobalDeleteAtom(a);
}

// AddAtomName shortens a name that is too long, where GlobalAddAtom refuses one of 256 characters
// with 0.
TEST(GlobalAtoms, NamesFromOutsideAreCutToTheLimit) {
    const std::string incoming = std::string(300, 'z') + "tail";
    const ATOM a = win16::AddAtomName(incoming);
    ASSERT_NE(a, 0);
    EXPECT_EQ(win16::AtomName(a), std::string(255, 'z'));
    EXPECT_EQ(GlobalFindAtom(std::string(255, 'Z').c_str()), a);
    GlobalDeleteAtom(a);

    // The explicit length of 9 carries the embedded NUL into the call. The name ends at that NUL,
    // so one that starts with it is empty and gets no atom.
    const ATOM b = win16::AddAtomName(std::string_view("item\0junk", 9));
    EXPECT_EQ(win16::AtomName(b), "item");
    GlobalDeleteAtom(b);
    EXPECT_EQ(win16::AddAtomName(std::string_view("\0x", 2)), 0);
}

} // namespace
