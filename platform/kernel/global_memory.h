// global_memory.h: limits of the global memory blocks (GlobalAlloc and its family).
#pragma once

#include <cstddef>

namespace win16 {

// The largest block GlobalAlloc and GlobalReAlloc hand out: 64 MiB. A larger
// request fails (returns 0), as a request the system cannot satisfy would.
inline constexpr size_t kMaxGlobalBlockSize = size_t{64} * 1024 * 1024;

// Handles are 1 to kLastGlobalHandle, so that a handle never has the value
// of a string atom (0xC000 and up): a DDE acknowledgement carries either in
// the same half, and what travels to another process must tell them apart.
inline constexpr size_t kLastGlobalHandle = 0xBFFF;
// The number of blocks that can exist at the same time: one per handle.
inline constexpr size_t kMaxGlobalBlocks = kLastGlobalHandle;

// The bytes held by all blocks that exist now (their sizes as asked for).
size_t GlobalBytesInUse();

} // namespace win16
