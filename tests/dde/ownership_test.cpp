// ownership_test.cpp: every block and atom that a DDE path makes has one
// owner, and is released once its owner is done with it: the program, the
// server window beside it (which follows the protocol's rules on who frees
// what) and the layer's tables hold nothing more after each path than before.
#include "tests/dde/dde_fixture.h"

#include "resources/ids.h"
#include "state/request_state.h"

#include <functional>
#include <string>

using Texts = std::vector<std::string>;

namespace {

Held Now() {
    return Held::Now();
}

auto Fields(const char *item, const char *data = "", const std::vector<int16_t> &checks = {}) {
    return [item, data, checks](HWND d) {
        for (int16_t id : {IDC_DDE_PATH, IDC_DDE_ITEM})
            SetDlgItemText(d, id, item);
        SetDlgItemText(d, IDC_DDE_COMMANDS, "[CLEAR(Q1)]");
        SetDlgItemText(d, IDC_DDE_FORMAT, "1");
        if (*data)
            SetDlgItemText(d, IDC_DDE_ITEM, data);
        for (int16_t id : checks)
            CheckDlgButton(d, id, BST_CHECKED);
    };
}

} // namespace

TEST_F(DdeTest, EveryCommandAndItsAnswerLeaveNoBlockOrAtomBehind) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        struct Case {
            const char *name;
            UINT row;
            std::function<void(HWND)> fill;
            WORD status; // the server's answer
        };
        const Case cases[] = {
            {"advise taken", IDM_DDE_ADVISE, Fields("Q1"), 0x8000},
            {"advise refused", IDM_DDE_ADVISE, Fields("Q1"), 0x0003},
            {"unadvise", IDM_DDE_UNADVISE, Fields("Q1"), 0x8000},
            {"execute taken", IDM_DDE_EXECUTE, Fields("Q1"), 0x8000},
            {"execute refused", IDM_DDE_EXECUTE, Fields("Q1"), 0x0004},
            {"request answered with data", IDM_DDE_REQUEST, Fields("Q1"), 0x8000},
            {"request refused", IDM_DDE_REQUEST, Fields("Q1"), 0x0005},
            {"poke taken", IDM_DDE_POKE, Fields("Q1", "D"), 0x8000},
            {"poke refused", IDM_DDE_POKE, Fields("Q1", "D"), 0x0006},
            {"poke released, taken", IDM_DDE_POKE, Fields("Q1", "D", {IDC_DDE_RELEASE}), 0x8000},
            {"poke released, refused", IDM_DDE_POKE, Fields("Q1", "D", {IDC_DDE_RELEASE}), 0x0006},
            {"poke left locked", IDM_DDE_POKE, Fields("Q1", "D", {512}), 0x8000},
            // The server's free is refused while the program keeps the
            // block locked: it stays the program's.
            {"poke released and left locked, taken", IDM_DDE_POKE,
             Fields("Q1", "D", {IDC_DDE_RELEASE, IDC_DDE_LEAVE_LOCKED}), 0x8000},
            {"poke released and left locked, refused", IDM_DDE_POKE,
             Fields("Q1", "D", {IDC_DDE_RELEASE, IDC_DDE_LEAVE_LOCKED}), 0x0006},
            {"acknowledge", IDM_DDE_ACKNOWLEDGE, Fields("Q1"), 0x8000},
        };
        for (const Case &c : cases) {
            const Held before = Now();
            server.status = c.status;
            Command(c.row, c.fill);
            Settle();
            EXPECT_EQ(Boxes().size(), c.row == IDM_DDE_ACKNOWLEDGE ? 0u : 1u) << c.name;
            EXPECT_EQ(fStillLocked, 0) << c.name;
            EXPECT_EQ(Now(), before) << c.name;
        }
    });
}

