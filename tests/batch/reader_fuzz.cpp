// reader_fuzz.cpp: arbitrary bytes as a batch file through the reader and
// the parameter readers, as a batch run reads them. A line whose keyword is
// no request still has its parameters read, for a code taken from its id,
// so that every reader sees every kind of input.
#include "batch/commands.h"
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

void Check_State() {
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
    char testid[TESTID_SIZE];
    char command[COMMAND_SIZE];
    char tc;
    do {
        get_id(testid, &tc);
        get_cmd(command);
        int16_t code = parse_cmd(command);
        Check(strnlen(testid, TESTID_SIZE) < TESTID_SIZE);
        Check(strnlen(command, COMMAND_SIZE) < COMMAND_SIZE);
        get_comment();
        if (code < 1 || code > 18) {
            code = static_cast<int16_t>(1 + static_cast<unsigned char>(testid[0]) % 18);
        }
        get_parms(code);
        Check_State();
        if (parse_cmd(command) == BATCH_RESET) {
            InFilePos = InFileBuf;
            continue;
        }
        while (tc != '\n' && tc != END_MARK) {
            tc = Get_Char();
        }
    } while (tc != END_MARK);
    Check(Get_Char() == END_MARK || Char_Count <= InFileLen);
    Release_Input_File();
    return 0;
}
