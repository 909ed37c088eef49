// conversation_test.cpp: the DDE menu against a server window in the same
// process: what each command sends, how each answer is shown, and what is
// released afterwards.
#include "tests/dde/dde_fixture.h"

#include "dde/query_struct.h"
#include "resources/ids.h"
#include "state/request_state.h"

#include <cstring>

using Texts = std::vector<std::string>;

namespace {

auto Item(const char *item, const char *format = "1") {
    return [item, format](HWND d) {
        SetDlgItemText(d, IDC_DDE_ITEM, item);
        SetDlgItemText(d, IDC_DDE_FORMAT, format);
    };
}

auto Query(const char *item) {
    return [item](HWND d) {
        SetDlgItemText(d, IDC_DDE_ITEM, item);
        CheckDlgButton(d, IDC_DDE_QUERY, BST_CHECKED);
    };
}

// Takes an explicit length because the compared blocks contain NUL bytes, at which a plain C
// string would end.
std::string Bytes(const char *p, size_t n) {
    return std::string(p, n);
}

} // namespace

TEST_F(DdeTest, InitiateIsAnsweredInsideTheCommandAndLeavesNoAtom) {
    RunProgram([] {
        TestServer server;
        // Lower case on purpose: global atoms compare without regard to case, so this name still
        // reaches the server, and the upper-case lookups below would find it if it were left
        // behind.
        Initiate("testsrv", "SYSA");
        // The answer's box came before the menu command returned.
        EXPECT_EQ(Boxes(), Texts{"DDE_INITIATE was successful"});
        EXPECT_EQ(hWndServer, server.hwnd());
        EXPECT_EQ(fDoingInit, 0);
        // Has to be an ASSERT, because the next line indexes the first element.
        ASSERT_EQ(server.Of(WM_DDE_INITIATE).size(), 1u);
        EXPECT_EQ(server.Of(WM_DDE_INITIATE)[0].from, hWnd1);
        EXPECT_EQ(DQ_RC, 0);
        // The program's atoms and the server's answer atoms are all released.
        EXPECT_EQ(GlobalFindAtom("TESTSRV"), 0);
        EXPECT_EQ(GlobalFindAtom("SYSA"), 0);
    });
}

TEST_F(DdeTest, InitiateThatNoServerAnswersShowsNothingAndStaysOutstanding) {
    RunProgram([] {
        TestServer server("OTHER");
        Initiate("NOSUCH", "SYSA");
        EXPECT_EQ(Boxes(), Texts{});
        EXPECT_EQ(fDoingInit, 1);
        // With no answer there is no server window to store, and the field holds 0xFFFF, the
        // broadcast handle.
        EXPECT_EQ(hWndServer, 0xFFFF);
        // Empty names are atom 0, "any", and every server answers that.
        Initiate("", "");
        EXPECT_EQ(Boxes(), Texts{"DDE_INITIATE was successful"});
        // The last initiate is the one with the empty names; its low word is the application atom,
        // 0 for "any".
        EXPECT_EQ(server.Of(WM_DDE_INITIATE).back().low, 0);
        EXPECT_EQ(hWndServer, server.hwnd());
    });
}

TEST_F(DdeTest, EveryCommandBeforeAnInitiateSendsNothingAndSaysSo) {
    RunProgram([] {
        TestServer server;
        const UINT rows[] = {IDM_DDE_EXECUTE,  IDM_DDE_POKE,        IDM_DDE_REQUEST,
                             IDM_DDE_ADVISE,   IDM_DDE_ACKNOWLEDGE, IDM_DDE_UNADVISE,
                             IDM_DDE_TERMINATE};
        for (UINT id : rows) {
            Command(id, [](HWND d) {
                SetDlgItemText(d, IDC_DDE_PATH, "Q1");
                SetDlgItemText(d, IDC_DDE_ITEM, "Q1");
                SetDlgItemText(d, IDC_DDE_COMMANDS, "[CLEAR(Q1)]");
            });
            EXPECT_EQ(Boxes(), Texts{"No DDE conversation has been started.\n"
                                     "Use Init... on the DDE menu first."})
                << id;
            EXPECT_EQ(DQ_RC, 0);
        }
        // The blocks that the dialogs built for the server are freed again.
        EXPECT_EQ(hDdeAdvise, 0);
        EXPECT_EQ(hCommands, 0);
        EXPECT_EQ(hData, 0);
        EXPECT_TRUE(server.received().empty());
        EXPECT_EQ(fStillLocked, 0);
        EXPECT_EQ(GlobalFindAtom("Q1"), 0);
    });
}

