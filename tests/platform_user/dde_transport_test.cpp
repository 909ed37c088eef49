// dde_transport_test.cpp: DDE between this process and a peer process
// (dde_peer) over a private session bus: the initiate inside the send, posts
// in order with their atoms and blocks, the command block that comes back,
// a peer that goes away, a process without a bus, and a peer that sends what
// it should not, straight onto the bus.
#include "tests/support/dde_block.h"
#include "tests/support/dde_client.h"

#include "platform/dde.h"
#include "platform/delivery.h"
#include "platform/testhooks.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ddetest::AddHalf;
using ddetest::AtomText;
using ddetest::g_got;
using ddetest::Got;
using ddetest::GotOf;
using ddetest::PumpUntil;

std::string BlockText(HGLOBAL h) {
    const auto *p = static_cast<const char *>(GlobalLock(h));
    if (p == nullptr)
        return "<no block>";
    std::string s(p + 4, strnlen(p + 4, GlobalSize(h) - 4));
    GlobalUnlock(h);
    return s;
}

class DdeTransport : public ::testing::Test {
  protected:
    void SetUp() override {
        static HINSTANCE inst = win16test::StartForTests(nullptr);
        client_ = ddetest::NewClientWindow(inst);
        ASSERT_NE(client_, 0);
        ASSERT_NE(peer_.hwnd(), 0) << "the peer did not start";
        g_got.clear();
    }
    void TearDown() override { DestroyWindow(client_); }

    // Initiates application PEER; the handle of the peer's window.
    HWND Initiate() {
        g_got.clear();
        SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, client_,
                    MAKELPARAM(GlobalAddAtom("PEER"), GlobalAddAtom("TOPIC")));
        auto acks = GotOf(WM_DDE_ACK);
        g_got.clear();
        return acks.size() == 1 ? acks[0].wParam : 0;
    }

    // The next DDE message of a kind, once it has come.
    Got Await(UINT msg, size_t count = 1) {
        Got got;
        EXPECT_TRUE(ddetest::AwaitGot(msg, count, got));
        return got;
    }

    // A Post call made by hand, as a faulty or hostile peer would.
    void RawPost(const QVariantList &args) { ASSERT_TRUE(ddetest::RawPost(peer_.busName(), args)); }
    QVariantList PostArgs(UINT msg, HWND from) {
        return ddetest::PostHead(peer_.hwnd(), from, msg);
    }

    // A request round trip still works: the peer is alive and serves.
    void ExpectServes(HWND server) {
        g_got.clear();
        Got data;
        EXPECT_TRUE(ddetest::AwaitAnswer(
            WM_DDE_DATA,
            [&] {
                ASSERT_TRUE(PostMessage(server, WM_DDE_REQUEST, client_,
                                        MAKELPARAM(CF_TEXT, GlobalAddAtom("STILL"))));
            },
            data));
        EXPECT_EQ(BlockText(LOWORD(data.lParam)), "ITEM=STILL");
        EXPECT_TRUE(peer_.Alive());
    }

    ddetest::ReadyProcess peer_{{DDE_PEER}};
    HWND client_ = 0;
};

TEST_F(DdeTransport, InitiateGetsThePeersAckInsideTheSend) {
    const ATOM app = GlobalAddAtom("peer"), topic = GlobalAddAtom("SYSA");
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, client_, MAKELPARAM(app, topic));
    auto acks = GotOf(WM_DDE_ACK);
    ASSERT_EQ(acks.size(), 1u);
    const HWND server = acks[0].wParam;
    EXPECT_NE(server, 0);
    EXPECT_FALSE(IsWindow(server)); // a window of another process
    // Atoms compare without case; this process made "peer" first.
    EXPECT_EQ(AtomText(LOWORD(acks[0].lParam)), "peer");
    EXPECT_EQ(AtomText(HIWORD(acks[0].lParam)), "SYSA");
    // The answer's atoms are the client's to delete; the initiate's own stay.
    GlobalDeleteAtom(LOWORD(acks[0].lParam));
    GlobalDeleteAtom(HIWORD(acks[0].lParam));
    EXPECT_EQ(AtomText(app), "peer");
    EXPECT_EQ(AtomText(topic), "SYSA");

    // Another application finds no server; the same window keeps its handle.
    g_got.clear();
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, client_,
                MAKELPARAM(GlobalAddAtom("NOBODY"), GlobalAddAtom("SYSA")));
    EXPECT_TRUE(GotOf(WM_DDE_ACK).empty());
    EXPECT_EQ(Initiate(), server);
}

