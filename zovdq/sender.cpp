// sender.cpp: who this process is, in the host's 36-byte layout.
#include "zovdq/sender.h"

#include "zovdq/hosts.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace zovdq {
namespace {

void putField(SenderInfo &info, std::size_t at, std::size_t width, const std::string &text) {
    for (std::size_t i = 0; i < width && i < text.size(); ++i) {
        char c = text[i];
        info[at + i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
}

std::string processName() {
    char name[64] = {};
    if (FILE *f = std::fopen("/proc/self/comm", "re")) {
        if (!std::fgets(name, sizeof name, f))
            name[0] = 0;
        std::fclose(f);
    }
    name[strcspn(name, "\n")] = 0;
    return name;
}

} // namespace

SenderInfo senderInfo(const std::string &profile) {
    SenderInfo info;
    info.fill(' ');
    putField(info, 0, 10, processName());
    putField(info, 10, 10, loginProfile());
    char number[8];
    std::snprintf(number, sizeof number, "%06ld", static_cast<long>(getpid()) % 1000000);
    putField(info, 20, 6, number);
    putField(info, 26, 10, profile);
    return info;
}

} // namespace zovdq