TEST_F(DdeTest, RequestedTextGoesToTheStartOfTheBufferAndItsBoxNamesTheItem) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        std::memset(Buf, 'x', buf_size);
        *lplRecLength = 77;
        Command(IDM_DDE_REQUEST, Item("Q1", "1"));
        ASSERT_EQ(server.Of(WM_DDE_REQUEST).size(), 1u);
        const Received r = server.Of(WM_DDE_REQUEST)[0];
        EXPECT_EQ(r.item, "Q1");
        EXPECT_EQ(r.low, CF_TEXT);
        EXPECT_EQ(r.from, hWnd1);
        EXPECT_EQ(Boxes(), Texts{"Data returned for item:\nQ1\nAn acknowledgement is NOT needed"});
        EXPECT_EQ(Bytes(Buf, 7), "HELLOxx");
        EXPECT_EQ(Buf[buf_size - 1], 'x');
        EXPECT_EQ(*lplRecLength, 77u);
        EXPECT_EQ(wType, 31); // the row's code: the answer's own is not kept there
        // fRelease was set: the block is freed; the item atom is released.
        EXPECT_EQ(GlobalSize(hDdeData), 0u);
        EXPECT_EQ(GlobalFindAtom("Q1"), 0);
        EXPECT_STREQ(szItem, "Q1");
    });
}

TEST_F(DdeTest, QueryAnswerShowsTheAttributesAndLeavesTheBuffer) {
    RunProgram([] {
        TestServer server;
        QUERYSTRUCT q;
        q.lMaxLength = -2; // shown unsigned
        q.nSequence = 1;
        q.nForce = 0;
        q.bSenderID = 1;
        std::strcpy(q.szText, "Orders of the day");
        q.nKeyLen = 12;
        char raw[QUERYSTRUCT_SIZE];
        Write_Query_Struct(q, raw);
        server.data = std::string(raw, sizeof raw - 1); // the server adds one NUL
        Initiate();
        Boxes();
        std::memset(Buf, 'x', buf_size);
        Command(IDM_DDE_REQUEST, Query("QRYDTAQ ORDERS"));
        EXPECT_EQ(Boxes(), Texts{"Query Item: \nQRYDTAQ ORDERS\nMaximum Length = 4294967294\n"
                                 "Sequence = 1\nForce = 0\nSendId = 1\nDescription = Orders of "
                                 "the day\nKey Length = 12"});
        EXPECT_EQ(Bytes(Buf, 4), "xxxx");
        EXPECT_EQ(fDoingQuery, 0);
        // The next answer is plain data again.
        Command(IDM_DDE_REQUEST, Item("Q1"));
        EXPECT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Buf[0], raw[0]);
    });
}

TEST_F(DdeTest, UncheckedQueryBoxLeavesAnOutstandingQuery) {
    RunProgram([] {
        TestServer server;
        server.answer = [](const Received &) {}; // keeps the requests unanswered
        Initiate();
        Boxes();
        Command(IDM_DDE_REQUEST, Query("QRYDTAQ A"));
        Command(IDM_DDE_REQUEST, Item("B"));
        EXPECT_EQ(fDoingQuery, 1);
        // Whatever data comes next is read as the query's answer.
        server.PostData("BDATA", std::string(64, '\0'), 0);
        Settle();
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(fDoingQuery, 0);
        // Data without fRelease stays the server's block; its atom is released.
        EXPECT_GT(GlobalSize(hDdeData), 0u);
        EXPECT_EQ(GlobalFlags(hDdeData) & GMEM_LOCKCOUNT, 0u);
        EXPECT_EQ(GlobalFindAtom("BDATA"), 0);
    });
}

