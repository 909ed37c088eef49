// server_test.cpp: the program and zovdq-dde in two processes on the test's
// session bus, the program driven through its DDE menu, the queues seen
// through the zovdq tool from a shell.
#include "resources/ids.h"
#include "tests/dde/dde_fixture.h"
#include "tests/support/dde_session.h"
#include "tests/support/shell_command.h"

#include "platform/user/window_table.h"
#include "state/request_state.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using Texts = std::vector<std::string>;

namespace {

// Runs a command line in a shell; its standard output, and its exit status
// in *status when given.
std::string Shell(const std::string &command, int *status = nullptr) {
    const ShellResult r = RunShell(command);
    if (status)
        *status = r.status;
    return r.out;
}

const std::string kZovdq = ZOVDQ_BINARY;

class ServerTest : public DdeTest {
  protected:
    void SetUp() override {
        DdeTest::SetUp(); // the private data directory, inherited by the server
        server =
            std::make_unique<ddetest::ReadyProcess>(std::vector<std::string>{ZOVDQ_DDE_BINARY});
        ASSERT_NE(server->hwnd(), 0) << "zovdq-dde did not start";
    }
    void TearDown() override {
        server.reset();
        DdeTest::TearDown();
    }

    // The message boxes shown since the last Boxes(), once there are `count`.
    static Texts Await_Boxes(size_t count) {
        ddetest::PumpUntil([count] {
            size_t boxes = 0;
            for (const win16test::ModalBox &b : win16test::ModalLog())
                boxes += b.isMessageBox ? 1 : 0;
            return boxes >= count;
        });
        return Boxes();
    }

    // The message boxes shown since the last Boxes(), up to and with the
    // first whose text starts with `start` or `orStart`.
    static Texts Await_Box_Starting(const std::string &start, const std::string &orStart = "") {
        ddetest::PumpUntil([&] {
            for (const win16test::ModalBox &b : win16test::ModalLog())
                if (b.isMessageBox && (b.text.rfind(start, 0) == 0 ||
                                       (!orStart.empty() && b.text.rfind(orStart, 0) == 0)))
                    return true;
            return false;
        });
        return Boxes();
    }

    static void Request(const char *item, bool query = false) {
        Command(IDM_DDE_REQUEST, [item, query](HWND d) {
            SetDlgItemText(d, IDC_DDE_ITEM, item);
            SetDlgItemText(d, IDC_DDE_FORMAT, "1");
            if (query)
                CheckDlgButton(d, IDC_DDE_QUERY, BST_CHECKED);
        });
    }

    static void Zovdq_Ok(const std::string &args) {
        int status = -1;
        Shell(kZovdq + " " + args + " 2>&1", &status);
        EXPECT_EQ(status, 0) << args;
    }

    std::unique_ptr<ddetest::ReadyProcess> server;
};

} // namespace

TEST_F(ServerTest, InitiateRequestAndQueryAgainstTheRealServer) {
    RunProgram([] {
        Initiate("ZOVDQ", "SYSA");
        EXPECT_EQ(Boxes(), Texts{"DDE_INITIATE was successful"});
        EXPECT_NE(hWndServer, 0xFFFF);
        Zovdq_Ok("create SYSA ORDERS --max 100 --sender --description 'Orders of the day'");
        Zovdq_Ok("send SYSA ORDERS --data HELLO");

        std::memset(Buf, 'x', buf_size);
        *lplRecLength = 77;
        Request("ORDERS");
        EXPECT_EQ(Await_Boxes(1),
                  Texts{"Data returned for item:\nORDERS\nAn acknowledgement is NOT needed"});
        EXPECT_EQ(std::string(Buf, 7), "HELLOxx");
        EXPECT_EQ(Buf[buf_size - 1], 'x');
        EXPECT_EQ(*lplRecLength, 77u);

        Request("QRYDTAQ ORDERS", true);
        EXPECT_EQ(Await_Boxes(1),
                  Texts{"Query Item: \nQRYDTAQ ORDERS\nMaximum Length = 100\nSequence = 0\n"
                        "Force = 0\nSendId = 1\nDescription = Orders of the day\nKey Length = 0"});
        EXPECT_EQ(std::string(Buf, 7), "HELLOxx");
        EXPECT_EQ(fDoingQuery, 0);

        // The queue is empty now: a negative acknowledgement with the
        // library's return code.
        Request("ORDERS");
        EXPECT_EQ(Await_Boxes(1), Texts{"DDE command failed\nReturn Code = 26"});
        EXPECT_EQ(GlobalFindAtom("ORDERS"), 0);
    });
}

