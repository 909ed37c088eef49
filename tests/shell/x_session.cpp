// x_session.cpp: the private X display of the X tests.
#include "tests/shell/x_session.h"

#include "tests/support/shell_command.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts helper programs as child processes and talks to a private X server through a single Xlib
// connection. XSession::Start has to succeed before the calls that use dpy_: it launches Xvfb,
// learns the display number through a pipe, keeps the DISPLAY setting in env_ for openbox and the
// xdotool commands, and opens dpy_. Waiting is driven by X events, so a condition given to WaitFor
// is looked at again only when a selected event or the timeout wakes it. At the end the connection
// closes first, then the Child members stop openbox before Xvfb, in reverse order of declaration.
extern char **environ;

namespace xtest {

namespace {

// Reads the display number that Xvfb writes when it is ready; -1 if it does
// not within the time allowed.
int readDisplay(int fd) {
    std::string text;
    // A pipe may deliver the number in pieces, such as "1" and then "2\n", so only the newline
    // marks it complete. The 20 seconds apply to each wait, and a read of 0 means that every write
    // end is closed.
    while (text.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0)
            return -1;
        char c[16];
        ssize_t n = read(fd, c, sizeof c);
        if (n <= 0)
            return -1;
        text.append(c, static_cast<size_t>(n));
    }
    return std::atoi(text.c_str());
}

// Windows that vanish while a test reads them are no failure of Xlib's.
int ignoreErrors(Display *, XErrorEvent *) {
    // Xlib's default handler ends the process on a protocol error; with this one the failed call
    // just reports failure to its caller.
    return 0;
}

int msLeft(std::chrono::steady_clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    // Never negative, because poll takes a negative timeout as "wait forever".
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

Child::~Child() {
    // The guard matters: kill with -1 would signal every process the user may signal.
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

int Child::Wait(int timeoutMs) {
    if (pid <= 0)
        return -1;
    // A pidfd turns readable when the process ends, which gives a wait with a timeout that waitpid
    // lacks.
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, timeoutMs);
        close(fd);
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid)
        return -1;
    // Once reaped, the number may be given to another process, so the destructor must not signal
    // it.
    pid = -1;
    return status;
}

pid_t Spawn(const std::vector<std::string> &args, const std::vector<std::string> &env) {
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = env;
    // The "=" takes part in the comparison: for DISPLAY the first 8 characters must be "DISPLAY=",
    // so a setting of DISPLAYX does not replace it.
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string &mine : env)
            replaced = replaced || mine.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            envStrings.push_back(entry);
    }
    // Pointers are taken only once envStrings is complete, since a push_back may move the strings
    // they point into.
    std::vector<char *> envp;
    for (std::string &e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // Without file actions the child inherits open descriptors under the same numbers, which is
    // how Xvfb can use the pipe end named in its arguments.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

std::string Output(const std::string &command) {
    return RunShell(command).out;
}

bool Installed(const char *tool) {
    return !Output(std::string("command -v ") + tool + " 2>/dev/null").empty();
}

XSession::~XSession() {
    if (dpy_)
        XCloseDisplay(dpy_);
}

bool XSession::Start(bool windowManager, std::string *why) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) {
        *why = "no pipe";
        return false;
    }
    xvfb_.pid = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFd[1]), "-screen", "0",
                       "1024x768x24", "-nolisten", "tcp"},
                      {});
    // With this copy open, readDisplay would see no end of file if Xvfb died early.
    close(pipeFd[1]);
    int display = xvfb_.pid > 0 ? readDisplay(pipeFd[0]) : -1;
    close(pipeFd[0]);
    if (display < 0) {
        *why = "Xvfb did not start";
        return false;
    }
    env_ = "DISPLAY=:" + std::to_string(display);
    dpy_ = XOpenDisplay((":" + std::to_string(display)).c_str());
    if (!dpy_) {
        *why = "cannot connect to Xvfb";
        return false;
    }
    XSetErrorHandler(ignoreErrors);
    if (!windowManager)
        return true;
    // openbox is ready once it names itself on the root window.
    XSelectInput(dpy_, Root(), PropertyChangeMask | SubstructureNotifyMask);
    wm_.pid = Spawn({"openbox", "--sm-disable"}, {env_});
    if (wm_.pid <= 0 ||
        !WaitFor([this] { return WindowProperty(Root(), "_NET_SUPPORTING_WM_CHECK") != 0; })) {
        *why = "openbox did not start";
        return false;
    }
    // openbox names itself on the root window before it handles map
    // requests, and a window mapped in between is never shown. It is ready
    // once it has managed a window of ours (given its WM_STATE); the probe is
    // mapped again each second that passes without it.
    Window probe = XCreateSimpleWindow(dpy_, Root(), 0, 0, 8, 8, 0, 0, 0);
    XSelectInput(dpy_, probe, PropertyChangeMask | StructureNotifyMask);
    Atom wmState = XInternAtom(dpy_, "WM_STATE", False);
    auto managed = [&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        // Reading two 32-bit units is enough to tell presence. A missing property also returns
        // Success, so the count decides.
        bool has = XGetWindowProperty(dpy_, probe, wmState, 0, 2, False, AnyPropertyType, &type,
                                      &format, &count, &after, &data) == Success &&
                   count > 0;
        if (data)
            XFree(data);
        return has;
    };
    bool ready = false;
    // Up to 60 tries of a second each. The unmapping in between lets the next XMapWindow count as
    // a new request, as mapping a mapped window does nothing.
    for (int attempt = 0; attempt < 60 && !ready; ++attempt) {
        XMapWindow(dpy_, probe);
        XFlush(dpy_);
        ready = WaitFor(managed, 1000);
        if (!ready)
            XUnmapWindow(dpy_, probe);
    }
    XDestroyWindow(dpy_, probe);
    // Waits until the server has handled the destruction, so the probe is gone before a test looks
    // for windows.
    XSync(dpy_, False);
    if (!ready)
        *why = "openbox does not manage windows";
    return ready;
}

