// sender.cpp: who this process is, in the host's 36-byte layout.
#include "zovdq/sender.h"

#include "zovdq/hosts.h"
#include "zovdq/names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace zovdq {
namespace {

// Builds the fixed sender record from blank-padded fields, each cut to its width before it is
// copied, so that a long name cannot run into the next field.
void putField(SenderInfo &info, std::size_t at, std::size_t width, const std::string &text) {
    std::string folded = foldUpper(std::string_view(text).substr(0, width));
    std::copy(folded.begin(), folded.end(), info.begin() + static_cast<std::ptrdiff_t>(at));
}

std::string processName() {
    char name[64] = {};
    if (FILE *f = std::fopen("/proc/self/comm", "re")) {
        // A failed read leaves the name empty, and the field stays blank.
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
    // Process id 42 gives 000042 and 1234567 gives 234567, so the field is always full.
    std::snprintf(number, sizeof number, "%06ld", static_cast<long>(getpid()) % 1000000);
    putField(info, 20, 6, number);
    putField(info, 26, 10, profile);
    return info;
}

} // namespace zovdq
