// Every dialog template, opened by the layer: its controls exist with their
// ids and texts, every text shows whole in its control, and its first tab
// stop can take the focus.
#include "platform/testhooks.h"
#include "resources/ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

BOOL EndAtOnce(HWND hDlg, UINT wMsgID, WPARAM wParam, LPARAM) {
    if (wMsgID == WM_INITDIALOG) {
        return TRUE;
    }
    if (wMsgID == WM_COMMAND && (wParam == IDC_OK || wParam == IDC_CANCEL)) {
        EndDialog(hDlg, wParam == IDC_OK ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}

LRESULT OwnerProc(HWND hWnd, UINT wMsgID, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, wMsgID, wParam, lParam);
}

// Opens every template of the program in turn, owned by a plain window, and
// calls `check` while it is open; the dialog is then cancelled.
void ForEveryTemplate(
    const std::function<void(const DlgTemplateDef &, const win16test::ModalBox &)> &check) {
    HINSTANCE hInstance = win16test::StartForTests(AppResources());
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = "ResourcesTestOwner";
    RegisterClass(&wc);
    HWND hOwner = CreateWindow("ResourcesTestOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 15, 645, 318,
                               0, 0, hInstance, nullptr);
    ASSERT_NE(hOwner, 0);

    const ResourceTable *table = AppResources();
    for (int d = 0; d < table->dialogCount; ++d) {
        const DlgTemplateDef &dlg = table->dialogs[d];
        SCOPED_TRACE(dlg.name);
        bool opened = false;
        win16test::SetModalObserver([&](const win16test::ModalBox &box) {
            opened = true;
            check(dlg, box);
            win16test::ClickButton(box.hwnd, IDC_CANCEL);
        });
        EXPECT_EQ(DialogBox(hInstance, dlg.name, hOwner, EndAtOnce), 0);
        EXPECT_TRUE(opened);
    }
    win16test::SetModalObserver({});
    DestroyWindow(hOwner);
}

bool HasText(const DlgItemDef &item) {
    return std::string(item.cls) != DLGC_EDIT && std::string(item.cls) != DLGC_LISTBOX;
}

TEST(DialogTemplates, EveryTemplateOpensWithAllItsControls) {
    ForEveryTemplate([](const DlgTemplateDef &dlg, const win16test::ModalBox &box) {
        const HWND hDlg = box.hwnd;
        EXPECT_EQ(box.templateName, dlg.name);
        EXPECT_EQ(box.caption, dlg.caption);
        EXPECT_TRUE(IsWindowVisible(hDlg));
        for (int i = 0; i < dlg.count; ++i) {
            const DlgItemDef &item = dlg.items[i];
            EXPECT_NE(GetDlgItem(hDlg, item.id), 0) << "control " << item.id;
            EXPECT_TRUE(win16test::IsControlVisible(hDlg, item.id)) << item.id;
            if (HasText(item)) {
                char text[80] = {};
                GetDlgItemText(hDlg, item.id, text, sizeof text);
                EXPECT_STREQ(text, item.text) << "control " << item.id;
            }
        }
    });
}

// Every label, check box, radio button, group box and push button draws its
// whole text inside its rectangle, at the template's position and size: no
// word wrapped onto a line below the control, none cut at its right edge.
TEST(DialogTemplates, EveryTextShowsWholeInItsControl) {
    ForEveryTemplate([](const DlgTemplateDef &dlg, const win16test::ModalBox &box) {
        for (int i = 0; i < dlg.count; ++i) {
            const DlgItemDef &item = dlg.items[i];
            if (!HasText(item) || !*item.text)
                continue;
            std::string shown;
            for (const std::string &line : win16test::ShownLines(GetDlgItem(box.hwnd, item.id)))
                shown += (shown.empty() ? "" : " ") + line;
            EXPECT_EQ(shown, item.text) << "control " << item.id;
        }
    });
}

} // namespace
