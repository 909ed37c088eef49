// dispatch_test.cpp: menu commands, their dialogs and the repaint after each.
#include "resources/ids.h"
#include "tests/support/read_file.h"
#include "tests/support/tarnel_fixture.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Whether the last paint since `ClearPaints` covered the whole client area.
bool Whole_Window_Repainted() {
    const auto &paints = win16test::Paints(hWnd1);
    if (paints.empty()) {
        return false;
    }
    RECT client{};
    GetClientRect(hWnd1, &client);
    const RECT &u = paints.back().update;
    return u.left <= 0 && u.top <= 0 && u.right >= client.right && u.bottom >= client.bottom;
}

std::vector<std::string> Opened() {
    std::vector<std::string> names;
    for (const win16test::ModalBox &box : win16test::ModalLog()) {
        names.push_back(box.isMessageBox ? "box:" + box.caption : box.templateName);
    }
    return names;
}

} // namespace

TEST_F(TarnelTest, CancelledDialogRunsNothingAndTheWindowIsRepainted) {
    RunProgram([] {
        SetClientCells(90, 10);
        FullPaint();
        win16test::ClearPaints(hWnd1);
        AnswerDialogsWith(IDC_CANCEL);
        Choose(IDM_ADJUST_BUFFER); // Adjust buffer...
        EXPECT_EQ(Opened(), std::vector<std::string>{"DLG_ADJUST"});
        EXPECT_EQ(wType, 19);
        EXPECT_EQ(buf_size, 512);
        EXPECT_TRUE(Whole_Window_Repainted());
    });
}

TEST_F(TarnelTest, CancelledRequestDialogShowsNoResult) {
    RunProgram([] {
        AnswerDialogsWith(IDC_CANCEL);
        DQ_RC = 77;
        Choose(IDM_SEND_KEYED); // Send to keyed data queue...
        EXPECT_EQ(Opened(), std::vector<std::string>{"DLG_SEND"});
        EXPECT_EQ(wType, 6);
        EXPECT_EQ(DQ_RC, 77);
    });
}

TEST_F(TarnelTest, UnknownCommandOnlyRepaints) {
    RunProgram([] {
        SetClientCells(90, 10);
        FullPaint();
        win16test::ClearPaints(hWnd1);
        wType = 5;
        SendMessage(hWnd1, WM_COMMAND, 999, 0);
        win16test::ProcessPending();
        EXPECT_TRUE(win16test::ModalLog().empty());
        EXPECT_EQ(wType, 5);
        EXPECT_TRUE(Whole_Window_Repainted());
    });
}

TEST_F(TarnelTest, FunctionalLevelRunsAtOnceAndShowsItsResult) {
    RunProgram([] {
        AnswerDialogsWith(IDC_CANCEL);
        Choose(IDM_FUNCTIONAL_LEVEL);
        EXPECT_EQ(wType, 22);
        EXPECT_EQ(Opened(), std::vector<std::string>{"box:Results..."});
        EXPECT_EQ(DQ_RC, 0);
    });
}

TEST_F(TarnelTest, SwitchShowsTheNextBufferAndBringsTheViewBack) {
    RunProgram([] {
        SetClientCells(90, 40);
        Choose(IDM_HIDE_BUFFER); // Hide buffer
        ASSERT_EQ(VIEW_BUF, 0);
        Choose(IDM_SWITCH_BUFFERS); // Switch buffers
        EXPECT_EQ(VIEW_BUF, 1);
        EXPECT_EQ(wCurrentBuf, 2);
        Cells cells = ByCell(FullPaint());
        EXPECT_EQ(cells.at({1, 2}), "Current Buffer: 2 ");
    });
}

TEST_F(TarnelTest, FlushBlanksTheCurrentBuffer) {
    RunProgram([] {
        Buf[0] = 'x';
        Buf[511] = '\0';
        Choose(IDM_FLUSH_BUFFER);
        EXPECT_EQ(std::string(Buf, 512), std::string(512, ' '));
    });
}

