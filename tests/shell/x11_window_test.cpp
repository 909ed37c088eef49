// x11_window_test.cpp: the real tarnel binary on an X display.
//
// Starts a private Xvfb server (it picks a free display and reports it), runs
// tarnel on it, waits for its window with xdotool and checks its title and
// size, icon and class. Skipped where Xvfb or xdotool are not installed.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// A child process that is stopped and reaped when it goes out of scope.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

pid_t Spawn(const std::vector<std::string> &args, const std::vector<std::string> &env) {
    std::vector<char *> argv;
    for (const std::string &a : args) {
        argv.push_back(const_cast<char *>(a.c_str()));
    }
    argv.push_back(nullptr);
    // The caller's settings replace those of the same name.
    std::vector<std::string> envStrings = env;
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string &mine : env) {
            replaced = replaced || mine.compare(0, name.size() + 1, name + "=") == 0;
        }
        if (!replaced) {
            envStrings.push_back(entry);
        }
    }
    std::vector<char *> envp;
    for (std::string &e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    return pid;
}

// Runs a shell command and returns its standard output.
std::string Output(const std::string &command) {
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char chunk[256];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, p)) > 0) {
            out.append(chunk, n);
        }
        pclose(p);
    }
    return out;
}

bool Installed(const char *tool) {
    return Output(std::string("command -v ") + tool + " 2>/dev/null").size() > 0;
}

// Reads the display number that Xvfb writes when it is ready; -1 if it does
// not within the time allowed.
int Read_Display(int fd) {
    std::string text;
    while (text.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) {
            return -1;
        }
        char c[16];
        ssize_t n = read(fd, c, sizeof c);
        if (n <= 0) {
            return -1;
        }
        text.append(c, (size_t)n);
    }
    return std::atoi(text.c_str());
}

} // namespace

TEST(TarnelOnX, WindowAppearsWithItsTitleAndSize) {
    if (!Installed("Xvfb") || !Installed("xdotool")) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    Child xvfb;
    xvfb.pid = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFd[1]), "-screen", "0",
                      "1024x768x24", "-nolisten", "tcp"},
                     {});
    close(pipeFd[1]);
    ASSERT_GT(xvfb.pid, 0);
    int display = Read_Display(pipeFd[0]);
    close(pipeFd[0]);
    ASSERT_GE(display, 0) << "Xvfb did not start";
    const std::string env = "DISPLAY=:" + std::to_string(display);

    Child tarnel;
    tarnel.pid = Spawn({TARNEL_BINARY}, {env, "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(tarnel.pid, 0);

    std::string id =
        Output(env + " timeout 30 xdotool search --sync --onlyvisible --name '^Tarnel$' | head -1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) {
        id.pop_back();
    }
    ASSERT_FALSE(id.empty()) << "no window titled Tarnel appeared";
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
    // bar and task list, and its class names the desktop entry tarnel.desktop.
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
