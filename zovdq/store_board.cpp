// store_board.cpp: the mapped request board and its slots' states; posters
// sleep on a slot's ring (a futex shared between processes).
#include "zovdq/store_board.h"

#include "zovdq/store_files.h"
#include "zovdq/zovdq.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zovdq {

// Keeps a fixed array of request slots in a file that processes map shared, so that one process
// can leave a request for another to do. A poster claims a slot, fills it, posts it and sleeps on
// its ring; a holder takes it, may seal it, finishes it and rings. State and poster share one
// 64-bit control word. Contested steps change it by compare-and-swap, so only one side wins; post
// and release store it outright and belong to whoever owns the slot then.
struct BoardShared {
    char magic[16];
    uint64_t batch;  // atomic: the last batch number handed out
    uint64_t posted; // atomic: the last posting order handed out
    // Pads the header (16 + 8 + 8 bytes) to 4096, so the slots start at that offset.
    char spare[4096 - 32];
    BoardSlot slots[Board::kSlots];
};

namespace {

constexpr char kMagic[16] = "zovdq-board 1";

// Slots lie back to back, so this keeps each control word on the 8-byte alignment that its
// atomic_ref needs.
static_assert(sizeof(BoardSlot) % 8 == 0);

std::atomic_ref<uint32_t> word(uint32_t &w) {
    return std::atomic_ref<uint32_t>(w);
}
std::atomic_ref<uint32_t> word(const uint32_t &w) {
    return std::atomic_ref<uint32_t>(const_cast<uint32_t &>(w));
}
std::atomic_ref<uint64_t> control(const BoardSlot &slot) {
    return std::atomic_ref<uint64_t>(const_cast<uint64_t &>(slot.control));
}

// State in the low half, poster in the high half: poster 1234 in state s gives 1234 * 2^32 + s.
// One exchange thus tests and sets both.
uint64_t controlWord(SlotState s, int32_t poster) {
    return static_cast<uint64_t>(s) | static_cast<uint64_t>(static_cast<uint32_t>(poster)) << 32;
}

// Moves the slot from one state to another, keeping its poster.
bool move(BoardSlot &slot, SlotState from, SlotState to) {
    // One attempt only: false means the slot was not in `from`, or its word changed between the
    // load and the exchange. Callers treat both as a lost race.
    uint64_t now = control(slot).load(std::memory_order_acquire);
    if (static_cast<SlotState>(now & 0xffffffffu) != from)
        return false;
    return control(slot).compare_exchange_strong(
        now, (now & ~uint64_t{0xffffffffu}) | static_cast<uint64_t>(to), std::memory_order_acq_rel);
}

// Reads errno, so a caller whose failed call only returns its error must set errno first.
Status boardError(const std::string &path, const char *what) {
    return status(ZOVDQ_RC_STORE_ERROR,
                  "Board file " + path + " " + what + ": " + std::strerror(errno) + ".");
}

// Makes a new board under a temporary name and links it into place, so that
// no process ever sees one half made; its room is taken at once, so that a
// full disk never fails a write to the map. Batch numbers start from the
// clock, above any that an earlier board of the store handed out.
Status makeBoardFile(const std::string &path, bool &noRoom) {
    std::string temp = path + "-new" + std::to_string(getpid());
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return boardError(temp, "cannot be made");
    Status st;
    int rc = posix_fallocate(fd, 0, sizeof(BoardShared));
    void *map = MAP_FAILED;
    if (rc != 0) {
        // posix_fallocate returns its error instead of setting errno. Lack of room is told apart
        // because open then leaves its status alone.
        noRoom = rc == ENOSPC || rc == EDQUOT;
        errno = rc;
        st = boardError(temp, "cannot be made");
    } else if ((map = mmap(nullptr, sizeof(BoardShared), PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                           0)) == MAP_FAILED) {
        st = boardError(temp, "cannot be made");
    } else {
        auto *shared = static_cast<BoardShared *>(map);
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // Nanoseconds since 1970: 1,700,000,000 s gives 1.7e18, which fits in 64 bits. The first
        // nextBatch returns one more.
        shared->batch =
            static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
        std::memcpy(shared->magic, kMagic, sizeof kMagic);
        munmap(map, sizeof(BoardShared));
    }
    ::close(fd);
    // link never replaces an existing file. EEXIST means another process put its board there
    // first, and open then uses that one.
    if (st.ok() && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST)
        st = boardError(path, "cannot be made");
    unlink(temp.c_str());
    return st;
}

} // namespace

