// get_var_test.cpp: looking up, showing and running a single variation.
#include "batch/batch.h"

#include "fixture_path.h"
#include "run_fixture.h"
#include "zovdq/zovdq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class GetVarTest : public RunFixture {
  protected:
    void Variation_Name(const char *name) { lstrcpyn(Variation, name, VARIATION_SIZE); }
};

TEST_F(GetVarTest, ShowsTheExampleAndRunsItOnOk) {
    ZOVDQ_DELETE(0, "TESTQ", "SYSA");
    Batch(Fixture("example.bat"));
    Variation_Name("CRT0001");
    Get_Var();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].caption, "Run Variation");
    EXPECT_EQ(boxes.boxes[0].text, "Test ID : CRT0001  Cmd : QCRTDTAQ \n"
                                   "Queue : TESTQSystem : SYSA \n"
                                   "Max Len   : 256Sequence  : 0Force    : 0Authority : 0\n"
                                   "Send Id : 0\n"
                                   "Description : Queue for batch tests");
    EXPECT_EQ(boxes.boxes[1].caption, "Results...");
    EXPECT_EQ(boxes.boxes[1].text, "Return Code = 0");
    EXPECT_EQ(wType, 1);
    EXPECT_EQ(DQ_RC, 0);
    EXPECT_FALSE(std::filesystem::exists(log)) << "a single variation writes no log";

    // The second line's parameters come from its continuation line.
    boxes.boxes.clear();
    boxes.answer = IDCANCEL;
    Variation_Name("SND0002");
    Get_Var();
    ASSERT_EQ(boxes.boxes.size(), 1u) << "Cancel runs nothing";
    EXPECT_EQ(boxes.boxes[0].text, "Test ID : SND0002  Cmd : QSNDDTAQ \n"
                                   "Queue : TESTQSystem : SYSA Buffer Length : 5");
    EXPECT_EQ(wType, 1);
}

TEST_F(GetVarTest, FindsOnlyTheFirstExactMatch) {
    Batch(Line("", "QSTPDTAQ", "blank id|SYSB|") + Line("Var1", "QSTPDTAQ", "first|SYS1|") +
          Line("var1", "QSTPDTAQ", "case|SYS2|") + Line("Var1", "QSTPDTAQ", "second|SYS3|") +
          Line("CTL", "STOP", "|"));
    boxes.answer = IDCANCEL;
    Variation_Name("Var1");
    Get_Var();
    EXPECT_STREQ(Sys_Name, "SYS1");
    Variation_Name("var1");
    Get_Var();
    EXPECT_STREQ(Sys_Name, "SYS2");
    Variation_Name("");
    Get_Var();
    EXPECT_STREQ(Sys_Name, "SYSB");

    // A control line shows only its first line and runs nothing on OK.
    boxes.boxes.clear();
    boxes.answer = IDOK;
    Variation_Name("CTL");
    Get_Var();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Test ID : CTL  Cmd : STOP \n");
}

TEST_F(GetVarTest, NotFound) {
    // The end of the input is no line, even for an empty name.
    Batch(Line("Var1", "QSTPDTAQ", "c|SYS1|"));
    for (const char *name : {"Var", "Var12", ""}) {
        boxes.boxes.clear();
        Variation_Name(name);
        Get_Var();
        ASSERT_EQ(boxes.boxes.size(), 1u) << name;
        EXPECT_EQ(boxes.boxes[0].caption, "Error");
        EXPECT_EQ(boxes.boxes[0].text, "Variation not found.");
        EXPECT_EQ(boxes.boxes[0].style, MB_ICONERROR);
        EXPECT_EQ(Batch_Status, BATCH_NO_VARIATION) << name;
    }

    lstrcpyn(Open_Name, dir.File("missing.bat").c_str(), FILE_NAME_SIZE);
    Get_Var();
    EXPECT_EQ(Batch_Status, BATCH_NOT_LOADED);
}

// A byte 255 ends the search and the run where the skip to the end of a line
// meets it, also in a line whose delimiter it is: such a line is read (its id
// is compared, its fields end at each 255), and the skip from its last id
// column or field stops at the next 255.
TEST_F(GetVarTest, AByte255EndsTheSearchAndTheRunWhereTheSkipMeetsIt) {
    // A line with 255 in place of every '|'.
    auto By255 = [](std::string line) {
        std::replace(line.begin(), line.end(), '|', '\xff');
        return line;
    };
    const std::string t1 = Line("T1", "QSTPDTAQ", "c|SYS1|");
    using Ids = std::vector<std::string>;
    struct Case {
        const char *what;
        std::string file;
        bool found; // by the search
        Ids run;    // the ids the batch run logs
    };
    const Case cases[] = {
        // The short line ends at its line feed, so the run reads its command
        // from the next line; the search reads only ids.
        {"a short line of delimiter 255 before", "\xffX\n" + t1, true, {}},
        // The search skips from the id's last column and meets the 255 after
        // it; the run skips from the line's last field, its line feed next.
        {"a line of delimiter 255 before",
         By255(Line("X", "QSTPDTAQ", "x|SYSX|")) + t1,
         false,
         {"X", "T1"}},
        {"a line of delimiter 255 with fields its command does not read",
         By255(Line("X", "QSTPDTAQ", "x|SYSX|more|")) + t1,
         false,
         {"X"}},
        {"the line itself of delimiter 255",
         Line("A", "QSTPDTAQ", "a|SYS0|") + By255(t1),
         true,
         {"A", "T1"}},
        {"a 255 inside a line before", Line("A", "QSTPDTAQ", "a\xff|SYS0|") + t1, false, {"A"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Batch(c.file);
        boxes.boxes.clear();
        boxes.answer = IDCANCEL;
        Sys_Name[0] = '\0';
        Variation_Name("T1");
        Get_Var();
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.boxes[0].caption, c.found ? "Run Variation" : "Error");
        EXPECT_EQ(std::string(Sys_Name), c.found ? "SYS1" : "");

        Execute_Batch();
        EXPECT_EQ(Logged(), c.run);
    }
}

} // namespace
