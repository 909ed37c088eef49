// record_test.cpp: the variations that tarnel --record writes, read back by
// the batch reader: each request state gives back the same parameters, and
// a request a batch line cannot give is a comment line that runs nothing.
#include "batch/commands.h"
#include "batch/reader.h"
#include "batch/record.h"

#include "requests/requests.h"
#include "run_fixture.h"
#include "tests/support/shell_command.h"
#include "zovdq/zovdq.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The fields a batch line can set, and the data a send passes.
struct Parms {
    // The strings own copies, so a snapshot survives the next line overwriting the globals.
    // Snapshot fills the members by position, so their order here and there must agree.
    std::string queue, system, description, key, order, data;
    DWORD maxLength = 0, bufLength = 0, mode = 0;
    int16_t sequence = 0, force = 0, authority = 0, sendId = 0, keyLength = 0;
    int32_t wait = 0;
    // Compares all members. One added at the end but not in Snapshot would hold its default on
    // both sides and compare equal.
    bool operator==(const Parms &) const = default;
};

Parms Snapshot(size_t dataBytes) {
    // The data is taken by count, so NULs and carriage returns stay in it; with 0 bytes Buf is
    // left out of the comparison.
    return {DQ_Name,   Sys_Name,  Description, Key_Name, Search_Order, std::string(Buf, dataBytes),
            MaxLength, BufLength, Mode,        Sequence, Force,        Authority,
            SendId,    KeyLength, WaitTime};
}

// GoogleTest finds this through the namespace of Parms and prints the fields in a failure message
// instead of raw bytes.
void PrintTo(const Parms &p, std::ostream *os) {
    *os << "queue '" << p.queue << "' system '" << p.system << "' description '" << p.description
        << "' key '" << p.key << "' order '" << p.order << "' data '" << p.data << "' max "
        << p.maxLength << " length " << p.bufLength << " mode " << p.mode << " seq " << p.sequence
        << " force " << p.force << " auth " << p.authority << " sendid " << p.sendId << " keylen "
        << p.keyLength << " wait " << p.wait;
}

// Read_Line fills everything but parms: the caller takes that snapshot, since only it knows how
// many data bytes count.
struct ReadBack {
    std::string id;
    int16_t code = -1;
    std::string comment;
    Parms parms; // the state as the line left it
};

// Reads the next line as a batch run does: id, command, comment, parameters.
ReadBack Read_Line() {
    ReadBack r;
    char testid[TESTID_SIZE], command[COMMAND_SIZE], tc;
    // Each reader goes on where the one before it stopped, so the calls must keep the order of the
    // columns.
    get_id(testid, &tc);
    get_cmd(command);
    r.id = testid;
    r.code = parse_cmd(command);
    get_comment();
    // Copied at once, because the next line read overwrites the global.
    r.comment = comment;
    // The code decides which fields are read; they land in the globals, not in r.
    get_parms(r.code);
    return r;
}

// Turns the request state into a line with Recorded_Variation and feeds that text to the batch
// reader. Round_Trip puts a second line, NEXT, behind it, so a recorded line that gives too few or
// too many fields is noticed by the line after it being misread.
class RecordTest : public RunFixture {
  protected:
    // Records request `code` as the state stands, reads it back from a fresh
    // state, and checks that the line after it is read as it stands.
    ReadBack Round_Trip(int16_t code, int16_t rc = 0, size_t dataBytes = 0) {
        // The number 42 becomes the id REC0042 that the tests expect.
        const std::string text =
            Recorded_Variation(code, rc, 42) + Line("NEXT", "QSTPDTAQ", "after|SYSB|");
        recorded = text;
        // EXPECT rather than ASSERT, which needs a function returning void.
        EXPECT_TRUE(Load_Input_Block(text.data(), static_cast<int32_t>(text.size())));
        // Without the scramble, data left in Buf from the recording could pass for data read from
        // the line.
        std::memset(Buf, '#', buf_size);
        ReadBack r = Read_Line();
        // Taken before NEXT is read, which sets Sys_Name to SYSB.
        r.parms = Snapshot(dataBytes);
        if (dataBytes > 0) {
            EXPECT_EQ(Buf[dataBytes], '\0'); // the reader ends the data there
        }
        // Moves past what is left of the recorded line, so that the next id is read from the start
        // of a line.
        Skip_Line(delimiter);
        const ReadBack next = Read_Line();
        EXPECT_EQ(next.id, "NEXT") << text;
        // 18 is the code of QSTPDTAQ.
        EXPECT_EQ(next.code, 18) << text;
        EXPECT_STREQ(Sys_Name, "SYSB") << text;
        Skip_Line(delimiter);
        EXPECT_EQ(Get_Char(), END_MARK) << text;
        return r;
    }
    std::string recorded;
};

