// x11_modal_test.cpp: the real tarnel binary under a window manager.
//
// Runs tarnel on a private Xvfb display with openbox and uses it as a user
// does (keys and clicks through xdotool) while the test reads what the
// window manager and the screen see: the dialogs and boxes are modal to
// their owner, a click on the owner hands the keyboard to the dialog, the
// owner refuses a close while a dialog is open, and a request that waits
// shows the wait cursor over a window that no longer shows the closed
// dialog. Skipped where Xvfb, xdotool or openbox are not installed.
// Google Test before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "tests/shell/x_session.h"
#include "tests/support/temp_dir.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/wait.h>

using xtest::Child;
using xtest::Installed;
using xtest::Spawn;

namespace {

bool Has(const std::vector<std::string> &names, const std::string &name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Id(Window w) {
    return std::to_string(w);
}

// The cursor the screen shows now.
struct ScreenCursor {
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const ScreenCursor &) const = default;
};

// A rectangle of the screen and its pixels.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<unsigned long> pixels;
};

class TarnelUnderOpenbox : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Installed("Xvfb") || !Installed("xdotool") || !Installed("openbox")) {
            GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
        }
        std::string why;
        ASSERT_TRUE(x.Start(true, &why)) << why;
        env = {x.Env(), "QT_QPA_PLATFORM=xcb", "XDG_DATA_HOME=" + data.File("data"),
               "XDG_CONFIG_HOME=" + data.File("config")};
        tarnel.pid = Spawn({TARNEL_BINARY}, env);
        ASSERT_GT(tarnel.pid, 0);
        main = x.FindWindow("^Tarnel$");
        ASSERT_NE(main, 0u) << "no window titled Tarnel appeared";
        x.Xdotool("windowactivate --sync " + Id(main));
        XSelectInput(x.Dpy(), x.Root(), PropertyChangeMask | SubstructureNotifyMask);
        XSelectInput(x.Dpy(), main, PropertyChangeMask | StructureNotifyMask);
    }

    // Chooses an item of "&High Level APIs" by its mnemonic; returns the
    // dialog that opens.
    Window OpenDialog(const char *key, const std::string &caption) {
        x.Xdotool("key --window " + Id(main) + " alt+h");
        x.Xdotool("key " + std::string(key));
        Window dlg = x.FindWindow("^" + caption + "$");
        if (dlg)
            XSelectInput(x.Dpy(), dlg, PropertyChangeMask | StructureNotifyMask);
        return dlg;
    }

    int RunTool(const std::vector<std::string> &args) {
        Child tool;
        tool.pid = Spawn(args, env);
        int status = tool.Wait(20000);
        return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    long WmState(Window w) const {
        Atom wmState = XInternAtom(x.Dpy(), "WM_STATE", False), type;
        int format;
        unsigned long count, after;
        unsigned char *value = nullptr;
        long state = -1;
        if (XGetWindowProperty(x.Dpy(), w, wmState, 0, 2, False, wmState, &type, &format, &count,
                               &after, &value) == Success &&
            value && count >= 1)
            state = reinterpret_cast<long *>(value)[0];
        if (value)
            XFree(value);
        return state;
    }

    // A dialog or box as the window manager sees it: modal, transient for
    // the main window, of fixed size, asking for a title bar and a close
    // button only, and managed with no resize or maximize.
    void ExpectModalBox(Window box) {
        ASSERT_TRUE(
            x.WaitFor([&] { return !x.AtomNames(box, "_NET_WM_ALLOWED_ACTIONS").empty(); }));
        EXPECT_TRUE(Has(x.AtomNames(box, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL"));
        EXPECT_EQ(x.WindowProperty(box, "WM_TRANSIENT_FOR"), main);
        XSizeHints hints{};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(x.Dpy(), box, &hints, &supplied));
        EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
        EXPECT_EQ(hints.min_width, hints.max_width);
        EXPECT_EQ(hints.min_height, hints.max_height);
        std::vector<std::string> actions = x.AtomNames(box, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_TRUE(Has(actions, "_NET_WM_ACTION_CLOSE"));
        for (const char *refused : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                    "_NET_WM_ACTION_MAXIMIZE_VERT"})
            EXPECT_FALSE(Has(actions, refused)) << refused;
        // _MOTIF_WM_HINTS: flags, functions, decorations; no minimize (0x08
        // function, 0x20 decoration) and no maximize (0x10, 0x40).
        Atom motif = XInternAtom(x.Dpy(), "_MOTIF_WM_HINTS", False), type;
        int format;
        unsigned long count, after;
        unsigned char *value = nullptr;
        ASSERT_EQ(XGetWindowProperty(x.Dpy(), box, motif, 0, 5, False, AnyPropertyType, &type,
                                     &format, &count, &after, &value),
                  Success);
        ASSERT_TRUE(value && count >= 3);
        const long *m = reinterpret_cast<long *>(value);
        EXPECT_TRUE((m[0] & 1) && !(m[1] & 0x18)) << std::hex << m[0] << " " << m[1];
        EXPECT_TRUE((m[0] & 2) && !(m[2] & 0x60)) << std::hex << m[0] << " " << m[2];
        XFree(value);
    }

    // Closes a box as the window manager does and waits until it is gone.
    void CloseBox(Window box) {
        x.SendClose(box);
        EXPECT_TRUE(x.WaitFor([&] { return !x.Viewable(box); })) << "the box stayed";
    }

    // Closes the main window as the window manager does: the program ends.
    void CloseProgram() {
        x.SendClose(main);
        int status = tarnel.Wait(20000);
        ASSERT_NE(status, -1) << "tarnel did not end";
        tarnel.pid = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    ScreenCursor CursorNow() const {
        ScreenCursor c;
        if (XFixesCursorImage *image = XFixesGetCursorImage(x.Dpy())) {
            c.width = image->width;
            c.height = image->height;
            c.pixels.assign(image->pixels, image->pixels + c.width * c.height);
            XFree(image);
        }
        return c;
    }

    ScreenArea Grab(int ax, int ay, int width, int height) const {
        ScreenArea a{ax, ay, width, height, {}};
        if (XImage *image =
                XGetImage(x.Dpy(), x.Root(), ax, ay, width, height, AllPlanes, ZPixmap)) {
            for (int j = 0; j < height; ++j)
                for (int i = 0; i < width; ++i)
                    a.pixels.push_back(XGetPixel(image, i, j));
            XDestroyImage(image);
        }
        return a;
    }

    ScreenArea GrabWindow(Window w) const {
        XWindowAttributes attrs{};
        XGetWindowAttributes(x.Dpy(), w, &attrs);
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(x.Dpy(), w, x.Root(), 0, 0, &rx, &ry, &child);
        return Grab(rx, ry, attrs.width, attrs.height);
    }

    TempDir data;
    xtest::XSession x;
    Child tarnel;
    std::vector<std::string> env;
    Window main = 0;
};

TEST_F(TarnelUnderOpenbox, DialogsAreModalToTheMainWindow) {
    Window dlg = OpenDialog("q", "Query Data Queue");
    ASSERT_NE(dlg, 0u);
    ExpectModalBox(dlg);

    // The window manager's close of the disabled main window is refused
    // (the program would end, the dialog with it).
    x.SendClose(main);

    // A click on the main window makes the dialog the active window again.
    bool moved = false;
    Atom active = XInternAtom(x.Dpy(), "_NET_ACTIVE_WINDOW", False);
    x.Xdotool("mousemove --window " + Id(main) + " 600 250 click 1");
    EXPECT_TRUE(x.WaitFor(
        [&] { return moved && x.WindowProperty(x.Root(), "_NET_ACTIVE_WINDOW") == dlg; }, 20000,
        [&](const XEvent &e) {
            moved = moved || (e.type == PropertyNotify && e.xproperty.atom == active);
        }))
        << "active window " << x.WindowProperty(x.Root(), "_NET_ACTIVE_WINDOW");

    // Minimizing the dialog leaves the program on the screen, the dialog
    // active.
    bool changed = false;
    Atom wmState = XInternAtom(x.Dpy(), "WM_STATE", False);
    x.Xdotool("windowminimize " + Id(dlg));
    EXPECT_TRUE(x.WaitFor(
        [&] {
            return changed && WmState(dlg) == NormalState && WmState(main) == NormalState &&
                   x.Viewable(main) && x.Viewable(dlg) &&
                   x.WindowProperty(x.Root(), "_NET_ACTIVE_WINDOW") == dlg;
        },
        20000,
        [&](const XEvent &e) {
            changed = changed || (e.type == PropertyNotify && e.xproperty.window == dlg &&
                                  e.xproperty.atom == wmState);
        }))
        << "dialog " << WmState(dlg) << ", main window " << WmState(main);

    // The keyboard reaches the dialog: the query runs and shows its box. The
    // window manager gives the dialog the focus in its own time after the
    // restore; the keys are typed once it has.
    EXPECT_TRUE(x.WaitFor([&] { return x.HasFocus(dlg); }, 20000, [](const XEvent &) {}))
        << "the dialog did not get the focus";
    x.Xdotool("type MISSING");
    x.Xdotool("key Tab");
    x.Xdotool("type SYSA");
    x.Xdotool("key Return");
    Window box = x.FindWindow("^Results\\.\\.\\.$");
    ASSERT_NE(box, 0u) << "no result box";
    XSelectInput(x.Dpy(), box, PropertyChangeMask | StructureNotifyMask);
    ExpectModalBox(box);
    CloseBox(box);

    // With no dialog open the close is taken: the program ends.
    EXPECT_TRUE(x.Viewable(main));
    CloseProgram();
}

TEST_F(TarnelUnderOpenbox, AWaitingRequestShowsTheWaitCursorOverTheRepaintedWindow) {
    ASSERT_EQ(RunTool({ZOVDQ_TOOL, "create", "SYSA", "WQ", "--max", "100"}), 0);
    x.Xdotool("mousemove --window " + Id(main) + " 560 200");
    XFixesSelectCursorInput(x.Dpy(), x.Root(), XFixesDisplayCursorNotifyMask);
    ASSERT_TRUE(x.WaitFor([&] { return CursorNow().width > 0; }));
    const ScreenCursor arrow = CursorNow();
    const ScreenArea before = GrabWindow(main);

    Window dlg = OpenDialog("r", "Receive from Data Queue");
    ASSERT_NE(dlg, 0u);
    // Queue, system, wait time (120 seconds, more than any guard below), send id,
    // buffer length.
    for (const char *field : {"WQ", "SYSA", "120", "0", "100"}) {
        x.Xdotool(std::string("type ") + field);
        x.Xdotool("key Tab");
    }
    const ScreenArea dialogArea = GrabWindow(dlg);
    x.Xdotool("key Return");

    ASSERT_TRUE(x.WaitFor([&] { return !(CursorNow() == arrow); }))
        << "the cursor did not change while the receive waits";

    // Where the dialog stood, the screen shows the main window again.
    const ScreenArea during = GrabWindow(main);
    ASSERT_EQ(during.pixels.size(), before.pixels.size());
    long inside = 0, same = 0;
    for (int j = 0; j < before.height; ++j)
        for (int i = 0; i < before.width; ++i) {
            int sx = before.x + i, sy = before.y + j;
            if (sx < dialogArea.x || sy < dialogArea.y || sx >= dialogArea.x + dialogArea.width ||
                sy >= dialogArea.y + dialogArea.height)
                continue;
            ++inside;
            size_t at = static_cast<size_t>(j) * before.width + i;
            same += before.pixels[at] == during.pixels[at];
        }
    ASSERT_GT(inside, 1000);
    EXPECT_GE(same * 100, inside * 98) << same << " of " << inside << " pixels as before";

    // An entry ends the wait: the result box shows and the arrow is back.
    ASSERT_EQ(RunTool({ZOVDQ_TOOL, "send", "SYSA", "WQ", "--data", "hello"}), 0);
    Window box = x.FindWindow("^Results\\.\\.\\.$");
    ASSERT_NE(box, 0u) << "no result box";
    XSelectInput(x.Dpy(), box, StructureNotifyMask);
    EXPECT_TRUE(x.WaitFor([&] { return CursorNow() == arrow; })) << "the wait cursor stayed";
    CloseBox(box);
    CloseProgram();
}

} // namespace
