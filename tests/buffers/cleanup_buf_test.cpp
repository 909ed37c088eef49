// Reset of the current buffer's received-entry set after a result box.
#include "tests/buffers/buffers_fixture.h"

#include "buffers/buffers.h"
#include "state/request_state.h"

#include <cstring>

namespace {

// Marks the current buffer's set with values a reset would replace, so every case starts dirty and
// a reset left over from the previous case cannot pass for one by this case.
void FillReceivedEntry(DWORD length) {
    *lplRecLength = length;
    std::memset(lpachSenderInfo, 'j', SENDER_INFO_SIZE);
    std::memset(lpszRecKey_Name, 'k', REC_KEY_SIZE);
}

TEST_F(BuffersTest, CleanupResetsTheSetOnlyAfterCompletedReceivesAndCancels) {
    struct Case {
        WORD code;
        bool resets;
    };
    const Case cases[] = {{9, true},   {10, true},  {13, true},  {14, true},  {23, true},
                          {24, true},  {11, false}, {12, false}, {1, false},  {5, false},
                          {15, false}, {19, false}, {26, false}, {30, false}, {0, false}};
    // Makes another buffer than the first current, so the closing checks can show that set 1
    // stayed as it was.
    switch_buf();
    // Filled once, not per case: a byte changed by one cleanup would fail every later comparison
    // too.
    std::memset(Buf, 'd', buf_size);
    for (Case c : cases) {
        SCOPED_TRACE(c.code);
        FillReceivedEntry(77);
        wType = c.code;
        cleanup_buf();
        char sender = c.resets ? ' ' : 'j';
        char key = c.resets ? ' ' : 'k';
        EXPECT_EQ(*lplRecLength, c.resets ? 0u : 77u);
        EXPECT_EQ(std::string(lpachSenderInfo, SENDER_INFO_SIZE),
                  std::string(SENDER_INFO_SIZE, sender));
        EXPECT_EQ(std::string(lpszRecKey_Name, REC_KEY_SIZE), std::string(REC_KEY_SIZE, key));
        // The right side is a literal 512, so this also requires buf_size to be 512.
        EXPECT_EQ(std::string(Buf, buf_size), std::string(512, 'd'));
    }
    // Only the current buffer's set is touched.
    EXPECT_EQ(RecLength1, 0u);
    EXPECT_EQ(std::string(SenderInfo1, SENDER_INFO_SIZE), std::string(SENDER_INFO_SIZE, '\0'));
}

} // namespace