TEST_F(DdeTransport, AnInitiateDoesNotWaitForAPeerThatDoesNotAnswer) {
    const HWND live = Initiate();
    ASSERT_NE(live, 0);
    // A second peer that is stopped: it is called with the others, and its
    // wait runs out while the live peer's answer arrives.
    ddetest::ReadyProcess stopped{{DDE_PEER}};
    ASSERT_NE(stopped.hwnd(), 0);
    stopped.Signal(SIGSTOP);
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, client_,
                MAKELPARAM(GlobalAddAtom("PEER"), GlobalAddAtom("T")));
    auto acks = GotOf(WM_DDE_ACK);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].wParam, live);
}

TEST_F(DdeTransport, PostsArriveInOrderWithTheirAtomsAndBlocks) {
    const HWND server = Initiate();
    ASSERT_NE(server, 0);
    const int kPokes = 60;
    for (int i = 0; i < kPokes; ++i) {
        std::string value(1, static_cast<char>('!' + i));
        ASSERT_TRUE(PostMessage(
            server, WM_DDE_POKE, client_,
            MAKELPARAM(ddetest::Block(1u << 13, CF_TEXT, value), GlobalAddAtom("ITEMP"))));
    }
    Await(WM_DDE_ACK, kPokes);
    auto acks = GotOf(WM_DDE_ACK);
    std::string seen;
    for (const Got &g : acks)
        seen += std::to_string(LOWORD(g.lParam) & 0xFF) + " ";
    SCOPED_TRACE(seen);
    for (int i = 0; i < kPokes; ++i) {
        EXPECT_EQ(LOWORD(acks[i].lParam), 0x8000 | ('!' + i)) << "ack " << i;
        EXPECT_EQ(acks[i].wParam, server);
        EXPECT_EQ(AtomText(HIWORD(acks[i].lParam)), "ITEMP");
        GlobalDeleteAtom(HIWORD(acks[i].lParam));
    }
    // The posted atoms passed to the peer: none is left here.
    EXPECT_EQ(GlobalFindAtom("ITEMP"), 0);

    // A request: the data comes as a block of this process, the item by name.
    g_got.clear();
    ASSERT_TRUE(
        PostMessage(server, WM_DDE_REQUEST, client_, MAKELPARAM(CF_TEXT, GlobalAddAtom("QUEUE1"))));
    Got data = Await(WM_DDE_DATA);
    EXPECT_EQ(data.wParam, server);
    EXPECT_EQ(AtomText(HIWORD(data.lParam)), "QUEUE1");
    const HGLOBAL block = LOWORD(data.lParam);
    EXPECT_EQ(BlockText(block), "ITEM=QUEUE1");
    EXPECT_EQ(GlobalFlags(block) & GMEM_DDESHARE, GMEM_DDESHARE);
    auto *p = static_cast<const unsigned char *>(GlobalLock(block));
    EXPECT_EQ(p[1] & 0x30, 0x30); // fResponse and fRelease as sent
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), 0);

    // Sent rather than posted, it travels as a post all the same.
    g_got.clear();
    EXPECT_EQ(
        SendMessage(server, WM_DDE_REQUEST, client_, MAKELPARAM(CF_TEXT, GlobalAddAtom("SENT"))),
        0);
    EXPECT_EQ(BlockText(LOWORD(Await(WM_DDE_DATA).lParam)), "ITEM=SENT");
}

