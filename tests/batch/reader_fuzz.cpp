// reader_fuzz.cpp: arbitrary bytes as a batch file through the run's own
// loop of reading (Check_Input: the reader, the control commands that steer
// it and the parameter readers of each request line), with the request state
// checked after every line it reads.
#include "batch/batch.h"
#include "batch/reader.h"

#include "state/request_state.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr WORD kBufferSize = 61;

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

void Check_Line(const BatchLine &line) {
    Check(strnlen(line.testid, TESTID_SIZE) < TESTID_SIZE);
    Check(strnlen(line.command, COMMAND_SIZE) < COMMAND_SIZE);
    Check(InFilePos >= InFileBuf && InFilePos <= InFileBuf + InFileLen);
    Check(InFilePos - InFileBuf <= Char_Count && Char_Count <= InFileLen);
    Check(strnlen(DQ_Name, DQ_NAME_SIZE) < DQ_NAME_SIZE);
    Check(strnlen(Sys_Name, SYS_NAME_SIZE) < SYS_NAME_SIZE);
    Check(strnlen(Description, DESCRIPTION_SIZE) < DESCRIPTION_SIZE);
    Check(strnlen(Key_Name, KEY_NAME_SIZE) <= 257);
    Check(strnlen(Search_Order, SEARCH_ORDER_SIZE) <= 2);
    Check(strnlen(comment, COMMENT_SIZE) < COMMENT_SIZE);
    Check(strnlen(Buf, buf_size) < buf_size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The buffer is its own heap block of exactly buf_size bytes, so that a
    // write beyond it is caught.
    static char *buffer = static_cast<char *>(std::malloc(kBufferSize));
    std::memset(buffer, ' ', kBufferSize - 1);
    buffer[kBufferSize - 1] = '\0';
    Buf = buffer;
    buf_size = kBufferSize;
    if (size > static_cast<size_t>(MAX_BATCH_FILE_SIZE) ||
        !Load_Input_Block(data, static_cast<int32_t>(size))) {
        return 0;
    }
    Batch_Line_Hook = Check_Line;
    Check_Input();
    Check(Batch_Status == BATCH_RAN);
    Check(Get_Char() == END_MARK || Char_Count <= InFileLen);
    Release_Input_File();
    return 0;
}
