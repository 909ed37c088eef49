// Global memory blocks: handles, locks, resizing, failures.
#include "platform/kernel/global_memory.h"
#include "platform/testhooks.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Frees a block at the end of a test whatever its lock count.
struct BlockGuard {
    HGLOBAL h;
    ~BlockGuard() {
        // GlobalUnlock returns TRUE while locks remain, so the loop ends once the count is zero:
        // after two locks the first call gives TRUE and the second FALSE. GlobalFree refuses a
        // locked block, so without the loop a test that ends with a lock held would leak its
        // block.
        while (GlobalUnlock(h)) {
        }
        GlobalFree(h);
    }
};

TEST(GlobalMemory, LockCountsAndFlags) {
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE, 100);
    ASSERT_NE(h, 0);
    BlockGuard guard{h};
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    EXPECT_NE(GlobalFlags(h) & GMEM_DISCARDABLE, 0u);
    EXPECT_NE(GlobalFlags(h) & GMEM_DDESHARE, 0u);

    void *p1 = GlobalLock(h);
    void *p2 = GlobalLock(h);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1, p2);
    // The count is kept in the GMEM_LOCKCOUNT bits of the flags, so two locks read back as 2.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_EQ(GlobalHandle(p1), h);
    // Offset 99 is the last byte of the 100-byte block: an address inside a block leads back to
    // its handle, not just the start address.
    EXPECT_EQ(GlobalHandle(static_cast<char *>(p1) + 99), h);

    EXPECT_EQ(GlobalUnlock(h), TRUE); // still locked once
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    EXPECT_EQ(GlobalUnlock(h), FALSE); // not locked at all
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
}

TEST(GlobalMemory, SizeIsExactlyWhatWasAsked) {
    // A 16-bit size field must survive a round trip through GlobalSize.
    for (DWORD size : {DWORD{0}, DWORD{1}, DWORD{512}, DWORD{65535}}) {
        const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
        ASSERT_NE(h, 0) << size;
        // The guard lives for one pass of the loop, so it also releases the lock taken below
        // before the next size is tried.
        BlockGuard guard{h};
        EXPECT_EQ(GlobalSize(h), size);
        EXPECT_NE(GlobalLock(h), nullptr) << "even an empty block has an address";
    }
}

TEST(GlobalMemory, ZeroInitOnAllocAndOnGrowth) {
    // GHND combines GMEM_MOVEABLE and GMEM_ZEROINIT.
    const HGLOBAL h = GlobalAlloc(GHND, 4096);
    ASSERT_NE(h, 0);
    BlockGuard guard{h};
    auto *p = static_cast<unsigned char *>(GlobalLock(h));
    for (int i = 0; i < 4096; ++i) {
        ASSERT_EQ(p[i], 0) << i;
    }
    // A nonzero fill makes the old end visible after growth: byte 4095 is the last old one and
    // keeps 0xAB, byte 4096 is the first new one and must be 0.
    std::memset(p, 0xAB, 4096);
    // The lock has to go first, because a block that must move to grow is refused while locked.
    // The old pointer is dead afterwards, so p is fetched again.
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 8192, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    p = static_cast<unsigned char *>(GlobalLock(h));
    EXPECT_EQ(p[4095], 0xAB);
    EXPECT_EQ(p[4096], 0);
    EXPECT_EQ(p[8191], 0);
}

TEST(GlobalMemory, ReAllocKeepsLeadingBytes) {
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 512);
    ASSERT_NE(h, 0);
    BlockGuard guard{h};
    auto *p = static_cast<unsigned char *>(GlobalLock(h));
    for (int i = 0; i < 512; ++i) {
        // The pattern repeats every 256 bytes, so byte 300 holds 44. The checks below cast the
        // index in the same way.
        p[i] = static_cast<unsigned char>(i);
    }
    GlobalUnlock(h);

    ASSERT_EQ(GlobalReAlloc(h, 65535, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 65535u);
    p = static_cast<unsigned char *>(GlobalLock(h));
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(p[i], static_cast<unsigned char>(i)) << i;
    }
    GlobalUnlock(h);

    ASSERT_EQ(GlobalReAlloc(h, 100, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 100u);
    p = static_cast<unsigned char *>(GlobalLock(h));
    // Index 99 is the last byte left after the cut to 100, and its pattern value is still 99.
    EXPECT_EQ(p[99], 99);
}

TEST(GlobalMemory, LockedBlockKeepsItsAddress) {
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_NE(h, 0);
    BlockGuard guard{h};
    // This lock is held to the end of the test, since each refusal below depends on it. The second
    // GlobalLock further down raises the count to 2, and the guard undoes both.
    void *p = GlobalLock(h);
    // Growing would move it: refused while locked, the block unchanged.
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), 0);
    EXPECT_EQ(GlobalSize(h), 64u);
    // Shrinking keeps the storage.
    EXPECT_EQ(GlobalReAlloc(h, 32, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalLock(h), p);
    // A locked block is not freed under its user.
    EXPECT_EQ(GlobalFree(h), h);
    // GlobalSize gives 0 for a freed handle, so 32 shows that the refused free left the block
    // alive.
    EXPECT_EQ(GlobalSize(h), 32u);
}

