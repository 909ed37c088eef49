// board.cpp: the mapped request board and its slots' states; posters
// sleep on a slot's ring (a futex shared between processes), and the
// answered ones are woken by each other, a few each, not all by the holder.
#include "zovdq/sqlite/board.h"

#include "zovdq/sqlite/shared_file.h"
#include "zovdq/zovdq.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <csignal>
#include <ctime>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zovdq {

struct BoardShared {
    char magic[16];
    uint64_t batch;               // atomic: the last batch number handed out
    uint64_t posted;              // atomic: the last posting order handed out
    int64_t taken[Board::kSlots]; // per slot: the id of the entry its receive took
    uint64_t due;                 // atomic: a bit per Done slot whose poster is yet to be woken
    int64_t waitsUntil[Board::kSlots]; // per slot: a waiting receive's deadline (ns), 0 for ever
    uint32_t after[Board::kSlots][7];  // per slot: the log after the commit that answered it
    char spare[4096 - 40 - 16 * Board::kSlots - 28 * Board::kSlots];
    BoardSlot slots[Board::kSlots];
};

namespace {

constexpr char kMagic[16] = "zovdq-board 1";

static_assert(sizeof(BoardSlot) % 8 == 0);
static_assert(Board::kSlots <= 64, "one bit of BoardShared::due per slot");
static_assert(offsetof(BoardShared, slots) == 4096, "the slots where every library has them");

std::atomic_ref<uint32_t> word(uint32_t &w) {
    return std::atomic_ref<uint32_t>(w);
}
std::atomic_ref<uint32_t> word(const uint32_t &w) {
    return std::atomic_ref<uint32_t>(const_cast<uint32_t &>(w));
}
std::atomic_ref<uint64_t> control(const BoardSlot &slot) {
    return std::atomic_ref<uint64_t>(const_cast<uint64_t &>(slot.control));
}

// A slot's waits mark, which others read while its state changes.
std::atomic_ref<uint8_t> mark(const BoardSlot &slot) {
    return std::atomic_ref<uint8_t>(const_cast<uint8_t &>(slot.waits));
}

uint64_t controlWord(SlotState s, int32_t poster) {
    return static_cast<uint64_t>(s) | static_cast<uint64_t>(static_cast<uint32_t>(poster)) << 32;
}

// Moves the slot from one state to another, keeping its poster.
bool move(BoardSlot &slot, SlotState from, SlotState to) {
    uint64_t now = control(slot).load(std::memory_order_acquire);
    if (static_cast<SlotState>(now & 0xffffffffu) != from)
        return false;
    return control(slot).compare_exchange_strong(
        now, (now & ~uint64_t{0xffffffffu}) | static_cast<uint64_t>(to), std::memory_order_acq_rel);
}

// Batch numbers start from the clock, above any that an earlier board of
// the store handed out.
const SharedFileKind kBoardFile{"Board file", "boards", sizeof(BoardShared), kMagic,
                                [](void *map, const std::string &, Status &) {
                                    timespec now{};
                                    clock_gettime(CLOCK_REALTIME, &now);
                                    static_cast<BoardShared *>(map)->batch =
                                        static_cast<uint64_t>(now.tv_sec) * 1000000000u +
                                        static_cast<uint64_t>(now.tv_nsec);
                                    return true;
                                }};

} // namespace

std::unique_ptr<Board> Board::open(const std::string &path, Status &st) {
    bool noRoom = false;
    void *map = mapSharedFile(path, kBoardFile, st, noRoom);
    if (noRoom)
        st = {};
    if (!map)
        return nullptr;
    return std::unique_ptr<Board>(new Board(static_cast<BoardShared *>(map), path));
}

Board::~Board() {
    unmapSharedFile(shared_, kBoardFile);
}

BoardSlot &Board::slot(int i) const {
    return shared_->slots[i];
}

SlotState Board::state(const BoardSlot &slot) {
    return static_cast<SlotState>(control(slot).load(std::memory_order_acquire) & 0xffffffffu);
}

