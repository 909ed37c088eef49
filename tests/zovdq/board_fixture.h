// board_fixture.h: a store's lock file and request board opened beside the
// library, for the tests that play a holder or watch the board's slots.
#pragma once

#include "tests/zovdq/home.h"
#include "zovdq/sqlite/board.h"
#include "zovdq/sqlite/lock_file.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class BoardFixture : public ZovdqTest {
  protected:
    // Opens the lock file and the board of the file of SYSA's store that
    // holds queue Q, which its create has made.
    void openBoard() {
        zovdq::Status st;
        lock = zovdq::StoreLock::open(queuePath() + "-lock", st);
        board = zovdq::Board::open(queuePath() + "-board", st);
        ASSERT_TRUE(lock && board) << st.message;
    }
    // Receives every entry left on Q, in order.
    std::vector<std::string> drain() const {
        std::vector<std::string> all;
        for (std::string entry; receive("Q", entry) == 0;)
            all.push_back(entry);
        return all;
    }
    bool allFree() const {
        for (int i = 0; i < zovdq::Board::kSlots; ++i)
            if (zovdq::Board::state(board->slot(i)) != zovdq::SlotState::Free)
                return false;
        return true;
    }
    // The slot of the nth request posted (posted in turn, into slots in turn).
    zovdq::BoardSlot &posted(int n) {
        auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            int count = 0;
            for (int i = 0; i < zovdq::Board::kSlots; ++i)
                if (zovdq::Board::state(board->slot(i)) == zovdq::SlotState::Posted && ++count == n)
                    return board->slot(i);
            if (std::chrono::steady_clock::now() > guard) {
                ADD_FAILURE() << "no request " << n << " was posted";
                return board->slot(0);
            }
            std::this_thread::yield();
        }
    }

    std::unique_ptr<zovdq::StoreLock> lock;
    std::unique_ptr<zovdq::Board> board;
};
