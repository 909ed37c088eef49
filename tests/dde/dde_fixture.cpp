// dde_fixture.cpp: the real program with a DDE server window beside it.
#include "tests/dde/dde_fixture.h"

#include "shell/request_state.h"

void DdeTest::Command(UINT id, const std::function<void(HWND)> &fill, int16_t button) {
    win16test::SetModalObserver([fill, button](const win16test::ModalBox &box) {
        if (box.isMessageBox) {
            win16test::ClickButton(box.hwnd, IDOK);
            return;
        }
        if (fill)
            fill(box.hwnd);
        win16test::ClickButton(box.hwnd, button);
    });
    Choose(id);
}

void DdeTest::Initiate(const char *app, const char *topic) {
    Command(330, [app, topic](HWND d) {
        SetDlgItemText(d, 552, app);
        SetDlgItemText(d, 553, topic);
    });
}

std::vector<std::string> DdeTest::Boxes() {
    std::vector<std::string> texts;
    for (const win16test::ModalBox &box : win16test::ModalLog())
        if (box.isMessageBox)
            texts.push_back(box.text);
    win16test::ClearModalLog();
    return texts;
}

void DdeTest::Settle() {
    win16test::ProcessPending();
}

HGLOBAL DdeTest::Probe_Handle() {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1);
    GlobalFree(h);
    return h;
}
