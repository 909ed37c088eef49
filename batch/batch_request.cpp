// batch_request.cpp: one request of a batch run or a single variation, timed
// for the caller that asked to be told of it.
#include "batch/batch.h"

#include "requests/requests.h"

#include <chrono>

BatchRequestHook Batch_Request_Hook = nullptr;

int16_t Run_Batch_Request(int16_t code, LPCSTR command, LPCSTR testid) {
    if (Batch_Request_Hook == nullptr) {
        return Run_Command(code);
    }
    const auto start = std::chrono::steady_clock::now();
    const int16_t rc = Run_Command(code);
    const auto took = std::chrono::steady_clock::now() - start;
    Batch_Request_Hook(code, command, testid, rc,
                       std::chrono::duration_cast<std::chrono::nanoseconds>(took).count());
    return rc;
}
