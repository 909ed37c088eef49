// dde_session.h: what tests of DDE between processes share: a DDE program
// started as a process (it prints "ready <window>" once it is on the bus),
// the message loop run until something has arrived, and Post calls made by
// hand onto the bus, as a faulty or hostile peer would make them.
#pragma once

#include "tests/support/read_file.h"
#include "tests/support/temp_dir.h"

#include "platform/win16.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ddetest {

// Runs the message loop until `done` holds; false if it does not within 300 s.
inline bool PumpUntil(const std::function<bool()> &done) {
    // Only a guard against a peer that never answers: a flood of posts under
    // the sanitizers on a loaded machine of two cores takes its time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    QTimer tick; // wakes the wait below now and then, to look at the deadline
    tick.start(100);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MSG m;
        if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            DispatchMessage(&m);
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A DDE program as a process, with its standard error in a file.
class ReadyProcess {
  public:
    // env: "NAME=value" entries added to this process's environment.
    explicit ReadyProcess(const std::vector<std::string> &args,
                          const std::vector<std::string> &env = {}) {
        int out[2];
        if (args.empty() || pipe(out) != 0)
            return;
        errFile_ = dir_.File("stderr");
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL); // goes with the test, however it ends
            dup2(out[1], 1);
            const int err = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, 2);
            for (const std::string &e : env)
                putenv(const_cast<char *>(e.c_str()));
            std::vector<char *> argv;
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        if (line.rfind("ready ", 0) == 0)
            hwnd_ = static_cast<HWND>(std::stoi(line.substr(6)));
    }
    ~ReadyProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ReadyProcess(const ReadyProcess &) = delete;
    ReadyProcess &operator=(const ReadyProcess &) = delete;

    // Its window; 0 if it did not get ready.
    HWND hwnd() const { return hwnd_; }
    pid_t pid() const { return pid_; }
    QString busName() const { return QString("org.tarnel.Dde.P%1").arg(pid_); }
    void Signal(int signo) const { kill(pid_, signo); }
    // Its exit status, or -1 when a signal ended it.
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Alive() const { return !exited_ && kill(pid_, 0) == 0; }
    std::string Stderr() const { return Read_File(errFile_); }

  private:
    TempDir dir_;
    std::string errFile_;
    pid_t pid_ = -1;
    HWND hwnd_ = 0;
    bool exited_ = false;
};

// The arguments of a Post call: to, from, message, then the halves packed
// into one byte string; AddHalf appends a half (kind 0 value, 1 atom,
// 2 block, 3 returned block; value, flags, the size it claims, its bytes)
// in the wire form: kind (1 byte), value (2), flags (2), size (4), length
// of the bytes (4), the bytes, little-endian.
inline QVariantList PostHead(HWND to, HWND from, UINT msg) {
    return {QVariant::fromValue(static_cast<ushort>(to)),
            QVariant::fromValue(static_cast<ushort>(from)),
            QVariant::fromValue(static_cast<ushort>(msg)), QVariant(QByteArray())};
}
inline void AddHalf(QVariantList &args, uchar kind, ushort value, ushort flags, uint size,
                    const QByteArray &bytes) {
    QByteArray halves = args.value(3).toByteArray();
    auto put = [&](uint v, int n) {
        for (int i = 0; i < n; ++i)
            halves += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(kind, 1);
    put(value, 2);
    put(flags, 2);
    put(size, 4);
    put(static_cast<uint>(bytes.size()), 4);
    halves += bytes;
    args[3] = halves;
}
// Sent on the layer's own connection (named "tarnel_dde"), so that what
// the peer answers comes to this process's windows.
inline bool RawPost(const QString &busName, const QVariantList &args) {
    QDBusMessage m =
        QDBusMessage::createMethodCall(busName, "/org/tarnel/Dde", "org.tarnel.Dde", "Post");
    m.setArguments(args);
    return QDBusConnection(QStringLiteral("tarnel_dde")).send(m);
}

} // namespace ddetest