TEST_F(DdeTest, AcknowledgementTextsAndTheStatusWordOfTheAcknowledgeRow) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        struct Case {
            WORD status;
            const char *text;
            WORD sent; // the status the Acknowledge row then sends
        };
        const Case cases[] = {
            {0x8000, "DDE command was successful", 0x8000},
            {0x0005, "DDE command failed\nReturn Code = 5", 0x8000},
            {0x4003, "DDE command failed\nReturn Code = 3", 0xC000}, // busy
            {0x3F00 | 0xFF, "DDE command failed\nReturn Code = 255", 0xBF00},
        };
        for (const Case &c : cases) {
            server.status = c.status;
            Command(IDM_DDE_UNADVISE,
                    [](HWND d) { SetDlgItemText(d, IDC_DDE_PATH, "Q1"); }); // Unadvise
            EXPECT_EQ(Boxes(), Texts{c.text}) << c.status;
            EXPECT_EQ(wType, 28);
            EXPECT_EQ(wStatus, c.status);
            Command(IDM_DDE_ACKNOWLEDGE,
                    [](HWND d) { SetDlgItemText(d, IDC_DDE_ITEM, "Q1"); }); // Acknowledge
            const Received ack = server.Of(WM_DDE_ACK).back();
            EXPECT_EQ(ack.low, c.sent) << c.status;
            EXPECT_EQ(ack.item, "Q1");
            EXPECT_EQ(wStatus, c.sent);
            EXPECT_EQ(Boxes(), Texts{});
        }
        EXPECT_EQ(GlobalFindAtom("Q1"), 0);
    });
}

TEST_F(DdeTest, AdviseWithAnAcknowledgementRequestedAndTheDataItBrings) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        Command(IDM_DDE_ADVISE, [](HWND d) {
            SetDlgItemText(d, IDC_DDE_PATH, "ORDERS");
            CheckDlgButton(d, IDC_DDE_ACK_REQUESTED, BST_CHECKED);
            SetDlgItemText(d, IDC_DDE_FORMAT, "1");
        });
        ASSERT_EQ(server.Of(WM_DDE_ADVISE).size(), 1u);
        const Received r = server.Of(WM_DDE_ADVISE)[0];
        EXPECT_EQ(r.item, "ORDERS");
        EXPECT_EQ(r.block, Bytes("\x00\x80\x01\x00", 4));
        EXPECT_EQ(r.blockFlags, (UINT)GMEM_DDESHARE); // unlocked
        EXPECT_EQ(Boxes(), Texts{"DDE command was successful"});
        server.PostData("ORDERS", std::string("A1\0", 3), 0x8000);
        Settle();
        EXPECT_EQ(Boxes(),
                  Texts{"Data returned for item:\nORDERS\nAn acknowledgement is requested"});
        // The program does not acknowledge by itself.
        EXPECT_TRUE(server.Of(WM_DDE_ACK).empty());
        Command(IDM_DDE_ACKNOWLEDGE, [](HWND d) { SetDlgItemText(d, IDC_DDE_ITEM, "ORDERS"); });
        ASSERT_EQ(server.Of(WM_DDE_ACK).size(), 1u);
        EXPECT_EQ(server.Of(WM_DDE_ACK)[0].item, "ORDERS");
    });
}

TEST_F(DdeTest, RefusedAdviseAndPokeBlocksStayWithTheProgramAndAreFreed) {
    RunProgram([] {
        TestServer server;
        server.status = 0x0002;
        Initiate();
        Boxes();
        Command(IDM_DDE_ADVISE, [](HWND d) { SetDlgItemText(d, IDC_DDE_PATH, "Q1"); });
        EXPECT_EQ(Boxes(), Texts{"DDE command failed\nReturn Code = 2"});
        EXPECT_EQ(GlobalSize(hDdeAdvise), 0u);
        Command(IDM_DDE_POKE, [](HWND d) {
            SetDlgItemText(d, IDC_DDE_PATH, "Q1");
            SetDlgItemText(d, IDC_DDE_ITEM, "data");
            CheckDlgButton(d, IDC_DDE_RELEASE, BST_CHECKED);
        });
        Boxes();
        EXPECT_EQ(GlobalSize(hData), 0u);
        // Accepted without fRelease: the poke block is still the program's.
        server.status = 0x8000;
        Command(IDM_DDE_POKE, [](HWND d) {
            SetDlgItemText(d, IDC_DDE_PATH, "Q1");
            SetDlgItemText(d, IDC_DDE_ITEM, "data");
        });
        EXPECT_EQ(Boxes(), Texts{"DDE command was successful"});
        EXPECT_EQ(GlobalSize(hData), 0u);
        EXPECT_EQ(GlobalFindAtom("Q1"), 0);
    });
}

