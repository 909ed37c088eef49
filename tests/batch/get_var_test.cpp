// get_var_test.cpp: looking up, showing and running a single variation.
#include "batch/batch.h"

#include "fixture_path.h"
#include "run_fixture.h"
#include "zovdq/zovdq.h"

#include <gtest/gtest.h>

#include <string>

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
    }
    EXPECT_EQ(Batch_Status, BATCH_RAN);

    lstrcpyn(Open_Name, dir.File("missing.bat").c_str(), FILE_NAME_SIZE);
    Get_Var();
    EXPECT_EQ(Batch_Status, BATCH_NOT_LOADED);
}

} // namespace