bool Board::waits(const BoardSlot &slot) {
    return mark(slot).load(std::memory_order_relaxed) == 1;
}

int32_t Board::poster(const BoardSlot &slot) {
    return static_cast<int32_t>(control(slot).load(std::memory_order_acquire) >> 32);
}

namespace {
// This process's id, looked up once (a fork gets its own through the handler).
int32_t ownPid = getpid();
[[maybe_unused]] int forkHandler = pthread_atfork(nullptr, nullptr, [] { ownPid = getpid(); });
} // namespace

bool Board::alive(int32_t pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH);
}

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
            uint64_t now = control(s).load(std::memory_order_acquire);
            auto st = static_cast<SlotState>(now & 0xffffffffu);
            if (st != SlotState::Free && st != SlotState::Taken && st != SlotState::Sealed &&
                st != SlotState::Abandoned && st != SlotState::GivenUp &&
                !alive(static_cast<int32_t>(now >> 32))) {
                // Made an ordinary request's slot again (a library that
                // knows no waiting receives leaves the mark as it finds it).
                mark(s).store(0, std::memory_order_relaxed);
                control(s).compare_exchange_strong(now, controlWord(SlotState::Free, 0),
                                                   std::memory_order_acq_rel);
            }
        }
    }
    return nullptr;
}

uint32_t Board::post(BoardSlot &slot) {
    // Written before the slot is Posted; read by other processes' (and this
    // one's other threads') wakeNext at any time, so both sides go atomic.
    std::atomic_ref<uint64_t>(slot.posted)
        .store(std::atomic_ref<uint64_t>(shared_->posted).fetch_add(1) + 1,
               std::memory_order_relaxed);
    slot.batch = 0;
    uint32_t seen = ringOf(slot);
    control(slot).store(controlWord(SlotState::Posted, ownPid), std::memory_order_seq_cst);
    return seen;
}

uint32_t Board::ringOf(const BoardSlot &slot) {
    return word(slot.ring).load(std::memory_order_acquire);
}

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

bool Board::withdraw(BoardSlot &slot) {
    return move(slot, SlotState::Posted, SlotState::Claimed);
}

void Board::release(BoardSlot &slot) {
    mark(slot).store(0, std::memory_order_relaxed); // (see claim)
    control(slot).store(controlWord(SlotState::Free, 0), std::memory_order_release);
}

bool Board::take(BoardSlot &slot, uint64_t batch) {
    if (!move(slot, SlotState::Posted, SlotState::Taken))
        return false;
    slot.batch = batch;
    return true;
}

bool Board::abandon(BoardSlot &slot) {
    return move(slot, SlotState::Taken, SlotState::Abandoned);
}

bool Board::seal(BoardSlot &slot) {
    return move(slot, SlotState::Taken, SlotState::Sealed);
}

bool Board::unseal(BoardSlot &slot) {
    return move(slot, SlotState::Sealed, SlotState::Taken);
}

bool Board::giveUp(BoardSlot &slot) {
    return move(slot, SlotState::Sealed, SlotState::GivenUp);
}

bool Board::repost(BoardSlot &slot) {
    return move(slot, SlotState::Taken, SlotState::Posted) ||
           move(slot, SlotState::Sealed, SlotState::Posted);
}

bool Board::finish(BoardSlot &slot) {
    if (move(slot, SlotState::Sealed, SlotState::Done) ||
        move(slot, SlotState::Taken, SlotState::Done))
        return true;
    if (state(slot) == SlotState::Abandoned)
        release(slot);
    return false;
}