TEST_F(DdeTest, PokeBlockAndLeaveLockedUntilTheNextAcknowledgement) {
    RunProgram([] {
        TestServer server;
        server.answer = [](const Received &) {}; // answers later
        Initiate();
        Boxes();
        Command(IDM_DDE_POKE, [](HWND d) {
            SetDlgItemText(d, IDC_DDE_PATH, "Q1");
            SetDlgItemText(d, IDC_DDE_ITEM, "HELLO");
            SetDlgItemText(d, IDC_DDE_FORMAT, "1");
            CheckDlgButton(d, IDC_DDE_RELEASE, BST_CHECKED);
            CheckDlgButton(d, IDC_DDE_LEAVE_LOCKED, BST_CHECKED);
        });
        ASSERT_EQ(server.Of(WM_DDE_POKE).size(), 1u);
        const Received r = server.Of(WM_DDE_POKE)[0];
        EXPECT_EQ(r.item, "Q1");
        EXPECT_EQ(r.block, Bytes("\x00\x20\x01\x00HELLO\0", 10));
        EXPECT_EQ(r.blockFlags, (UINT)(GMEM_DDESHARE | GMEM_DISCARDABLE | 1));
        EXPECT_EQ(fStillLocked, 1);
        EXPECT_EQ(fRelease, 1);
        EXPECT_STREQ(szData, "HELLO");
        const HGLOBAL poked = hData;
        // Any acknowledgement unlocks it, here one for another item.
        server.PostAck(0x0001, "OTHER");
        Settle();
        EXPECT_EQ(Boxes(), Texts{"DDE command failed\nReturn Code = 1"});
        EXPECT_EQ(fStillLocked, 0);
        EXPECT_EQ(GlobalFlags(poked) & GMEM_LOCKCOUNT, 0u);
        EXPECT_EQ(GlobalFindAtom("OTHER"), 0);
    });
}

TEST_F(DdeTest, ExecuteBlockHoldsTheCommandAndComesBackToBeFreed) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        const std::string longest(1023, 'c');
        Command(IDM_DDE_EXECUTE, [&longest](HWND d) {
            SetDlgItemText(d, IDC_DDE_COMMANDS, (longest + "dd").c_str());
        });
        ASSERT_EQ(server.Of(WM_DDE_EXECUTE).size(), 1u);
        const Received r = server.Of(WM_DDE_EXECUTE)[0];
        EXPECT_EQ(r.low, 0);
        ASSERT_EQ(r.block.size(), 1024u);
        EXPECT_EQ(r.block.substr(0, 1023), longest);
        EXPECT_EQ(r.block[1023], '\0');
        EXPECT_EQ(r.blockFlags, (UINT)GMEM_DDESHARE);
        EXPECT_EQ(std::strlen(Cmd_Str), 1023u);
        EXPECT_EQ(Boxes(), Texts{"DDE command was successful"});
        EXPECT_EQ(GlobalSize(r.high), 0u); // freed once it came back
    });
}

TEST_F(DdeTest, TerminateShowsNothingUntilTheServersTerminate) {
    RunProgram([] {
        TestServer server;
        server.answer = [](const Received &) {};
        Initiate();
        Boxes();
        Command(IDM_DDE_TERMINATE);
        EXPECT_EQ(Boxes(), Texts{});
        EXPECT_EQ(wType, 33);
        ASSERT_EQ(server.Of(WM_DDE_TERMINATE).size(), 1u);
        server.PostTerminate();
        Settle();
        EXPECT_EQ(Boxes(), Texts{"DDE Server terminated"});
        // It answered the program's own terminate: no second one goes out,
        // and the conversation's state stays.
        EXPECT_EQ(server.Of(WM_DDE_TERMINATE).size(), 1u);
        EXPECT_EQ(hWndServer, server.hwnd());
        // A terminate that the server starts is answered with one.
        server.PostTerminate();
        Settle();
        EXPECT_EQ(Boxes(), Texts{"DDE Server terminated"});
        EXPECT_EQ(server.Of(WM_DDE_TERMINATE).size(), 2u);
    });
}

