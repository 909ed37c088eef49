// delivery.cpp: posts whose poster is told whether they arrived (delivery.h):
// at once for a window of this process, through the DDE transport for one of
// another process.
#include "platform/delivery.h"

#include "platform/user/window_table.h"
#include "platform/user/wnd.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <string>

using namespace win16u;

BOOL PostMessageReported(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, HWND hWndNotify,
                         UINT uReport, WPARAM tag) {
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread() || hWnd == 0 ||
        hWnd == HWND_BROADCAST)
        return FALSE;
    if (GetWnd(hWnd) != nullptr) {
        if (!PostMessage(hWnd, uMsg, wParam, lParam))
            return FALSE;
        PostMessage(hWndNotify, uReport, tag, 1);
        return TRUE;
    }
    const RemoteWindow *remote = FindRemoteWindow(hWnd);
    RemoteTransport *transport = GetRemoteTransport();
    if (remote == nullptr || transport == nullptr)
        return FALSE;
    const auto report = [hWndNotify, uReport, tag](bool arrived) {
        PostMessage(hWndNotify, uReport, tag, arrived ? 1 : 0);
    };
    return transport->PostReported(*remote, 0, uMsg, wParam, lParam, report) ? TRUE : FALSE;
}

int DescribeWindow(HWND hWnd, char *lpBuffer, int size) {
    if (lpBuffer == nullptr || size <= 0)
        return 0;
    std::string text = "window ";
    if (const RemoteWindow *remote = FindRemoteWindow(hWnd))
        text += std::to_string(remote->remoteHwnd) + " of " + remote->peer;
    else
        text += std::to_string(hWnd);
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(lpBuffer, text.data(), n);
    lpBuffer[n] = '\0';
    return static_cast<int>(n);
}
