// wal_mark.cpp: reading the header of a write-ahead log's index. The index
// starts with two copies of a 48-byte header, which SQLite writes second
// copy first; read first copy first, two equal copies are a whole header.
#include "zovdq/sqlite/wal_mark.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zovdq::sqlite {

namespace {
constexpr std::size_t kHeader = 48;
} // namespace

WalMark readWalMark(const std::string &path) {
    WalMark mark;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return mark;
    unsigned char both[2 * kHeader];
    ssize_t n = pread(fd, both, sizeof both, 0);
    close(fd);
    if (n != static_cast<ssize_t>(sizeof both) || std::memcmp(both, both + kHeader, kHeader) != 0)
        return mark;
    // iChange (8), szPage (12: two flag bytes and the page size), mxFrame
    // (16), nPage (20), aSalt (32, 36), aCksum (40).
    const std::size_t at[] = {8, 12, 16, 20, 32, 36, 40};
    for (std::size_t i = 0; i < mark.words.size(); ++i)
        std::memcpy(&mark.words[i], both + at[i], sizeof(uint32_t));
    uint32_t isInit = both[12];
    if (!isInit)
        mark = WalMark{};
    return mark;
}

} // namespace zovdq::sqlite