TEST_F(DdeTransport, ExecuteBlockComesBackAsTheSendersOwnHandle) {
    const HWND server = Initiate();
    ASSERT_NE(server, 0);
    HGLOBAL commands = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, 1024);
    std::memcpy(GlobalLock(commands), "[CREATE(Q,10)]", 14);
    GlobalUnlock(commands);
    ASSERT_TRUE(PostMessage(server, WM_DDE_EXECUTE, client_, MAKELPARAM(0, commands)));
    Got ack = Await(WM_DDE_ACK);
    EXPECT_EQ(LOWORD(ack.lParam), 0x8000);
    EXPECT_EQ(HIWORD(ack.lParam), commands);
    EXPECT_EQ(GlobalFree(commands), 0);

    // An advise options block travels with its flags and fields.
    g_got.clear();
    HGLOBAL options = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, 4);
    auto *o = static_cast<unsigned char *>(GlobalLock(options));
    o[1] = 0x80; // fAckReq
    o[2] = 7;    // cfFormat
    GlobalUnlock(options);
    ASSERT_TRUE(
        PostMessage(server, WM_DDE_ADVISE, client_, MAKELPARAM(options, GlobalAddAtom("ADV"))));
    ack = Await(WM_DDE_ACK);
    EXPECT_EQ(LOWORD(ack.lParam), 0x8000 | 0x4000 | 7);
    EXPECT_EQ(GlobalLock(options), nullptr); // passed to the peer with the post
}

TEST_F(DdeTransport, APeerThatHasGoneMakesAPostFail) {
    const HWND server = Initiate();
    ASSERT_NE(server, 0);
    ASSERT_TRUE(PostMessage(server, WM_DDE_TERMINATE, client_, 0));
    Got term = Await(WM_DDE_TERMINATE);
    EXPECT_EQ(term.wParam, server);
    EXPECT_EQ(peer_.Wait(), 0);
    EXPECT_TRUE(PumpUntil(
        [&] { return !PostMessage(server, WM_DDE_REQUEST, client_, MAKELPARAM(CF_TEXT, 0)); }));
    // Nothing else changes: a message to a local window still goes.
    EXPECT_TRUE(PostMessage(client_, WM_DDE_ACK, 0, 0));
}

// A held post reaches the peer's window only once it is released, and what
// is posted after it waits behind it there; a dropped one never arrives.
TEST_F(DdeTransport, AHeldPostArrivesOnlyOnceReleasedAndInOrder) {
    using ddetest::kReportMessage;
    const HWND server = Initiate();
    ASSERT_NE(server, 0);
    auto hold = [&](const char *value) {
        return PostMessageHeld(
            server, WM_DDE_DATA, client_,
            MAKELPARAM(ddetest::Block(1u << 13, CF_TEXT, value), GlobalAddAtom("ITEM")),
            kDeliveryWithinMs, client_, kReportMessage);
    };
    const WORD kept = hold("KEPT"), dropped = hold("DROPPED");
    ASSERT_NE(kept, 0);
    ASSERT_NE(dropped, 0);
    Await(kReportMessage, 2);
    for (const Got &g : GotOf(kReportMessage))
        EXPECT_EQ(g.lParam, HM_HELD);
    ASSERT_TRUE(
        PostMessage(server, WM_DDE_POKE, client_,
                    MAKELPARAM(ddetest::Block(1u << 13, CF_TEXT, "P"), GlobalAddAtom("IT"))));
    g_got.clear();
    ASSERT_TRUE(ReleaseHeldMessage(kept));
    ASSERT_TRUE(DropHeldMessage(dropped));
    EXPECT_FALSE(ReleaseHeldMessage(dropped));
    Got report = Await(kReportMessage);
    EXPECT_EQ(report.wParam, kept);
    EXPECT_EQ(report.lParam, HM_RELEASED);
    // The poke's ACK is the last answer to come, if the dropped data had one.
    Await(WM_DDE_ACK, 2);
    const auto acks = GotOf(WM_DDE_ACK);
    ASSERT_EQ(acks.size(), 2u);
    EXPECT_EQ(LOWORD(acks[0].lParam), 0x8000 | 4); // the released data, of 4 bytes
    EXPECT_EQ(LOWORD(acks[1].lParam), 0x8000 | 'P');
    ExpectServes(server);
    // Not a window of another process: nothing is held.
    EXPECT_EQ(PostMessageHeld(client_, WM_DDE_DATA, client_, 0, kDeliveryWithinMs, client_,
                              kReportMessage),
              0);
}

