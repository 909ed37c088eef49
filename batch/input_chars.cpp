// input_chars.cpp: handing out the characters of the input block.
#include "batch/reader.h"

#include "state/request_state.h"

bool End_Of_Input() {
    // Char_Count bounds the reading; a rewind only moves InFilePos back, so
    // the position stays inside the block.
    return InFilePos == nullptr || Char_Count >= InFileLen;
}

char Get_Char() {
    if (End_Of_Input()) {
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

// A byte 255 ends the input where it stands, as the end of the block does,
// also in a line whose delimiter it is: the skip stops at the first one.
char Skip_Line(char tc) {
    while (tc != '\n' && tc != END_MARK) {
        tc = Get_Char();
    }
    return tc;
}

void Rewind_Input() {
    InFilePos = InFileBuf;
}
