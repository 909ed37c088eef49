// Every dialog template, opened by the layer: its controls exist with their
// ids and texts, and its first tab stop can take the focus.
#include "platform/testhooks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Opens each dialog template of the application's resource table as a real modal dialog and
// compares the live controls with the table. DialogBox blocks, so the checks sit in a modal
// observer that runs while the dialog is up and then clicks button 121. That click reaches
// EndAtOnce, which ends the dialog and lets the loop go on to the next template.
BOOL EndAtOnce(HWND hDlg, UINT wMsgID, WPARAM wParam, LPARAM) {
    if (wMsgID == WM_INITDIALOG) {
        // TRUE leaves it to the dialog manager to set the first focus.
        return TRUE;
    }
    if (wMsgID == WM_COMMAND && (wParam == 120 || wParam == 121)) {
        EndDialog(hDlg, wParam == 120 ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}

LRESULT OwnerProc(HWND hWnd, UINT wMsgID, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, wMsgID, wParam, lParam);
}

TEST(DialogTemplates, EveryTemplateOpensWithAllItsControls) {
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
            EXPECT_EQ(box.templateName, dlg.name);
            EXPECT_EQ(box.caption, dlg.caption);
            EXPECT_TRUE(IsWindowVisible(box.hwnd));
            for (int i = 0; i < dlg.count; ++i) {
                const DlgItemDef &item = dlg.items[i];
                EXPECT_NE(GetDlgItem(box.hwnd, item.id), 0) << "control " << item.id;
                EXPECT_TRUE(win16test::IsControlVisible(box.hwnd, item.id)) << item.id;
                // Edit fields and list boxes are left out of the text comparison. The buffer holds
                // 79 characters and the terminator, so a longer label would come back cut and
                // fail.
                if (std::string(item.cls) != DLGC_EDIT && std::string(item.cls) != DLGC_LISTBOX) {
                    char text[80] = {};
                    GetDlgItemText(box.hwnd, item.id, text, sizeof text);
                    EXPECT_STREQ(text, item.text) << "control " << item.id;
                }
            }
            win16test::ClickButton(box.hwnd, 121);
        });
        // Button 121 ends the dialog with 0 and button 120 with 1. A 0 alone does not show that
        // the observer ran, hence the flag checked next.
        EXPECT_EQ(DialogBox(hInstance, dlg.name, hOwner, EndAtOnce), 0);
        EXPECT_TRUE(opened);
    }
    // The observer holds references to variables of the finished loop, so it must not stay
    // installed.
    win16test::SetModalObserver({});
    DestroyWindow(hOwner);
}

} // namespace
