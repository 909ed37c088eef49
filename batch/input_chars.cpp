// input_chars.cpp: handing out the characters of the input block.
#include "batch/reader.h"

#include "shell/request_state.h"

char Get_Char() {
    // Char_Count bounds the reading; a rewind only moves InFilePos back, so
    // the position stays inside the block.
    if (InFilePos == nullptr || Char_Count >= InFileLen) {
        return END_MARK;
    }
    ++Char_Count;
    return *InFilePos++;
}

void UnGet_Char() {
    if (InFilePos != nullptr && InFilePos > InFileBuf && Char_Count > 0) {
        --InFilePos;
        --Char_Count;
    }
}

char Skip_Line(char tc) {
    while (tc != '\n' && tc != END_MARK) {
        tc = Get_Char();
    }
    return tc;
}

void Rewind_Input() {
    InFilePos = InFileBuf;
}
