// dde_block.h: a DDE record block as a peer of a test makes it: the flags
// word and the clipboard format, little-endian, then the value's bytes.
#pragma once

#include "platform/win16.h"

#include <cstring>
#include <string>

namespace ddetest {

// A new block (moveable, zero-filled, shareable) of `size` bytes, or of
// room for the header, `bytes` and a NUL when `size` is 0.
inline HGLOBAL Block(WORD flags, WORD format, const std::string &bytes, DWORD size = 0) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE,
                            size ? size : static_cast<DWORD>(4 + bytes.size() + 1));
    auto *p = static_cast<unsigned char *>(GlobalLock(h));
    p[0] = flags & 0xFF;
    p[1] = flags >> 8;
    p[2] = format & 0xFF;
    p[3] = format >> 8;
    std::memcpy(p + 4, bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

} // namespace ddetest