// Copies without cutting, so a name one character over a batch limit arrives whole; the field must
// have room for the value and its NUL.
void Set_Text(char *field, const std::string &value) {
    std::strcpy(field, value.c_str());
}

TEST_F(RecordTest, EveryRequestWithAKeywordReadsBackTheSameParameters) {
    struct Case {
        // The loop below does not reset the state, so a case starts from what the earlier ones
        // left: "create, empty description" still has the queue and numbers of "create". Moving a
        // case can change what another one tests.
        const char *name;
        int16_t code;
        std::function<void()> set;
    } cases[] = {
        {"create", 1,
         [] {
             Set_Text(DQ_Name, "LIB/TESTQ");
             Set_Text(Sys_Name, "SYSA");
             // The largest DWORD, which must not come back as a signed number.
             MaxLength = 4294967295u;
             Sequence = 1;
             Force = -1;
             Authority = 3;
             SendId = 1;
             // A '|' in the text would end a field delimited by '|', so this comes back whole only
             // if the line uses another delimiter. The blanks at both ends must survive as well.
             Set_Text(Description, " a | b, with blanks  ");
         }},
        {"create, empty description", 1, [] { Set_Text(Description, ""); }},
        {"create keyed", 2,
         [] {
             KeyLength = 256;
             Sequence = -32768;
             Set_Text(Description, "keyed");
         }},
        {"clear", 3, [] { Set_Text(DQ_Name, "Q!^~#"); }},
        {"delete with an empty queue name", 4, [] { Set_Text(DQ_Name, ""); }},
        {"receive previous", 13, [] { Set_Text(DQ_Name, std::string(32, 'Q').c_str()); }},
        {"query", 15, [] {}},
        {"send typed data", 5,
         [] {
             Set_Text(DQ_Name, "Q");
             // BufLength, not a NUL, says where the data ends; memcpy writes none.
             BufLength = 5;
             std::memcpy(Buf, "HELLO", 5);
         }},
        {"send nothing", 7, [] { BufLength = 0; }},
        {"send data over data lines, CR and blanks kept", 5,
         [] {
             // 511 bytes is the most a batch line can give; the next test has 512 refused.
             BufLength = 511;
             for (int i = 0; i < 511; ++i) {
                 // The bytes run "\r c\r f\r i" and so on. The last index, 510, is divisible by 3,
                 // so the data also ends in a carriage return.
                 Buf[i] = static_cast<char>(i % 3 == 0 ? '\r' : i % 3 == 1 ? ' ' : 'a' + i % 26);
             }
         }},
        {"send with '|' in the data", 5,
         [] {
             // Several punctuation characters at once, so that none of them can delimit this line.
             BufLength = 7;
             std::memcpy(Buf, "a|b!c^d", 7);
         }},
        {"send keyed", 6,
         [] {
             BufLength = 3;
             std::memcpy(Buf, "xyz", 3);
             Set_Text(Key_Name, " K 1 ");
         }},
        {"put keyed, a key of 257 characters", 8,
         [] {
             Set_Text(Key_Name, std::string(257, 'k').c_str());
             BufLength = 70;
             std::memset(Buf, 'd', 70);
         }},
        {"receive", 9,
         [] {
             // Written as a subtraction because 2147483648 does not fit an int, and the minus sign
             // would apply only after the literal.
             WaitTime = -2147483647 - 1;
             SendId = 1;
         }},
        {"receive keyed", 10,
         [] {
             WaitTime = 5;
             Set_Text(Search_Order, "GE");
             Set_Text(Key_Name, "K001");
         }},
        {"receive request", 11, [] { WaitTime = -1; }},
        {"receive request keyed, empty order and key", 12,
         [] {
             // Empty values are delicate: get_bdq, for one, takes a delimiter met at once as a
             // sign to look on the next line.
             Set_Text(Search_Order, "");
             Set_Text(Key_Name, "");
         }},
        {"set mode", 16, [] { Mode = 1; }},
        {"get message", 17, [] { Set_Text(Sys_Name, std::string(20, 'S').c_str()); }},
        {"stop", 18, [] { Set_Text(Sys_Name, ""); }},
    };
    for (const Case &c : cases) {
        c.set();
        // Only codes 5 to 8 pass data. For the others BufLength may still hold the length of an
        // earlier send, which says nothing about Buf.
        const bool sends = c.code >= 5 && c.code <= 8;
        const size_t bytes = sends ? BufLength : 0;
        // Must come before Round_Trip, which overwrites the globals while reading back.
        const Parms before = Snapshot(bytes);
        const ReadBack r = Round_Trip(c.code, -5, bytes);
        EXPECT_EQ(r.id, "REC0042") << c.name;
        EXPECT_EQ(r.code, c.code) << c.name << "\n" << recorded;
        // Fields the line does not give keep their values; those it gives
        // must come back as they were, the data into a scrambled buffer.
        EXPECT_EQ(r.parms, before) << c.name << "\n" << recorded;
        // ", RC = -5" is 9 characters long, so finding it at size - 9 means that the comment ends
        // with it and was not cut.
        EXPECT_EQ(r.comment.find(", RC = -5"), r.comment.size() - 9) << r.comment;
    }
}