// Null with st set is an error; null with st untouched means there was no room to make the board.
std::unique_ptr<Board> Board::open(const std::string &path, Status &st) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        bool noRoom = false;
        if (Status made = makeBoardFile(path, noRoom); !made.ok()) {
            if (!noRoom)
                st = made;
            return nullptr;
        }
        fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        st = boardError(path, "cannot be opened");
        if (errno == ELOOP)
            st = status(ZOVDQ_RC_DATA_DIR, "Board file " + path + " is a symbolic link.");
        return nullptr;
    }
    struct stat info;
    // The size must match exactly, since touching mapped pages beyond the file's end would kill
    // the process with SIGBUS.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size != static_cast<off_t>(sizeof(BoardShared)) || info.st_uid != geteuid()) {
        ::close(fd);
        st = status(ZOVDQ_RC_STORE_ERROR,
                    "Board file " + path + " is not one of this library's boards.");
        return nullptr;
    }
    // The mapping outlives the descriptor, which is closed at once; ~Board unmaps it.
    void *map = mmap(nullptr, sizeof(BoardShared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) {
        st = boardError(path, "cannot be mapped");
        return nullptr;
    }
    auto *shared = static_cast<BoardShared *>(map);
    if (std::memcmp(shared->magic, kMagic, sizeof kMagic) != 0) {
        munmap(map, sizeof(BoardShared));
        st = status(ZOVDQ_RC_STORE_ERROR,
                    "Board file " + path + " is not one of this library's boards.");
        return nullptr;
    }
    return std::unique_ptr<Board>(new Board(shared, sizeof(BoardShared)));
}

Board::~Board() {
    munmap(shared_, size_);
}

BoardSlot &Board::slot(int i) const {
    return shared_->slots[i];
}

SlotState Board::state(const BoardSlot &slot) {
    return static_cast<SlotState>(control(slot).load(std::memory_order_acquire) & 0xffffffffu);
}

int32_t Board::poster(const BoardSlot &slot) {
    return static_cast<int32_t>(control(slot).load(std::memory_order_acquire) >> 32);
}

namespace {
// This process's id, looked up once (a fork gets its own through the handler).
int32_t ownPid = getpid();
// A forked child would otherwise claim slots under its parent's id, and alive would then judge the
// wrong process.
[[maybe_unused]] int forkHandler = pthread_atfork(nullptr, nullptr, [] { ownPid = getpid(); });
} // namespace

// Signal 0 only tests for the process. A refusal such as EPERM still proves that it exists; ids of
// 0 or below would address process groups.
bool Board::alive(int32_t pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH);
}

// The second pass claims what the first one's sweep freed. Null means that no slot could be had.
BoardSlot *Board::claim() {
    for (int pass = 0; pass < 2; ++pass) {
        for (BoardSlot &s : shared_->slots) {
            uint64_t expected = controlWord(SlotState::Free, 0);
            if (control(s).load(std::memory_order_relaxed) == expected &&
                control(s).compare_exchange_strong(
                    expected, controlWord(SlotState::Claimed, ownPid), std::memory_order_acq_rel))
                return &s;
        }
        // All in use: slots whose poster died (one that a holder took is
        // the holder's to settle) are free again.
        for (BoardSlot &s : shared_->slots) {
            // The exchange expects exactly the word read here, so a slot that changed hands since
            // is left alone.
            uint64_t now = control(s).load(std::memory_order_acquire);
            auto st = static_cast<SlotState>(now & 0xffffffffu);
            if (st != SlotState::Free && st != SlotState::Taken && st != SlotState::Sealed &&
                st != SlotState::Abandoned && !alive(static_cast<int32_t>(now >> 32)))
                control(s).compare_exchange_strong(now, controlWord(SlotState::Free, 0),
                                                   std::memory_order_acq_rel);
        }
    }
    return nullptr;
}