Window XSession::Root() const {
    return DefaultRootWindow(dpy_);
}

std::string XSession::Xdotool(const std::string &args) const {
    return Output(env_ + " xdotool " + args);
}

Window XSession::FindWindow(const std::string &pattern) const {
    // The pattern sits inside single quotes in a shell command, so it must not contain one itself.
    std::string id = Output(env_ + " timeout 30 xdotool search --sync --onlyvisible --name '" +
                            pattern + "' 2>/dev/null | head -1");
    // Empty output converts to 0, the "none" result.
    return static_cast<Window>(std::strtoul(id.c_str(), nullptr, 10));
}

bool XSession::WaitFor(const std::function<bool()> &done, int timeoutMs,
                       const std::function<void(const XEvent &)> &seen) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done())
            return true;
        // Events already in Xlib's queue no longer make the socket readable, so the queue is
        // drained before poll sleeps on it.
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            if (seen)
                seen(e);
        }
        // The events just taken may have announced the change, and this check also comes before
        // giving up at the deadline.
        if (done())
            return true;
        int left = msLeft(end);
        if (left == 0)
            return false;
        pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
        poll(&p, 1, left);
    }
}

std::vector<std::string> XSession::AtomNames(Window w, const char *property) const {
    std::vector<std::string> names;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, property, False), 0, 1024, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands out format 32 data as an array of longs, 8 bytes each on 64-bit systems,
        // which matches Atom.
        auto *atoms = reinterpret_cast<Atom *>(data);
        for (unsigned long i = 0; i < count; ++i)
            if (char *name = XGetAtomName(dpy_, atoms[i])) {
                names.push_back(name);
                XFree(name);
            }
    }
    if (data)
        XFree(data);
    return names;
}

Window XSession::WindowProperty(Window w, const char *property) const {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    Window value = 0;
    // A property of another type comes back with a count of 0, and so gives 0 like a missing one.
    if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, property, False), 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        value = *reinterpret_cast<Window *>(data);
    if (data)
        XFree(data);
    return value;
}

void XSession::SendClose(Window w) const {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window.
    XSendEvent(dpy_, w, False, NoEventMask, &e);
    XFlush(dpy_);
}

bool XSession::Viewable(Window w) const {
    XWindowAttributes a;
    // IsViewable also requires all ancestors to be mapped; a window that is gone makes the call
    // return 0.
    return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
}

bool XSession::HasFocus(Window w) const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &focus, &revert);
    // Climbs from the focused window towards the root: if a child of w has the focus, the second
    // round finds w. No focus (0) and PointerRoot name no real window and end the walk.
    while (focus != 0 && focus != PointerRoot && focus != Root()) {
        if (focus == w)
            return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy_, focus, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        focus = parent;
    }
    return false;
}

} // namespace xtest
