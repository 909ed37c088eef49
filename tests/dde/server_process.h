// server_process.h: zovdq-dde as a process beside the program, and the
// zovdq tool from a shell, for the tests between two processes.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

// Starts zovdq-dde on the test's bus and waits until it says it is ready;
// stops it (SIGTERM) and reaps it when it goes out of scope.
class ServerProcess {
  public:
    ServerProcess();
    ~ServerProcess();
    bool ready() const { return ready_; }
    // Sends SIGTERM and returns the exit status (-1 if it did not exit).
    int Stop();

  private:
    pid_t pid_ = -1;
    int output_ = -1;
    bool ready_ = false;
};

// Runs a shell command; returns its standard output, and its exit status in
// *status when given.
std::string Shell(const std::string &command, int *status = nullptr);
// The zovdq tool's path, for Shell.
std::string Zovdq();

// Runs the program's message loop until `done` holds; false if it does not
// within 20 seconds (a watchdog thread wakes the loop at the deadline).
bool Pump_Until(const std::function<bool()> &done);
