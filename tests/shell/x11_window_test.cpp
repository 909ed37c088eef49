// x11_window_test.cpp: the real tarnel binary on an X display.
//
// Starts a private Xvfb server, runs tarnel on it, waits for its window with
// xdotool and checks its title and size, icon and class. Skipped where Xvfb
// or xdotool are not installed.
// Google Test before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/shell/x_session.h"

#include <csignal>
#include <cstdio>

#include <sys/wait.h>

using xtest::Child;
using xtest::Installed;
using xtest::Output;
using xtest::Spawn;

TEST(TarnelOnX, WindowAppearsWithItsTitleAndSize) {
    if (!Installed("Xvfb") || !Installed("xdotool")) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    xtest::XSession x;
    std::string why;
    ASSERT_TRUE(x.Start(false, &why)) << why;
    const std::string &env = x.Env();

    Child tarnel;
    tarnel.pid = Spawn({TARNEL_BINARY}, {env, "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(tarnel.pid, 0);

    Window window = x.FindWindow("^Tarnel$");
    ASSERT_NE(window, 0u) << "no window titled Tarnel appeared";
    const std::string id = std::to_string(window);
    EXPECT_EQ(Output(env + " xdotool getwindowname " + id), "Tarnel\n");

    std::string geometry = Output(env + " xdotool getwindowgeometry " + id);
    int width = 0, height = 0;
    size_t at = geometry.find("Geometry: ");
    ASSERT_NE(at, std::string::npos) << geometry;
    ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height), 2);
    // The frame belongs to the window manager (there is none here), so the
    // X window is about the 645 x 318 pixels the program asks for.
    EXPECT_NEAR(width, 645, 20);
    EXPECT_NEAR(height, 318, 40);

    // The window carries the program's icon for the window manager's title
    // bar and task list, set just after its first frame, and its class names
    // the desktop entry tarnel.desktop.
    XSelectInput(x.Dpy(), window, PropertyChangeMask);
    const Atom iconAtom = XInternAtom(x.Dpy(), "_NET_WM_ICON", False);
    auto hasIcon = [&] {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        bool found = XGetWindowProperty(x.Dpy(), window, iconAtom, 0, 2, False, AnyPropertyType,
                                        &type, &format, &count, &after, &data) == Success &&
                     type != None && count > 0;
        if (data)
            XFree(data);
        return found;
    };
    EXPECT_TRUE(x.WaitFor(hasIcon)) << "the window never got its icon";
    if (Installed("xprop")) {
        std::string icon = Output(env + " xprop -id " + id + " _NET_WM_ICON | head -c 100");
        EXPECT_EQ(icon.rfind("_NET_WM_ICON(CARDINAL) = ", 0), 0u) << icon;
        EXPECT_NE(Output(env + " xprop -id " + id + " WM_CLASS").find("\"tarnel\""),
                  std::string::npos);
    }

    // Closing: the process ends on the signal without leaving anything behind.
    kill(tarnel.pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(tarnel.pid, &status, 0), tarnel.pid);
    tarnel.pid = -1;
}