TEST_F(ServerTest, AdviseWaitsForTheAcknowledgeRowAndABusyAnswerSetsItsBit) {
    RunProgram([] {
        Initiate("ZOVDQ", "SYSA");
        Boxes();
        Zovdq_Ok("create SYSA FEED --max 100");
        Command(IDM_DDE_ADVISE, [](HWND d) {
            SetDlgItemText(d, IDC_DDE_PATH, "FEED");
            CheckDlgButton(d, IDC_DDE_ACK_REQUESTED, BST_CHECKED);
            SetDlgItemText(d, IDC_DDE_FORMAT, "1");
        });
        EXPECT_EQ(Await_Boxes(1), Texts{"DDE command was successful"});

        Zovdq_Ok("send SYSA FEED --data ONE");
        Zovdq_Ok("send SYSA FEED --data TWO");
        EXPECT_EQ(Await_Boxes(1),
                  Texts{"Data returned for item:\nFEED\nAn acknowledgement is requested"});
        EXPECT_EQ(std::string(Buf, 4), "ONE ");

        // The link waits for the acknowledgement: a request meanwhile is
        // refused busy, and TWO has not come before that answer.
        Request("FEED");
        EXPECT_EQ(Await_Boxes(1), Texts{"DDE command failed\nReturn Code = 0"});
        EXPECT_EQ(wStatus & 0xC0FF, 0x4000);

        Command(IDM_DDE_ACKNOWLEDGE, [](HWND d) { SetDlgItemText(d, IDC_DDE_ITEM, "FEED"); });
        EXPECT_EQ(wStatus & 0xC0FF, 0xC000); // fAck, return code 0, fBusy kept
        EXPECT_EQ(Await_Boxes(1),
                  Texts{"Data returned for item:\nFEED\nAn acknowledgement is requested"});
        EXPECT_EQ(std::string(Buf, 4), "TWO ");

        Command(IDM_DDE_UNADVISE, [](HWND d) {
            SetDlgItemText(d, IDC_DDE_PATH, "FEED");
            SetDlgItemText(d, IDC_DDE_FORMAT, "1");
        });
        EXPECT_EQ(Await_Boxes(1), Texts{"DDE command was successful"});
    });
}

TEST_F(ServerTest, ExecuteCreatesAQueueAndPokeSendsToIt) {
    RunProgram([] {
        Initiate("ZOVDQ", "SYSA");
        Boxes();
        Command(IDM_DDE_EXECUTE, [](HWND d) {
            SetDlgItemText(d, IDC_DDE_COMMANDS, "[CREATE(POKEQ,50)][CLEAR(POKEQ)]");
        });
        const HGLOBAL commands = hCommands;
        EXPECT_EQ(Await_Boxes(1), Texts{"DDE command was successful"});
        EXPECT_EQ(GlobalSize(commands), 0u); // came back and was freed
        const std::string query = Shell(kZovdq + " query SYSA POKEQ");
        EXPECT_NE(query.find("Maximum Length = 50"), std::string::npos) << query;

        // "Leave locked": the block stays locked until the acknowledgement
        // has been shown.
        UINT lockWhileShown = 99;
        win16test::SetModalObserver([&lockWhileShown](const win16test::ModalBox &box) {
            if (box.isMessageBox) {
                lockWhileShown = GlobalFlags(hData) & GMEM_LOCKCOUNT;
                win16test::ClickButton(box.hwnd, IDOK);
                return;
            }
            SetDlgItemText(box.hwnd, IDC_DDE_PATH, "POKEQ");
            SetDlgItemText(box.hwnd, IDC_DDE_ITEM, "POKED DATA");
            SetDlgItemText(box.hwnd, IDC_DDE_FORMAT, "1");
            CheckDlgButton(box.hwnd, IDC_DDE_LEAVE_LOCKED, BST_CHECKED);
            win16test::ClickButton(box.hwnd, IDC_OK);
        });
        Choose(IDM_DDE_POKE);
        EXPECT_EQ(Await_Boxes(1), Texts{"DDE command was successful"});
        EXPECT_EQ(lockWhileShown, 1u);
        EXPECT_EQ(fStillLocked, 0);
        EXPECT_EQ(GlobalFlags(hData) & GMEM_LOCKCOUNT, 0u);
        EXPECT_EQ(Shell(kZovdq + " receive SYSA POKEQ"), "POKED DATA");

        // A command string the server cannot read.
        Command(IDM_DDE_EXECUTE,
                [](HWND d) { SetDlgItemText(d, IDC_DDE_COMMANDS, "[CREATE(POKEQ"); });
        EXPECT_EQ(Await_Boxes(1), Texts{"DDE command failed\nReturn Code = 200"});
    });
}

