// server_test.cpp: zovdq-dde as a process on a private session bus, driven
// by a client window of this process through the layer's DDE transport, with
// the queues checked through the library on the same data directory.
#include "tests/support/dde_block.h"
#include "tests/support/dde_client.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

#include "platform/dde.h"
#include "platform/testhooks.h"
#include "platform/win16.h"
#include "zovdq/zovdq.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ddetest::AddHalf;
using ddetest::AtomText;
using ddetest::Block;
using ddetest::g_got;
using ddetest::Got;
using ddetest::GotOf;

// These are the high bits of the DDE flags and status words. A refusal has kAck clear and its code
// in the low byte, which is why the tests compare whole status words with numbers such as 200 or
// 203.
constexpr WORD kAckReq = 1u << 15, kRelease = 1u << 13, kResponse = 1u << 12;
constexpr WORD kAck = 0x8000, kBusy = 0x4000;

// The flags word and the bytes after the header of a received block.
struct Received {
    WORD flags = 0;
    std::string value;
};
// Takes over the block and frees it, so a handle can be read only once. A handle that cannot be
// locked gives zero flags and an empty value. Any other block must hold at least the four header
// bytes, or the size subtraction below would wrap.
Received Read(HGLOBAL h) {
    Received r;
    const auto *p = static_cast<const unsigned char *>(GlobalLock(h));
    if (p == nullptr)
        return r;
    r.flags = static_cast<WORD>(p[0] | (p[1] << 8));
    // Bytes 2 and 3 hold the clipboard format and are skipped. The value runs to the end of the
    // block, including the closing NUL, so "HELLO" comes back as six bytes.
    r.value.assign(reinterpret_cast<const char *>(p) + 4, GlobalSize(h) - 4);
    GlobalUnlock(h);
    GlobalFree(h);
    return r;
}

// A failure is returned as text, "rc " and the code, so a comparison with the expected entry fails
// and shows the reason.
std::string Receive(const char *queue) {
    char data[512];
    uint32_t length = sizeof data;
    const int16_t rc = ZOVDQ_RECEIVE(0, queue, "SYSA", 0, 0, data, &length, nullptr);
    return rc == 0 ? std::string(data, length) : "rc " + std::to_string(rc);
}

// The job number of the sender information of a queue's first entry, and
// this process's own (its process id, six digits).
std::string FirstSenderJob(const char *queue) {
    std::string job;
    ZOVDQ_BROWSE(
        0, queue, "SYSA", nullptr, nullptr, 1,
        [](void *context, const ZOVDQ_ENTRYINFO *entry) {
            *static_cast<std::string *>(context) = std::string(entry->senderInfo + 20, 6);
            return 1;
        },
        &job);
    return job;
}
std::string OwnJob() {
    char job[8];
    std::snprintf(job, sizeof job, "%06u", static_cast<unsigned>(getpid()) % 1000000u);
    return std::string(job, 6);
}

