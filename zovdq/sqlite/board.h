// board.h: the request board beside a SQLite store, <store>-board.
//
// A store has one writer at a time, and one process alone already spends
// most of a request inside the write lock, so more processes cannot do more
// requests by taking turns. Instead a process that finds the write lock taken
// leaves its send or receive on the board, and the lock's holder does it in
// its own transaction beside its own request: one commit for many processes'
// requests (group commit). The poster sleeps on its slot until its answer is
// there; when the lock is let go while requests are still posted, one poster
// is woken to take the lock and do them.
//
// Waking a process costs more than doing its request, so the holder does
// not wake a batch's posters one by one while the others wait for the lock:
// it marks their slots due and wakes one; each poster woken with its answer
// wakes two more that are still due before it reads it, and so on, so the
// wakes of a batch run in parallel, in a few steps, outside the holder.
// (A due poster that nobody wakes, as when the one that was to wake it is
// killed, is woken by the next holder's or poster's round, or looks again
// by itself within kLookAgain.)
//
// A slot goes Free -> Claimed (its poster fills it) -> Posted -> Taken (by
// the lock holder, for batch n) -> Sealed (just before the commit) -> Done
// (the answer is in it, after the commit) -> Free (its poster has read the
// answer). A poster whose limit passes takes a Posted slot back, or marks a
// Taken one Abandoned, unanswered; the holder then undoes its batch and does
// it again without that request, so a request's limit holds even behind a
// holder that was stopped. A poster whose limit passes while its slot is
// Sealed (the holder stopped between sealing and committing) marks it
// GivenUp and returns: its send may still be stored by that commit (it says
// so), and a receive's entry, if the commit takes it, is put back where it
// was by the holder, in a transaction of its own right after the commit.
// The holder writes each answer into its slot before the commit and
// records the batch's number in the database in the same transaction, so
// when a holder dies with slots Sealed or GivenUp, the next holder knows
// from the database whether their answers stand (Done; an entry given up
// goes back) or must be done again (Posted).
//
// The board is a file that every process of the user may write: nothing in
// it is trusted. A slot in a state that is none of these, or a request or
// answer whose lengths and values do not fit its fields, is found by
// whoever reads it, reported on standard error (once per process and store)
// and made Free again; the request it held, if any, then goes the ordinary
// way (through the write lock). Bits in the due mask for slots that are not
// Done only wake their posters (if any) to look again.
#pragma once

#include "zovdq/sqlite/wal_mark.h"
#include "zovdq/status.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace zovdq {

enum class SlotState : uint32_t { Free, Claimed, Posted, Taken, Sealed, Done, Abandoned, GivenUp };

// One request and its answer, in the mapped file. Only the process that the
// slot's state gives it to reads or writes the rest of the slot.
struct BoardSlot {
    static constexpr std::size_t kData = 3072; // most data bytes a posted request carries
    static constexpr std::size_t kKey = 256;
    static constexpr std::size_t kProfile = 64;
    static constexpr std::size_t kMessage = 160;

    uint64_t control; // atomic: the SlotState, and the poster's process id above it
    uint32_t ring;    // bumped (atomic, a futex word) to wake the poster
    uint32_t pad;     // keeps batch on its 8 bytes
    uint64_t batch;   // the holder's batch that took it; 0 until it is recorded
    uint64_t posted;  // order of posting, for waking the oldest first

    // The request.
    uint8_t op; // 1 send, 2 receive
    uint8_t keyed;
    uint8_t order;
    uint8_t withSender;
    uint8_t libraryLength;
    uint8_t nameLength;
    uint8_t profileLength;
    uint8_t hasSender; // the answer's
    char library[16];
    char name[16];
    char profile[kProfile];
    uint32_t room;
    uint32_t dataLength;
    uint16_t keyLength;
    uint16_t messageLength;

    // The answer (a receive's entry comes back in data and answerKey).
    int16_t rc;
    uint8_t redo;  // the poster does the request itself
    uint8_t waits; // the request's: a waiting receive (see above)
    uint16_t answerKeyLength;
    uint16_t last; // a waiting receive's: it took the last entry of its search
    uint32_t length;
    int64_t sentAt;
    char message[kMessage];
    char sender[36];
    char key[kKey];
    char answerKey[kKey]; // the key of a received entry (key keeps the search key)
    char data[kData];
};

struct BoardShared;

class Board {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kSlots = 64;
    // The most slots that waiting receives hold, so that the others stay
    // for the requests that a holder does at once.
    static constexpr int kMostWaiting = kSlots / 2;