TEST_F(ServerTest, TerminateFromTheMenuShowsNothingUntilTheServerAnswers) {
    RunProgram([] {
        Initiate("ZOVDQ", "SYSA");
        Boxes();
        SendMessage(hWnd1, WM_COMMAND, IDM_DDE_TERMINATE, 0); // the Terminate row, run to its end
        EXPECT_EQ(Boxes(), Texts{});
        EXPECT_EQ(Await_Boxes(1), Texts{"DDE Server terminated"});
    });
}

TEST_F(ServerTest, AServerThatStopsTerminatesTheConversation) {
    RunProgram([this] {
        Initiate("ZOVDQ", "SYSA");
        Boxes();
        server->Signal(SIGTERM);
        EXPECT_EQ(server->Wait(), 0);
        EXPECT_EQ(Await_Boxes(1), Texts{"DDE Server terminated"});
        // The server is gone: once the bus has said so, a post to it fails
        // and says so (until then the post is handed to the bus).
        ASSERT_TRUE(ddetest::PumpUntil([] { return !win16test::IsRemoteWindow(hWndServer); }));
        Command(IDM_DDE_TERMINATE);
        EXPECT_EQ(Boxes(), Texts{"PostMessage failed: the DDE server's window cannot be "
                                 "reached.\nNothing has been sent."});
    });
}

TEST_F(ServerTest, CancelInEveryDialogSendsTheServerNothing) {
    RunProgram([] {
        Initiate("ZOVDQ", "SYSA");
        Boxes();
        Zovdq_Ok("create SYSA CANCELQ --max 100");
        Zovdq_Ok("send SYSA CANCELQ --data FIRST");
        Cancel_Every_Dialog();
        // Had a cancelled dialog sent anything, its answer would come first,
        // or its request would have taken the entry.
        Request("CANCELQ");
        EXPECT_EQ(Await_Boxes(1),
                  Texts{"Data returned for item:\nCANCELQ\nAn acknowledgement is NOT needed"});
        EXPECT_EQ(std::string(Buf, 5), "FIRST");
    });
}

TEST_F(ServerTest, AnExecuteStringOf1023CharactersReachesTheServerWhole) {
    RunProgram([] {
        Initiate("ZOVDQ", "SYSA");
        Boxes();
        // The last command ends at byte 1022; one character more is cut.
        const std::string first = "[CREATE(LONGA,10)]";
        const std::string last = "[CREATE(LONGB,5)]";
        const std::string whole =
            first + std::string(1023 - first.size() - last.size(), ' ') + last;
        ASSERT_EQ(whole.size(), 1023u);
        Command(IDM_DDE_EXECUTE,
                [&whole](HWND d) { SetDlgItemText(d, IDC_DDE_COMMANDS, whole.c_str()); });
        EXPECT_EQ(Await_Boxes(1), Texts{"DDE command was successful"});
        EXPECT_NE(Shell(kZovdq + " query SYSA LONGB").find("Maximum Length = 5"),
                  std::string::npos);

        const std::string over = " " + whole.substr(0, 1022) + "[CREATE(LONGC,5)]";
        Command(IDM_DDE_EXECUTE,
                [&over](HWND d) { SetDlgItemText(d, IDC_DDE_COMMANDS, over.c_str()); });
        EXPECT_EQ(Await_Boxes(1), Texts{"DDE command failed\nReturn Code = 200"});
    });
}

