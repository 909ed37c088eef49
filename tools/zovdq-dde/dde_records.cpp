// dde_records.cpp: reading and making the server's DDE records.
#include "tools/zovdq-dde/dde_records.h"

#include <cstring>

namespace zovdqdde {

namespace {

// Turns DDE blocks into plain values and back, with words stored low byte first whatever the
// machine's own order. The readers work on a copy made by blockBytes, so the block is unlocked
// again before anything is parsed, and the two that expect a header check for its 4 bytes first.
// MakeDataBlock goes the other way and hands the new block to its caller, who must free it or pass
// it on.
WORD wordAt(const unsigned char *p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

// 0xA000 is stored as the bytes 00 A0.
void putWord(unsigned char *p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}

// The block's bytes, or nothing if it is not a block.
std::optional<std::string> blockBytes(HGLOBAL block) {
    const auto *p = static_cast<const char *>(GlobalLock(block));
    if (p == nullptr)
        return std::nullopt;
    std::string bytes(p, GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

} // namespace

std::optional<ValueRecord> ReadValueRecord(HGLOBAL block) {
    std::optional<std::string> bytes = blockBytes(block);
    if (!bytes || bytes->size() < 4)
        return std::nullopt;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes->data());
    ValueRecord r;
    r.flags = wordAt(p);
    r.cfFormat = static_cast<int16_t>(wordAt(p + 2));
    const char *value = bytes->data() + 4;
    // A block of exactly 4 bytes gives an empty value, since strnlen then reads nothing.
    r.value.assign(value, strnlen(value, bytes->size() - 4));
    return r;
}

std::optional<AdviseOptions> ReadAdviseOptions(HGLOBAL block) {
    std::optional<std::string> bytes = blockBytes(block);
    if (!bytes || bytes->size() < 4)
        return std::nullopt;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes->data());
    return AdviseOptions{wordAt(p), static_cast<int16_t>(wordAt(p + 2))};
}

std::string ReadCommands(HGLOBAL block) {
    std::optional<std::string> bytes = blockBytes(block);
    if (!bytes)
        return {};
    return bytes->substr(0, strnlen(bytes->data(), bytes->size()));
}

HGLOBAL MakeDataBlock(WORD flags, int16_t cfFormat, const std::string &value) {
    // Room for the header, the value and a NUL, which the zeroed memory supplies: "AB" takes 4 + 2
    // + 1 = 7 bytes.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE,
                            static_cast<DWORD>(4 + value.size() + 1));
    auto *p = static_cast<unsigned char *>(h ? GlobalLock(h) : nullptr);
    if (p == nullptr) {
        // Allocated but not locked: the block is freed here, since the caller sees only the 0.
        if (h)
            GlobalFree(h);
        return 0;
    }
    putWord(p, flags);
    putWord(p + 2, static_cast<uint16_t>(cfFormat));
    if (!value.empty())
        std::memcpy(p + 4, value.data(), value.size());
    GlobalUnlock(h);
    return h;
}

std::string AtomText(ATOM atom) {
    // An atom's name has at most 255 characters, so it fits with its NUL.
    char name[256] = {0};
    if (atom == 0)
        return {};
    GlobalGetAtomName(atom, name, sizeof name);
    return name;
}

} // namespace zovdqdde
