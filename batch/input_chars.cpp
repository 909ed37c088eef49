// input_chars.cpp: handing out the characters of the input block.
#include "batch/reader.h"

#include "shell/request_state.h"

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

// A byte 255 ends the input where it stands, except in a line whose
// delimiter it is: there it closes fields, and the line ends at its line
// feed as any other.
char Skip_Line(char tc) {
    while (tc != '\n' && !(tc == END_MARK && (delimiter != END_MARK || End_Of_Input()))) {
        tc = Get_Char();
    }
    return tc;
}

void Rewind_Input() {
    InFilePos = InFileBuf;
}
