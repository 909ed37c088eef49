// file_dialog_test.cpp: the EXECUTE and GET dialogs under Qt's offscreen
// platform, driven through the modal observer in a temporary directory.
#include "batch/file_dialog.h"

#include "platform/testhooks.h"
#include "resources/ids.h"
#include "state/command_table.h"
#include "state/request_state.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

bool Has(const std::vector<std::string> &items, const std::string &item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

int16_t Index_Of(const std::vector<std::string> &items, const std::string &item) {
    const auto it = std::find(items.begin(), items.end(), item);
    return it == items.end() ? -1 : static_cast<int16_t>(it - items.begin());
}

std::string Edit_Text(HWND dlg, int16_t id) {
    char text[256] = {};
    GetDlgItemText(dlg, id, text, sizeof text);
    return text;
}

class FileDialogTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::filesystem::path oldCwd;
    HINSTANCE instance = 0;
    std::vector<std::string> messageBoxes;

    void SetUp() override {
        instance = win16test::StartForTests(AppResources());
        ResetRequestState();
        dir.Write("a.bat", "");
        dir.Write("b.txt", "");
        std::filesystem::create_directory(dir.path() / "sub");
        dir.Write("sub/c.bat", "");
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override {
        win16test::SetModalObserver({});
        std::filesystem::current_path(oldCwd);
    }
    // Opens the dialog of command code `code`; `act` acts on it once it is open.
    int16_t Open(WORD code, std::function<void(HWND)> act) {
        wType = code;
        win16test::SetModalObserver([&, act](const win16test::ModalBox &box) {
            if (box.isMessageBox) {
                messageBoxes.push_back(box.text);
                win16test::ClickButton(box.hwnd, IDOK);
                return;
            }
            act(box.hwnd);
        });
        const int16_t result = DialogBox(instance, code == 20 ? "EXECUTE" : "GET", 0, FileDlgProc);
        win16test::SetModalObserver({});
        return result;
    }
    std::string Cwd() { return std::filesystem::current_path().string(); }
};

TEST_F(FileDialogTest, MovesThroughPatternsSubdirectoriesAndTheParent) {
    const std::string root = std::filesystem::canonical(dir.path()).string();
    const int16_t result = Open(CMD_EXECUTE_BATCH, [&](HWND dlg) {
        // The first opening lists the current directory with *.*.
        EXPECT_EQ(Edit_Text(dlg, IDC_EXECUTE_INPUT), "*.*");
        EXPECT_EQ(win16test::EditSelection(dlg, IDC_EXECUTE_INPUT), std::make_pair(0, 3));
        EXPECT_EQ(win16test::FocusedControlId(dlg), IDC_EXECUTE_INPUT);
        auto items = win16test::ListItems(dlg, IDC_EXECUTE_LIST);
        EXPECT_TRUE(Has(items, "a.bat") && Has(items, "b.txt") && Has(items, "[sub]"))
            << items.size();

        // A pattern alone keeps Def_Path and lists the current directory.
        SetDlgItemText(dlg, IDC_EXECUTE_INPUT, "*.bat");
        win16test::ClickButton(dlg, IDC_OK);
        items = win16test::ListItems(dlg, IDC_EXECUTE_LIST);
        EXPECT_TRUE(Has(items, "a.bat"));
        EXPECT_FALSE(Has(items, "b.txt"));
        EXPECT_STREQ(Def_Spec, "*.bat");
        EXPECT_EQ(Edit_Text(dlg, IDC_EXECUTE_INPUT), "*.bat");

        // A subdirectory entry puts itself and the pattern into the edit; OK
        // moves into it.
        win16test::SelectListItem(dlg, IDC_EXECUTE_LIST, Index_Of(items, "[sub]"));
        EXPECT_EQ(Edit_Text(dlg, IDC_EXECUTE_INPUT), "sub/*.bat");
        win16test::ClickButton(dlg, IDC_OK);
        EXPECT_STREQ(Def_Path, "sub/");
        EXPECT_EQ(Cwd(), root + "/sub");
        items = win16test::ListItems(dlg, IDC_EXECUTE_LIST);
        EXPECT_TRUE(Has(items, "c.bat"));
        EXPECT_FALSE(Has(items, "a.bat"));

        // A double click on the parent entry lists the parent and empties Def_Path.
        win16test::SelectListItem(dlg, IDC_EXECUTE_LIST, Index_Of(items, "[..]"), true);
        EXPECT_EQ(Cwd(), root);
        EXPECT_STREQ(Def_Path, "");
        EXPECT_TRUE(Has(win16test::ListItems(dlg, IDC_EXECUTE_LIST), "a.bat"));

        // A pattern longer than 12 characters is refused with a message.
        SetDlgItemText(dlg, IDC_EXECUTE_INPUT, "sub/abcdefghijk*.bat");
        win16test::ClickButton(dlg, IDC_OK);
        EXPECT_EQ(messageBoxes.size(), 1u);
        EXPECT_STREQ(Def_Spec, "*.bat");
        EXPECT_EQ(Cwd(), root);

        // Escape and the system menu's Close leave the dialog open; an empty
        // name does nothing.
        win16test::PressKey(dlg, VK_ESCAPE);
        win16test::CloseFromSystemMenu(dlg);
        SetDlgItemText(dlg, IDC_EXECUTE_INPUT, "");
        win16test::ClickButton(dlg, IDC_OK);

        // A name without a wildcard is accepted, whether or not it exists.
        SetDlgItemText(dlg, IDC_EXECUTE_INPUT, "nosuch.bat");
        SetDlgItemText(dlg, IDC_EXECUTE_OUTPUT, "out.log");
        win16test::ClickButton(dlg, IDC_OK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(Open_Name, "nosuch.bat");
    EXPECT_STREQ(Output_File, "out.log");

    // The GET dialog starts where EXECUTE left off, in its own controls, and
    // cuts the variation name to 15 characters; Cancel ends it with 0.
    const int16_t get = Open(CMD_GET_VARIATION, [&](HWND dlg) {
        EXPECT_EQ(Edit_Text(dlg, IDC_GET_FILE), "*.bat");
        const auto items = win16test::ListItems(dlg, IDC_GET_LIST);
        EXPECT_TRUE(Has(items, "a.bat"));
        EXPECT_FALSE(Has(items, "b.txt"));
        SetDlgItemText(dlg, IDC_GET_VARIATION, "0123456789ABCDEFGH");
        SetDlgItemText(dlg, IDC_GET_FILE, "a.bat");
        win16test::ClickButton(dlg, IDC_OK);
    });
    EXPECT_EQ(get, 1);
    EXPECT_STREQ(Variation, "0123456789ABCDE");
    EXPECT_STREQ(Output_File, "out.log");
    EXPECT_EQ(Open(CMD_GET_VARIATION, [](HWND dlg) { win16test::ClickButton(dlg, IDC_CANCEL); }),
              0);
}

// A long current directory shows on one line of its label, cut at its
// start ("\x85/tail/of/the/path"), with the whole path as the tool tip; the
// label's text stays the whole path. A short one shows whole.
TEST_F(FileDialogTest, LongCurrentDirectoryShowsItsTailOnOneLine) {
    std::filesystem::path deep = dir.path();
    for (const char *name :
         {"first-level-directory", "second-level-directory", "third-level-directory", "the-tail"})
        deep /= name;
    std::filesystem::create_directories(deep);
    const std::string whole = std::filesystem::canonical(deep).string();
    for (WORD code : {CMD_EXECUTE_BATCH, CMD_GET_VARIATION}) {
        const int16_t label =
            code == CMD_EXECUTE_BATCH ? int16_t{IDC_EXECUTE_PATH} : int16_t{IDC_GET_PATH};
        std::filesystem::current_path(deep);
        std::vector<std::string> shown;
        std::string tip, text;
        Open(code, [&](HWND dlg) {
            shown = win16test::ShownLines(GetDlgItem(dlg, label));
            tip = win16test::ToolTipOf(dlg, label);
            text = Edit_Text(dlg, label);
            win16test::ClickButton(dlg, IDC_CANCEL);
        });
        ASSERT_EQ(shown.size(), 1u) << code;
        EXPECT_EQ(shown[0].rfind("\x85/", 0), 0u) << shown[0];
        EXPECT_TRUE(shown[0].size() >= 9 && whole.ends_with(shown[0].substr(1))) << shown[0];
        EXPECT_TRUE(shown[0].ends_with("/the-tail")) << shown[0];
        EXPECT_EQ(tip, whole);
        EXPECT_EQ(text, whole);
    }
    std::filesystem::current_path("/tmp");
    std::vector<std::string> shown;
    Open(CMD_EXECUTE_BATCH, [&](HWND dlg) {
        shown = win16test::ShownLines(GetDlgItem(dlg, IDC_EXECUTE_PATH));
        win16test::ClickButton(dlg, IDC_CANCEL);
    });
    EXPECT_EQ(shown, std::vector<std::string>{"/tmp"});
}

TEST(SeparateFile, SplitsAtTheLastSlash) {
    struct Case {
        const char *name, *path, *file;
    };
    const Case cases[] = {
        {"/tmp/tests/*.bat", "/tmp/tests/", "*.bat"},
        {"*.txt", "", "*.txt"},
        {"/*.bat", "/", "*.bat"},
        {"a:b/c:*.bat", "a:b/", "c:*.bat"},
        {"sub/", "sub/", ""},
    };
    for (const Case &c : cases) {
        char src[128], path[128], file[128];
        lstrcpyn(src, c.name, sizeof src);
        SeparateFile(path, file, src);
        EXPECT_STREQ(path, c.path) << c.name;
        EXPECT_STREQ(file, c.file) << c.name;
    }
}

} // namespace
