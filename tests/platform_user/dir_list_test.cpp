// dir_list_test.cpp: DlgDirList and DlgDirSelect in a temporary directory.
#include "test_program.h"

#include "tests/support/temp_dir.h"

#include "platform/user/wnd.h"

#include <QListWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace testprog {
namespace {

namespace fs = std::filesystem;
using namespace win16test;

// Lists a temporary directory of known files in the ALLCTL dialog's list box and reads selections
// back as paths. The process's working directory is the shared state: SetUp enters the temporary
// directory, DlgDirList may move on from there, and TearDown leaves it. A test's body runs inside
// InDialog while the dialog is open, usually filling the list with DlgDirList before DlgDirSelect
// asks for the selected entry.
class DirLists : public LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        ASSERT_FALSE(dir.path().empty());
        // Links are resolved because the label is compared with this path as text, and the working
        // directory is reported without links.
        root = fs::canonical(dir.path());
        // The names cover upper case, a dot file and a UTF-8 name, which the list must show in
        // ANSI as caf\xE9.txt.
        for (const char *f : {"run.bat", "README", "notes.txt", ".hidden", "caf\xC3\xA9.txt"})
            std::ofstream(root / f) << "x";
        fs::create_directory(root / "sub");
        std::ofstream(root / "sub" / "inner.bat") << "x";
        ASSERT_EQ(chdir(root.c_str()), 0);
    }
    void TearDown() override {
        (void)chdir("/");
        // Runs after the working directory has been moved out; `dir` itself lives until the
        // fixture is destroyed.
        LayerTest::TearDown();
    }
    // Presses kCancel once `act` returns, so `act` must leave the dialog open.
    template <class F> void InDialog(F act) {
        HWND owner = MakeMainWindow();
        SetModalObserver([act](const ModalBox &b) {
            act(b.hwnd);
            ClickButton(b.hwnd, kCancel);
        });
        DialogBox(inst, "ALLCTL", owner, TestDlgProc);
    }
    TempDir dir;
    fs::path root; // dir, as the directory list names it
};

TEST_F(DirLists, ListsFilesDirectoriesAndParent) {
    InDialog([this](HWND d) {
        char path[128] = "*.*";
        EXPECT_TRUE(DlgDirList(d, path, kList, kStaticDir, DDL_DIRECTORY | DDL_DRIVES));
        EXPECT_STREQ(path, "*.*");
        auto items = ListItems(d, kList);
        // Files come first, in byte order, so README precedes the lower-case names; directories
        // follow in brackets. The dot file is left out, and DDL_DRIVES adds no entry.
        std::vector<std::string> want = {"README",  "caf\xE9.txt", "notes.txt",
                                         "run.bat", "[..]",        "[sub]"};
        EXPECT_EQ(items, want);
        char label[256];
        GetDlgItemText(d, kStaticDir, label, sizeof label);
        EXPECT_EQ(std::string(label), root.string());
    });
}

TEST_F(DirLists, DirectoryPartChangesDirectoryAndPatternFilters) {
    InDialog([this](HWND d) {
        // The directory part is entered and removed from the buffer, leaving the pattern, which
        // ignores case: *.BAT finds inner.bat.
        char path[128] = "sub/*.BAT";
        EXPECT_TRUE(DlgDirList(d, path, kList, kStaticDir, DDL_DIRECTORY));
        EXPECT_STREQ(path, "*.BAT");
        EXPECT_EQ(fs::current_path(), root / "sub");
        EXPECT_EQ(ListItems(d, kList), (std::vector<std::string>{"inner.bat", "[..]"}));
        // A directory that does not exist must fail without moving the working directory.
        char bad[128] = "nosuchdir/*.*";
        EXPECT_FALSE(DlgDirList(d, bad, kList, kStaticDir, DDL_DIRECTORY));
        EXPECT_EQ(fs::current_path(), root / "sub");
        // Relative to sub, so this returns to root. The pattern filters files, while directories
        // are listed regardless.
        char up[128] = "../*.txt";
        EXPECT_TRUE(DlgDirList(d, up, kList, kStaticDir, DDL_DIRECTORY));
        EXPECT_EQ(ListItems(d, kList),
                  (std::vector<std::string>{"caf\xE9.txt", "notes.txt", "[..]", "[sub]"}));
    });
}

TEST_F(DirLists, SelectGivesFileOrDirectory) {
    InDialog([](HWND d) {
        char path[128] = "*.*";
        DlgDirList(d, path, kList, kStaticDir, DDL_DIRECTORY);
        auto items = ListItems(d, kList);
        auto indexOf = [&](const std::string &s) {
            return static_cast<int16_t>(std::find(items.begin(), items.end(), s) - items.begin());
        };
        char out[128];
        SelectListItem(d, kList, indexOf("run.bat"));
        // FALSE means a file. For a directory the result is TRUE and the brackets give way to a
        // trailing slash, as in [sub] to sub/.
        EXPECT_FALSE(DlgDirSelect(d, out, kList));
        EXPECT_STREQ(out, "run.bat");
        SelectListItem(d, kList, indexOf("[sub]"));
        EXPECT_TRUE(DlgDirSelect(d, out, kList));
        EXPECT_STREQ(out, "sub/");
        SelectListItem(d, kList, indexOf("[..]"), true);
        EXPECT_TRUE(DlgDirSelect(d, out, kList));
        EXPECT_STREQ(out, "../");
        EXPECT_EQ(SendDlgItemMessage(d, kList, LB_GETCURSEL, 0, 0), indexOf("[..]"));
    });
    int sel = 0, dbl = 0;
    for (const Logged &c : DialogCommands())
        if (c.wParam == kList) {
            sel += HIWORD(c.lParam) == LBN_SELCHANGE;
            dbl += HIWORD(c.lParam) == LBN_DBLCLK;
        }
    // Three entries were selected, and the double click on [..] reports both a selection change
    // and a double click.
    EXPECT_EQ(sel, 3);
    EXPECT_EQ(dbl, 1);
}

// A mouse click selects the entry before the dialog hears of the change, so
// the procedure can read the selection in its LBN_SELCHANGE.
TEST_F(DirLists, MouseClickNotifiesWithTheEntrySelected) {
    // Emptied first, so that the final comparison sees this click's notification alone.
    SelectionsAtNotify().clear();
    int16_t runBat = -1;
    InDialog([&runBat](HWND d) {
        char path[128] = "*.*";
        DlgDirList(d, path, kList, kStaticDir, DDL_DIRECTORY);
        auto items = ListItems(d, kList);
        runBat =
            static_cast<int16_t>(std::find(items.begin(), items.end(), "run.bat") - items.begin());
        auto *list = qobject_cast<QListWidget *>(win16u::GetWnd(GetDlgItem(d, kList))->widget);
        // A failed assertion leaves just this lambda; InDialog still presses kCancel, so the
        // dialog ends.
        ASSERT_NE(list, nullptr);
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the list widget.
        QRect at = list->visualItemRect(list->item(runBat));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        char out[128];
        EXPECT_FALSE(DlgDirSelect(d, out, kList));
        EXPECT_STREQ(out, "run.bat");
    });
    // Exactly one notification, with run.bat already selected when it arrived.
    EXPECT_EQ(SelectionsAtNotify(), std::vector<int>{runBat});
}

} // namespace
} // namespace testprog