TEST_F(ServerTest, WhatAnotherPeerPutsOnTheBusCannotHarmOrTakeOverTheConversation) {
    RunProgram([] {
        Initiate("ZOVDQ", "SYSA");
        Boxes();
        const HWND server = hWndServer;
        // This process itself plays the other peer, straight onto the bus.
        const QString self = QString("org.tarnel.Dde.P%1").arg(getpid());
        const HWND peer = 0x4321; // a window of the peer's own numbering
        auto post = [&](HWND to, UINT msg, uchar lowKind, ushort lowValue, uint size,
                        const QByteArray &bytes, const QByteArray &item) {
            QVariantList args = ddetest::PostHead(to, peer, msg);
            ddetest::AddHalf(args, lowKind, lowValue, GMEM_MOVEABLE, size, bytes);
            ddetest::AddHalf(args, 1, 0, 0, (uint)item.size(), item);
            ASSERT_TRUE(ddetest::RawPost(self, args));
        };
        std::memset(Buf, 'x', buf_size);
        // Data without a NUL, a block that claims 2^31 bytes, an item name of
        // 10,000 characters, a window that is not there, a terminate: none
        // of it from the server's window.
        post(hWnd1, WM_DDE_DATA, 2, 1, 6, QByteArray("\0\x20\1\0AB", 6), "NONUL");
        post(hWnd1, WM_DDE_DATA, 2, 1, 0x80000000u, QByteArray("\0\x20\1\0CD", 7), "HUGE");
        post(hWnd1, WM_DDE_ACK, 0, 0x8000, 0, {}, QByteArray(10000, 'n'));
        post(0x7777, WM_DDE_ACK, 0, 0x8000, 0, {}, "NOWHERE");
        post(hWnd1, WM_DDE_TERMINATE, 0, 0, 0, {}, {});
        // A flood, more than the queue takes from peers.
        for (int i = 0; i < 12000; ++i)
            post(hWnd1, WM_DDE_DATA, 2, 1, 6, QByteArray("\0\x20\1\0FL", 6), "FLOOD");
        Settle();
        EXPECT_EQ(Boxes(), Texts{});
        EXPECT_EQ(hWndServer, server);
        EXPECT_EQ(std::string(Buf, 3), "xxx");

        // The conversation with the real server goes on.
        Zovdq_Ok("create SYSA AFTER --max 10");
        Zovdq_Ok("send SYSA AFTER --data OK");
        Request("AFTER");
        EXPECT_EQ(Await_Boxes(1),
                  Texts{"Data returned for item:\nAFTER\nAn acknowledgement is NOT needed"});
        EXPECT_EQ(std::string(Buf, 3), "OKx");
    });
}

TEST_F(ServerTest, DataSentFromAShellWhileThePokeDialogIsOpenLeavesItThePoke) {
    RunProgram([] {
        Initiate("ZOVDQ", "SYSA");
        Boxes();
        Zovdq_Ok("create SYSA Q1 --max 100");
        Zovdq_Ok("create SYSA Q2 --max 100");
        Command(IDM_DDE_ADVISE, [](HWND d) { // no acknowledgement requested
            SetDlgItemText(d, IDC_DDE_PATH, "Q1");
            SetDlgItemText(d, IDC_DDE_FORMAT, "1");
        });
        EXPECT_EQ(Await_Boxes(1), Texts{"DDE command was successful"});

        win16test::SetModalObserver([](const win16test::ModalBox &box) {
            if (box.isMessageBox) {
                win16test::ClickButton(box.hwnd, IDOK);
                return;
            }
            SetDlgItemText(box.hwnd, IDC_DDE_PATH, "Q2");
            SetDlgItemText(box.hwnd, IDC_DDE_ITEM, "POKEDATA");
            SetDlgItemText(box.hwnd, IDC_DDE_FORMAT, "1");
            // The entry reaches the program as data while the dialog is open.
            Zovdq_Ok("send SYSA Q1 --data THIRD");
            EXPECT_TRUE(ddetest::PumpUntil([] { return win16test::ModalLog().size() >= 2; }));
            EXPECT_EQ(wType, 32);
            win16test::ClickButton(box.hwnd, IDC_OK);
        });
        Choose(IDM_DDE_POKE);
        Request("Q2");
        // The poke went out, and Q2 holds its entry.
        EXPECT_EQ(Await_Box_Starting("Data returned for item:\nQ2", "DDE command failed"),
                  (Texts{"Data returned for item:\nQ1\nAn acknowledgement is NOT needed",
                         "DDE command was successful",
                         "Data returned for item:\nQ2\nAn acknowledgement is NOT needed"}));
        EXPECT_EQ(std::string(Buf, 8), "POKEDATA");
    });
}

TEST_F(ServerTest, TwoTerminatesToABusyServerEndWithItsAnswers) {
    RunProgram([this] {
        Initiate("ZOVDQ", "SYSA");
        Boxes();
        server->Signal(SIGSTOP); // busy, as with a slow execute
        Command(IDM_DDE_TERMINATE);
        Command(IDM_DDE_TERMINATE);
        EXPECT_EQ(Boxes(), Texts{});
        server->Signal(SIGCONT);
        // The server refuses a request outside a conversation, and answers
        // in order: once a refusal has come, so have its answers to all
        // that the program posted before the request. Two rounds: the
        // second comes after anything the program answered in the first.
        size_t terminated = 0;
        for (int round = 0; round < 2; ++round) {
            Request("Q");
            for (const std::string &text : Await_Box_Starting("DDE command failed"))
                terminated += text == "DDE Server terminated" ? 1 : 0;
        }
        // One answer for each terminate of a conversation the server had,
        // or for each terminate: never more.
        EXPECT_GE(terminated, 1u);
        EXPECT_LE(terminated, 2u);
    });
}

