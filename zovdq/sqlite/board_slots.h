// board_slots.h: a request and its answer in a slot of the request board
// (board.h), written and read field by field. What is read from a
// slot is checked first: another process may have left anything there.
#pragma once

#include "zovdq/sqlite/group_commit.h"

namespace zovdq::sqlite {

// The request of a job, into its slot (boardable said it fits).
void writeRequest(const Job &job, BoardSlot &slot);
// The request a slot holds, as a job of a batch: false when it is not one
// that a poster could have written (what then says how).
bool readRequest(BoardSlot &slot, Job &job, const char *&what);
// Whether a receive's entry fits the answer fields of a slot.
bool fitsSlot(const Taken &taken);
// A job's answer, into its slot, before the batch commits. An entry that
// does not fit is not written: the answer then says redo (doJob keeps such
// entries on their queue).
void writeAnswer(const Job &job, BoardSlot &slot);
// The answer in a slot: false when it is not one that a holder could have
// written.
bool readAnswer(const BoardSlot &slot, Job &job, const char *&what);

} // namespace zovdq::sqlite