// A peer stopped past the deadlines: a hold it takes in too late is
// reported not held and dropped there when it runs again, and a release
// that comes too late is refused, so that each report holds.
TEST_F(DdeTransport, APeerStoppedPastTheDeadlinesNeverGetsTheHeldPosts) {
    using ddetest::kReportMessage;
    const HWND server = Initiate();
    ASSERT_NE(server, 0);
    auto hold = [&](const char *value) {
        return PostMessageHeld(
            server, WM_DDE_DATA, client_,
            MAKELPARAM(ddetest::Block(1u << 13, CF_TEXT, value), GlobalAddAtom("ITEM")),
            kDeliveryWithinMs, client_, kReportMessage);
    };
    const WORD early = hold("EARLY");
    ASSERT_NE(early, 0);
    EXPECT_EQ(Await(kReportMessage).lParam, HM_HELD);
    g_got.clear();
    peer_.Signal(SIGSTOP);
    ASSERT_TRUE(ReleaseHeldMessage(early));
    const WORD late = hold("LATE");
    ASSERT_NE(late, 0);
    Got report = Await(kReportMessage); // after kDeliveryWithinMs and a margin
    EXPECT_EQ(report.wParam, late);
    EXPECT_EQ(report.lParam, HM_NOT_HELD);
    EXPECT_EQ(HeldTimeLeft(early), 0u); // past the early one's deadline too
    peer_.Signal(SIGCONT);
    report = Await(kReportMessage, 2);
    EXPECT_EQ(report.wParam, early);
    EXPECT_EQ(report.lParam, HM_NOT_RELEASED);
    ExpectServes(server);
    EXPECT_TRUE(GotOf(WM_DDE_ACK).empty()) << "a held post arrived";
    EXPECT_NE(peer_.Stderr().find("after its deadline"), std::string::npos) << peer_.Stderr();
}

