// stress_worker: a sending or receiving process for the stress tests.
//   stress_worker send SYSTEM QUEUE PREFIX COUNT LOG [long|marked]
//                                                      sends PREFIX-0 .. PREFIX-(COUNT-1),
//                                                      logging each after return code 0;
//                                                      with long, every 7th entry is the
//                                                      name, a blank and 'x' up to 4,000
//                                                      bytes (longer than a board slot);
//                                                      with marked, each entry is its
//                                                      name and a '.' (sync_shim.cpp),
//                                                      and "> " and its name are logged
//                                                      before it is sent;
//                                                      any other failure than a lost
//                                                      connection ends it (exit 3)
//   stress_worker receive SYSTEM QUEUE LOG IDLE [retry-busy]
//                                                      receives until IDLE seconds pass
//                                                      without an entry, logging each;
//                                                      with retry-busy, a receive that
//                                                      found the store busy past its wait
//                                                      time (41) looks again; it logs
//                                                      an entry's name (what comes before
//                                                      a blank) and ends (exit 3) on an
//                                                      entry whose filler is not whole
// A send or receive that lost its connection to a shared host is not logged.
#include "zovdq/zovdq.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t kLongEntry = 4000;

void logLine(int fd, const std::string &entry) {
    std::string line = entry + "\n";
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        std::_Exit(4);
}

} // namespace

int main(int argc, char **argv) {
    if ((argc == 7 || (argc == 8 && (std::strcmp(argv[7], "long") == 0 ||
                                     std::strcmp(argv[7], "marked") == 0))) &&
        std::strcmp(argv[1], "send") == 0) {
        int log = open(argv[6], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        long count = std::atol(argv[5]);
        const bool withLong = argc == 8 && std::strcmp(argv[7], "long") == 0;
        const bool marked = argc == 8 && !withLong;
        for (long i = 0; i < count; ++i) {
            std::string name = std::string(argv[4]) + "-" + std::to_string(i);
            std::string entry = name;
            if (withLong && i % 7 == 6)
                entry = name + " " + std::string(kLongEntry - name.size() - 1, 'x');
            if (marked) {
                entry = name + ".";
                logLine(log, "> " + name);
            }
            int16_t rc =
                ZOVDQ_SEND(0, argv[3], argv[2], entry.data(), static_cast<uint32_t>(entry.size()));
            if (rc == 0) {
                logLine(log, name);
            } else {
                std::fprintf(stderr, "send %s: return code %d\n", name.c_str(), rc);
                if (rc != ZOVDQ_RC_CONNECTION_LOST)
                    return 3;
            }
        }
        return 0;
    }
    if ((argc == 6 || (argc == 7 && std::strcmp(argv[6], "retry-busy") == 0)) &&
        std::strcmp(argv[1], "receive") == 0) {
        int log = open(argv[4], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        int32_t idle = std::atoi(argv[5]);
        const bool retryBusy = argc == 7;
        for (;;) {
            char buf[8192];
            char sender[36];
            uint32_t length = sizeof buf;
            int16_t rc = ZOVDQ_RECEIVE(0, argv[3], argv[2], idle, 0, buf, &length, sender);
            if (rc == ZOVDQ_RC_NO_ENTRY)
                return 0;
            if (rc == ZOVDQ_RC_CONNECTION_LOST)
                continue; // the server ended the session; the next call connects again
            if (rc == ZOVDQ_RC_STORE_BUSY && retryBusy)
                continue; // others held the store past the wait time; nothing was taken
            if (rc != 0) {
                std::fprintf(stderr, "receive: return code %d\n", rc);
                return 3;
            }
            std::string entry(buf, length);
            std::size_t blank = entry.find(' ');
            if (blank != std::string::npos &&
                (entry.size() != kLongEntry ||
                 entry.find_first_not_of('x', blank + 1) != std::string::npos)) {
                std::fprintf(stderr, "receive: entry %s damaged\n", entry.substr(0, blank).c_str());
                return 3;
            }
            logLine(log, entry.substr(0, blank));
        }
    }
    std::fprintf(stderr, "usage: stress_worker send|receive ...\n");
    return 2;
}