TEST_F(RecordTest, WhatABatchLineCannotGiveIsACommentLineThatRunsNothing) {
    struct Case {
        const char *name;
        int16_t code;
        std::function<void()> set;
        // A piece of the reason that the recorded text must give.
        const char *why;
    } cases[] = {
        {"receive previous keyed", 14, [] {}, "no batch command"},
        {"cancel request", 23, [] {}, "no batch command"},
        {"cancel request keyed", 24, [] {}, "no batch command"},
        {"functional level", 22, [] {}, "no batch command"},
        {"data longer than a batch buffer", 5, [] { BufLength = 512; }, "511 bytes"},
        {"data with a line feed", 5,
         [] {
             // A line feed ends a field for the reader, so the data would stop after the 'a'.
             BufLength = 3;
             std::memcpy(Buf, "a\nb", 3);
         },
         "line feed"},
        {"data with a NUL", 7,
         [] {
             BufLength = 3;
             // memcpy carries the NUL along; a string copy would stop at it.
             std::memcpy(Buf, "a\0b", 3);
         },
         "NUL"},
        {"data with 255", 5,
         [] {
             BufLength = 1;
             // The reader takes this byte for its end mark.
             Buf[0] = '\xFF';
         },
         "255"},
        {"queue name of 33", 3, [] { Set_Text(DQ_Name, std::string(33, 'Q').c_str()); },
         "longer than 32"},
        {"key of 258", 10, [] { Set_Text(Key_Name, std::string(258, 'k').c_str()); },
         "longer than 257"},
        {"search order with a blank", 10, [] { Set_Text(Search_Order, "E "); }, "blank"},
        {"receive request with a room of its own", 11, [] { RcvBufLength = 100; }, "Buffer Length"},
    };
    for (const Case &c : cases) {
        // Reset for each case, unlike the test before: a leftover long key or a RcvBufLength of
        // 100 could give a later case a second reason to be refused.
        ResetRequestState();
        alloc_bufs();
        Set_Text(DQ_Name, "Q");
        Set_Text(Sys_Name, "SYSA");
        c.set();
        const ReadBack r = Round_Trip(c.code, 0);
        EXPECT_EQ(r.id, "REC0042") << c.name;
        EXPECT_EQ(r.code, BATCH_NOTHING) << c.name << "\n" << recorded;
        // rfind from position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(r.comment.rfind("Not recorded: ", 0), 0u) << r.comment;
        // Searched in the whole text, because the comment read back holds at most 71 characters
        // and may lose the reason.
        EXPECT_NE(recorded.find(c.why), std::string::npos) << c.name << "\n" << recorded;
    }
}

TEST_F(RecordTest, AReceiveWithARoomOfItsOwnIsRecordedWhenTheRoomDidNotDecide) {
    struct Case {
        // room goes to RcvBufLength, with 0 for the batch room of 512, and entry is the length
        // reported. A line is recorded when both rooms lead to the same result: an entry of 300
        // fails in a room of 100 but fits 512, so a replay would differ, while 600 fits neither.
        DWORD room;
        int16_t rc;
        DWORD entry;
        bool recorded;
    } cases[] = {
        {0, ZOVDQ_RC_OK, 300, true},                // the batch room
        {512, ZOVDQ_RC_ROOM_TOO_SMALL, 600, true},  // the same room
        {100, ZOVDQ_RC_OK, 50, true},               // fits either room
        {100, ZOVDQ_RC_ROOM_TOO_SMALL, 600, true},  // fits neither
        {100, ZOVDQ_RC_ROOM_TOO_SMALL, 300, false}, // a batch run would take it
        {100, ZOVDQ_RC_NO_ENTRY, 0, true},          // nothing to take
        {100, ZOVDQ_RC_QUEUE_NOT_FOUND, 0, true},
    };
    for (const Case &c : cases) {
        ResetRequestState();
        alloc_bufs();
        // Set after the reset and the allocation, so that neither can undo it; lplRecLength below
        // is a pointer that must be valid by then.
        RcvBufLength = c.room;
        *lplRecLength = c.entry;
        const ReadBack r = Round_Trip(9, c.rc);
        EXPECT_EQ(r.code, c.recorded ? 9 : BATCH_NOTHING)
            << c.room << " " << c.rc << " " << c.entry << "\n"
            << recorded;
    }
}

