// dde_wire.h: what a DDE message becomes when it travels to another process.
//
// A message's lParam is two 16-bit halves. Per message, each half is a plain
// value, an atom (which travels as its name and becomes an atom of the
// receiving process) or a global memory block (which travels by value, with
// its flags, and becomes a block of the receiving process). The one block
// that goes back where it came from, the command block of an EXECUTE that
// its ACK returns, travels as the original handle of the process it returns
// to, which checks that it did send that block to that peer.
//
// This part knows no bus: it turns halves into wire records and back, and
// keeps the book of command blocks in flight. Everything decoded here comes
// from another process and is checked.
#pragma once

#include "platform/win16.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

namespace win16u::dde {

// The largest block that travels: an entry of the largest queue (1 MiB)
// with room to spare for the record around it.
inline constexpr uint32_t kMaxWireBlock = 2u * 1024 * 1024;
// The most bytes of global memory a process lets blocks from other
// processes bring it to; a block beyond that is refused.
inline constexpr size_t kMaxHeapForRemoteBlocks = size_t{256} * 1024 * 1024;
// Names longer than this are cut when they arrive (the atom limit).
inline constexpr size_t kMaxWireName = 255;
// Command blocks in flight that the book keeps, per direction; the oldest go first.
inline constexpr size_t kMaxBookEntries = 1024;

enum class Half : uint8_t { Value = 0, Atom = 1, Block = 2, ReturnedBlock = 3 };

// One half as it travels. value: the plain value, or the sender's handle of
// a block (the receiver's own handle for a returned block). flags: a
// block's GlobalAlloc flags. size and bytes: a block's size and contents,
// or an atom's name.
struct WireHalf {
    Half kind = Half::Value;
    uint16_t value = 0;
    uint16_t flags = 0;
    uint32_t size = 0;
    std::string bytes;
};

// How a posted message's halves travel; false for a message that does not
// travel between processes by post (anything but the DDE messages after
// INITIATE). For ACK the high half is an atom or a returned block.
struct Layout {
    Half lo = Half::Value, hi = Half::Value;
};
bool PostedLayout(UINT msg, Layout &out);

// Whether a half that arrives with `got` fits a slot of kind `want`.
bool HalfFits(Half want, Half got);

// Command blocks in flight between this process and its peers.
class BlockBook {
  public:
    // An EXECUTE block this process sent to `peer`: it may come back.
    void Sent(const std::string &peer, HGLOBAL mine);
    // Whether `mine` went to `peer` and is still a block; forgets it.
    bool TakeSent(const std::string &peer, HGLOBAL mine);
    // A block this process made for an EXECUTE from `peer`, whose handle there is `theirs`.
    void Received(const std::string &peer, HGLOBAL copy, HGLOBAL theirs);
    // The peer's handle of a copy that may go back to that peer.
    bool FindReceived(const std::string &peer, HGLOBAL copy, HGLOBAL &theirs) const;
    // The copy has gone back: forgets it.
    void DropReceived(const std::string &peer, HGLOBAL copy);
    // Drops every entry of a peer that has gone.
    void Forget(const std::string &peer);

  private:
    struct Entry {
        std::string peer;
        HGLOBAL mine = 0, theirs = 0;
    };
    std::deque<Entry> sent_, received_;
};

// The two halves of a post as they travel, in one byte string: per half
// kind (1 byte), value (2), flags (2), size (4), then the length of the
// bytes (4) and the bytes; numbers little-endian. One string keeps the bus
// message small and quick to check.
std::string PackHalves(const WireHalf &lo, const WireHalf &hi);
// False unless `packed` is exactly two halves of that form with known kinds.
bool UnpackHalves(std::string_view packed, WireHalf &lo, WireHalf &hi);

// Sender side. A value as is; an atom's name; a block's flags, size and
// contents. False if a block handle names no block.
bool EncodeHalf(Half kind, uint16_t half, WireHalf &out);

// Receiver side: the local half for a wire half (a new atom or block, or
// the value). False, with the reason in `why`, if the half is malformed or
// cannot be made; nothing is then left allocated.
bool DecodeHalf(const WireHalf &in, uint16_t &out, std::string &why);

// Undoes a decoded half: deletes its atom or frees its block.
void ReleaseDecoded(Half kind, uint16_t half);

} // namespace win16u::dde
