// stress_worker: a sending or receiving process for the stress tests.
//   stress_worker send SYSTEM QUEUE PREFIX COUNT LOG [LONG]
//                                                      sends PREFIX-0 .. PREFIX-(COUNT-1),
//                                                      logging each after return code 0;
//                                                      with LONG, every 7th entry is its
//                                                      name repeated to LONG bytes
//   stress_worker receive SYSTEM QUEUE LOG IDLE [retry-busy]
//                                                      receives until IDLE seconds pass
//                                                      without an entry, logging each;
//                                                      with retry-busy, a receive that
//                                                      found the store busy past its wait
//                                                      time (41) looks again
// A send or receive that lost its connection to a shared host is not logged.
#include "zovdq/zovdq.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void logLine(int fd, const std::string &entry) {
    std::string line = entry + "\n";
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        std::_Exit(4);
}

} // namespace

int main(int argc, char **argv) {
    if ((argc == 7 || argc == 8) && std::strcmp(argv[1], "send") == 0) {
        int log = open(argv[6], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        long count = std::atol(argv[5]);
        std::size_t longer = argc == 8 ? static_cast<std::size_t>(std::atol(argv[7])) : 0;
        for (long i = 0; i < count; ++i) {
            std::string entry = std::string(argv[4]) + "-" + std::to_string(i);
            if (longer > 0 && i % 7 == 6) {
                std::string name = entry;
                while (entry.size() < longer)
                    entry += " " + name;
                entry.resize(longer);
            }
            int16_t rc =
                ZOVDQ_SEND(0, argv[3], argv[2], entry.data(), static_cast<uint32_t>(entry.size()));
            if (rc == 0)
                logLine(log, entry);
            else
                std::fprintf(stderr, "send %s: return code %d\n", entry.c_str(), rc);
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
            logLine(log, std::string(buf, length));
        }
    }
    std::fprintf(stderr, "usage: stress_worker send|receive ...\n");
    return 2;
}
