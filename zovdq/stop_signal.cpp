// stop_signal.cpp: the stop signal, an eventfd.
#include "zovdq/stop_signal.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zovdq {

StopSignal::StopSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal() {
    if (fd_ >= 0)
        close(fd_);
}

void StopSignal::raise() {
    uint64_t one = 1;
    if (fd_ >= 0 && write(fd_, &one, sizeof one) < 0) {
        // The counter cannot overflow from a single raise; nothing to do.
    }
}

} // namespace zovdq