void Board::ring(BoardSlot &slot) {
    word(slot.ring).fetch_add(1, std::memory_order_release);
    syscall(SYS_futex, &slot.ring, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

uint64_t Board::bit(const BoardSlot &slot) const {
    return uint64_t{1} << (&slot - shared_->slots);
}

uint64_t Board::due(uint64_t slots) {
    std::atomic_ref<uint64_t> mask(shared_->due);
    return slots ? mask.fetch_or(slots, std::memory_order_acq_rel)
                 : mask.load(std::memory_order_acquire);
}

void Board::notDue(const BoardSlot &slot) {
    std::atomic_ref<uint64_t> mask(shared_->due);
    if (mask.load(std::memory_order_relaxed) & bit(slot))
        mask.fetch_and(~bit(slot), std::memory_order_acq_rel);
}

void Board::wakeDue(int most) {
    std::atomic_ref<uint64_t> mask(shared_->due);
    for (int n = 0; n < most; ++n) {
        uint64_t now = mask.load(std::memory_order_acquire);
        uint64_t one = 0;
        // Claims one bit, so that each poster is woken once.
        do {
            if (now == 0)
                return;
            one = now & -now;
        } while (!mask.compare_exchange_weak(now, now & ~one, std::memory_order_acq_rel));
        ring(shared_->slots[std::countr_zero(one)]);
    }
}

uint64_t Board::postings() const {
    return std::atomic_ref<uint64_t>(shared_->posted).load(std::memory_order_acquire);
}

uint64_t Board::nextBatch() {
    // 0 stands for no batch (a number left on the board can be anything).
    for (;;)
        if (uint64_t n = std::atomic_ref<uint64_t>(shared_->batch).fetch_add(1) + 1; n != 0)
            return n;
}

void Board::setTakenId(const BoardSlot &slot, int64_t id) {
    shared_->taken[&slot - shared_->slots] = id;
}

int64_t Board::takenId(const BoardSlot &slot) const {
    return shared_->taken[&slot - shared_->slots];
}

void Board::setWaitsUntil(const BoardSlot &slot, Clock::time_point until) {
    std::atomic_ref<int64_t>(shared_->waitsUntil[&slot - shared_->slots])
        .store(
            std::chrono::duration_cast<std::chrono::nanoseconds>(until.time_since_epoch()).count(),
            std::memory_order_relaxed);
}

uint64_t Board::postedAt(const BoardSlot &slot) {
    return std::atomic_ref<uint64_t>(const_cast<uint64_t &>(slot.posted))
        .load(std::memory_order_relaxed);
}

int Board::waiting() const {
    int n = 0;
    for (const BoardSlot &s : shared_->slots) {
        SlotState now = state(s);
        n += waits(s) &&
             (now == SlotState::Posted || now == SlotState::Taken || now == SlotState::Sealed);
    }
    return n;
}

void Board::setAfter(const BoardSlot &slot, const sqlite::WalMark &mark) {
    std::memcpy(shared_->after[&slot - shared_->slots], mark.words.data(), sizeof mark.words);
}

sqlite::WalMark Board::after(const BoardSlot &slot) const {
    sqlite::WalMark mark;
    std::memcpy(mark.words.data(), shared_->after[&slot - shared_->slots], sizeof mark.words);
    return mark;
}

Board::Clock::time_point Board::waitsUntil(const BoardSlot &slot) const {
    int64_t ns = std::atomic_ref<int64_t>(shared_->waitsUntil[&slot - shared_->slots])
                     .load(std::memory_order_relaxed);
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns)));
}

bool Board::known(SlotState state) {
    return state <= SlotState::GivenUp;
}

void Board::rebuild(BoardSlot &slot, const char *what) {
    if (!reported_.exchange(true))
        std::fprintf(stderr,
                     "zovdq: board %s: slot %d was in no valid state (%s); it was made free, "
                     "and any request it held went the ordinary way.\n",
                     path_.c_str(), static_cast<int>(&slot - shared_->slots), what);
    release(slot);
    ring(slot);
}

void Board::wakeNext() {
    BoardSlot *oldest = nullptr;
    uint64_t oldestPosted = 0;
    for (BoardSlot &s : shared_->slots) {
        if (state(s) != SlotState::Posted || waits(s))
            continue;
        const uint64_t posted = std::atomic_ref<uint64_t>(s.posted).load(std::memory_order_relaxed);
        if (!oldest || posted < oldestPosted) {
            oldest = &s;
            oldestPosted = posted;
        }
    }
    if (oldest)
        Board::ring(*oldest);
}

} // namespace zovdq
