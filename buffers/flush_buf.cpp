// flush_buf.cpp: blanking the current buffer.
#include "buffers/buffers.h"

#include "state/request_state.h"

#include <cstring>

void flush_buf() {
    if (Buf != nullptr) {
        std::memset(Buf, ' ', buf_size);
    }
}