TEST_F(DdeTransport, AProcessWithoutABusRunsAndFindsNoServer) {
    TempDir runtime;
    const std::string cmd = std::string("env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR=") +
                            runtime.path().string() + " " + DDE_PEER + " initiate";
    FILE *out = popen(cmd.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char line[64] = {0};
    ASSERT_NE(fgets(line, sizeof line, out), nullptr);
    EXPECT_STREQ(line, "acks 0\n");
    EXPECT_EQ(pclose(out), 0);
}

// A window that answers every initiate for PEER, as a server does, and
// counts them.
int g_initiates = 0;
LRESULT CALLBACK AnsweringProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DDE_INITIATE && AtomText(LOWORD(lParam)) == "PEER") {
        ++g_initiates;
        SendMessage(wParam, WM_DDE_ACK, hwnd,
                    MAKELPARAM(GlobalAddAtom("PEER"), GlobalAddAtom("T")));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A process with a display joins the bus only after its first frame, unless
// it needs the bus sooner: once its shown window has been painted, and with
// nothing sent to the bus by this process, another process's initiate finds it.
TEST_F(DdeTransport, AShownWindowIsFoundRightAfterItsFirstPaint) {
    WNDCLASS wc{};
    wc.lpfnWndProc = AnsweringProc;
    wc.lpszClassName = "Answering";
    ASSERT_NE(RegisterClass(&wc), 0);
    const HWND shown = CreateWindow("Answering", "shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    200, 100, 0, 0, 0, nullptr);
    ASSERT_NE(shown, 0);
    win16test::RecordPaints(shown, true);
    ASSERT_TRUE(PumpUntil([&] { return !win16test::Paints(shown).empty(); }));

    FILE *out = popen((std::string(DDE_PEER) + " initiate").c_str(), "r");
    ASSERT_NE(out, nullptr);
    // This process answers the peer's call while it waits for the peer's line.
    const int fd = fileno(out);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string line;
    g_initiates = 0;
    EXPECT_TRUE(PumpUntil([&] {
        char c;
        while (read(fd, &c, 1) == 1)
            line += c;
        return line.find('\n') != std::string::npos;
    }));
    EXPECT_EQ(g_initiates, 1);
    // The fixture's peer answers too.
    EXPECT_EQ(line, "acks 2\n");
    EXPECT_EQ(pclose(out), 0);
    DestroyWindow(shown);
}

TEST_F(DdeTransport, MalformedPostsAreDroppedAndThePeerServesOn) {
    const HWND server = Initiate();
    ASSERT_NE(server, 0);
    const HWND from = client_;
    {
        // Not the signature of a post.
        RawPost({QVariant::fromValue(ushort(1)), QString("hello")});
    }
    {
        // A window the peer does not have.
        QVariantList args = ddetest::PostHead(0x7777, from, WM_DDE_REQUEST);
        AddHalf(args, 0, CF_TEXT, 0, 0, {});
        AddHalf(args, 1, 0, 0, 4, "ITEM");
        RawPost(args);
    }
    {
        // A half of a kind that does not exist, and halves that do not fit the message.
        QVariantList args = PostArgs(WM_DDE_REQUEST, from);
        AddHalf(args, 9, CF_TEXT, 0, 0, {});
        AddHalf(args, 1, 0, 0, 4, "ITEM");
        RawPost(args);
        args = PostArgs(WM_DDE_POKE, from);
        AddHalf(args, 0, 5, 0, 0, {});
        AddHalf(args, 3, 5, 0, 0, {});
        RawPost(args);
    }
    {
        // A message that does not travel between processes.
        QVariantList args = PostArgs(WM_USER, from);
        AddHalf(args, 0, 0, 0, 0, {});
        AddHalf(args, 0, 0, 0, 0, {});
        RawPost(args);
    }
    {
        // A block that claims 2^31 bytes, and one over the limit.
        QVariantList args = PostArgs(WM_DDE_POKE, from);
        AddHalf(args, 2, 1, GMEM_MOVEABLE, 0x80000000u, QByteArray("\0\0\1\0AB", 7));
        AddHalf(args, 1, 0, 0, 1, "I");
        RawPost(args);
        args = PostArgs(WM_DDE_POKE, from);
        const QByteArray big(3 * 1024 * 1024, 'x');
        AddHalf(args, 2, 1, GMEM_MOVEABLE, static_cast<uint>(big.size()), big);
        AddHalf(args, 1, 0, 0, 1, "I");
        RawPost(args);
    }
    {
        // Holds that are refused (of the wrong form; kept longer than a
        // peer may ask), releases of holds that do not exist, and a drop of
        // one: each call that wants an answer gets an error, none a crash.
        const auto now =
            static_cast<qulonglong>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
        auto call = [&](const char *member, const QVariantList &args) {
            QDBusMessage m = QDBusMessage::createMethodCall(peer_.busName(), "/org/tarnel/Dde",
                                                            "org.tarnel.Dde", member);
            m.setArguments(args);
            return QDBusConnection(QStringLiteral("tarnel_dde")).call(m, QDBus::Block, 20000);
        };
        auto data = [&] {
            QVariantList args = PostArgs(WM_DDE_DATA, from);
            AddHalf(args, 2, 1, GMEM_MOVEABLE, 6, QByteArray("\0\x20\1\0H\0", 6));
            AddHalf(args, 1, 0, 0, 4, "ITEM");
            return args;
        };
        QVariantList args = data();
        args << QVariant::fromValue(ushort(1));
        EXPECT_EQ(call("Hold", args).type(), QDBusMessage::ErrorMessage);
        args = data();
        args << QVariant::fromValue(ushort(2)) << QVariant::fromValue(now + 5000)
             << QVariant::fromValue(now + 100000000ull);
        EXPECT_EQ(call("Hold", args).type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(call("Release", {QVariant::fromValue(ushort(2))}).type(),
                  QDBusMessage::ErrorMessage);
        EXPECT_EQ(call("Release", {QString("two")}).type(), QDBusMessage::ErrorMessage);
        QDBusMessage dropOne = QDBusMessage::createMethodCall(peer_.busName(), "/org/tarnel/Dde",
                                                              "org.tarnel.Dde", "Drop");
        dropOne.setArguments({QVariant::fromValue(ushort(77))});
        EXPECT_TRUE(QDBusConnection(QStringLiteral("tarnel_dde")).send(dropOne));
    }
    ExpectServes(server);
    EXPECT_TRUE(GotOf(WM_DDE_ACK).empty()) << "a malformed post was answered";
    const std::string err = peer_.Stderr();
    EXPECT_NE(err.find("DDE: dropped Post"), std::string::npos) << err;
    EXPECT_NE(err.find("not there"), std::string::npos) << err;
    EXPECT_NE(err.find("claims 2147483648 bytes"), std::string::npos) << err;
    EXPECT_NE(err.find("DDE: dropped Hold"), std::string::npos) << err;
    EXPECT_NE(err.find("out of bounds"), std::string::npos) << err;
}

TEST_F(DdeTransport, LongNamesAreCutAndValuesWithoutNulStayInTheirBlock) {
    const HWND server = Initiate();
    ASSERT_NE(server, 0);
    QVariantList args = PostArgs(WM_DDE_REQUEST, client_);
    const QByteArray name(10000, 'n');
    AddHalf(args, 0, CF_TEXT, 0, 0, {});
    AddHalf(args, 1, 0, 0, static_cast<uint>(name.size()), name);
    RawPost(args);
    Got data = Await(WM_DDE_DATA);
    EXPECT_EQ(BlockText(LOWORD(data.lParam)), "ITEM=" + std::string(255, 'n'));
    EXPECT_EQ(AtomText(HIWORD(data.lParam)), std::string(255, 'n'));

    // A data block whose value has no NUL: the peer reads it within its block.
    g_got.clear();
    args = PostArgs(WM_DDE_DATA, client_);
    AddHalf(args, 2, 1, GMEM_MOVEABLE, 7, QByteArray("\0\0\1\0ABC", 7));
    AddHalf(args, 1, 0, 0, 2, "IT");
    RawPost(args);
    Got ack = Await(WM_DDE_ACK);
    EXPECT_EQ(LOWORD(ack.lParam), 0x8000 | 3);
}

TEST_F(DdeTransport, AFloodOfPostsDoesNotStopThePeer) {
    const HWND server = Initiate();
    ASSERT_NE(server, 0);
    // 100,000 pokes from no window, so nothing is answered.
    const QByteArray value("\0\x20\1\0V", 6); // fRelease set
    for (int i = 0; i < 100000; ++i) {
        QVariantList args = PostArgs(WM_DDE_POKE, 0);
        AddHalf(args, 2, 1, GMEM_MOVEABLE, static_cast<uint>(value.size()), value);
        AddHalf(args, 1, 0, 0, 5, "FLOOD");
        RawPost(args);
    }
    ExpectServes(server);
}

} // namespace