uint32_t Board::post(BoardSlot &slot) {
    slot.posted = std::atomic_ref<uint64_t>(shared_->posted).fetch_add(1) + 1;
    slot.batch = 0;
    slot.holder = 0;
    // Read before the slot shows as Posted: a ring that comes before the poster sleeps then
    // differs from `seen`, and waitRing returns at once.
    uint32_t seen = ringOf(slot);
    control(slot).store(controlWord(SlotState::Posted, ownPid), std::memory_order_seq_cst);
    return seen;
}

uint32_t Board::ringOf(const BoardSlot &slot) {
    return word(slot.ring).load(std::memory_order_acquire);
}

// Returns on a ring, at the deadline or on a signal without saying which, so the caller must look
// at the state again. 12.5 s becomes 12 s and 500,000,000 ns.
void Board::waitRing(BoardSlot &slot, uint32_t seen, Clock::time_point until) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(until.time_since_epoch());
    if (ns.count() <= 0)
        return;
    // FUTEX_WAIT_BITSET takes an absolute CLOCK_MONOTONIC time, which
    // steady_clock is on Linux.
    timespec at{};
    at.tv_sec = static_cast<time_t>(ns.count() / 1000000000);
    at.tv_nsec = static_cast<long>(ns.count() % 1000000000);
    syscall(SYS_futex, &slot.ring, FUTEX_WAIT_BITSET, seen, &at, nullptr, FUTEX_BITSET_MATCH_ANY);
}

// False when a holder was faster. On true the slot is Claimed and still the poster's, to post
// again or release.
bool Board::withdraw(BoardSlot &slot) {
    return move(slot, SlotState::Posted, SlotState::Claimed);
}

void Board::release(BoardSlot &slot) {
    control(slot).store(controlWord(SlotState::Free, 0), std::memory_order_release);
}

bool Board::take(BoardSlot &slot, uint64_t batch) {
    if (!move(slot, SlotState::Posted, SlotState::Taken))
        return false;
    // Written only after winning the slot; a reader that sees Taken may briefly still find the
    // zeros that post left.
    slot.holder = ownPid;
    slot.batch = batch;
    return true;
}

// Works only until the holder seals the slot; afterwards the poster cannot back out this way.
bool Board::abandon(BoardSlot &slot) {
    return move(slot, SlotState::Taken, SlotState::Abandoned);
}

bool Board::seal(BoardSlot &slot) {
    return move(slot, SlotState::Taken, SlotState::Sealed);
}

void Board::unseal(BoardSlot &slot) {
    move(slot, SlotState::Sealed, SlotState::Taken);
}

// Covers a slot taken or already sealed; an abandoned one stays as it is.
void Board::repost(BoardSlot &slot) {
    if (!move(slot, SlotState::Taken, SlotState::Posted))
        move(slot, SlotState::Sealed, SlotState::Posted);
}

// True when the answer stands for the poster to read. If the poster abandoned the slot, nobody
// waits for it, so it is freed here and the result is false.
bool Board::finish(BoardSlot &slot) {
    if (move(slot, SlotState::Sealed, SlotState::Done) ||
        move(slot, SlotState::Taken, SlotState::Done))
        return true;
    if (state(slot) == SlotState::Abandoned)
        release(slot);
    return false;
}

void Board::ring(BoardSlot &slot) {
    // The count goes up before the wake, so a poster just about to sleep sees a changed value and
    // does not miss it. Set the slot's state before calling this.
    word(slot.ring).fetch_add(1, std::memory_order_release);
    syscall(SYS_futex, &slot.ring, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

uint64_t Board::nextBatch() {
    return std::atomic_ref<uint64_t>(shared_->batch).fetch_add(1) + 1;
}

// The lowest posting number is the oldest request. The slot may be taken during the scan; the ring
// then only makes its poster look again.
void Board::wakeNext() {
    BoardSlot *oldest = nullptr;
    for (BoardSlot &s : shared_->slots)
        if (state(s) == SlotState::Posted && (!oldest || s.posted < oldest->posted))
            oldest = &s;
    if (oldest)
        Board::ring(*oldest);
}

} // namespace zovdq
