// flush_buf.cpp: blanking the current buffer.
#include "buffers/buffers.h"

#include "shell/request_state.h"

#include <cstring>

void flush_buf() {
    if (Buf != nullptr) {
        std::memset(Buf, ' ', buf_size);
    }
}