TEST_F(DdeTest, AnExecutesAnswerTakenForAnUnansweredInitiatesFreesTheCommandBlock) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        const Held before = Now();
        Initiate("NOSUCH", "SYSA"); // nobody answers: fDoingInit stays set
        EXPECT_EQ(fDoingInit, 1);
        Command(IDM_DDE_EXECUTE, Fields("Q1"));
        // Shown as the initiate's answer, but what it carries is the
        // execute's: the command block, given back.
        EXPECT_EQ(Boxes(), Texts{"DDE_INITIATE was successful"});
        EXPECT_EQ(fDoingInit, 0);
        EXPECT_EQ(GlobalSize(hCommands), 0u);
        EXPECT_EQ(Now(), before);
    });
}

TEST_F(DdeTest, AnIntegerAtomItemIsNotTakenForACommandBlockOfTheSameValue) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        const Held before = Now();
        std::vector<Received> held; // the server answers when the test says
        server.answer = [&held](const Received &r) { held.push_back(r); };
        Command(IDM_DDE_EXECUTE, Fields("Q1"));
        const HGLOBAL commands = hCommands;
        const std::string item = "#" + std::to_string(commands); // the integer atom of that value
        Command(IDM_DDE_REQUEST, Fields(item.c_str()));
        ASSERT_EQ(held.size(), 2u);
        EXPECT_EQ(held[1].high, commands);

        // The request is refused first: its item, not the block the server
        // still holds.
        server.PostAck(0x0001, item);
        Settle();
        EXPECT_EQ(Boxes(), Texts{"DDE command failed\nReturn Code = 1"});
        EXPECT_EQ(GlobalSize(commands), 1024u);
        // Then the execute's answer gives it back.
        PostMessage(hWnd1, WM_DDE_ACK, server.hwnd(), MAKELPARAM(0x8000, commands));
        Settle();
        EXPECT_EQ(Boxes(), Texts{"DDE command was successful"});
        EXPECT_EQ(GlobalSize(commands), 0u);
        EXPECT_EQ(Now(), before);
    });
}

TEST_F(DdeTest, TwoServersAnsweringOneInitiateLeaveNoAtomBehind) {
    RunProgram([] {
        TestServer first;
        TestServer second;
        const Held before = Now();
        Initiate();
        EXPECT_EQ(Boxes(), (Texts{"DDE_INITIATE was successful", "DDE command was successful"}));
        EXPECT_EQ(Now(), before);
    });
}

TEST_F(DdeTest, ManyUnansweredRequestsDoNotMakeAPokeBlockForgotten) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        const Held before = Now();
        server.answer = [](const Received &) {}; // nothing is answered for now
        Command(IDM_DDE_POKE, Fields("P", "D"));
        for (int i = 0; i < 40; ++i)
            Command(IDM_DDE_REQUEST, Fields("R"));
        server.PostAck(0x8000, "P");
        Settle();
        EXPECT_EQ(Boxes(), Texts{"DDE command was successful"});
        // The poke block stayed the program's and is freed with the answer
        // (the item atoms of the requests are the server's until it answers).
        EXPECT_EQ(Now().blocks, before.blocks);
    });
}

TEST_F(DdeTest, APokeLeftLockedThatALaterPokeReplacesIsFreedWithItsAnswer) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        const Held before = Now();
        std::vector<Received> held;
        server.answer = [&held](const Received &r) { held.push_back(r); };
        Command(IDM_DDE_POKE, Fields("P1", "D", {512}));
        const HGLOBAL first = hData;
        Command(IDM_DDE_POKE, Fields("P2", "D", {512}));
        ASSERT_EQ(held.size(), 2u);
        for (const Received &r : held)
            PostMessage(hWnd1, WM_DDE_ACK, server.hwnd(), MAKELPARAM(0x8000, r.high));
        Settle();
        EXPECT_EQ(Boxes(), (Texts{"DDE command was successful", "DDE command was successful"}));
        EXPECT_EQ(GlobalSize(first), 0u);
        EXPECT_EQ(Now(), before);
    });
}