TEST_F(DdeTest, NullWindowHandleIsTheSenderOfEveryMessage) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        Send_Null_Win = 1;
        server.answer = [](const Received &) {};
        Command(IDM_DDE_REQUEST, Item("Q1"));
        Command(IDM_DDE_TERMINATE);
        for (const Received &r : server.received()) {
            if (r.msg != WM_DDE_INITIATE) {
                EXPECT_EQ(r.from, 0) << r.msg;
            }
        }
        EXPECT_EQ(server.received().size(), 3u);
    });
}

TEST_F(DdeTest, TwoServersAnswerOneInitiateAndTheLastBecomesTheServer) {
    RunProgram([] {
        TestServer first;
        TestServer second;
        Initiate();
        // Only the first answer is the initiate's; the second is shown as
        // an acknowledgement, and its sender is the server from now on.
        EXPECT_EQ(Boxes(), (Texts{"DDE_INITIATE was successful", "DDE command was successful"}));
        EXPECT_EQ(hWndServer, second.hwnd());
        Command(IDM_DDE_REQUEST, Item("Q1"));
        EXPECT_TRUE(first.Of(WM_DDE_REQUEST).empty());
        EXPECT_EQ(second.Of(WM_DDE_REQUEST).size(), 1u);
    });
}

TEST_F(DdeTest, AnotherWindowCannotAnswerForTheServerOrTakeItsPlace) {
    RunProgram([] {
        TestServer server;
        TestServer stranger("OTHER");
        Initiate();
        Boxes();
        // The initiate named another application, so this window never joined the conversation and
        // has to be told where to post.
        stranger.client = hWnd1;
        std::memset(Buf, 'x', buf_size);
        stranger.PostData("S", "STRANGER", 0); // not even with fRelease
        // Handles are given out in sequence, so the one just before the probe's is the block that
        // PostData allocated. The probe must follow that call directly.
        const HGLOBAL strangers = HGLOBAL(Probe_Handle() - 1);
        stranger.PostAck(0x8000, "S");
        stranger.PostTerminate();
        Settle();
        EXPECT_EQ(Boxes(), Texts{});
        EXPECT_EQ(hWndServer, server.hwnd());
        EXPECT_EQ(Buf[0], 'x');
        // Its atoms and its block are released all the same.
        EXPECT_EQ(GlobalFindAtom("S"), 0);
        EXPECT_EQ(GlobalSize(strangers), 0u);
        // A terminate from a window outside the conversation gets no reply, unlike one that the
        // server starts.
        EXPECT_TRUE(stranger.Of(WM_DDE_TERMINATE).empty());
    });
}

TEST_F(DdeTest, AQueryRequestThatIsNotSentLeavesTheQueryFlag) {
    RunProgram([] {
        TestServer server;
        // Before any initiate, and with an item that cannot be an atom.
        Command(IDM_DDE_REQUEST, Query("QRYDTAQ Q3"));
        EXPECT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(fDoingQuery, 0);
        Initiate();
        Boxes();
        Command(IDM_DDE_REQUEST, Query(""));
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(fDoingQuery, 0);
        EXPECT_TRUE(server.Of(WM_DDE_REQUEST).empty());
        // So the next plain request's data is data, not a query's answer.
        std::memset(Buf, 'x', buf_size);
        Command(IDM_DDE_REQUEST, Item("Q3"));
        EXPECT_EQ(Boxes(), Texts{"Data returned for item:\nQ3\nAn acknowledgement is NOT needed"});
        EXPECT_EQ(Bytes(Buf, 6), "HELLOx");
    });
}

TEST_F(DdeTest, UnadviseOfAnEmptyItemIsAtomZeroForEveryItem) {
    RunProgram([] {
        TestServer server;
        Initiate();
        Boxes();
        Command(IDM_DDE_UNADVISE, [](HWND d) { SetDlgItemText(d, IDC_DDE_FORMAT, "1"); });
        ASSERT_EQ(server.Of(WM_DDE_UNADVISE).size(), 1u);
        EXPECT_EQ(server.Of(WM_DDE_UNADVISE)[0].high, 0);
        EXPECT_EQ(server.Of(WM_DDE_UNADVISE)[0].low, CF_TEXT);
        EXPECT_EQ(Boxes(), Texts{"DDE command was successful"});
        EXPECT_EQ(aItem, 0);
    });
}