TEST_F(RecordTest, ARecordingEndsBeforeItOutgrowsWhatABatchRunReads) {
    const std::string file = dir.File("long.bat");
    ASSERT_TRUE(Start_Recording(file.c_str()));
    std::strcpy(DQ_Name, "Q");
    std::strcpy(Sys_Name, "SYSA");
    BufLength = 511;
    std::memset(Buf, 'd', 511);
    int recorded = 0;
    // The bound only stops a recorder that never ends: at 600 bytes or more a line, 16 MiB is full
    // after fewer than 28000 sends.
    for (; recorded < 100000; ++recorded) {
        // The size is taken from the file system, so the loop relies on each line having reached
        // the file when Record_Request returns.
        const auto before = std::filesystem::file_size(file);
        Record_Request(5, 0);
        // The closing line, not a send of 511 bytes.
        if (std::filesystem::file_size(file) - before < 600) {
            break;
        }
    }
    const std::string all = Read_File(file);
    EXPECT_LE(all.size(), static_cast<size_t>(MAX_BATCH_FILE_SIZE));
    // The recording may not give up early either: less than 2000 bytes of the limit stay unused.
    EXPECT_GT(all.size(), static_cast<size_t>(MAX_BATCH_FILE_SIZE) - 2000);
    // The closing line has a blank id and a blank command, so a batch run reads it and runs
    // nothing.
    EXPECT_TRUE(all.ends_with("\r\n|                |           |Recording ended: a batch run "
                              "reads no more than this|\r\n"))
        << all.substr(all.size() - 200);
    // The recording has not been stopped yet, but its closing line must stay the last one.
    Record_Request(5, 0);
    EXPECT_EQ(Read_File(file).size(), all.size()) << "nothing after the end";
    Stop_Recording();
}

// A request of a session without a window, as the menu runs it: its
// fields, the call, and its line.
struct SessionRequest {
    int16_t code;
    const char *queue;
    std::string data = ""; // sent by 5 to 8
};

// The ids of the lines of a record file that a batch run runs.
std::vector<std::string> Run_Lines_Of(const std::string &record) {
    std::vector<std::string> ids;
    const std::string all = Read_File(record);
    // The command column must hold capital letters, so a line left out, whose command is blank,
    // does not match. Only lines delimited by '|' are found, which suits the data sent below.
    const std::regex line("\\|(REC[0-9]{4}) *\\|[A-Z]+ *\\|");
    for (std::sregex_iterator it(all.begin(), all.end(), line), end; it != end; ++it) {
        ids.push_back((*it)[1]);
    }
    return ids;
}

