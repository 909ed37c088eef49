// waiting.cpp: a waiting receive posted on the request board while it
// sleeps on its queue's wake file, so that the holder of a send to that
// queue takes the entry for it in the send's own transaction (board.h), and
// the woken receive has its entry without a transaction of its own.
#include "zovdq/sqlite/board_slots.h"
#include "zovdq/sqlite/group_commit.h"

#include <algorithm>

namespace zovdq::sqlite {

namespace {

BoardWait waited(FileWatch::Woke woke) {
    switch (woke) {
    case FileWatch::Woke::Stopped: return BoardWait::Stopped;
    case FileWatch::Woke::TimedOut: return BoardWait::TimedOut;
    default: return BoardWait::Changed;
    }
}

} // namespace

BoardWait GroupCommit::waitPosted(Job &job, FileWatch &files, Clock::time_point deadline,
                                  bool forever, const StopSignal &stop) {
    job.waits = true;
    BoardSlot *slot = boardable(job) && files.watching() && board_->waiting() < Board::kMostWaiting
                          ? board_->claim()
                          : nullptr;
    if (!slot)
        return waited(files.wait(deadline, forever, stop));
    writeRequest(job, *slot);
    board_->setWaitsUntil(*slot, forever ? Clock::time_point{} : deadline);
    board_->post(*slot);
    // A send committed between the look that found the queue empty and the
    // post read the watched file after its commit: the wait returns at once,
    // and the receive looks itself.
    BoardWait woke = waited(files.wait(deadline, forever, stop));
    const int32_t self = Board::poster(*slot);
    for (;;) {
        const uint32_t seen = Board::ringOf(*slot);
        const SlotState now = Board::state(*slot);
        if (Board::poster(*slot) != self || now == SlotState::Free || now == SlotState::Claimed)
            return woke; // made free by another process: the receive looks itself
        if (!Board::known(now) || now == SlotState::Abandoned || now == SlotState::GivenUp) {
            board_->rebuild(*slot, "a state that its poster did not leave it in");
            return woke;
        }
        if (now == SlotState::Done) {
            if (!takeAnswer(*slot, job, "receive", "an entry may have been taken"))
                return BoardWait::Answered;
            job.after = job.last ? board_->after(*slot) : WalMark{};
            Board::release(*slot);
            // A holder of a library that knows no waiting receives answers
            // one that finds nothing at once: it waits on by itself.
            if (job.redo || job.st.rc == ZOVDQ_RC_NO_ENTRY)
                return woke;
            return BoardWait::Answered;
        }
        if (now == SlotState::Posted) {
            if (Board::withdraw(*slot)) {
                Board::release(*slot);
                return woke;
            }
            continue; // taken meanwhile
        }
        // Taken or Sealed: a holder is doing it now.
        if (woke != BoardWait::Changed) {
            // At its deadline, or stopped: given up as any request past its
            // limit (an entry that the holder's commit takes goes back).
            if (now == SlotState::Taken ? Board::abandon(*slot) : Board::giveUp(*slot))
                return woke;
            continue; // answered meanwhile
        }
        const Clock::time_point lookAgain = Clock::now() + kLookAgain;
        Board::waitRing(*slot, seen, forever ? lookAgain : std::min(lookAgain, deadline));
        if (!forever && Clock::now() >= deadline) {
            woke = BoardWait::TimedOut;
        } else if (Clock::now() >= lookAgain && Board::ringOf(*slot) == seen &&
                   Board::state(*slot) == now) {
            // Not done within kLookAgain: its holder died or was stopped.
            // (This runs outside the conversation's lock, so it settles
            // nothing of the store's itself.) Given up as at a limit, the
            // slot is that holder's, or the next one's, to settle, and the
            // receive looks itself.
            if (now == SlotState::Taken ? Board::abandon(*slot) : Board::giveUp(*slot))
                return woke;
        }
    }
}

} // namespace zovdq::sqlite
