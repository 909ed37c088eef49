// Start-up state of the buffers, switching and flushing.
#include "tests/buffers/buffers_fixture.h"

#include "buffers/buffer_slots.h"
#include "buffers/buffers.h"
#include "state/request_state.h"

#include <cstring>

namespace {

TEST_F(BuffersTest, StartUpGivesFiveBlankBuffersWithBufferOneCurrent) {
    EXPECT_EQ(wCurrentBuf, 1);
    EXPECT_EQ(buf_size, 512);
    // GlobalLock adds a lock of its own, which the next line takes back. Otherwise the lock count
    // checked for buffer 1 below would be 2.
    EXPECT_EQ(Buf, GlobalLock(hBuf1));
    GlobalUnlock(hBuf1);
    EXPECT_EQ(lplRecLength, &RecLength1);
    EXPECT_EQ(lpachSenderInfo, SenderInfo1);
    EXPECT_EQ(lpszRecKey_Name, RecKey_Name1);
    for (WORD n = 1; n <= NUM_BUFFERS; ++n) {
        SCOPED_TRACE(n);
        BufferSlot slot = buf_slot(n);
        ASSERT_NE(*slot.handle, 0);
        EXPECT_EQ(*slot.size, 512);
        EXPECT_EQ(Contents(n), std::string(512, ' '));
        EXPECT_EQ(*slot.recLength, 0u);
        EXPECT_EQ(LockCount(n), n == 1 ? 1u : 0u);
    }
}

TEST_F(BuffersTest, SwitchGoesRoundInOrderAndKeepsOnlyTheCurrentLocked) {
    // Starting from buffer 1, six switches pass the wrap from 5 to 1 and go one step beyond it.
    for (WORD expected : {2, 3, 4, 5, 1, 2}) {
        switch_buf();
        SCOPED_TRACE(expected);
        ASSERT_EQ(wCurrentBuf, expected);
        BufferSlot slot = buf_slot(expected);
        EXPECT_EQ(lplRecLength, slot.recLength);
        EXPECT_EQ(lpachSenderInfo, slot.senderInfo);
        EXPECT_EQ(lpszRecKey_Name, slot.recKey);
        for (WORD n = 1; n <= NUM_BUFFERS; ++n) {
            EXPECT_EQ(LockCount(n), n == expected ? 1u : 0u) << "buffer " << n;
        }
    }
}

TEST_F(BuffersTest, EachBufferKeepsItsOwnSizeAndScrollRangeAcrossSwitches) {
    // Buffer 2 is the one enlarged, so buffers 1 and 3 can show that their sizes stay at 512.
    switch_buf();
    ASSERT_EQ(RunAdjustDialog("4096"), 1);
    ASSERT_EQ(buf_size, 4096);
    EXPECT_EQ(NUMLINES, 256);
    // 200 is within the range of 4096 bytes (256 + 5 - 20 = 241) but beyond that of 512 bytes, so
    // the next switch has to pull it back.
    nVscrollPos = 200;

    switch_buf();
    EXPECT_EQ(wCurrentBuf, 3);
    EXPECT_EQ(buf_size, 512);
    EXPECT_EQ(NUMLINES, 32);
    // 32 lines + 5 rows - 20 visible rows; the position follows the new end.
    EXPECT_EQ(nVscrollMax, 17);
    EXPECT_EQ(nVscrollPos, 17);
    win16test::ScrollState bar = win16test::GetScrollState(hWnd1, SB_VERT);
    EXPECT_EQ(bar.max, 17);
    EXPECT_EQ(bar.pos, 17);

    // From buffer 3 four switches go through 4, 5 and 1 to 2.
    for (int i = 0; i < 4; ++i) {
        switch_buf();
    }
    EXPECT_EQ(wCurrentBuf, 2);
    EXPECT_EQ(buf_size, 4096);
    EXPECT_EQ(NUMLINES, 256);
    // The range is that of buffer 2 again: 256 lines + 5 rows - 20 visible rows.
    EXPECT_EQ(win16test::GetScrollState(hWnd1, SB_VERT).max, 241);
    EXPECT_EQ(buf_size1, 512);
    EXPECT_EQ(buf_size3, 512);
}

TEST_F(BuffersTest, FlushBlanksTheDataButNotTheReceivedEntry) {
    // All fields get non-blank values first, so that a flush reaching too far, or not far enough,
    // would show.
    std::memset(Buf, 'x', buf_size);
    *lplRecLength = 12;
    std::memset(lpachSenderInfo, 'j', SENDER_INFO_SIZE);
    std::memset(lpszRecKey_Name, 'k', REC_KEY_SIZE);
    flush_buf();
    EXPECT_EQ(std::string(Buf, buf_size), std::string(512, ' '));
    EXPECT_EQ(*lplRecLength, 12u);
    // The length is given because these fields are filled to the end with no terminating zero.
    EXPECT_EQ(std::string(lpachSenderInfo, SENDER_INFO_SIZE), std::string(SENDER_INFO_SIZE, 'j'));
    EXPECT_EQ(std::string(lpszRecKey_Name, REC_KEY_SIZE), std::string(REC_KEY_SIZE, 'k'));
}

} // namespace
