// maps_probe: creates a queue on a system, sends an entry to it and takes it
// back through the library, then says which of the PostgreSQL store's
// libraries this process has mapped. Prints:
//   rc <return code of the first request that failed, or 0>
//   message <the system's last message>
//   libpq <0|1>
//   module <0|1>
//   maps_probe SYSTEM
#include "zovdq/zovdq.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char **argv) {
    if (argc != 2)
        return 2;
    const char *system = argv[1];
    char data[16] = {}, sender[ZOVDQ_SENDER_INFO_SIZE];
    uint32_t length = sizeof data;
    int rc = ZOVDQ_CREATE(0, "PROBE", system, 100, ZOVDQ_SEQ_FIFO, 0, ZOVDQ_AUTH_EXCLUDE, 0, "");
    if (rc == 0)
        rc = ZOVDQ_SEND(0, "PROBE", system, "entry", 5);
    if (rc == 0)
        rc = ZOVDQ_RECEIVE(0, "PROBE", system, 0, 0, data, &length, sender);
    char message[ZOVDQ_MESSAGE_SIZE + 1] = {};
    int16_t messageLength = 0;
    ZOVDQ_GETMESSAGE(0, system, message, &messageLength);
    bool libpq = false, module = false;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        libpq = libpq || line.find("/libpq.so") != std::string::npos;
        module = module || line.find("/zovdqw1/postgresql.so") != std::string::npos;
    }
    std::printf("rc %d\nmessage %.*s\nlibpq %d\nmodule %d\n", rc, (int)messageLength, message,
                libpq, module);
    return 0;
}