    // Opens, or makes, the board at path (not following a symbolic link).
    // Null with st ok when there is no room on the disk to make it: requests
    // then all take the write lock themselves.
    static std::unique_ptr<Board> open(const std::string &path, Status &st);
    ~Board();
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    BoardSlot &slot(int i) const;
    static SlotState state(const BoardSlot &slot);
    static int32_t poster(const BoardSlot &slot);
    // Whether the slot holds a waiting receive (written before it is posted).
    static bool waits(const BoardSlot &slot);
    // A waiting receive's deadline (steady clock), kept beside the slot;
    // the time point zero: it waits for ever.
    void setWaitsUntil(const BoardSlot &slot, Clock::time_point until);
    Clock::time_point waitsUntil(const BoardSlot &slot) const;
    // The store's log as it was right after the commit that answered a
    // waiting receive that took the last entry (wal_mark.h), kept beside
    // its slot: its next receive need not look while the log is so still.
    void setAfter(const BoardSlot &slot, const sqlite::WalMark &mark);
    // The slot's order of posting.
    static uint64_t postedAt(const BoardSlot &slot);
    // How many slots hold waiting receives (posted, or being done).
    int waiting() const;
    sqlite::WalMark after(const BoardSlot &slot) const;

    // The poster's side.
    // A free slot, now Claimed by this process; null when all are in use.
    BoardSlot *claim();
    // Claimed -> Posted; returns the ring's value to wait on.
    uint32_t post(BoardSlot &slot);
    // Sleeps while the ring still reads `seen`, until `until` at the latest.
    static void waitRing(BoardSlot &slot, uint32_t seen, Clock::time_point until);
    static uint32_t ringOf(const BoardSlot &slot);
    // Posted -> Claimed: false when a lock holder has taken it already.
    static bool withdraw(BoardSlot &slot);
    // Taken -> Abandoned: false when its batch is being committed (Sealed)
    // or done. An abandoned slot is the holder's to free.
    static bool abandon(BoardSlot &slot);
    // Sealed -> GivenUp: false when it is no longer Sealed. A slot given up
    // is the holder's to settle and free.
    static bool giveUp(BoardSlot &slot);
    // Back to Free, once the poster is done with it.
    static void release(BoardSlot &slot);

    // The lock holder's side (only while it holds the write lock).
    // Posted -> Taken for batch; false when its poster has withdrawn it.
    static bool take(BoardSlot &slot, uint64_t batch);
    // Taken -> Sealed, before the commit: false when it was abandoned.
    static bool seal(BoardSlot &slot);
    // Sealed -> Taken, when the batch is undone: false when its poster gave
    // it up meanwhile.
    static bool unseal(BoardSlot &slot);
    // Taken or Sealed -> Posted: a dead holder's slot whose batch never
    // committed, or a waiting receive that found nothing (false when its
    // poster abandoned it meanwhile).
    static bool repost(BoardSlot &slot);
    // Taken or Sealed -> Done; ring() then wakes the poster (best after the
    // write lock is let go: the ring of a slot its poster has reused since
    // only wakes it to look again). An abandoned slot is freed instead
    // (false).
    static bool finish(BoardSlot &slot);
    static void ring(BoardSlot &slot);
    // Marks the slots (bit()s, Done) as due to have their posters woken;
    // returns those that were due before.
    uint64_t due(uint64_t slots);
    uint64_t bit(const BoardSlot &slot) const;
    // This poster's own slot is no longer due (it saw its answer itself).
    void notDue(const BoardSlot &slot);
    // Wakes at most `most` posters of due slots, each only once.
    void wakeDue(int most);
    // How many requests were ever posted on the board (changes with each).
    uint64_t postings() const;
    // A batch number never used before for this store (never 0).
    uint64_t nextBatch();
    // The id of the entry that the slot's receive took in its batch, kept
    // until the slot is settled, for putting the entry back.
    void setTakenId(const BoardSlot &slot, int64_t id);
    int64_t takenId(const BoardSlot &slot) const;

    // Whether a state read from the board is one of SlotState's.
    static bool known(SlotState state);
    // A slot found in no valid state (what: how), made Free again. The
    // first of a process (per board) is reported on standard error.
    void rebuild(BoardSlot &slot, const char *what);
    // After the write lock is let go: wakes the oldest poster still waiting
    // (not a waiting receive's), so that it takes the lock and does what is
    // posted.
    void wakeNext();

    // Whether the process lives (a slot of a dead one is nobody's).
    static bool alive(int32_t pid);

  private:
    Board(BoardShared *shared, std::string path) : shared_(shared), path_(std::move(path)) {}
    BoardShared *shared_;
    std::string path_;
    std::atomic<bool> reported_{false};
};

} // namespace zovdq