class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static HINSTANCE inst = win16test::StartForTests(nullptr);
        inst_ = inst;
        client_ = ddetest::NewClientWindow(inst);
        ASSERT_NE(client_, 0);
        ASSERT_NE(server_.hwnd(), 0) << server_.Stderr();
        g_got.clear();
    }
    void TearDown() override { DestroyWindow(client_); }

    // The ACKs of an initiate, which come inside the send.
    std::vector<Got> InitiateAcks(const char *app, const char *topic) {
        g_got.clear();
        SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, client_,
                    MAKELPARAM(GlobalAddAtom(app), GlobalAddAtom(topic)));
        // The ACKs are copied out before the list is cleared. Left there, they would be taken for
        // the answer to the first message posted afterwards.
        auto acks = GotOf(WM_DDE_ACK);
        g_got.clear();
        return acks;
    }
    HWND Initiate() {
        auto acks = InitiateAcks("ZOVDQ", "SYSA");
        // Anything but exactly one answer gives 0, which Connect reports as a failure.
        return acks.size() == 1 ? acks[0].wParam : 0;
    }
    // The low word depends on the message: a format for a request or unadvise, a block for a poke
    // or advise, a status for an ACK. The item always travels as a global atom in the high word.
    void Post(UINT msg, WORD lo, const char *item) {
        ASSERT_TRUE(PostMessage(server_hwnd_, msg, client_, MAKELPARAM(lo, GlobalAddAtom(item))));
    }
    // The count-th message of a kind since the last clear.
    Got Await(UINT msg, size_t count = 1) {
        // Since nothing is removed here, a second message of the same kind needs count 2; count 1
        // would find the first again. On a time-out the test is marked failed and an empty Got is
        // returned.
        Got got;
        EXPECT_TRUE(ddetest::AwaitGot(msg, count, got));
        return got;
    }
    // The status word of the next ACK.
    WORD AckAfter(UINT msg, WORD lo, const char *item) {
        // Clearing first makes sure the ACK found is not an older one. It also drops recorded data
        // messages, so read or count those before calling this.
        g_got.clear();
        Post(msg, lo, item);
        return LOWORD(Await(WM_DDE_ACK).lParam);
    }
    WORD Execute(const std::string &commands, HGLOBAL *block = nullptr) {
        g_got.clear();
        // The zeroed block puts a NUL after the commands, provided they are shorter than 1024
        // bytes.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, 1024);
        std::memcpy(GlobalLock(h), commands.data(), commands.size());
        GlobalUnlock(h);
        // An execute has no item: the high word carries the block itself, and the ACK brings it
        // back there. The client still owns it and frees it below.
        EXPECT_TRUE(PostMessage(server_hwnd_, WM_DDE_EXECUTE, client_, MAKELPARAM(0, h)));
        Got ack = Await(WM_DDE_ACK);
        EXPECT_EQ(HIWORD(ack.lParam), h) << "the command block comes back";
        if (block)
            *block = HIWORD(ack.lParam);
        GlobalFree(h);
        return LOWORD(ack.lParam);
    }
    void Connect() {
        server_hwnd_ = Initiate();
        ASSERT_NE(server_hwnd_, 0);
    }

    ddetest::ReadyProcess server_{{ZOVDQ_DDE}};
    HINSTANCE inst_ = 0;
    HWND client_ = 0;
    HWND server_hwnd_ = 0;
};

TEST_F(ServerTest, AnswersItsApplicationWithAnySystemAndEmptyNames) {
    auto acks = InitiateAcks("zovdq", "sysb");
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(AtomText(LOWORD(acks[0].lParam)), "zovdq"); // atoms keep the first case made
    EXPECT_EQ(AtomText(HIWORD(acks[0].lParam)), "sysb");
    acks = InitiateAcks("", "");
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(AtomText(HIWORD(acks[0].lParam)), "SYSA"); // the default system
    EXPECT_TRUE(InitiateAcks("OTHER", "SYSA").empty());
    EXPECT_TRUE(InitiateAcks("ZOVDQ", "NOT A SYSTEM").empty());
}

