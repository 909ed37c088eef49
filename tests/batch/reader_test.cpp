// reader_test.cpp: the batch file reader on memory blocks and files.
#include "batch/reader.h"

#include "box_recorder.h"
#include "state/request_state.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

using namespace std::string_literals;

// Runs the field readers one at a time on byte strings loaded as an input block. They share the
// read position, Char_Count, the delimiter and the parameter fields as globals, so each test
// starts from a reset request state and ends by releasing its block. A test usually loads a line,
// calls a reader, then checks the stored field and, through Rest(), where the reader left the
// position.
class ReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRequestState();
        // Many tests call a field reader without get_id, so no line has set the delimiter for
        // them.
        delimiter = '|';
    }
    void TearDown() override { Release_Input_File(); }
    void Load(const std::string &bytes) {
        // The length goes in explicitly, so bytes of 0 and 255 reach the reader. A failed ASSERT
        // leaves only this function, not the test that called it.
        ASSERT_NE(Load_Input_Block(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
    }
    // The characters still to be handed out, up to the end mark.
    std::string Rest() {
        std::string rest;
        // END_MARK has the same value as a byte 255 in the input, so a 255 in the text also ends
        // the collection here, and is consumed.
        for (char c = Get_Char(); c != END_MARK; c = Get_Char()) {
            rest += c;
        }
        return rest;
    }
};

TEST_F(ReaderTest, EmptyInputGivesTheEndMarkAtOnce) {
    Load("");
    EXPECT_EQ(Get_Char(), END_MARK);
    // Reading on at the end is allowed: it repeats the mark and does not move Char_Count.
    EXPECT_EQ(Get_Char(), END_MARK);
    EXPECT_EQ(Char_Count, 0);
}

TEST_F(ReaderTest, IdDropsBlanksAndKeepsItsLastCharacter) {
    // get_id reads by columns, not up to a delimiter: tc holds the last padding blank and the
    // closing '|' is still unread.
    Load("|A B C           |rest");
    char id[TESTID_SIZE], tc = 0;
    get_id(id, &tc);
    EXPECT_STREQ(id, "ABC");
    EXPECT_EQ(delimiter, '|');
    EXPECT_EQ(tc, ' ');
    EXPECT_EQ(Rest(), "|rest");
}

TEST_F(ReaderTest, ShortIdLineStopsAtTheLineFeedAndTheCommandComesFromTheNextLine) {
    // The 'x' stands where get_cmd expects the delimiter between id and command; that column is
    // skipped whatever it holds.
    Load("|AB\nxQCRTDTAQ   |");
    char id[TESTID_SIZE], cmd[COMMAND_SIZE], tc = 0;
    get_id(id, &tc);
    EXPECT_STREQ(id, "AB");
    EXPECT_EQ(tc, '\n');
    get_cmd(cmd);
    EXPECT_STREQ(cmd, "QCRTDTAQ");
    EXPECT_EQ(Rest(), "|");
}

TEST_F(ReaderTest, AByte255EndsTheIdAndEveryField) {
    // The literal is split because a hex escape takes every hex digit after it; "\xffCD" in one
    // piece would be a single escape.
    Load("|AB\xff"
         "CD");
    char id[TESTID_SIZE], tc = 0;
    get_id(id, &tc);
    EXPECT_STREQ(id, "AB");
    EXPECT_EQ(tc, END_MARK);

    Load("AB\xff"
         "CD|");
    get_bdq();
    EXPECT_STREQ(DQ_Name, "AB");
    EXPECT_EQ(Rest(), "CD|");

    // The skip to the end of a line stops at it, also where it is the
    // line's delimiter.
    for (char d : {'|', END_MARK}) {
        delimiter = d;
        Load("AB\xff"
             "CD\n");
        EXPECT_EQ(Skip_Line('x'), END_MARK) << int(d);
        EXPECT_EQ(Rest(), "CD\n") << int(d);
    }
}

TEST_F(ReaderTest, CommentsOf72And73Characters) {
    const std::string c72(72, 'c');
    // The first column is skipped. Of the 72 characters 71 are stored, and the '|' comes 73rd and
    // closes the comment, so get_bdq starts at Q.
    Load(" " + c72 + "|Q|");
    get_comment();
    EXPECT_EQ(std::string(comment), c72.substr(0, 71));
    get_bdq();
    EXPECT_STREQ(DQ_Name, "Q");

    // The 73rd character ends the comment and is lost; the first parameter
    // then meets the closing delimiter and goes on on the next line.
    Load(" " + c72 + "x|\nskipped|NEXT|");
    get_comment();
    EXPECT_EQ(std::string(comment), c72.substr(0, 71));
    get_bdq();
    EXPECT_STREQ(DQ_Name, "NEXT");
}

TEST_F(ReaderTest, TextFieldsKeepBlanksAndAreCutToTheirLimit) {
    // The field pointers name global arrays that the reader fills, so they can stand in the table
    // before the call; rest is what Rest() must give afterwards.
    struct Case {
        void (*reader)();
        const char *field;
        std::string input, stored, rest;
    };
    const std::string a40(40, 'a');
    // Limits traced: get_bdq stores 32 of 40 characters, loses the 33rd, which ends the field, and
    // leaves 7. get_bsys counts 21 but stores 20, so the '|' still closes it. get_btext uses up
    // 101 of 105, stores 99 and leaves 4. A NUL is dropped, and a carriage return before the line
    // feed is kept.
    const Case cases[] = {
        {get_bdq, DQ_Name, " AB |", " AB ", ""},
        {get_bdq, DQ_Name, a40 + "|", std::string(32, 'a'), std::string(7, 'a') + "|"},
        {get_bsys, Sys_Name, std::string(21, 's') + "|", std::string(20, 's'), ""},
        {get_bsys, Sys_Name, "S\0Y|"s, "SY", ""},
        {get_btext, Description, std::string(105, 'd'), std::string(99, 'd'), "dddd"},
        {get_bdq, DQ_Name, "TESTQ\r\n", "TESTQ\r", ""},
    };
    for (const Case &c : cases) {
        Load(c.input);
        c.reader();
        EXPECT_EQ(std::string(c.field), c.stored) << c.input;
        EXPECT_EQ(Rest(), c.rest) << c.input;
    }
}

TEST_F(ReaderTest, NumberFields) {
    struct Case {
        std::string input;
        int16_t num;
        int32_t lng;
    };
    // get_bnum keeps the low 16 bits: 70000 - 65536 = 4464. Both readers wrap at 32 bits, so
    // 4294967297 gives 1. Blanks between digits are passed over, while a letter ends the number.
    const Case cases[] = {
        {"-12|", -12, -12},      {"12AB|", 12, 12}, {" |", 0, 0},
        {"70000|", 4464, 70000}, {" + 7 |", 7, 7},  {"\t-3|", -3, -3},
        {"4294967297|", 1, 1},   {"--5|", 0, 0},    {"1 2 3|", 123, 123},
    };
    for (const Case &c : cases) {
        Load(c.input);
        EXPECT_EQ(get_bnum(), c.num) << c.input;
        Load(c.input);
        EXPECT_EQ(get_blong(), c.lng) << c.input;
    }
    Load("4294967295|");
    EXPECT_EQ(get_bulong(), 4294967295u);
    // 15 digits are counted (wrapping in 32 bits); the 16th ends the field
    // and is lost, the rest goes on.
    Load("1234567890123456789|");
    // The 15 digits 123456789012345 leave 2249056121 in 32 bits, whose low 16 bits are 57209, or
    // -8327 as int16_t. The lost 16th digit is the 6.
    EXPECT_EQ(get_bnum(), static_cast<int16_t>(123456789012345ull % (1ull << 32) & 0xFFFF));
    EXPECT_EQ(Rest(), "789|");
}

TEST_F(ReaderTest, SearchOrderKeepsTheFirstTwoNonBlanks) {
    Load("F I F O|x");
    get_border();
    // The later F and O are read and dropped, so the position still ends up behind the delimiter.
    EXPECT_STREQ(Search_Order, "FI");
    EXPECT_EQ(Rest(), "x");
}

TEST_F(ReaderTest, EmptyFieldMovesToTheNextLineAfterItsFirstDelimiter) {
    // The '|' at once means an empty field: the reader skips to the line feed, passes the free
    // text up to the next '|', and takes TESTQ.
    Load("|rest of line\n   any text |TESTQ|");
    get_bdq();
    EXPECT_STREQ(DQ_Name, "TESTQ");
}

TEST_F(ReaderTest, DataAndKeyContinuationLines) {
    static char buffer[16];
    Buf = buffer;
    buf_size = sizeof buffer;
    // A second '|' right after the closing one asks for a continuation line. After MORE| comes a
    // line feed instead, so the field ends and the line feed stays unread.
    Load("DATA||\n   |MORE|\n");
    get_bbuf();
    EXPECT_STREQ(buffer, "DATAMORE");
    EXPECT_EQ(Rest(), "\n");

    // The continuation part between the two '|' is empty, and the 'n' after them is no delimiter,
    // so KEY stays as it is.
    Load("KEY||\n||next|");
    get_bkey();
    EXPECT_STREQ(Key_Name, "KEY");
    EXPECT_EQ(Rest(), "next|");

    // Three lines, and a data field longer than the buffer: 15 bytes kept.
    Load("ABCDEF||\nx|GHIJKL||\n|MNOPQRSTUV|");
    get_bbuf();
    EXPECT_STREQ(buffer, "ABCDEFGHIJKLMNO");

    // The end of the input inside the continuation step ends the field.
    Load("KEY||\nno delimiter");
    get_bkey();
    EXPECT_STREQ(Key_Name, "KEY");
    Load("KEY||");
    get_bkey();
    EXPECT_STREQ(Key_Name, "KEY");

    // Only a closing delimiter continues a field.
    Load("KEY\n||x|");
    get_bkey();
    EXPECT_STREQ(Key_Name, "KEY");
    EXPECT_EQ(Rest(), "||x|");
    // The local buffer must not stay reachable through the global once this test is over.
    Buf = nullptr;
}

TEST_F(ReaderTest, KeyCountsItsLimitAcrossContinuationLines) {
    // 200 characters of the first part and 57 of the second make 257; the next one is lost,
    // leaving 200 - 58 = 142.
    const std::string part(200, 'k');
    Load(part + "||\n|" + part + "|tail");
    get_bkey();
    EXPECT_EQ(std::strlen(Key_Name), 257u);
    EXPECT_EQ(Rest(), std::string(142, 'k') + "|tail");
}

TEST_F(ReaderTest, UnGetNeverStepsBeforeTheBlock) {
    Load("A");
    // Nothing has been read yet, so this step back must do nothing; the one below gives back the
    // 'A'.
    UnGet_Char();
    EXPECT_EQ(Get_Char(), 'A');
    UnGet_Char();
    EXPECT_EQ(Get_Char(), 'A');
    EXPECT_EQ(Get_Char(), END_MARK);
}

// Adds real files: Read_Input_File takes its path from the global Open_Name, and the recorder
// catches the message boxes it shows.
class ReadInputFileTest : public ReaderTest {
  protected:
    TempDir dir;
    BoxRecorder boxes;
    void Name(const std::string &path) { lstrcpyn(Open_Name, path.c_str(), FILE_NAME_SIZE); }
};

TEST_F(ReadInputFileTest, LoadsAFileOfMoreThan64KiBWhole) {
    std::string bytes(70000, 'x');
    // A different last byte proves that the tail arrived. A length kept in 16 bits would come out
    // as 70000 - 65536 = 4464.
    bytes.back() = 'Z';
    Name(dir.Write("big.bat", bytes));
    ASSERT_NE(Read_Input_File(), 0);
    EXPECT_EQ(InFileLen, 70000);
    EXPECT_EQ(Char_Count, 0);
    EXPECT_EQ(Rest(), bytes);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ReadInputFileTest, RefusesAFileLargerThanTheLimit) {
    const std::string path = dir.Write("huge.bat", "");
    // truncate extends the empty file to one byte over the limit without writing the contents.
    ASSERT_EQ(truncate(path.c_str(), MAX_BATCH_FILE_SIZE + 1), 0);
    Name(path);
    EXPECT_EQ(Read_Input_File(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "OPEN");
    EXPECT_NE(boxes.boxes[0].text.find("16 MiB"), std::string::npos);
    EXPECT_EQ(boxes.boxes[0].style, MB_ICONERROR);
    EXPECT_EQ(hInFileBuf, 0);
}

TEST_F(ReadInputFileTest, MissingFileShowsTheOpenBox) {
    Name(dir.File("missing.bat"));
    EXPECT_EQ(Read_Input_File(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "OPEN");
    EXPECT_EQ(boxes.boxes[0].text, "File processing error.");
}

TEST_F(ReadInputFileTest, ANewLoadReplacesTheBlockAndAFailedOneKeepsIt) {
    Name(dir.Write("one.bat", "ONE"));
    ASSERT_NE(Read_Input_File(), 0);
    const HGLOBAL first = hInFileBuf;
    Name(dir.Write("two.bat", "TWO!"));
    ASSERT_NE(Read_Input_File(), 0);
    EXPECT_NE(hInFileBuf, 0);
    EXPECT_EQ(GlobalSize(first), 0u) << "the previous block is released";
    EXPECT_EQ(InFileLen, 4);
    EXPECT_EQ(Get_Char(), 'T');

    Name(dir.File("missing.bat"));
    EXPECT_EQ(Read_Input_File(), 0);
    // A failed load leaves the read position alone too: the 'T' was taken before it, and "WO!"
    // follows.
    EXPECT_EQ(InFileLen, 4);
    EXPECT_EQ(Rest(), "WO!");
}

} // namespace
