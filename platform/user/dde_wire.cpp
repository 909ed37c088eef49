// dde_wire.cpp: DDE message halves to wire records and back, and the book of
// command blocks in flight.
#include "platform/user/dde_wire.h"

#include "platform/kernel/atoms.h"
#include "platform/kernel/global_memory.h"

#include <algorithm>
#include <cstring>

namespace win16u::dde {

namespace {

// How each posted DDE message carries its halves.
struct LayoutRow {
    // Key of the row; PostedLayout compares it with the posted message and copies out the layout
    // beside it.
    UINT msg;
    Layout layout;
};
// A message with no row here, such as WM_DDE_INITIATE, has no posted form: PostedLayout returns
// false and the post fails. The ACK row names only the atom case; the sender switches the high
// half to ReturnedBlock when the book knows the handle as a peer's command block.
constexpr LayoutRow kLayouts[] = {
    {WM_DDE_TERMINATE, {Half::Value, Half::Value}}, // 0, 0
    {WM_DDE_ADVISE, {Half::Block, Half::Atom}},     // options block, item
    {WM_DDE_UNADVISE, {Half::Value, Half::Atom}},   // format, item
    {WM_DDE_ACK, {Half::Value, Half::Atom}},        // status, item (or command block)
    {WM_DDE_DATA, {Half::Block, Half::Atom}},       // data block, item
    {WM_DDE_REQUEST, {Half::Value, Half::Atom}},    // format, item
    {WM_DDE_POKE, {Half::Block, Half::Atom}},       // poke block, item
    {WM_DDE_EXECUTE, {Half::Value, Half::Block}},   // 0, command block
};

// The flags a block keeps when it is made again in another process.
constexpr UINT kWireFlags = GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE;

// Writes the low byte first, so 0x1234 in two bytes goes out as 34 12. Bits above the requested
// width are dropped without notice, so the width must suit the field.
void putNumber(std::string &out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads a little-endian number of `bytes` bytes, if that many are left.
bool takeNumber(std::string_view &in, int bytes, uint32_t &v) {
    if (in.size() < static_cast<size_t>(bytes))
        return false;
    // Cleared only after the length check: on failure both `v` and `in` are left as they were.
    v = 0;
    // Each char goes through unsigned char first; a byte of 0x80 or more could otherwise
    // sign-extend and set all the higher bits of the number.
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    in.remove_prefix(static_cast<size_t>(bytes));
    return true;
}

// The fixed part is 1 + 2 + 2 + 4 + 4 = 13 bytes. The field order and widths must match unpackHalf
// exactly, since the record has no tags to resynchronize on.
void packHalf(std::string &out, const WireHalf &h) {
    putNumber(out, static_cast<uint32_t>(h.kind), 1);
    putNumber(out, h.value, 2);
    putNumber(out, h.flags, 2);
    putNumber(out, h.size, 4);
    putNumber(out, static_cast<uint32_t>(h.bytes.size()), 4);
    out += h.bytes;
}

bool unpackHalf(std::string_view &in, WireHalf &h) {
    uint32_t kind, value, flags, size, length;
    // The reads run left to right and stop at the first failure, so no number is used before it
    // was read. The claimed length is compared with what is left before anything is copied, and
    // the kind is range-checked before it becomes an enum value.
    if (!takeNumber(in, 1, kind) || !takeNumber(in, 2, value) || !takeNumber(in, 2, flags) ||
        !takeNumber(in, 4, size) || !takeNumber(in, 4, length) || in.size() < length ||
        kind > static_cast<uint32_t>(Half::ReturnedBlock))
        return false;
    h.kind = static_cast<Half>(kind);
    h.value = static_cast<uint16_t>(value);
    h.flags = static_cast<uint16_t>(flags);
    h.size = size;
    h.bytes.assign(in.data(), length);
    in.remove_prefix(length);
    return true;
}

} // namespace

std::string PackHalves(const WireHalf &lo, const WireHalf &hi) {
    std::string out;
    // 26 is the two 13-byte fixed parts, so the string is built without growing.
    out.reserve(26 + lo.bytes.size() + hi.bytes.size());
    packHalf(out, lo);
    packHalf(out, hi);
    return out;
}

bool UnpackHalves(std::string_view packed, WireHalf &lo, WireHalf &hi) {
    // The final test refuses trailing bytes. When the result is false, `lo` and even `hi` may
    // already be filled, so callers must not use them.
    return unpackHalf(packed, lo) && unpackHalf(packed, hi) && packed.empty();
}

bool PostedLayout(UINT msg, Layout &out) {
    for (const LayoutRow &row : kLayouts)
        if (row.msg == msg) {
            out = row.layout;
            return true;
        }
    return false;
}

bool HalfFits(Half want, Half got) {
    if (want == got)
        return true;
    // The high half of an ACK is an atom or the returned command block.
    return want == Half::Atom && got == Half::ReturnedBlock;
}

void BlockBook::Sent(const std::string &peer, HGLOBAL mine) {
    // The third field stays 0 because the peer's handle matters only for received blocks. The book
    // holds handles, not the blocks: an entry pushed out below frees nothing, it only makes a
    // later return of that block unrecognized.
    sent_.push_back(Entry{peer, mine, 0});
    while (sent_.size() > kMaxBookEntries)
        sent_.pop_front();
}

bool BlockBook::TakeSent(const std::string &peer, HGLOBAL mine) {
    // A handle sent twice to one peer has two entries; the oldest match is taken, so each return
    // uses up one.
    auto it = std::find_if(sent_.begin(), sent_.end(),
                           [&](const Entry &e) { return e.peer == peer && e.mine == mine; });
    if (it == sent_.end())
        return false;
    // The entry goes before the block is tested, so a handle that has since been freed does not
    // stay in the book.
    sent_.erase(it);
    // The lock serves only as a test that the handle still names a block; it is undone at once to
    // keep the lock count balanced.
    if (GlobalLock(mine) == nullptr)
        return false; // freed since
    GlobalUnlock(mine);
    return true;
}

void BlockBook::Received(const std::string &peer, HGLOBAL copy, HGLOBAL theirs) {
    received_.push_back(Entry{peer, copy, theirs});
    while (received_.size() > kMaxBookEntries)
        received_.pop_front();
}

bool BlockBook::FindReceived(const std::string &peer, HGLOBAL copy, HGLOBAL &theirs) const {
    auto it = std::find_if(received_.begin(), received_.end(),
                           [&](const Entry &e) { return e.peer == peer && e.mine == copy; });
    if (it == received_.end())
        return false;
    // The entry stays in the book, so a send that fails after this lookup can be tried again.
    // DropReceived removes it once the ACK is out.
    theirs = it->theirs;
    return true;
}

void BlockBook::DropReceived(const std::string &peer, HGLOBAL copy) {
    auto it = std::find_if(received_.begin(), received_.end(),
                           [&](const Entry &e) { return e.peer == peer && e.mine == copy; });
    if (it != received_.end())
        received_.erase(it);
}

void BlockBook::Forget(const std::string &peer) {
    auto gone = [&](const Entry &e) { return e.peer == peer; };
    sent_.erase(std::remove_if(sent_.begin(), sent_.end(), gone), sent_.end());
    received_.erase(std::remove_if(received_.begin(), received_.end(), gone), received_.end());
}

bool EncodeHalf(Half kind, uint16_t half, WireHalf &out) {
    out = WireHalf{};
    out.kind = kind;
    switch (kind) {
    case Half::Value: out.value = half; return true;
    case Half::Atom:
        // The atom's number is not sent, as it means nothing in the other process's table; `value`
        // stays 0.
        out.bytes = win16::AtomName(half);
        out.size = static_cast<uint32_t>(out.bytes.size());
        return true;
    case Half::Block:
    case Half::ReturnedBlock: {
        // For a ReturnedBlock this is still the local handle; the sender replaces it with the
        // peer's own handle afterwards.
        out.value = half;
        if (half == 0)
            return true;
        const DWORD size = GlobalSize(half);
        const void *p = GlobalLock(half);
        if (p == nullptr)
            return false;
        out.flags = static_cast<uint16_t>(GMEM_MOVEABLE | (GlobalFlags(half) & kWireFlags));
        out.size = size;
        out.bytes.assign(static_cast<const char *>(p), size);
        GlobalUnlock(half);
        return true;
    }
    }
    return false;
}

bool DecodeHalf(const WireHalf &in, uint16_t &out, std::string &why) {
    // Set first so that every failure leaves 0, which ReleaseDecoded ignores; callers can release
    // a half without knowing whether it was made.
    out = 0;
    switch (in.kind) {
    case Half::Value: out = in.value; return true;
    case Half::Atom: {
        std::string_view name(in.bytes);
        // The name ends at the first NUL, at the limit or at its own end, whichever is first:
        // "abc\0def" gives min(3, 255, 7) = 3, and 300 characters without a NUL give 255.
        name = name.substr(0, std::min({name.find('\0'), kMaxWireName, name.size()}));
        if (name.empty())
            return true;
        out = win16::AddAtomName(name);
        if (out == 0) {
            why = "the atom table is full";
            return false;
        }
        return true;
    }
    case Half::Block:
    case Half::ReturnedBlock: {
        // This is how a null handle arrives. A nonzero handle with no bytes does not match and
        // goes on to allocation.
        if (in.value == 0 && in.size == 0 && in.bytes.empty())
            return true;
        if (in.size != in.bytes.size()) {
            why = "a block claims " + std::to_string(in.size) + " bytes and carries " +
                  std::to_string(in.bytes.size());
            return false;
        }
        if (in.size > kMaxWireBlock) {
            why = "a block of " + std::to_string(in.size) + " bytes is over the limit";
            return false;
        }
        // Bounds the total, where the check above bounds a single block: with 255 MiB in use, a 2
        // MiB block is refused and a 1 MiB block still passes.
        if (win16::GlobalBytesInUse() + in.size > kMaxHeapForRemoteBlocks) {
            why = "no room for a block of " + std::to_string(in.size) + " bytes";
            return false;
        }
        // The peer's flags are masked, so it can choose only among those in kWireFlags.
        const HGLOBAL h =
            GlobalAlloc(static_cast<UINT>((in.flags & kWireFlags) | GMEM_MOVEABLE), in.size);
        void *p = h ? GlobalLock(h) : nullptr;
        if (p == nullptr) {
            // The allocation may have succeeded and only the lock failed, so the handle is freed
            // here.
            if (h)
                GlobalFree(h);
            why = "a block of " + std::to_string(in.size) + " bytes cannot be allocated";
            return false;
        }
        if (in.size > 0)
            std::memcpy(p, in.bytes.data(), in.size);
        GlobalUnlock(h);
        out = h;
        return true;
    }
    }
    why = "a half of unknown kind";
    return false;
}

void ReleaseDecoded(Half kind, uint16_t half) {
    if (half == 0)
        return;
    if (kind == Half::Atom)
        GlobalDeleteAtom(half);
    else if (kind == Half::Block || kind == Half::ReturnedBlock)
        GlobalFree(half);
}

} // namespace win16u::dde
