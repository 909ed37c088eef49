// dde_records.h: the DDE records the server reads and makes, as bytes.
//
// Blocks arrive from another process, so every read is bounded by the
// block's size: a value without a NUL ends with its block.
#pragma once

#include "platform/win16.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zovdqdde {

// DDEPOKE and DDEDATA: flags word, cfFormat, value.
struct ValueRecord {
    WORD flags = 0;
    int16_t cfFormat = 0;
    std::string value; // up to its NUL, within the block
};
// The flags bits of the records.
inline constexpr WORD kAckReq = 1u << 15;
inline constexpr WORD kDeferUpd = 1u << 14;
inline constexpr WORD kRelease = 1u << 13;
inline constexpr WORD kResponse = 1u << 12;
// DDEACK status word.
inline constexpr WORD kAck = 1u << 15;
inline constexpr WORD kBusy = 1u << 14;

// A POKE or DATA block; nothing when the block is missing or shorter than its header.
std::optional<ValueRecord> ReadValueRecord(HGLOBAL block);

// An ADVISE options block: flags word and cfFormat.
struct AdviseOptions {
    WORD flags = 0;
    int16_t cfFormat = 0;
};
std::optional<AdviseOptions> ReadAdviseOptions(HGLOBAL block);

// A command block's text: up to its NUL, within the block.
std::string ReadCommands(HGLOBAL block);

// A new DDEDATA block with these flags and format and `value` (bytes as
// given) as its value; 0 if it cannot be allocated.
HGLOBAL MakeDataBlock(WORD flags, int16_t cfFormat, const std::string &value);

// The status word of an acknowledgement.
inline WORD AckStatus(bool positive, int rc, bool busy = false) {
    return static_cast<WORD>((positive ? kAck : 0) | (busy ? kBusy : 0) | (rc & 0xFF));
}

// The name of an atom (empty for 0 or an unknown one).
std::string AtomText(ATOM atom);

} // namespace zovdqdde
