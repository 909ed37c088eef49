// input_file.cpp: loading the batch file into one global memory block.
#include "batch/reader.h"

#include "batch/file_error.h"
#include "state/request_state.h"

#include <cstring>

namespace {

// Allocates a block of `length` bytes (at least one, so that an empty file
// has a block too) and locks it; 0 when that fails.
HGLOBAL New_Block(int32_t length, char **data) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, length > 0 ? static_cast<DWORD>(length) : 1);
    if (h == 0) {
        return 0;
    }
    *data = static_cast<char *>(GlobalLock(h));
    if (*data == nullptr) {
        GlobalFree(h);
        return 0;
    }
    return h;
}

// Makes the block the reader's input, releasing the previous one, and puts
// the cursor at its first character.
void Install_Block(HGLOBAL h, char *data, int32_t length) {
    Release_Input_File();
    hInFileBuf = h;
    InFileBuf = data;
    InFileLen = length;
    InFilePos = InFileBuf;
    Char_Count = 0;
}

// Reads up to `length` bytes; the count read, or -1 after a read error.
int32_t Read_Whole(HFILE hf, char *data, int32_t length) {
    int32_t done = 0;
    while (done < length) {
        const long n = _hread(hf, data + done, length - done);
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<int32_t>(n);
    }
    return done;
}

} // namespace

int32_t FileLength(HFILE hFile) {
    const LONG here = _llseek(hFile, 0, FILE_CURRENT);
    if (here < 0) {
        return -1;
    }
    const LONG end = _llseek(hFile, 0, FILE_END);
    _llseek(hFile, here, FILE_BEGIN);
    return end;
}

void Release_Input_File() {
    if (hInFileBuf != 0) {
        GlobalUnlock(hInFileBuf);
        GlobalFree(hInFileBuf);
    }
    hInFileBuf = 0;
    InFileBuf = nullptr;
    InFilePos = nullptr;
    InFileLen = 0;
    Char_Count = 0;
}

int16_t Read_Input_File() {
    Infp = OpenFile(Open_Name, &InOfStruct, OF_READ);
    if (Infp == HFILE_ERROR) {
        File_Error("OPEN");
        return 0;
    }
    const int32_t length = FileLength(Infp);
    if (length < 0 || length > MAX_BATCH_FILE_SIZE) {
        // A file whose length cannot be told (a pipe) or that is larger than
        // a batch file may be is refused before anything is allocated.
        MessageBox(hWnd1,
                   length < 0 ? "File processing error.\nThe length of the batch file cannot be "
                                "determined."
                              : "File processing error.\nThe batch file is larger than 16 MiB "
                                "(16777216 bytes).",
                   "OPEN", MB_ICONERROR);
        _lclose(Infp);
        return 0;
    }
    char *data = nullptr;
    const HGLOBAL h = New_Block(length, &data);
    if (h == 0) {
        // The previous block and its cursor stay as they were, length included.
        File_Error("ALLOCATE");
        if (_lclose(Infp) == HFILE_ERROR) {
            File_Error("CLOSE");
        }
        return 0;
    }
    const int32_t got = Read_Whole(Infp, data, length);
    if (got < 0) {
        GlobalUnlock(h);
        GlobalFree(h);
        File_Error("READ");
        _lclose(Infp);
        return 0;
    }
    // A file that shrank while being read hands out only what was read.
    Install_Block(h, data, got);
    if (_lclose(Infp) == HFILE_ERROR) {
        File_Error("CLOSE");
    }
    return 1;
}

int16_t Load_Input_Block(const void *bytes, int32_t length) {
    if (length < 0 || length > MAX_BATCH_FILE_SIZE || (bytes == nullptr && length > 0)) {
        return 0;
    }
    char *data = nullptr;
    const HGLOBAL h = New_Block(length, &data);
    if (h == 0) {
        File_Error("ALLOCATE");
        return 0;
    }
    if (length > 0) {
        std::memcpy(data, bytes, static_cast<size_t>(length));
    }
    Install_Block(h, data, length);
    return 1;
}
