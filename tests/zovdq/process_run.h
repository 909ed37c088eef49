// process_run.h: running programs as processes (process.h adds the tool;
// a test that includes the library's own headers, whose namespace is named
// as the tool, includes this alone).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct ProcessResult {
    int status = -1; // exit status, or -1 when killed by a signal
    std::string out, err;
};

// Runs a program to its end, feeding input on standard input.
ProcessResult runProcess(const std::vector<std::string> &args, const std::string &input = "");

// Starts a program with standard output on a pipe; returns its pid.
pid_t startProcess(const std::vector<std::string> &args, int *stdoutFd = nullptr);

// Waits for a started process; its exit status, or -1 when killed by a signal.
int waitProcess(pid_t pid);

// Whether the process is stopped (by a signal, or for its tracer).
bool stopped(pid_t pid);

// The first child of the process (0 while it has none).
pid_t childOf(pid_t pid);
