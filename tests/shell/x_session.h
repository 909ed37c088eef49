// x_session.h: a private X display for tests of the real tarnel binary.
//
// Starts Xvfb (it picks a free display and reports it), with openbox as the
// window manager when asked, and connects to it with Xlib so that a test can
// read window properties, send what a window manager sends and wait for the
// events that answer it. Everything started is stopped at the end.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace xtest {

// A child process that is stopped and reaped when it goes out of scope.
struct Child {
    pid_t pid = -1;
    Child() = default;
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child();
    // Waits up to `timeoutMs` for the process to end; returns its wait
    // status, or -1 if it still runs.
    int Wait(int timeoutMs);
};

// Starts a program with the caller's environment, `env` settings ("NAME=v")
// replacing those of the same name. -1 if it could not be started.
pid_t Spawn(const std::vector<std::string> &args, const std::vector<std::string> &env);
// Runs a shell command and returns its standard output.
std::string Output(const std::string &command);
bool Installed(const char *tool);

class XSession {
  public:
    XSession() = default;
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;
    ~XSession();
    // Starts the server, and openbox with `windowManager`; false with the
    // reason in `why` if either does not come up.
    bool Start(bool windowManager, std::string *why);
    // "DISPLAY=:n", for the environment of the programs run on it.
    const std::string &Env() const { return env_; }
    Display *Dpy() const { return dpy_; }
    Window Root() const;

    // Runs xdotool on this display with `args`; returns its output.
    std::string Xdotool(const std::string &args) const;
    // The first visible window whose name matches `pattern`, waiting for it
    // (xdotool's --sync); 0 if none appears.
    Window FindWindow(const std::string &pattern) const;

    // Waits for `done` to hold, checking it now and after each X event that
    // arrives (which `seen`, if given, looks at first), for at most
    // `timeoutMs` (only a guard against what never comes: a loaded machine of
    // two cores running the sanitized build takes its time). The test
    // selects the events that announce the change it waits for.
    bool WaitFor(const std::function<bool()> &done, int timeoutMs = 60000,
                 const std::function<void(const XEvent &)> &seen = {}) const;

    // Reads an atom list property (_NET_WM_STATE, ...); empty if none.
    std::vector<std::string> AtomNames(Window w, const char *property) const;
    Window WindowProperty(Window w, const char *property) const;
    // Asks a window to close as a window manager does (WM_DELETE_WINDOW).
    void SendClose(Window w) const;
    // Whether the window exists and is mapped.
    bool Viewable(Window w) const;
    // Whether the keyboard's focus is on the window or one of its children.
    bool HasFocus(Window w) const;

  private:
    Child xvfb_, wm_;
    std::string env_;
    Display *dpy_ = nullptr;
};

} // namespace xtest