// What a request depends on reaches the replay: each sequence runs in this
// process with the record on, and tarnel-batch replays the file on a fresh
// host. Every line the replay runs gets the session's code; a line that
// depends on a step the replay lacks says which.
TEST_F(RecordTest, WhatALineLeftOutChangedIsFollowedToTheLinesThatReadIt) {
    struct Sequence {
        const char *name;
        std::vector<SessionRequest> requests; // after a create of Q
        // From an id to a text its line must contain. The create is REC0001, so the first listed
        // request is REC0002. In the first sequence REC0003 asks for a message left by the cancel
        // that cannot be recorded, while the query REC0004 runs in between and lets REC0005 be
        // recorded.
        std::map<std::string, std::string> expect;
    } sequences[] = {
        {"the host's last message",
         {{23, "Q"}, {17, "Q"}, {15, "Q"}, {17, "Q"}},
         {{"REC0003", "depends on Cancel Request (REC0002)"}, {"REC0005", "|QGETMSG    |"}}},
        {"a put's deferred error, taken by a line left out",
         {{7, "MISSING", "x"}, {23, "Q"}, {5, "Q", "y"}},
         {{"REC0002", "|QPUTDTAQ   |"}, {"REC0004", "depends on Cancel Request (REC0003)"}}},
        {"a put left out",
         {{7, "MISSING", std::string("a\0b", 3)},
          {5, "Q", "x"},
          {5, "Q", "y"},
          {7, "Q", std::string("a\0b", 3)},
          {15, "Q"}},
         {{"REC0003", "depends on Put to Data Queue (REC0002)"},
          {"REC0004", "|QSNDDTAQ   |"},
          {"REC0006", "depends on Put to Data Queue (REC0005)"}}},
        {"a stop ends the requests that a line left otherwise",
         {{5, "Q", "abc"}, {11, "Q"}, {23, "Q"}, {18, "Q"}, {11, "Q"}, {13, "Q"}},
         {{"REC0005", "|QSTPDTAQ   |"}, {"REC0007", "|QRCVDATA   |"}}},
    };
    int n = 0;
    for (const Sequence &seq : sequences) {
        SCOPED_TRACE(seq.name);
        // The process id and the sequence number keep the queues of this run apart from those of
        // other processes and of the other sequences.
        const std::string sys =
            "RR" + std::to_string(getpid() % 100000) + "N" + std::to_string(++n);
        const std::string record = dir.File("session" + std::to_string(n) + ".bat");
        ResetRequestState();
        alloc_bufs();
        ASSERT_TRUE(Start_Recording(record.c_str()));
        std::map<std::string, int> session;
        std::vector<SessionRequest> requests = {{1, "Q"}};
        requests.insert(requests.end(), seq.requests.begin(), seq.requests.end());
        for (const SessionRequest &r : requests) {
            std::strcpy(DQ_Name, r.queue);
            std::strcpy(Sys_Name, sys.c_str());
            MaxLength = 100;
            BufLength = static_cast<DWORD>(r.data.size());
            std::memcpy(Buf, r.data.data(), r.data.size());
            // The call comes first, because the record needs its return code and the state it
            // left.
            const int16_t rc = Run_Command(r.code);
            Record_Request(r.code, rc);
            char id[16];
            // The size is read before the insertion below, so the first request gets REC0001.
            // Requests left out of the record use up a number too, which keeps both counts in
            // step.
            std::snprintf(id, sizeof id, "REC%04zu", session.size() + 1);
            session[id] = rc;
        }
        // Stopped before the file is read here and replayed below.
        Stop_Recording();
        const std::string all = Read_File(record);
        for (const auto &[id, says] : seq.expect) {
            // The delimiter in front and the blank behind find the id in its own column, not where
            // another line names it as "(REC0002)".
            const size_t at = all.find("|" + id + " ");
            ASSERT_NE(at, std::string::npos) << id << "\n" << all;
            EXPECT_NE(all.substr(at, all.find('\n', at) - at).find(says), std::string::npos)
                << id << "\n"
                << all;
        }
        // Only lines that a replay runs are expected; the codes of requests left out are dropped.
        std::map<std::string, int> expected;
        for (const std::string &id : Run_Lines_Of(record)) {
            expected[id] = session[id];
        }
        const std::string host = dir.File("replay" + std::to_string(n));
        // An empty directory of its own as data and configuration home, so the replay meets no
        // queue or message of the session.
        std::filesystem::create_directory(host);
        const std::string replayLog = dir.File("replay" + std::to_string(n) + ".log");
        const ShellResult replay =
            RunShell("XDG_DATA_HOME=" + host + " XDG_CONFIG_HOME=" + host + " " +
                     TARNEL_BATCH_TOOL + " " + record + " " + replayLog + " </dev/null");
        ASSERT_EQ(replay.status, 0) << replay.out;
        std::map<std::string, int> replayed;
        const std::string logged = Read_File(replayLog);
        // One match spans three lines of the log: the id, the comment, which is passed over, and
        // the return code with its sign.
        const std::regex entry("Test ID : (\\S+) [^\\n]*\\nComment : [^\\n]*\\nRC = (-?[0-9]+)");
        for (std::sregex_iterator it(logged.begin(), logged.end(), entry), end; it != end; ++it) {
            replayed[(*it)[1]] = std::stoi((*it)[2]);
        }
        // Equal maps mean the same ids with the same codes, so a line missing from the replay
        // fails as well as one too many.
        EXPECT_EQ(replayed, expected) << all;
    }
}

} // namespace
