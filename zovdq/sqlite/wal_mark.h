// wal_mark.h: what a SQLite store's write-ahead log looks like now, from
// the header of its index (<store>-shm), read without a transaction. Every
// commit, by any process and any library, changes it (the log's last frame
// grows, or the log starts again under a new salt), so an equal mark later
// says that nothing was committed in between.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zovdq::sqlite {

struct WalMark {
    // The header's change counter, page size, last frame, database size,
    // salts and checksum; all zero for no mark (unreadable, or being
    // written: it is then taken to have changed).
    std::array<uint32_t, 7> words{};
    bool valid() const { return words != decltype(words){}; }
    bool operator==(const WalMark &) const = default;
};

// The mark of the log whose index is the file at path.
WalMark readWalMark(const std::string &path);

} // namespace zovdq::sqlite
