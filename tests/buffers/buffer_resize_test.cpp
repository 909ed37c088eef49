// Resizing the current buffer through the DLG_ADJUST dialog.
#include "tests/buffers/buffers_fixture.h"

#include "buffers/buffers.h"
#include "state/request_state.h"

#include <cstring>

namespace {

// Byte i is 'a' + i % 26, so a shorter pattern is a prefix of a longer one. That lets Pattern(100)
// check what is left of Pattern(512) after shrinking.
std::string Pattern(size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    return text;
}

TEST_F(BuffersTest, ResizeKeepsTheLeadingBytesAndFlushBlanksTheWhole) {
    std::memcpy(Buf, Pattern(512).data(), 512);
    ASSERT_EQ(RunAdjustDialog("1000"), 1);
    EXPECT_EQ(buf_size, 1000);
    EXPECT_EQ(buf_size1, 1000);
    // 1000 / 16 is 62.5, and the partial row is not counted.
    EXPECT_EQ(NUMLINES, 62);
    EXPECT_EQ(std::string(Buf, 512), Pattern(512));
    // The resized block must end up locked exactly once, since Buf points into it and further
    // locks would pile up with each resize.
    EXPECT_EQ(LockCount(1), 1u);

    ASSERT_EQ(RunAdjustDialog("100"), 1);
    EXPECT_EQ(buf_size, 100);
    EXPECT_EQ(std::string(Buf, 100), Pattern(100));

    // Growing from 100 to 2048 leaves bytes with no promised content, so the test flushes before
    // it compares the whole buffer.
    ASSERT_EQ(RunAdjustDialog("2048"), 1);
    flush_buf();
    EXPECT_EQ(std::string(Buf, buf_size), std::string(2048, ' '));
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(BuffersTest, ResizeDialogSetsItsCaptionAndCancelKeepsTheSize) {
    std::memcpy(Buf, Pattern(512).data(), 512);
    // With false the helper presses button 121. The dialog then returns 0, so neither buf_size_ok
    // nor adjust_buf runs.
    EXPECT_EQ(RunAdjustDialog("4096", false), 0);
    ASSERT_FALSE(win16test::ModalLog().empty());
    EXPECT_EQ(win16test::ModalLog()[0].templateName, "DLG_ADJUST");
    EXPECT_EQ(win16test::ModalLog()[0].caption, "Adjust Buffer Size");
    EXPECT_EQ(buf_size, 512);
    EXPECT_EQ(std::string(Buf, 512), Pattern(512));
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(BuffersTest, ResizeAcceptsSizesFromOneTo65535) {
    struct Case {
        const char *text;
        WORD size;
    };
    // 1 and 65535 are the ends of the accepted range. Size 1 gives 1 / 16 = 0 full lines, 16 gives
    // exactly one, and 65535 gives 4095.
    for (Case c : {Case{"1", 1}, Case{"65535", 65535}, Case{"16", 16}}) {
        SCOPED_TRACE(c.text);
        win16test::ClearModalLog();
        ASSERT_EQ(RunAdjustDialog(c.text), 1);
        EXPECT_EQ(buf_size, c.size);
        EXPECT_EQ(buf_size1, c.size);
        EXPECT_EQ(NUMLINES, c.size / 16);
        EXPECT_TRUE(MessageBoxes().empty());
    }
    // The last byte of the largest buffer is writable.
    ASSERT_EQ(RunAdjustDialog("65535"), 1);
    Buf[65534] = 'z';
    // Contents locks the block through its handle, so finding the 'z' there shows that Buf points
    // into that same block.
    EXPECT_EQ(Contents(1)[65534], 'z');
}

TEST_F(BuffersTest, ResizeRefusesSizesThatGiveNoUsableBuffer) {
    std::memcpy(Buf, Pattern(512).data(), 512);
    HGLOBAL hBlock = hBuf1;
    // 65536 and 70000 do not fit a 16-bit WORD: cut to 16 bits they would become 0 and 4464, and
    // the second would pass for a valid size.
    for (const char *text : {"0", "", "abc", "70000", "-5", "65536"}) {
        SCOPED_TRACE(text);
        // MessageBoxes reads the whole modal log, so without this the count of one would fail from
        // the second text on.
        win16test::ClearModalLog();
        // The dialog returns 1 for a refused size too, so the refusal shows only in the box and in
        // the unchanged buffer.
        EXPECT_EQ(RunAdjustDialog(text), 1);
        auto boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Buffer size must be a number from 1 to 65535.");
        EXPECT_EQ(boxes[0].caption, "Adjust Buffer Size");
        EXPECT_EQ(boxes[0].style, UINT(MB_ICONERROR));
        EXPECT_EQ(boxes[0].owner, hWnd1);
        EXPECT_EQ(buf_size, 512);
        EXPECT_EQ(buf_size1, 512);
        EXPECT_EQ(hBuf1, hBlock);
        EXPECT_EQ(LockCount(1), 1u);
        EXPECT_EQ(std::string(Buf, 512), Pattern(512));
    }
}

TEST_F(BuffersTest, FailedReallocationKeepsTheOldBlockAndSize) {
    std::memcpy(Buf, Pattern(512).data(), 512);
    HGLOBAL hBlock = hBuf1;
    // Only one allocation fails, which lets the second resize to 4096 below go through.
    win16test::FailNextAllocations(1);
    EXPECT_EQ(RunAdjustDialog("4096"), 1);
    auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "File processing error.");
    EXPECT_EQ(boxes[0].caption, "ALLOCATE");
    EXPECT_EQ(boxes[0].style, UINT(MB_ICONERROR));
    EXPECT_EQ(boxes[0].owner, hWnd1);
    EXPECT_EQ(hBuf1, hBlock);
    EXPECT_EQ(buf_size, 512);
    EXPECT_EQ(buf_size1, 512);
    EXPECT_EQ(LockCount(1), 1u);
    EXPECT_EQ(std::string(Buf, 512), Pattern(512));

    // The next attempt succeeds.
    EXPECT_EQ(RunAdjustDialog("4096"), 1);
    EXPECT_EQ(buf_size, 4096);
    EXPECT_EQ(std::string(Buf, 512), Pattern(512));
}

} // namespace

namespace {

TEST_F(BuffersTest, BufferThatCouldNotBeAllocatedIsEmptyUntilResized) {
    // SetUp has already allocated all five buffers, so they must go before alloc_bufs can be run
    // again with a failure.
    FreeBuffers();
    // The observer from SetUp reports every box as a test failure. This one replaces it because a
    // box is expected here.
    win16test::SetModalObserver(
        [](const win16test::ModalBox &box) { win16test::ClickButton(box.hwnd, IDOK); });
    win16test::FailNextAllocations(1);
    alloc_bufs();
    auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "File processing error.");
    EXPECT_EQ(boxes[0].caption, "ALLOCATE");
    // Buffer 1 has no block: nothing can be read or written through it.
    EXPECT_EQ(hBuf1, 0);
    EXPECT_EQ(Buf, nullptr);
    EXPECT_EQ(buf_size, 0);
    EXPECT_EQ(buf_size1, 0);
    // Flushing with Buf null and size 0 must do nothing rather than write through the pointer.
    flush_buf();
    // The single failure was used up by buffer 1, so buffer 2 still got its block.
    EXPECT_EQ(buf_size2, 512);

    ASSERT_EQ(RunAdjustDialog("256"), 1);
    ASSERT_NE(hBuf1, 0);
    ASSERT_NE(Buf, nullptr);
    EXPECT_EQ(buf_size, 256);
    flush_buf();
    EXPECT_EQ(Contents(1), std::string(256, ' '));
}

} // namespace
