// global_memory.h: limits of the global memory blocks (GlobalAlloc and its family).
#pragma once

#include <cstddef>

namespace win16 {

// The largest block GlobalAlloc and GlobalReAlloc hand out: 64 MiB. A larger
// request fails (returns 0), as a request the system cannot satisfy would.
inline constexpr size_t kMaxGlobalBlockSize = size_t{64} * 1024 * 1024;

// The number of blocks that can exist at the same time: every 16-bit value
// except 0 and 0xFFFF can be a handle.
inline constexpr size_t kMaxGlobalBlocks = 0xFFFE;

// The bytes held by all blocks that exist now (their sizes as asked for).
size_t GlobalBytesInUse();

} // namespace win16