TEST_F(ServerTest, BlocksHandedToTheServerHaveOneOwnerWhateverItAnswers) {
    RunProgram([this] {
        Initiate("ZOVDQ", "SYSA");
        Boxes();
        Zovdq_Ok("create SYSA PQ --max 100");
        const Held before = Held::Now();

        // Each kind of poke, taken. A block the post passes on is the
        // server's copy from then on; one left locked cannot be passed on,
        // so it stays the program's, and so does one without fRelease: the
        // program frees those after the answer.
        const std::vector<int16_t> kinds[] = {
            {}, {IDC_DDE_RELEASE}, {IDC_DDE_LEAVE_LOCKED}, {IDC_DDE_RELEASE, IDC_DDE_LEAVE_LOCKED}};
        for (const std::vector<int16_t> &checks : kinds) {
            Command(IDM_DDE_POKE, [&checks](HWND d) {
                SetDlgItemText(d, IDC_DDE_PATH, "PQ");
                SetDlgItemText(d, IDC_DDE_ITEM, "DATA");
                SetDlgItemText(d, IDC_DDE_FORMAT, "1");
                for (int16_t id : checks)
                    CheckDlgButton(d, id, BST_CHECKED);
            });
            EXPECT_EQ(Await_Boxes(1), Texts{"DDE command was successful"});
            EXPECT_EQ(Held::Now(), before) << checks.size() << " boxes checked";
            EXPECT_EQ(Shell(kZovdq + " receive SYSA PQ"), "DATA");
        }

        // A refused advise: its options block went to the server with the
        // post. The refusal frees nothing of the program's, not even a block
        // that has the old handle by then.
        server->Signal(SIGSTOP);
        Command(IDM_DDE_ADVISE, [](HWND d) { SetDlgItemText(d, IDC_DDE_PATH, "NOSUCHQ"); });
        const HGLOBAL advise = hDdeAdvise;
        ASSERT_EQ(GlobalSize(advise), 0u);
        std::vector<HGLOBAL> taken;
        while (taken.empty() || (taken.back() != advise && taken.back() != 0))
            taken.push_back(GlobalAlloc(GMEM_MOVEABLE, 1));
        ASSERT_EQ(taken.back(), advise);
        for (size_t i = 0; i + 1 < taken.size(); ++i)
            GlobalFree(taken[i]);
        server->Signal(SIGCONT);
        EXPECT_EQ(Await_Boxes(1).at(0).rfind("DDE command failed", 0), 0u);
        EXPECT_EQ(GlobalSize(advise), 1u);
        GlobalFree(advise);
        EXPECT_EQ(Held::Now(), before);
    });
}

TEST_F(ServerTest, DataWithoutReleaseFromAServerInAnotherProcessIsTheProgramsCopy) {
    RunProgram([] {
        Initiate("ZOVDQ", "SYSA");
        Boxes();
        // This process plays a server in another process, straight onto
        // the bus: the program's server is that peer's window.
        QDBusConnection bus(QStringLiteral("tarnel_dde"));
        const HWND peer = 0x4321;
        hWndServer = win16u::AddRemoteWindow({bus.baseService().toStdString(), peer});
        ASSERT_NE(hWndServer, 0);
        const Held before = Held::Now();
        QVariantList args = ddetest::PostHead(hWnd1, peer, WM_DDE_DATA);
        // fResponse without fRelease, CF_TEXT, "KEPT".
        ddetest::AddHalf(args, 2, 1, GMEM_MOVEABLE | GMEM_DDESHARE, 9,
                         QByteArray("\0\x10\1\0KEPT\0", 9));
        ddetest::AddHalf(args, 1, 0, 0, 4, "KEEP");
        ASSERT_TRUE(ddetest::RawPost(QString("org.tarnel.Dde.P%1").arg(getpid()), args));
        EXPECT_EQ(Await_Boxes(1),
                  Texts{"Data returned for item:\nKEEP\nAn acknowledgement is NOT needed"});
        EXPECT_EQ(std::string(Buf, 4), "KEPT");
        EXPECT_EQ(Held::Now(), before);
    });
}
