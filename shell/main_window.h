// main_window.h: the pieces of the main window's procedure.
//
// WndProc (main_window.cpp) routes each message to one of these: the window's
// creation, the menu command dispatch (dispatch.cpp) and the buffer view
// (buffer_view.cpp, buffer_scroll.cpp); the DDE server's answers go to
// Dde_Answer (dde/dde_replies.cpp).
#pragma once

#include "platform/win16.h"

// Class and window of the main window.
#define TARNEL_CLASS_NAME "TarnelClass"
#define TARNEL_WINDOW_TITLE "Tarnel"
#define TARNEL_MENU_NAME "DQMENU"
#define TARNEL_WINDOW_X 0
#define TARNEL_WINDOW_Y 15
#define TARNEL_WINDOW_WIDTH 645
#define TARNEL_WINDOW_HEIGHT 318

// Registers TarnelClass for hInstance; returns FALSE if that fails.
BOOL Register_Main_Class(HINSTANCE hInstance);
// Creates the main window (WM_CREATE runs inside) and keeps it in hWnd1.
HWND Create_Main_Window(HINSTANCE hInstance);

// WM_CREATE: the dialog procedures' instances, the character metrics and the
// five data buffers.
void Main_Create(HWND hWnd);
// WM_COMMAND: runs the menu command `id`, then repaints the whole window.
void Do_Command(HWND hWnd, WPARAM id);

// The buffer view's branches.
void View_Size(HWND hWnd, LPARAM lParam);
void View_Paint(HWND hWnd);
void View_VScroll(HWND hWnd, WPARAM code, LPARAM lParam);
void View_HScroll(HWND hWnd, WPARAM code, LPARAM lParam);
void View_KeyDown(HWND hWnd, WPARAM vk);