// The mode is recorded for the view only when the host accepted it; the
// result box is shown either way.
TEST_F(TarnelTest, ConversionModeChangesOnlyOnSuccess) {
    RunProgram([] {
        std::string system = "SYSA", mode = "1";
        win16test::SetModalObserver([&](const win16test::ModalBox &box) {
            if (box.isMessageBox) {
                win16test::ClickButton(box.hwnd, IDOK);
                return;
            }
            SetDlgItemText(box.hwnd, IDC_MODE_SYSTEM, system.c_str());
            SetDlgItemText(box.hwnd, IDC_MODE_MODE, mode.c_str());
            win16test::ClickButton(box.hwnd, IDC_OK);
        });
        Choose(IDM_SET_MODE);
        ASSERT_EQ(DQ_RC, 0);
        EXPECT_EQ(current_mode, 1u);
        EXPECT_EQ(Opened(), (std::vector<std::string>{"DLG_MODE", "box:Results..."}));

        // A system name the host refuses: the request fails, the mode stays.
        win16test::ClearModalLog();
        system = ".BAD";
        mode = "0";
        Choose(IDM_SET_MODE);
        EXPECT_NE(DQ_RC, 0);
        EXPECT_EQ(current_mode, 1u);
        EXPECT_EQ(Opened(), (std::vector<std::string>{"DLG_MODE", "box:Results..."}));
    });
}

// Query on a missing queue through the menu, as the user does it: the
// result box shows every line, the one after the blank description too.
TEST_F(TarnelTest, FailedQueryShowsEveryLineOfItsBox) {
    RunProgram([] {
        std::vector<std::string> shown;
        win16test::SetModalObserver([&](const win16test::ModalBox &box) {
            if (box.isMessageBox) {
                shown = win16test::ShownLines(box.hwnd);
                win16test::ClickButton(box.hwnd, IDOK);
                return;
            }
            SetDlgItemText(box.hwnd, IDC_DQSYS_QUEUE, "MISSING");
            SetDlgItemText(box.hwnd, IDC_DQSYS_SYSTEM, "SYSA");
            win16test::ClickButton(box.hwnd, IDC_OK);
        });
        Choose(IDM_QUERY); // Query data queue...
        EXPECT_EQ(shown, (std::vector<std::string>{"Return Code = 21", "Maximum Length = 0",
                                                   "Sequence = 0", "Force = 0", "SendId = 0",
                                                   "Description =", "Key Length = 0"}));
    });
}

// Execute batch file... with a result log that names the batch file, by its
// own name, a link or another spelling: the run is refused with a box and
// neither file is touched. A log of its own still runs.
TEST_F(TarnelTest, ExecuteBatchRefusesALogThatIsTheBatchFile) {
    TempDir dir;
    const std::string content = "|A1              |QSTPDTAQ   |stop|SYSA|\n";
    const std::string batch = dir.Write("run.bat", content);
    std::filesystem::create_directory(dir.path() / "sub");
    const std::string symlink = dir.File("link.log"), hardlink = dir.File("hard.log");
    ASSERT_EQ(::symlink(batch.c_str(), symlink.c_str()), 0);
    ASSERT_EQ(::link(batch.c_str(), hardlink.c_str()), 0);
    RunProgram([&] {
        std::string logName;
        std::vector<win16test::ModalBox> boxes;
        win16test::SetModalObserver([&](const win16test::ModalBox &box) {
            if (box.isMessageBox) {
                boxes.push_back(box);
                win16test::ClickButton(box.hwnd, IDOK);
                return;
            }
            SetDlgItemText(box.hwnd, IDC_EXECUTE_INPUT, batch.c_str());
            SetDlgItemText(box.hwnd, IDC_EXECUTE_OUTPUT, logName.c_str());
            win16test::ClickButton(box.hwnd, IDC_OK);
        });
        for (const std::string &name :
             {batch, symlink, hardlink, dir.File("./run.bat"), dir.File("sub/../run.bat"),
              dir.path().string() + "//run.bat"}) {
            SCOPED_TRACE(name);
            logName = name;
            boxes.clear();
            Choose(IDM_EXECUTE_BATCH); // Execute batch file...
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "OPEN");
            EXPECT_EQ(boxes[0].text,
                      "File processing error.\nThe result log would replace the batch file.");
            EXPECT_EQ(boxes[0].style, MB_ICONERROR);
            EXPECT_EQ(boxes[0].owner, hWnd1);
            EXPECT_EQ(Read_File(batch), content);
            EXPECT_TRUE(std::filesystem::is_symlink(symlink));
        }
        logName = dir.File("result.log");
        boxes.clear();
        Choose(IDM_EXECUTE_BATCH);
        EXPECT_TRUE(boxes.empty());
        EXPECT_NE(Read_File(logName).find("Test ID : A1"), std::string::npos);
        EXPECT_EQ(Read_File(batch), content);
    });
}
