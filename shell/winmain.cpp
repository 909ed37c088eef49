// winmain.cpp: the program's entry point and its message loop.
#include "batch/record.h"
#include "shell/command_line.h"
#include "shell/main_window.h"
#include "state/request_state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Takes the program from its command line to its exit status. WinMain stores the instance, reads
// the options, starts a recording if one is asked for, then registers the class, creates the
// window and pumps messages until WM_QUIT. The class must be registered before CreateWindow can
// find it by name, and a failure in either step ends the program with status 1.
BOOL Register_Main_Class(HINSTANCE hInstance) {
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = WndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(0, IDI_APPLICATION);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszMenuName = TARNEL_MENU_NAME;
    wc.lpszClassName = TARNEL_CLASS_NAME;
    return RegisterClass(&wc) != 0;
}

HWND Create_Main_Window(HINSTANCE hInstance) {
    // CreateWindow runs WM_CREATE before it returns, so hWnd1 is not yet set during Main_Create,
    // which has to use its own hWnd.
    hWnd1 = CreateWindow(TARNEL_CLASS_NAME, TARNEL_WINDOW_TITLE,
                         WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, TARNEL_WINDOW_X,
                         TARNEL_WINDOW_Y, TARNEL_WINDOW_WIDTH, TARNEL_WINDOW_HEIGHT, 0, 0,
                         hInstance, nullptr);
    return hWnd1;
}

int16_t PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine,
                       int16_t nCmdShow) {
    hInst = hInstance;

    ProgramOptions options;
    // A status of 0 or more ends the program with that value; only a negative one lets it go on.
    if (const int16_t status = Read_Command_Line(lpszCmdLine, options); status >= 0) {
        return status;
    }
    if (options.Record_File[0] != '\0' && !Start_Recording(options.Record_File)) {
        std::fprintf(stderr, "tarnel: cannot create the record file %s: %s\n", options.Record_File,
                     std::strerror(errno));
        return 1;
    }

    // Only the first instance registers the class; later ones share it.
    if (!hPrevInstance && !Register_Main_Class(hInstance)) {
        std::fprintf(stderr, "tarnel: cannot register the window class\n");
        return 1;
    }
    if (!Create_Main_Window(hInstance)) {
        std::fprintf(stderr, "tarnel: cannot create the main window\n");
        return 1;
    }
    // The first paint comes from the message loop.
    ShowWindow(hWnd1, nCmdShow);

    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    Stop_Recording();
    // The value given to PostQuitMessage: 0 when the window was destroyed.
    return (int16_t)msg.wParam;
}