TEST_F(ServerTest, RequestReceivesTheNextEntryOrSaysWhyNot) {
    Connect();
    ASSERT_EQ(ZOVDQ_CREATE(0, "RQ", "SYSA", 100, 0, 0, 0, 0, nullptr), 0);
    ASSERT_EQ(ZOVDQ_SEND(0, "RQ", "SYSA", "HELLO", 5), 0);
    ASSERT_EQ(ZOVDQ_SEND(0, "RQ", "SYSA", "WORLD!", 6), 0);

    Post(WM_DDE_REQUEST, CF_TEXT, "rq");
    Got data = Await(WM_DDE_DATA);
    EXPECT_EQ(data.wParam, server_hwnd_);
    EXPECT_EQ(AtomText(HIWORD(data.lParam)), "rq");
    Received r = Read(LOWORD(data.lParam));
    // kResponse marks an answer to a request, as opposed to advise data, and kRelease leaves the
    // block for the client to free, which Read has done.
    EXPECT_EQ(r.flags, kResponse | kRelease);
    EXPECT_EQ(r.value, std::string("HELLO\0", 6));
    Post(WM_DDE_REQUEST, CF_TEXT, "RQ");
    // The list was not cleared since the first request, so this answer is the second data message.
    EXPECT_EQ(Read(LOWORD(Await(WM_DDE_DATA, 2).lParam)).value, std::string("WORLD!\0", 7));

    struct Case {
        WORD format;
        const char *item;
        WORD status;
    };
    // The first row relies on the two requests above having emptied RQ.
    const Case cases[] = {
        {CF_TEXT, "RQ", ZOVDQ_RC_NO_ENTRY},         // the queue is empty
        {2, "RQ", 201},                             // not CF_TEXT
        {CF_TEXT, "NOQ", ZOVDQ_RC_QUEUE_NOT_FOUND}, // no such queue
        {CF_TEXT, "BAD NAME", ZOVDQ_RC_BAD_QUEUE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AckAfter(WM_DDE_REQUEST, c.format, c.item), c.status) << c.item;
}

TEST_F(ServerTest, QueryRequestAnswersTheQueueAttributes) {
    Connect();
    ASSERT_EQ(ZOVDQ_CREATE(0, "QQ", "SYSA", 300, 1, 1, 0, 1, "Test queue"), 0);
    ASSERT_EQ(ZOVDQ_CREATEKEYED(0, "KQ", "SYSA", 70, 0, 0, 0, nullptr, 12), 0);
    Post(WM_DDE_REQUEST, 0, "QRYDTAQ QQ");
    Got data = Await(WM_DDE_DATA);
    EXPECT_EQ(AtomText(HIWORD(data.lParam)), "QRYDTAQ QQ");
    Received r = Read(LOWORD(data.lParam));
    EXPECT_EQ(r.flags & kResponse, kResponse);
    // After the header come a 32-bit maximum length at 0, 16-bit fields at 4, 6 and 8, the
    // description from 10 and the key length at 62, which makes 62 + 2 = 64 bytes.
    ASSERT_GE(r.value.size(), 64u);
    // Going through unsigned char keeps bytes above 127 from turning negative. Both lambdas hold r
    // by reference, so after r is assigned again below they read the second answer.
    auto u8 = [&](int i) { return static_cast<unsigned char>(r.value[i]); };
    auto i16 = [&](int i) { return static_cast<int16_t>(u8(i) | (u8(i + 1) << 8)); };
    EXPECT_EQ(u8(0) | (u8(1) << 8) | (u8(2) << 16) | (u8(3) << 24), 300);
    EXPECT_EQ(i16(4), ZOVDQ_SEQ_LIFO);
    EXPECT_EQ(i16(6), 1);
    EXPECT_EQ(i16(8), 1);
    EXPECT_STREQ(r.value.c_str() + 10, "Test queue");
    EXPECT_EQ(i16(62), 0);

    Post(WM_DDE_REQUEST, CF_TEXT, "qrydtaq   KQ");
    r = Read(LOWORD(Await(WM_DDE_DATA, 2).lParam));
    ASSERT_GE(r.value.size(), 64u);
    EXPECT_EQ(i16(4), ZOVDQ_SEQ_KEYED);
    EXPECT_EQ(i16(62), 12);
    EXPECT_EQ(AckAfter(WM_DDE_REQUEST, CF_TEXT, "QRYDTAQ NOQ"), ZOVDQ_RC_QUEUE_NOT_FOUND);
}

TEST_F(ServerTest, PokeSendsTheValueUpToItsNul) {
    Connect();
    ASSERT_EQ(ZOVDQ_CREATE(0, "PQ", "SYSA", 10, 0, 0, 0, 0, nullptr), 0);
    // The length 7 is given because the text holds a NUL. The server must send only the three
    // bytes before it.
    EXPECT_EQ(AckAfter(WM_DDE_POKE, Block(kRelease, CF_TEXT, std::string("ABC\0DEF", 7)), "PQ"),
              kAck);
    EXPECT_EQ(Receive("PQ"), "ABC");
    // A value without a NUL ends with its block.
    EXPECT_EQ(AckAfter(WM_DDE_POKE, Block(0, CF_TEXT, "XY", 6), "PQ"), kAck);
    EXPECT_EQ(Receive("PQ"), "XY");
    // 15 characters against the queue's maximum of 10.
    EXPECT_EQ(AckAfter(WM_DDE_POKE, Block(0, CF_TEXT, "TOO LONG FOR PQ"), "PQ"),
              ZOVDQ_RC_ENTRY_TOO_LONG);
    EXPECT_EQ(AckAfter(WM_DDE_POKE, Block(0, CF_TEXT, "X"), "NOQ"), ZOVDQ_RC_QUEUE_NOT_FOUND);
}

TEST_F(ServerTest, ExecuteRunsItsCommandsInOrder) {
    Connect();
    // Blanks before, between and inside the commands, lower-case names and a library prefix are
    // all accepted.
    EXPECT_EQ(Execute(" [CREATE(NEWQ,50)] [createkeyed( LIB1/KQ , 20 , 4 )]"), kAck);
    uint32_t max = 0;
    int16_t seq, force, sendId, keyLength = 0;
    char description[ZOVDQ_DESCRIPTION_AREA_SIZE];
    EXPECT_EQ(ZOVDQ_QUERY(0, "NEWQ", "SYSA", &max, &seq, &force, &sendId, description, &keyLength),
              0);
    EXPECT_EQ(max, 50u);
    EXPECT_EQ(
        ZOVDQ_QUERY(0, "LIB1/KQ", "SYSA", &max, &seq, &force, &sendId, description, &keyLength), 0);
    EXPECT_EQ(keyLength, 4);

    // The first failure stops the rest; a syntax error runs nothing.
    EXPECT_EQ(Execute("[DELETE(NOPE)][CREATE(ZQ,5)]"), ZOVDQ_RC_QUEUE_NOT_FOUND);
    // The first command is well formed, so this shows that the whole text is parsed before
    // anything runs.
    EXPECT_EQ(Execute("[CREATE(ZQ,5)] [CREATE(YQ"), 200);
    EXPECT_EQ(Execute("[CREATE(ZQ,5) x"), 200);
    EXPECT_EQ(Execute("[FORMAT(ZQ)]"), 200);
    EXPECT_EQ(Execute(""), 200);
    // One query covers the three texts above that hold CREATE(ZQ,5): had any of them run it, the
    // queue would exist.
    EXPECT_EQ(ZOVDQ_QUERY(0, "ZQ", "SYSA", &max, &seq, &force, &sendId, description, &keyLength),
              ZOVDQ_RC_QUEUE_NOT_FOUND);
    EXPECT_EQ(Execute("[CLEAR(NEWQ)][DELETE(NEWQ)]"), kAck);
}

TEST_F(ServerTest, AdviseWithAcknowledgementsHoldsTheNextEntry) {
    Connect();
    ASSERT_EQ(ZOVDQ_CREATE(0, "AQ", "SYSA", 100, 0, 0, 0, 0, nullptr), 0);
    // A size of 4 is the header alone, since an advise carries options and a format but no value.
    EXPECT_EQ(AckAfter(WM_DDE_ADVISE, Block(kAckReq, CF_TEXT, "", 4), "AQ"), kAck);
    g_got.clear();
    ASSERT_EQ(ZOVDQ_SEND(0, "AQ", "SYSA", "E1", 2), 0);
    ASSERT_EQ(ZOVDQ_SEND(0, "AQ", "SYSA", "E2", 2), 0);
    Got data = Await(WM_DDE_DATA);
    EXPECT_EQ(AtomText(HIWORD(data.lParam)), "AQ");
    Received r = Read(LOWORD(data.lParam));
    EXPECT_EQ(r.flags, kAckReq | kRelease);
    EXPECT_EQ(r.value, std::string("E1\0", 3));

    // Until the client acknowledges, a request for the item is busy.
    Post(WM_DDE_REQUEST, CF_TEXT, "AQ");
    // AckAfter would clear the list and lose the E1 message, which the next line counts to show
    // that E2 is still held back.
    EXPECT_EQ(LOWORD(Await(WM_DDE_ACK).lParam), kBusy);
    EXPECT_EQ(GotOf(WM_DDE_DATA).size(), 1u);
    Post(WM_DDE_ACK, kAck, "AQ");
    EXPECT_EQ(Read(LOWORD(Await(WM_DDE_DATA, 2).lParam)).value, std::string("E2\0", 3));

    // E2 has not been acknowledged, and the link can still be ended. Ending it again finds no link
    // and gives 203.
    EXPECT_EQ(AckAfter(WM_DDE_UNADVISE, CF_TEXT, "AQ"), kAck);
    EXPECT_EQ(AckAfter(WM_DDE_UNADVISE, CF_TEXT, "AQ"), 203);
}

TEST_F(ServerTest, AdviseWithoutAcknowledgementsSendsEachEntryUntilUnadvised) {
    Connect();
    ASSERT_EQ(ZOVDQ_CREATE(0, "BQ", "SYSA", 100, 0, 0, 0, 0, nullptr), 0);
    ASSERT_EQ(ZOVDQ_SEND(0, "BQ", "SYSA", "zero", 4), 0); // there before the advise
    g_got.clear();
    Post(WM_DDE_ADVISE, Block(0, CF_TEXT, "", 4), "BQ");
    EXPECT_EQ(LOWORD(Await(WM_DDE_ACK).lParam), kAck);
    for (const char *e : {"one", "two", "three"})
        ASSERT_EQ(ZOVDQ_SEND(0, "BQ", "SYSA", e, static_cast<uint32_t>(strlen(e))), 0);
    // One entry from before the advise and three sent after it make four, delivered in the order
    // of sending.
    Await(WM_DDE_DATA, 4);
    auto data = GotOf(WM_DDE_DATA);
    const char *const entries[] = {"zero", "one", "two", "three"};
    for (size_t i = 0; i < 4; ++i) {
        Received r = Read(LOWORD(data[i].lParam));
        EXPECT_EQ(r.flags, kRelease);
        EXPECT_STREQ(r.value.c_str(), entries[i]);
    }
    EXPECT_EQ(AckAfter(WM_DDE_UNADVISE, 0, ""), kAck); // an empty item ends every link
    ASSERT_EQ(ZOVDQ_SEND(0, "BQ", "SYSA", "kept", 4), 0);
    EXPECT_EQ(Receive("BQ"), "kept");
    // Keyed and missing queues cannot be advised.
    ASSERT_EQ(ZOVDQ_CREATEKEYED(0, "KQ2", "SYSA", 70, 0, 0, 0, nullptr, 2), 0);
    EXPECT_EQ(AckAfter(WM_DDE_ADVISE, Block(0, CF_TEXT, "", 4), "KQ2"), ZOVDQ_RC_KEYED);
    EXPECT_EQ(AckAfter(WM_DDE_ADVISE, Block(0, CF_TEXT, "", 4), "NOQ"), ZOVDQ_RC_QUEUE_NOT_FOUND);
}

TEST_F(ServerTest, AClientHasAtMost32AdviseLinks) {
    Connect();
    // Runs 33 times on purpose: queues 0 to 31 fill the 32 links, and number 32 must be refused
    // with 205.
    for (int i = 0; i <= 32; ++i) {
        const std::string queue = "LQ" + std::to_string(i);
        ASSERT_EQ(ZOVDQ_CREATE(0, queue.c_str(), "SYSA", 10, 0, 0, 0, 0, nullptr), 0);
        const WORD want = i < 32 ? kAck : 205;
        EXPECT_EQ(AckAfter(WM_DDE_ADVISE, Block(0, CF_TEXT, "", 4), queue.c_str()), want) << i;
    }
    // Advising a linked queue again only changes its options.
    EXPECT_EQ(AckAfter(WM_DDE_ADVISE, Block(kAckReq, CF_TEXT, "", 4), "LQ0"), kAck);
}

TEST_F(ServerTest, TerminateIsAnsweredAndEndsTheConversation) {
    Connect();
    // Posted directly because a terminate has no item, while Post would add an atom.
    ASSERT_TRUE(PostMessage(server_hwnd_, WM_DDE_TERMINATE, client_, 0));
    EXPECT_EQ(Await(WM_DDE_TERMINATE).wParam, server_hwnd_);
    EXPECT_EQ(AckAfter(WM_DDE_REQUEST, CF_TEXT, "RQ"), 202);
}

// Two terminates reach a server that was stopped (as a slow execute would
// hold it): it answers the first, which ends the conversation, and not the
// second; nor one from a window that never initiated.
TEST_F(ServerTest, TerminateIsAnsweredOnlyForAConversationItHas) {
    Connect();
    g_got.clear();
    server_.Signal(SIGSTOP);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(PostMessage(server_hwnd_, WM_DDE_TERMINATE, client_, 0));
    server_.Signal(SIGCONT);
    const HWND stranger = ddetest::NewClientWindow(inst_);
    ASSERT_TRUE(PostMessage(server_hwnd_, WM_DDE_TERMINATE, stranger, 0));
    // Answered in order: once this request's ACK is in, any answer to the
    // terminates would be too.
    Post(WM_DDE_REQUEST, CF_TEXT, "RQ");
    EXPECT_EQ(LOWORD(Await(WM_DDE_ACK).lParam), 202);
    ASSERT_EQ(GotOf(WM_DDE_TERMINATE).size(), 1u);
    EXPECT_EQ(GotOf(WM_DDE_TERMINATE)[0].wParam, server_hwnd_);
    DestroyWindow(stranger);
}

// Clients made by hand that ask for entries, with requests or an advise,
// and cannot take them: one that leaves the bus at once, one that stays on
// it without the layer's object. Their entries stay where they were, for
// the next client, and each client is named once on standard error.
TEST_F(ServerTest, EntriesForAClientThatCannotTakeThemStayWhereTheyWere) {
    Connect();
    struct Case {
        const char *queue;
        int16_t sequence;
        const char *order; // the entries, in the order receives take them
    };
    const Case cases[] = {{"VFIFO", ZOVDQ_SEQ_FIFO, "1234567"},
                          {"VLIFO", ZOVDQ_SEQ_LIFO, "7654321"}};
    const std::pair<const char *, const char *> clients[] = {
        {"5", "exit"}, {"5", "stay"}, {"advise", "stay"}};
    size_t failed = 0;
    auto named = [&] {
        const std::string err = server_.Stderr();
        size_t n = 0;
        for (size_t at = err.find("did not take"); at != std::string::npos;
             at = err.find("did not take", at + 1))
            ++n;
        return n;
    };
    for (const Case &c : cases) {
        ASSERT_EQ(ZOVDQ_CREATE(0, c.queue, "SYSA", 10, c.sequence, 0, 0, 1, nullptr), 0);
        for (char e = '1'; e <= '7'; ++e)
            ASSERT_EQ(ZOVDQ_SEND(0, c.queue, "SYSA", &e, 1), 0);
        std::string got;
        for (const auto &[asks, how] : clients) {
            ddetest::ReadyProcess client(
                {ZOVDQ_DDE_RAW_CLIENT, server_.busName().toStdString(), c.queue, asks, how});
            ASSERT_NE(client.hwnd(), 0) << asks << " " << how;
            // Once the server has named the client, its entry is where it was, as
            // this process sent it.
            ++failed;
            ASSERT_TRUE(ddetest::PumpUntil([&] { return named() >= failed; })) << server_.Stderr();
            EXPECT_EQ(FirstSenderJob(c.queue), OwnJob())
                << c.queue << ": not as this process sent it";
            g_got.clear();
            Post(WM_DDE_REQUEST, CF_TEXT, c.queue);
            ASSERT_TRUE(ddetest::PumpUntil([] { return !g_got.empty(); }));
            if (g_got[0].msg == WM_DDE_DATA)
                got += Read(LOWORD(g_got[0].lParam)).value.substr(0, 1);
            else
                got += "(rc " + std::to_string(LOWORD(g_got[0].lParam) & 0xFF) + ")";
        }
        // The server takes an entry once the client has it, and handles what
        // the client asks after that only then: so once this is answered, the
        // queue shows the entry taken.
        EXPECT_EQ(AckAfter(WM_DDE_REQUEST, CF_TEXT, "NOQ"), ZOVDQ_RC_QUEUE_NOT_FOUND);
        for (int i = 0; i < 4; ++i)
            got += Receive(c.queue);
        EXPECT_EQ(got, c.order) << c.queue;
    }
    const std::string err = server_.Stderr();
    EXPECT_EQ(named(), failed) << err;
    EXPECT_NE(err.find("window 7 of :"), std::string::npos) << err;
    EXPECT_EQ(err.find("lost"), std::string::npos) << err;
}

// Another receiver takes the entry in the moment after the client's process
// has it held and before the server takes it: here the client itself,
// through the library, as the held data comes in. The client never gets
// that entry (the other receiver has it); the server takes the next one
// for it instead, or answers that the queue is empty.
TEST_F(ServerTest, AnEntryAnotherReceiverTakesMeanwhileNeverReachesTheClient) {
    Connect();
    struct Case {
        const char *queue;
        int16_t sequence;
        const char *entries; // sent in this order
        const char *other;   // what the other receiver takes
        const char *client;  // what the client gets
    };
    const Case cases[] = {{"TFIFO", ZOVDQ_SEQ_FIFO, "AB", "A", "B"},
                          {"TLIFO", ZOVDQ_SEQ_LIFO, "AB", "B", "A"},
                          {"TONE", ZOVDQ_SEQ_FIFO, "A", "A", "(rc 26)"}};
    for (const Case &c : cases) {
        ASSERT_EQ(ZOVDQ_CREATE(0, c.queue, "SYSA", 10, c.sequence, 0, 0, 1, nullptr), 0);
        for (const char *e = c.entries; *e != '\0'; ++e)
            ASSERT_EQ(ZOVDQ_SEND(0, c.queue, "SYSA", e, 1), 0);
        std::string other;
        win16test::SetHeldObserver([&](UINT msg) {
            if (msg == WM_DDE_DATA && other.empty())
                other = Receive(c.queue);
        });
        g_got.clear();
        Post(WM_DDE_REQUEST, CF_TEXT, c.queue);
        // Answered in order: once the answer to this one is in, anything
        // else for the first would be too.
        Post(WM_DDE_REQUEST, CF_TEXT, "NOQ");
        const auto answered = [] {
            for (const Got &g : g_got)
                if (g.msg == WM_DDE_ACK && (LOWORD(g.lParam) & 0xFF) == ZOVDQ_RC_QUEUE_NOT_FOUND)
                    return true;
            return false;
        };
        ASSERT_TRUE(ddetest::PumpUntil(answered));
        win16test::SetHeldObserver(nullptr);
        std::string client;
        for (const Got &g : g_got)
            client += g.msg == WM_DDE_DATA ? Read(LOWORD(g.lParam)).value.substr(0, 1)
                                           : "(rc " + std::to_string(LOWORD(g.lParam) & 0xFF) + ")";
        EXPECT_EQ(other, c.other) << c.queue;
        EXPECT_EQ(client, c.client + ("(rc " + std::to_string(ZOVDQ_RC_QUEUE_NOT_FOUND) + ")"))
            << c.queue;
        EXPECT_EQ(Receive(c.queue), "rc 26") << c.queue;
    }
    EXPECT_TRUE(server_.Alive());
}

// The server dies once the client's process holds the data and before it
// takes the entry: the held data is dropped when the server leaves the bus,
// and the entry, never taken, stays on its queue.
TEST_F(ServerTest, AServerThatDiesBeforeItsTakeLeavesTheEntryOnItsQueue) {
    Connect();
    ASSERT_EQ(ZOVDQ_CREATE(0, "KILLQ", "SYSA", 10, ZOVDQ_SEQ_FIFO, 0, 0, 1, nullptr), 0);
    ASSERT_EQ(ZOVDQ_SEND(0, "KILLQ", "SYSA", "K", 1), 0);
    bool killed = false;
    win16test::SetHeldObserver([&](UINT) {
        server_.Signal(SIGKILL);
        killed = server_.Wait() == -1;
    });
    g_got.clear();
    Post(WM_DDE_REQUEST, CF_TEXT, "KILLQ");
    // Once the layer has forgotten the server's window, it has dropped what
    // the server left held.
    ASSERT_TRUE(
        ddetest::PumpUntil([&] { return killed && !win16test::IsRemoteWindow(server_hwnd_); }));
    win16test::SetHeldObserver(nullptr);
    win16test::ProcessPending();
    EXPECT_TRUE(GotOf(WM_DDE_DATA).empty());
    EXPECT_EQ(Receive("KILLQ"), "K");
}

TEST_F(ServerTest, SigtermTerminatesEveryClientThenExitsZero) {
    Connect();
    ASSERT_EQ(ZOVDQ_CREATE(0, "SQ", "SYSA", 100, 0, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(AckAfter(WM_DDE_ADVISE, Block(0, CF_TEXT, "", 4), "SQ"), kAck);
    g_got.clear();
    server_.Signal(SIGTERM);
    EXPECT_EQ(Await(WM_DDE_TERMINATE).wParam, server_hwnd_);
    EXPECT_EQ(server_.Wait(), 0);
}

TEST_F(ServerTest, MalformedMessagesAndAFloodLeaveItServing) {
    Connect();
    ASSERT_EQ(ZOVDQ_CREATE(0, "MQ", "SYSA", 100, 0, 0, 0, 0, nullptr), 0);
    const QString bus = server_.busName();
    QVariantList args = ddetest::PostHead(server_.hwnd(), client_, WM_DDE_POKE);
    // The block claims 0x80000000 bytes but brings seven: zero flags, format 1 (CF_TEXT) with its
    // low byte first, "AB" and the literal's own NUL.
    AddHalf(args, 2, 1, GMEM_MOVEABLE, 0x80000000u, QByteArray("\0\0\1\0AB", 7));
    AddHalf(args, 1, 0, 0, 2, "MQ");
    ASSERT_TRUE(ddetest::RawPost(bus, args));
    // An item of 10,000 characters is cut to the atom limit: no such queue name.
    args = ddetest::PostHead(server_.hwnd(), client_, WM_DDE_REQUEST);
    AddHalf(args, 0, CF_TEXT, 0, 0, {});
    AddHalf(args, 1, 0, 0, 10000, QByteArray(10000, 'n'));
    ASSERT_TRUE(ddetest::RawPost(bus, args));
    // This is the first ACK since Connect, so the poke with the false size got none before it.
    EXPECT_EQ(LOWORD(Await(WM_DDE_ACK).lParam), ZOVDQ_RC_BAD_QUEUE);
    // A flood of 100,000 posts from no window.
    for (int i = 0; i < 100000; ++i) {
        args = ddetest::PostHead(server_.hwnd(), 0, WM_DDE_TERMINATE);
        AddHalf(args, 0, 0, 0, 0, {});
        AddHalf(args, 0, 0, 0, 0, {});
        ASSERT_TRUE(ddetest::RawPost(bus, args));
    }
    ASSERT_EQ(ZOVDQ_SEND(0, "MQ", "SYSA", "OK", 2), 0);
    g_got.clear();
    Got data;
    EXPECT_TRUE(ddetest::AwaitAnswer(
        WM_DDE_DATA, [&] { Post(WM_DDE_REQUEST, CF_TEXT, "MQ"); }, data));
    // Entries come in order of arrival, so an "AB" queued by the malformed poke would have been
    // received before "OK".
    EXPECT_EQ(Read(LOWORD(data.lParam)).value, std::string("OK\0", 3));
    EXPECT_NE(server_.Stderr().find("claims 2147483648 bytes"), std::string::npos);
    EXPECT_TRUE(server_.Alive());
}

TEST(ServerHelp, DocumentsItsReturnCodes) {
    const ShellResult run = RunShell(ZOVDQ_DDE " --help");
    EXPECT_EQ(run.status, 0);
    const std::string &help = run.out;
    for (const char *text :
         {"ZOVDQ", "QRYDTAQ", "[CREATEKEYED(QUEUE,MAXLEN,KEYLEN)]", "200", "empty queue 26",
          "SIGTERM", "An entry leaves its queue only once its client has it"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
}

// The server and the library here share one data directory, set before
// any test starts the server.
class SharedDataHome : public ::testing::Environment {
  public:
    void SetUp() override {
        // Static, so the directory lasts until the program ends. Queues therefore outlive the test
        // that made them, and a new test needs queue names that no other test here creates.
        static TempDir home;
        setenv("XDG_DATA_HOME", home.File("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.File("config").c_str(), 1);
    }
};
// Registered during static initialization, before main runs the tests. GoogleTest owns the object
// and deletes it, so nothing here may.
[[maybe_unused]] const ::testing::Environment *const kSharedDataHome =
    ::testing::AddGlobalTestEnvironment(new SharedDataHome);

} // namespace
