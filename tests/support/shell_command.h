// shell_command.h: a command line run by the shell, for tests that run
// tools as processes: what it wrote on standard output and how it ended.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

struct ShellResult {
    int status = -1; // the exit status; -1 when it did not run or a signal ended it
    std::string out;
};

inline ShellResult RunShell(const std::string &command) {
    ShellResult r;
    FILE *p = popen(command.c_str(), "r");
    if (p == nullptr)
        return r;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, p)) > 0)
        r.out.append(chunk, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
