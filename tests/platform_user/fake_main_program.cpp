// fake_main_program.cpp: a program run through the layer's main(): its
// WinMain checks what start-up promises and leaves its loop with code 3.
#include "platform/resource.h"

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

// Runs as a small complete program whose exit code is its result. AppResources supplies the menu
// table, WinMain checks its arguments, locale, class and window, and a posted command then drives
// Proc through destruction to the quit message. Code 3 means that whole path worked, while 10 to
// 13 name the step that failed.
const MenuItemDef kItems[] = {{"&Quit", 1, MF_STRING, nullptr, 0}};
const MenuItemDef kBar[] = {{"&File", 0, MF_POPUP, kItems, 1}};
const MenuDef kMenus[] = {{"MAINMENU", kBar, 1}};
const ResourceTable kTable = {kMenus, 1, nullptr, 0};

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && wParam == 1) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(3);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

const ResourceTable *AppResources() {
    return &kTable;
}

// Every argument is the program's to refuse: "refuse" ends with status 4
// before the window system starts.
int16_t PASCAL CheckCommandLine(LPCSTR cmdLine) {
    return std::strcmp(cmdLine, "refuse") == 0 ? 4 : -1;
}

int16_t PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrev, LPSTR cmdLine, int16_t nCmdShow) {
    if (hPrev != 0 || !cmdLine || *cmdLine || !FindMenu(hInstance, "MAINMENU"))
        return 10;
    // A null second argument queries the locale without changing it.
    if (std::strcmp(std::setlocale(LC_TIME, nullptr), "C") != 0 ||
        std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C") != 0)
        return 11;
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = hInstance;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = "MAINMENU";
    wc.lpszClassName = "FakeMain";
    if (!RegisterClass(&wc))
        return 12;
    HWND h = CreateWindow("FakeMain", "Fake", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, hInstance,
                          nullptr);
    // No menu is passed to CreateWindow, so one found here must come from the class's
    // lpszMenuName.
    if (!h || !GetMenu(h))
        return 13;
    ShowWindow(h, nCmdShow);
    // Waits in the queue until the loop dispatches it; Proc then destroys the window, and
    // WM_DESTROY posts quit code 3, which the loop leaves in msg.wParam.
    PostMessage(h, WM_COMMAND, 1, 0);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int16_t>(msg.wParam);
}
