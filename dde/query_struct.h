// query_struct.h: QUERYSTRUCT, the 64-byte answer to a "QRYDTAQ" request.
//
// A DDE server answers a request for a queue's attributes with a data
// message whose value is this record, little-endian, whatever the byte
// order of the machine:
//
//   offset  field       width
//   0       lMaxLength  signed 32-bit  maximum entry length (shown unsigned)
//   4       nSequence   signed 16-bit
//   6       nForce      signed 16-bit
//   8       bSenderID   signed 16-bit
//   10      szText      51 bytes       description, NUL-terminated
//   61      (alignment) 1 byte
//   62      nKeyLen     signed 16-bit
//
// Header only, with no other dependency, so that a server can write the
// record with the same code the program reads it with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr size_t QUERYSTRUCT_SIZE = 64;
inline constexpr size_t QUERY_TEXT_SIZE = 51;

struct QUERYSTRUCT {
    int32_t lMaxLength = 0;
    int16_t nSequence = 0;
    int16_t nForce = 0;
    int16_t bSenderID = 0;
    char szText[QUERY_TEXT_SIZE + 1] = {}; // one more byte: always terminated
    int16_t nKeyLen = 0;
};

namespace query_struct_detail {
inline uint32_t get(const unsigned char *p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
inline void put(unsigned char *p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i, v >>= 8)
        p[i] = (unsigned char)(v & 0xFF);
}
} // namespace query_struct_detail

// Reads the record from `size` bytes at `value`: bytes beyond `size` read as
// 0, and a description without a NUL ends at its 51 bytes.
inline QUERYSTRUCT Read_Query_Struct(const void *value, size_t size) {
    unsigned char raw[QUERYSTRUCT_SIZE] = {};
    std::memcpy(raw, value, size < QUERYSTRUCT_SIZE ? size : QUERYSTRUCT_SIZE);
    using query_struct_detail::get;
    QUERYSTRUCT q;
    q.lMaxLength = (int32_t)get(raw, 4);
    q.nSequence = (int16_t)get(raw + 4, 2);
    q.nForce = (int16_t)get(raw + 6, 2);
    q.bSenderID = (int16_t)get(raw + 8, 2);
    std::memcpy(q.szText, raw + 10, QUERY_TEXT_SIZE);
    q.szText[QUERY_TEXT_SIZE] = '\0';
    q.nKeyLen = (int16_t)get(raw + 62, 2);
    return q;
}

// Writes the record into the 64 bytes at `out`; the description is cut to
// 50 characters and NUL-terminated, the rest of its field and the alignment
// byte are 0.
inline void Write_Query_Struct(const QUERYSTRUCT &q, void *out) {
    unsigned char *raw = static_cast<unsigned char *>(out);
    using query_struct_detail::put;
    std::memset(raw, 0, QUERYSTRUCT_SIZE);
    put(raw, (uint32_t)q.lMaxLength, 4);
    put(raw + 4, (uint16_t)q.nSequence, 2);
    put(raw + 6, (uint16_t)q.nForce, 2);
    put(raw + 8, (uint16_t)q.bSenderID, 2);
    std::memcpy(raw + 10, q.szText, strnlen(q.szText, QUERY_TEXT_SIZE - 1));
    put(raw + 62, (uint16_t)q.nKeyLen, 2);
}
