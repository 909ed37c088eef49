// record_session_test.cpp: a session of the real program, driven through
// its menu and dialogs with --record, replayed by tarnel-batch on a fresh
// host: the same return codes, and the same queues and entries afterwards;
// after a step that no line replays, the lines that depend on it say so.
#include "tests/support/tarnel_fixture.h"

#include "resources/ids.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_dir.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Makes one shell word of any text by wrapping it in single quotes. A quote inside closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string &s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// Runs tarnel-batch on BATCH with LOG against the host stores under `home`;
// its exit status.
int Batch_Run(const std::string &home, const std::string &batch, const std::string &log) {
    // The assignments before the command reach only the child process, so the test's own XDG
    // variables, and with them the session's host, stay as they are.
    const std::string command = "XDG_DATA_HOME=" + Quote(home) + " XDG_CONFIG_HOME=" + Quote(home) +
                                " " + Quote(TARNEL_BATCH_BINARY) + " " + Quote(batch) + " " +
                                Quote(log) + " </dev/null >/dev/null";
    const int status = std::system(command.c_str());
    // A child ended by a signal, or a failed system() call, gives -1, which no exit status can
    // equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The return codes of a log by test id.
std::map<std::string, int> Logged_Codes(const std::string &log) {
    std::map<std::string, int> codes;
    // An entry spans three lines: the id, the comment and the code. The two captures are the id up
    // to the first blank and the signed number after "RC = ".
    const std::regex entry("Test ID : (\\S+) [^\\n]*\\nComment : [^\\n]*\\nRC = (-?[0-9]+)");
    for (std::sregex_iterator it(log.begin(), log.end(), entry), end; it != end; ++it) {
        // An id that occurs twice keeps the code of its later entry.
        codes[(*it)[1]] = std::stoi((*it)[2]);
    }
    return codes;
}

// A log without its date line and time stamps.
std::string Without_Times(const std::string &log) {
    // The match stops at the carriage return, so the line ending survives and only the time itself
    // goes.
    std::string out = std::regex_replace(log, std::regex("Time : [^\\r]*"), "Time :");
    // Cuts everything before the first entry, the date line included. In a log with no entry
    // find() gives npos and substr() throws, which fails the test.
    return out.substr(out.find("Test ID"));
}

// Fills the next dialog with `fields` (control id, text) and checks the
// buttons in `checks`, then presses OK; message boxes are answered OK.
void Answer(const std::vector<std::pair<int16_t, std::string>> &fields,
            const std::vector<int16_t> &checks = {}) {
    // Captures by value, because the observer runs long after this call has returned and the
    // callers pass temporary lists. It stays installed until the next Answer, so it serves both
    // the dialog of a step and the result box that follows.
    win16test::SetModalObserver([=](const win16test::ModalBox &box) {
        if (!box.isMessageBox) {
            for (const auto &[id, text] : fields) {
                SetDlgItemText(box.hwnd, id, text.c_str());
            }
            for (int16_t id : checks) {
                CheckDlgButton(box.hwnd, id, BST_CHECKED);
            }
        }
        win16test::ClickButton(box.hwnd, box.isMessageBox ? (int16_t)IDOK : (int16_t)IDC_OK);
    });
}

TEST_F(TarnelTest, ARecordedSessionReplaysWithTheSameCodesAndHostState) {
    TempDir dir;
    const std::string record = dir.File("session.bat");
    // The process id keeps the system names of different runs apart, and the modulo limits the
    // name to eight characters: pid 123456 gives REC23456.
    const std::string sys = "REC" + std::to_string(getpid() % 100000);
    // The text is 27 bytes long and holds a carriage return and the bar that separates the fields
    // of a batch line, so the recording has to carry both through to the replay.
    const std::string file = dir.Write("entry.txt", "from a file\r, with | and CR");

    // Each step pairs a menu command with a function that prepares its dialog's answers; the
    // answers are set just before the command, since only one observer is installed at a time. The
    // order fixes the record ids: the first step is REC0001, the ninth REC0009, so an inserted
    // step shifts the ids checked below.
    std::vector<std::pair<UINT, std::function<void()>>> steps = {
        {IDM_CREATE,
         [&] {
             Answer({{IDC_CREATE_QUEUE, "FIFOQ"},
                     {IDC_CREATE_SYSTEM, sys},
                     {IDC_CREATE_MAX_LENGTH, "100"},
                     {IDC_CREATE_SEQUENCE, "0"},
                     {IDC_CREATE_FORCE, "0"},
                     {IDC_CREATE_SEND_ID, "0"},
                     {IDC_CREATE_AUTHORITY, "0"},
                     {IDC_CREATE_DESCRIPTION, ""}});
         }},
        {IDM_CREATE_KEYED,
         [&] {
             Answer({{IDC_CREATE_QUEUE, "KEYQ"},
                     {IDC_CREATE_SYSTEM, sys},
                     {IDC_CREATE_MAX_LENGTH, "100"},
                     {IDC_CREATE_FORCE, "0"},
                     {IDC_CREATE_SEND_ID, "1"},
                     {IDC_CREATE_AUTHORITY, "0"},
                     {IDC_CREATE_DESCRIPTION, "keyed | queue"},
                     {IDC_CREATE_KEY_LENGTH, "4"}});
         }},
        {IDM_SEND,
         [&] {
             Answer({{IDC_SEND_QUEUE, "FIFOQ"},
                     {IDC_SEND_SYSTEM, sys},
                     {IDC_SEND_LENGTH, "5"},
                     {IDC_SEND_FILL_TEXT, "HELLO"}},
                    {IDC_SEND_MANUAL});
         }},
        {IDM_SEND,
         [&] {
             // In this input mode the fill text is a file name, and 27 is the size of that file.
             // This entry is the second in FIFOQ and is the one left at the end.
             Answer({{IDC_SEND_QUEUE, "FIFOQ"},
                     {IDC_SEND_SYSTEM, sys},
                     {IDC_SEND_LENGTH, "27"},
                     {IDC_SEND_FILL_TEXT, file}},
                    {IDC_SEND_INPUT_FILE});
         }},
        {IDM_SEND_KEYED,
         [&] {
             // K002 is sent before K001, so arrival order and key order differ in this queue.
             Answer({{IDC_SEND_QUEUE, "KEYQ"},
                     {IDC_SEND_SYSTEM, sys},
                     {IDC_SEND_LENGTH, "3"},
                     {IDC_SEND_FILL_TEXT, "two"},
                     {IDC_SEND_KEY, "K002"}},
                    {IDC_SEND_MANUAL});
         }},
        {IDM_SEND_KEYED,
         [&] {
             Answer({{IDC_SEND_QUEUE, "KEYQ"},
                     {IDC_SEND_SYSTEM, sys},
                     {IDC_SEND_LENGTH, "3"},
                     {IDC_SEND_FILL_TEXT, "one"},
                     {IDC_SEND_KEY, "K001"}},
                    {IDC_SEND_MANUAL});
         }},
        {IDM_PUT_KEYED,
         [&] {
             Answer({{IDC_SEND_QUEUE, "KEYQ"},
                     {IDC_SEND_SYSTEM, sys},
                     {IDC_SEND_LENGTH, "5"},
                     {IDC_SEND_FILL_TEXT, "three"},
                     {IDC_SEND_KEY, "K003"}},
                    {IDC_SEND_MANUAL});
         }},
        {IDM_RECEIVE_KEYED,
         [&] {
             // With K001, K002 and K003 stored, "greater than K001" is to take K002; the final
             // check looks for the other two.
             Answer({{IDC_RECKEY_QUEUE, "KEYQ"},
                     {IDC_RECKEY_SYSTEM, sys},
                     {IDC_RECKEY_WAIT, "0"},
                     {IDC_RECKEY_SEND_ID, "1"},
                     {IDC_RECKEY_ORDER, "GT"},
                     {IDC_RECKEY_KEY, "K001"},
                     {IDC_RECKEY_LENGTH, "0"}});
         }},
        {IDM_RECEIVE_KEYED, // finds nothing: rc 26
         [&] {
             Answer({{IDC_RECKEY_QUEUE, "KEYQ"},
                     {IDC_RECKEY_SYSTEM, sys},
                     {IDC_RECKEY_WAIT, "0"},
                     {IDC_RECKEY_SEND_ID, "0"},
                     {IDC_RECKEY_ORDER, "EQ"},
                     {IDC_RECKEY_KEY, "K009"},
                     {IDC_RECKEY_LENGTH, "0"}});
         }},
        {IDM_RECEIVE,
         [&] {
             // Takes the first entry, HELLO, and leaves the one from the file.
             Answer({{IDC_RECEIVE_QUEUE, "FIFOQ"},
                     {IDC_RECEIVE_SYSTEM, sys},
                     {IDC_RECEIVE_WAIT, "0"},
                     {IDC_RECEIVE_SEND_ID, "0"},
                     {IDC_RECEIVE_LENGTH, "100"}});
         }},
        {IDM_CANCEL_REQUEST,
         [&] {
             // Cancelling still uses up the number REC0011, though its line has no command to
             // replay.
             Answer({{IDC_DQSYS_QUEUE, "FIFOQ"}, {IDC_DQSYS_SYSTEM, sys}});
         }}, // not recorded
        {IDM_QUERY,
         [&] {
             Answer({{IDC_DQSYS_QUEUE, "KEYQ"}, {IDC_DQSYS_SYSTEM, sys}});
         }},
        {IDM_GET_MESSAGE,
         [&] {
             Answer({{IDC_DQSYS_SYSTEM, sys}});
         }},
    };

    std::map<std::string, int> session;
    const std::string cmdLine = "--record \"" + record + "\"";
    // WinMain takes a writable char pointer, so the command line is copied into a buffer and given
    // its own terminating zero.
    std::vector<char> line(cmdLine.begin(), cmdLine.end());
    line.push_back('\0');
    WNDCLASS wc{};
    // A window class outlives a WinMain call within one process. Passing a previous instance is
    // the Win16 sign that the class is already registered and must not be registered again.
    HINSTANCE prev = GetClassInfo(hInstance, "TarnelClass", &wc) ? hInstance : 0;
    // WinMain does not return until the window is gone, so the whole session is queued before the
    // call. Destroying the window at the end of the callback is what lets WinMain come back with
    // 0.
    win16test::PostCallback([&] {
        win16test::ProcessPending();
        int n = 0;
        for (auto &[menu, answer] : steps) {
            answer();
            // A marker that no request is expected to return: a step that never sets DQ_RC leaves
            // it in place, and the loop after the session reports it.
            DQ_RC = 9999;
            Choose(menu);
            char id[16];
            // Rebuilds the ids the recorder gives its lines, so that the codes can be compared by
            // id with the replay's log.
            std::snprintf(id, sizeof id, "REC%04d", ++n);
            session[id] = DQ_RC;
        }
        DestroyWindow(hWnd1);
    });
    ASSERT_EQ(WinMain(hInstance, prev, line.data(), SW_SHOWNORMAL), 0);

    // Every request ran, and one failed as meant to.
    ASSERT_EQ(session.size(), steps.size());
    EXPECT_EQ(session["REC0009"], 26);
    const std::string recorded = Read_File(record);
    EXPECT_NE(recorded.find("|REC0011         |           |Not recorded: Cancel Request, RC = "),
              std::string::npos)
        << recorded;
    // The replay logs nothing for a line without a command, so keeping this id would make the two
    // maps differ.
    session.erase("REC0011");
    for (const auto &[id, rc] : session) {
        EXPECT_NE(rc, 9999) << id;
    }

    // The replay on a host of its own.
    TempDir replay;
    ASSERT_EQ(Batch_Run(replay.path(), record, dir.File("replay.log")), 0);
    // Comparing whole maps catches a line missing from the replay or an extra one, not just a
    // different code.
    EXPECT_EQ(Logged_Codes(Read_File(dir.File("replay.log"))), session) << recorded;

    // What is left on the two hosts, read the same way.
    const std::string check = "|Q1              |QQRYDTAQ   |q|FIFOQ|" + sys + "|\n" +
                              "|Q2              |QQRYDTAQ   |q|KEYQ|" + sys + "|\n" +
                              "|R1              |QRCVDTAQ   |r|FIFOQ|" + sys + "|0|0|\n" +
                              "|R2              |QRCVDTAQ   |r|FIFOQ|" + sys + "|0|0|\n" +
                              "|K1              |QRCVDQKY   |k|KEYQ|" + sys + "|0|0|GE|0000|\n" +
                              "|K2              |QRCVDQKY   |k|KEYQ|" + sys + "|0|0|GE|0000|\n" +
                              "|K3              |QRCVDQKY   |k|KEYQ|" + sys + "|0|0|GE|0000|\n";
    // The check asks for one entry more than each queue should hold: two receives from FIFOQ,
    // where one entry is left, and three from KEYQ, where two are. The surplus receive shows that
    // nothing else remains.
    const std::string checkFile = dir.Write("check.bat", check);
    // The session ran inside this process, so its host store lies under this process's own
    // XDG_DATA_HOME. The null check has to come before the value is turned into a string.
    const char *home = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(home, nullptr);
    // The receives remove what they find, so this check can run only once on each host and has to
    // come after the replay comparison.
    ASSERT_EQ(Batch_Run(home, checkFile, dir.File("session.state")), 0);
    ASSERT_EQ(Batch_Run(replay.path(), checkFile, dir.File("replay.state")), 0);
    const std::string state = Without_Times(Read_File(dir.File("session.state")));
    // Equal logs mean that both hosts gave the same codes, lengths, keys and texts; the times were
    // removed because the two runs happen at different moments.
    EXPECT_EQ(Without_Times(Read_File(dir.File("replay.state"))), state);
    // The state is the one the session left: the file's entry and two keyed ones.
    EXPECT_NE(state.find("RecLen = 27 * Sender = "), std::string::npos) << state;
    EXPECT_NE(state.find("KeyTxt = keyed | queue *"), std::string::npos) << state;
    EXPECT_NE(state.find("FrmKey = K001"), std::string::npos) << state;
    EXPECT_NE(state.find("FrmKey = K003"), std::string::npos) << state;
}

// The ids of a record file's lines in order, with their command keyword
// (empty for a line that runs nothing), and each line by id.
struct RecordLines {
    // Kept in file order, so the line a step has just added is the last one and positions can be
    // matched with the codes of a batch run.
    std::vector<std::pair<std::string, std::string>> ids;
    std::map<std::string, std::string> text;
};

// Lines whose id is not REC and four digits are skipped. "|REC0011         |           |Not
// recorded..." yields the id REC0011 with an empty keyword, which is how callers tell a note from
// a request.
RecordLines Read_Record(const std::string &file) {
    RecordLines lines;
    const std::string all = Read_File(file);
    const std::regex line("\\|(REC[0-9]{4}) *\\|([A-Z]*) *\\|[^\\n]*");
    for (std::sregex_iterator it(all.begin(), all.end(), line), end; it != end; ++it) {
        lines.ids.emplace_back((*it)[1], (*it)[2]);
        lines.text[(*it)[1]] = (*it)[0];
    }
    return lines;
}

// The return codes of a log in the order of its lines.
std::vector<int> Logged_Codes_In_Order(const std::string &log) {
    // Returns the codes by position because the log of an executed batch file carries that file's
    // ids, such as B1, while the recording numbers the same requests REC0004 and on.
    std::vector<int> codes;
    const std::regex entry("\\nRC = (-?[0-9]+)");
    for (std::sregex_iterator it(log.begin(), log.end(), entry), end; it != end; ++it) {
        codes.push_back(std::stoi((*it)[1]));
    }
    return codes;
}

// Steps of a session that the recording cannot replay as such: what comes
// after them must still replay with the codes the session gave, or say on
// which step it depends. Each sequence runs through the real menus with
// --record; its file is replayed by tarnel-batch on a fresh host.
TEST_F(TarnelTest, LinesAfterAStepTheRecordingLeavesOutReplayAsTheyRanOrSayOnWhatTheyDepend) {
    TempDir dir;
    const std::string tag = std::to_string(getpid() % 100000);
    struct Step {
        UINT menu;
        // A text that is exactly "S" stands for the system name and is replaced before the step
        // runs; an S within a longer text is left alone.
        std::vector<std::pair<int16_t, std::string>> fields; // of its dialog
        std::vector<int16_t> checks = {};
    };
    struct Sequence {
        const char *name;
        std::vector<Step> steps;                   // after a create and a send of "abc" to RECQ
        std::map<std::string, std::string> expect; // id: what its line says
    };
    // Each sequence has a system of its own: S is replaced by it.
    const Step request = {IDM_RECEIVE_REQUEST,
                          {{IDC_RECEIVE_QUEUE, "RECQ"},
                           {IDC_RECEIVE_SYSTEM, "S"},
                           {IDC_RECEIVE_WAIT, "0"},
                           {IDC_RECEIVE_SEND_ID, "0"},
                           {IDC_RECEIVE_LENGTH, "0"}}};
    // Its result hangs on the receive request made before it, which makes it the probe for whether
    // a step in between disturbed that request.
    const Step previous = {IDM_RECEIVE_PREVIOUS,
                           {{IDC_DQSYS_QUEUE, "RECQ"}, {IDC_DQSYS_SYSTEM, "S"}}};
    const Step receive = {IDM_RECEIVE,
                          {{IDC_RECEIVE_QUEUE, "RECQ"},
                           {IDC_RECEIVE_SYSTEM, "S"},
                           {IDC_RECEIVE_WAIT, "0"},
                           {IDC_RECEIVE_SEND_ID, "0"},
                           {IDC_RECEIVE_LENGTH, "0"}}};
    const std::string batchTemplate =
        "|B1              |QCRTDTAQ   |create|BQ|S|100|0|0|0|0|from a run|\r\n"
        "|B2              |QSNDDTAQ   |send|BQ|3|S|xyz|\r\n"
        "|GV1             |QCRTDTAQ   |create|GVQ|S|100|0|0|0|0|one variation|\r\n";
    // The sequences embed this path, so it is fixed here, while the file itself is written anew
    // for each sequence with that sequence's system name.
    const std::string batch = dir.File("run.bat");
    // The two start steps take REC0001 and REC0002, so a sequence's own first step is REC0003. The
    // expected texts are fragments looked for within the line, and lines not listed are checked
    // only through their replayed codes.
    const Sequence sequences[] = {
        {"cancel request",
         {request,
          {IDM_CANCEL_REQUEST, {{IDC_DQSYS_QUEUE, "RECQ"}, {IDC_DQSYS_SYSTEM, "S"}}},
          previous},
         {{"REC0004", "Not recorded: Cancel Request, RC = 0"},
          {"REC0005", "depends on Cancel Request (REC0004)"}}},
        {"adjust buffer to the same size",
         {request, {IDM_ADJUST_BUFFER, {{IDC_ADJUST_SIZE, "512"}}}, previous},
         {{"REC0004", "Not recorded: Adjust Buffer Size"},
          {"REC0005", "depends on Adjust Buffer Size (REC0004)"}}},
        {"switch buffers",
         {request, {IDM_SWITCH_BUFFERS, {}}, previous, receive},
         {{"REC0004", "Not recorded: Switch buffers"},
          {"REC0005", "depends on Switch buffers (REC0004)"},
          // That receive took the entry, so this one found none.
          {"REC0006", "depends on Receive Previous Request (REC0005)"}}},
        {"a receive request with a room of its own",
         {{IDM_RECEIVE_REQUEST,
           {{IDC_RECEIVE_QUEUE, "RECQ"},
            {IDC_RECEIVE_SYSTEM, "S"},
            {IDC_RECEIVE_WAIT, "0"},
            {IDC_RECEIVE_SEND_ID, "0"},
            {IDC_RECEIVE_LENGTH, "100"}}},
          previous},
         {{"REC0003", "Not recorded: Receive Request from Data Queue, RC = 0"},
          {"REC0004", "depends on Receive Request from Data Queue (REC0003)"}}},
        {"get variation",
         {{IDM_GET_VARIATION, {{IDC_GET_FILE, batch}, {IDC_GET_VARIATION, "GV1"}}},
          {IDM_SEND,
           {{IDC_SEND_QUEUE, "GVQ"},
            {IDC_SEND_SYSTEM, "S"},
            {IDC_SEND_LENGTH, "2"},
            {IDC_SEND_FILL_TEXT, "hi"}},
           {IDC_SEND_MANUAL}}},
         {{"REC0003", "|QCRTDTAQ   |"}}},
        {"execute batch file",
         {{IDM_EXECUTE_BATCH,
           {{IDC_EXECUTE_INPUT, batch}, {IDC_EXECUTE_OUTPUT, dir.File("session.log")}}},
          {IDM_RECEIVE,
           {{IDC_RECEIVE_QUEUE, "BQ"},
            {IDC_RECEIVE_SYSTEM, "S"},
            {IDC_RECEIVE_WAIT, "0"},
            {IDC_RECEIVE_SEND_ID, "0"},
            {IDC_RECEIVE_LENGTH, "0"}}}},
         {{"REC0003", "Execute Batch File"},
          {"REC0004", "|QCRTDTAQ   |"},
          {"REC0005", "|QSNDDTAQ   |"}}},
    };
    const std::vector<Step> start = {
        {IDM_CREATE,
         {{IDC_CREATE_QUEUE, "RECQ"},
          {IDC_CREATE_SYSTEM, "S"},
          {IDC_CREATE_MAX_LENGTH, "100"},
          {IDC_CREATE_SEQUENCE, "0"},
          {IDC_CREATE_FORCE, "0"},
          {IDC_CREATE_SEND_ID, "0"},
          {IDC_CREATE_AUTHORITY, "0"},
          {IDC_CREATE_DESCRIPTION, ""}}},
        {IDM_SEND,
         {{IDC_SEND_QUEUE, "RECQ"},
          {IDC_SEND_SYSTEM, "S"},
          {IDC_SEND_LENGTH, "3"},
          {IDC_SEND_FILL_TEXT, "abc"}},
         {IDC_SEND_MANUAL}},
    };
    int n = 0;
    for (const Sequence &seq : sequences) {
        SCOPED_TRACE(seq.name);
        // The counter gives every sequence its own system on the shared session host, so RECQ can
        // be created anew each time: pid 4711 gives RS4711N1, then RS4711N2.
        const std::string sys = "RS" + tag + "N" + std::to_string(++n);
        const std::string record = dir.File("seq" + std::to_string(n) + ".bat");
        // The batch file names its system S too.
        dir.Write("run.bat",
                  std::regex_replace(batchTemplate, std::regex("\\|S\\|"), "|" + sys + "|"));

        std::map<std::string, int> session; // the code of each request line
        // All sequences run in this one process, so request state left by the one before must not
        // reach the next.
        ResetRequestState();
        const std::string cmdLine = "--record \"" + record + "\"";
        std::vector<char> line(cmdLine.begin(), cmdLine.end());
        line.push_back('\0');
        WNDCLASS wc{};
        HINSTANCE prev = GetClassInfo(hInstance, "TarnelClass", &wc) ? hInstance : 0;
        win16test::PostCallback([&] {
            win16test::ProcessPending();
            std::vector<Step> steps = start;
            steps.insert(steps.end(), seq.steps.begin(), seq.steps.end());
            size_t lines = 0;
            // Takes each step by value, as the system name is written into its fields.
            for (Step step : steps) {
                for (auto &[id, text] : step.fields) {
                    if (text == "S") {
                        text = sys;
                    }
                }
                Answer(step.fields, step.checks);
                DQ_RC = 9999;
                Choose(step.menu);
                // Reads the file while the program is still running, so this relies on the
                // recorder having its lines in the file by the time the command returns.
                const RecordLines now = Read_Record(record);
                if (step.menu == IDM_EXECUTE_BATCH) {
                    // Its line, then one per request of the run.
                    const std::vector<int> codes =
                        Logged_Codes_In_Order(Read_File(dir.File("session.log")));
                    // With two lines before the run and three codes in its log, the file must now
                    // have 2 + 1 + 3 = 6 lines.
                    EXPECT_EQ(now.ids.size(), lines + 1 + codes.size());
                    for (size_t i = 0; i < codes.size() && lines + 1 + i < now.ids.size(); ++i) {
                        // The extra 1 steps over the line of the batch run itself: with two lines
                        // before it, codes[0] belongs to index 3, REC0004.
                        session[now.ids[lines + 1 + i].first] = codes[i];
                    }
                } else if (step.menu != IDM_SWITCH_BUFFERS && step.menu != IDM_ADJUST_BUFFER) {
                    EXPECT_EQ(now.ids.size(), lines + 1) << step.menu;
                    EXPECT_NE(DQ_RC, 9999) << step.menu;
                    if (!now.ids.empty()) {
                        // The step added exactly one line, so the last id is the one its code
                        // belongs to.
                        session[now.ids.back().first] = DQ_RC;
                    }
                }
                lines = now.ids.size();
            }
            DestroyWindow(hWnd1);
        });
        ASSERT_EQ(WinMain(hInstance, prev, line.data(), SW_SHOWNORMAL), 0);

        // Not const, because text[id] below inserts an empty string for an id that is absent; the
        // search in it then fails and prints the whole recording.
        RecordLines recorded = Read_Record(record);
        const std::string all = Read_File(record);
        for (const auto &[id, says] : seq.expect) {
            EXPECT_NE(recorded.text[id].find(says), std::string::npos) << id << "\n" << all;
        }
        // The replay runs every line with a command, and gives each the
        // session's code.
        std::map<std::string, int> expected;
        for (const auto &[id, keyword] : recorded.ids) {
            if (!keyword.empty()) {
                // A line with a command but no code from the session is given 9999, so it shows up
                // as a mismatch with the replay instead of being passed over.
                expected[id] = session.count(id) ? session[id] : 9999;
            }
        }
        TempDir replay;
        ASSERT_EQ(Batch_Run(replay.path(), record, dir.File("replay.log")), 0);
        EXPECT_EQ(Logged_Codes(Read_File(dir.File("replay.log"))), expected) << all;
    }
}

TEST_F(TarnelTest, BadRecordOptionsAreUsageErrorsThatStartNothing) {
    TempDir dir;
    const std::string file = dir.File("x.bat");
    WNDCLASS wc{};
    HINSTANCE prev = GetClassInfo(hInstance, "TarnelClass", &wc) ? hInstance : 0;
    // 200 characters fit within the 255 that Linux file systems usually allow for a name, so the
    // refusal has to come from the program's own check.
    const std::string huge = dir.File(std::string(200, 'x'));
    for (const std::string &bad :
         {std::string("--record"), std::string("--record="), std::string("--record \"\""),
          "--record " + huge, "--record=" + huge, "--record " + file + " --record " + file,
          std::string("--record --help"), std::string("--recorder x"), std::string("x.bat"),
          "--record=" + file, std::string("-h"), std::string("-qwindowtitle Foo"),
          std::string("-platform"), std::string("--record \"a\"\"b\" extra")}) {
        std::vector<char> line(bad.begin(), bad.end());
        line.push_back('\0');
        // Cleared before each call, so a nonzero handle afterwards can only come from a window
        // this call made.
        hWnd1 = 0;
        EXPECT_EQ(WinMain(hInstance, prev, line.data(), SW_SHOWNORMAL), 2) << bad;
        EXPECT_EQ(hWnd1, 0) << bad; // no window
        // Holds even for the doubled --record, whose first file name is valid: the whole command
        // line is judged before a file is created.
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << bad;
    }
    // A file that cannot be made ends the program before its window, too.
    char missing[] = "--record /nonexistent-dir/x.bat";
    // Status 1 sets a failure at run time apart from the 2 of a usage error.
    EXPECT_EQ(WinMain(hInstance, prev, missing, SW_SHOWNORMAL), 1);
    EXPECT_EQ(hWnd1, 0);
    char help[] = "--help";
    EXPECT_EQ(WinMain(hInstance, prev, help, SW_SHOWNORMAL), 0);
}

// The binary's own command line: the layer hands WinMain each argument
// whole (blanks and quotes included) in Windows-1252, and refuses one that
// 1252 cannot hold; no window opens for a usage error.
TEST_F(TarnelTest, TheBinaryPassesItsArgumentsWholeAndRefusesWhat1252CannotHold) {
    TempDir dir;
    // The arguments go to the shell as given, so that a call can pass several; the caller quotes
    // whatever must stay one word.
    const auto run = [&](const std::string &args) {
        const std::string command = "QT_QPA_PLATFORM=offscreen " + Quote(TARNEL_BINARY) + " " +
                                    args + " 2>" + Quote(dir.File("err")) + " >/dev/null";
        const int status = std::system(command.c_str());
        return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read_File(dir.File("err"))};
    };
    // The file name holds blanks and double quotes. That "extra" is the argument complained of
    // shows the name arrived as a single one.
    auto [status, err] = run("--record " + Quote(dir.File("a \"b\" c.bat")) + " extra");
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("unknown argument \"extra\""), std::string::npos) << err;
    // The three bytes are the UTF-8 form of a character that Windows-1252 does not have.
    std::tie(status, err) = run("--record " + Quote(dir.File("\xe4\xb8\xad.bat"))); // U+4E2D
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("Windows-1252 cannot represent"), std::string::npos) << err;
    // The quoted empty word reaches the program as an argument of its own, unlike --record with
    // nothing after it.
    std::tie(status, err) = run("--record ''");
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("empty"), std::string::npos) << err;
    std::tie(status, err) = run("--record " + Quote(dir.File("no/such/dir/x.bat")));
    EXPECT_EQ(status, 1);
    // The captured error output lies in the same directory, so it has to go before the check that
    // no run left a record file there.
    std::remove(dir.File("err").c_str());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
