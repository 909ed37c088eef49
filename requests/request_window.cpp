// request_window.cpp: the window handle given with every request.
#include "requests/requests.h"

#include "state/request_state.h"

HWND Request_Window_Handle() {
    return Send_Null_Win ? (HWND)0 : hWnd1;
}