TEST(GlobalMemory, FailedReAllocLeavesOldBlockIntact) {
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(h, 0);
    BlockGuard guard{h};
    std::memcpy(GlobalLock(h), "0123456789abcdef", 16);
    GlobalUnlock(h);

    // Two different failures follow: the first resize hits the injected one, the second asks for
    // one byte more than the size limit. Neither may touch the 16 bytes.
    win16test::FailNextAllocations(1);
    EXPECT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE), 0);
    EXPECT_EQ(GlobalReAlloc(h, win16::kMaxGlobalBlockSize + 1, GMEM_MOVEABLE), 0);
    EXPECT_EQ(GlobalSize(h), 16u);
    EXPECT_EQ(std::memcmp(GlobalLock(h), "0123456789abcdef", 16), 0);
}

TEST(GlobalMemory, FailNextAllocationsCountsCalls) {
    win16test::FailNextAllocations(2);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 10), 0);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 10), 0);
    // Two failures were armed and two calls used them up, so the third succeeds and nothing is
    // left armed for later tests.
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 10);
    EXPECT_NE(h, 0);
    GlobalFree(h);
}

TEST(GlobalMemory, SizeLimit) {
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, win16::kMaxGlobalBlockSize + 1), 0);
    // The largest DWORD would wrap to a small number if anything were added to it before the limit
    // is checked.
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0xFFFFFFFFu), 0);
    // The limit itself is still allowed; only one byte more is refused.
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, win16::kMaxGlobalBlockSize);
    ASSERT_NE(h, 0);
    EXPECT_EQ(GlobalSize(h), win16::kMaxGlobalBlockSize);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST(GlobalMemory, InvalidAndStaleHandlesAreRefused) {
    const HGLOBAL h = GlobalAlloc(GMEM_FIXED, 8);
    ASSERT_NE(h, 0);
    ASSERT_EQ(GlobalFree(h), 0);
    // Three kinds of bad handle: zero, a value above the range that is handed out, and one that
    // was valid until it was freed.
    for (HGLOBAL bad : {HGLOBAL{0}, HGLOBAL{0xFFFF}, h}) {
        EXPECT_EQ(GlobalLock(bad), nullptr) << bad;
        EXPECT_EQ(GlobalUnlock(bad), FALSE) << bad;
        EXPECT_EQ(GlobalSize(bad), 0u) << bad;
        EXPECT_EQ(GlobalFlags(bad), 0u) << bad;
        EXPECT_EQ(GlobalReAlloc(bad, 16, GMEM_MOVEABLE), 0) << bad;
        // GlobalFree returns 0 on success and the handle itself on failure. For the zero handle
        // the two results look the same.
        EXPECT_EQ(GlobalFree(bad), bad) << bad;
    }
    // An address on the stack lies in no global block, so the lookup must give 0.
    int local = 0;
    EXPECT_EQ(GlobalHandle(&local), 0);
    EXPECT_EQ(GlobalHandle(nullptr), 0);
}

TEST(GlobalMemory, FreedHandleIsNotReusedAtOnce) {
    const HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_EQ(GlobalFree(a), 0);
    const HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 8);
    // If the value came back at once, a stale copy of a would silently refer to the new block.
    EXPECT_NE(a, b);
    GlobalFree(b);
}

TEST(GlobalMemory, FixedBlockGrowsOnlyWhenAllowedToMove) {
    const HGLOBAL h = GlobalAlloc(GMEM_FIXED, 8);
    ASSERT_NE(h, 0);
    BlockGuard guard{h};
    // Without GMEM_MOVEABLE in the flags the resize may not move the block, so growth from 8 to 64
    // fails. With the flag it succeeds, and the handle stays the same.
    EXPECT_EQ(GlobalReAlloc(h, 64, 0), 0);
    EXPECT_EQ(GlobalSize(h), 8u);
    EXPECT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 64u);
}

TEST(GlobalMemory, ModifyChangesOnlyTheAttributes) {
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_NE(h, 0);
    BlockGuard guard{h};
    // GMEM_MODIFY makes the call ignore its size argument: the 0 here must not shrink the block,
    // which still has 8 bytes below.
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_MOVEABLE | GMEM_DISCARDABLE), h);
    EXPECT_NE(GlobalFlags(h) & GMEM_DISCARDABLE, 0u);
    EXPECT_EQ(GlobalSize(h), 8u);
}

TEST(GlobalMemory, HandlesNeverTakeTheValuesOfStringAtoms) {
    // Round robin through every handle, and once more past the end.
    bool wrapped = false;
    HGLOBAL last = 0;
    // 0xC100 is 49408 rounds, 256 more than the 49152 values below 0xC000, so the handles must
    // start over within the loop. Each block is freed at once, so the table never fills.
    for (int i = 0; i < 0xC100; ++i) {
        const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1);
        ASSERT_NE(h, 0);
        // Windows gives string atoms the values from 0xC000 up, and DDE messages carry atoms and
        // handles in the same 16-bit halves.
        ASSERT_LT(h, 0xC000);
        // Handles climb from one allocation to the next, so one lower than its predecessor marks
        // the wrap.
        wrapped = wrapped || h < last;
        last = h;
        ASSERT_EQ(GlobalFree(h), 0);
    }
    EXPECT_TRUE(wrapped);
}

} // namespace
