// global_memory.cpp: global memory blocks behind 16-bit handles.
//
// Every block, fixed or movable, is reached through a handle of a table. A
// block keeps its storage while it is locked; an unlocked block may move when
// it is resized. Handles are issued round-robin, so a freed handle is not
// handed out again at once and a stale handle is refused rather than
// reaching some other block.
#include "platform/kernel/global_memory.h"

#include "platform/testhooks.h"
#include "platform/win16.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Block {
    unsigned char *data = nullptr; // never null while the block exists
    size_t size = 0;               // the size asked for; what GlobalSize reports
    UINT flags = 0;                // allocation flags as given
    unsigned long lockCount = 0;   // reported capped at GMEM_LOCKCOUNT
    bool used = false;
};

constexpr UINT kKeptFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DISCARDABLE | GMEM_DDESHARE |
                            GMEM_NOCOMPACT | GMEM_NODISCARD | GMEM_NOT_BANKED | GMEM_NOTIFY;

struct Heap {
    std::mutex mutex;
    std::vector<Block> blocks;              // index = handle; grows as handles are issued
    std::map<uintptr_t, HGLOBAL> byAddress; // start address -> handle
    size_t live = 0;
    size_t bytes = 0; // sum of the sizes of the live blocks
    HGLOBAL next = 1;
    int failNext = 0;
};

// Never destroyed, so static destructors elsewhere may still free blocks.
Heap &TheHeap() {
    static Heap *heap = new Heap;
    return *heap;
}

// Storage of `size` bytes; a zero-size block still gets a distinct address.
unsigned char *NewStorage(size_t size, bool zero) {
    const size_t n = size == 0 ? 1 : size;
    void *p = zero ? std::calloc(n, 1) : std::malloc(n);
    return static_cast<unsigned char *>(p);
}

// Consumes one forced failure, if any are pending. Caller holds the mutex.
bool ForcedFailure(Heap &heap) {
    if (heap.failNext > 0) {
        --heap.failNext;
        return true;
    }
    return false;
}

Block *Find(Heap &heap, HGLOBAL h) {
    if (h == 0 || h == 0xFFFF) {
        return nullptr;
    }
    if (h >= heap.blocks.size()) {
        return nullptr;
    }
    Block &b = heap.blocks[h];
    return b.used ? &b : nullptr;
}

HGLOBAL NextFreeHandle(Heap &heap) {
    for (size_t tries = 0; tries < win16::kLastGlobalHandle; ++tries) {
        HGLOBAL h = heap.next;
        heap.next = heap.next >= win16::kLastGlobalHandle ? 1 : static_cast<HGLOBAL>(heap.next + 1);
        if (h >= heap.blocks.size()) {
            // Handles are issued in order, so the table grows a step at a
            // time instead of being made whole at the first allocation.
            heap.blocks.resize(std::min<size_t>(win16::kLastGlobalHandle + 1,
                                                std::max<size_t>(h + 1, 2 * heap.blocks.size())));
        }
        if (!heap.blocks[h].used) {
            return h;
        }
    }
    return 0;
}

} // namespace

namespace win16test {

void FailNextAllocations(int count) {
    Heap &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    heap.failNext = count > 0 ? count : 0;
}

size_t GlobalBlocksInUse() {
    Heap &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    return heap.live;
}

} // namespace win16test

namespace win16 {

size_t GlobalBytesInUse() {
    Heap &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    return heap.bytes;
}

} // namespace win16

HGLOBAL GlobalAlloc(UINT fuAlloc, DWORD cbAlloc) {
    Heap &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    if (ForcedFailure(heap) || cbAlloc > win16::kMaxGlobalBlockSize ||
        heap.live >= win16::kMaxGlobalBlocks) {
        return 0;
    }
    const HGLOBAL h = NextFreeHandle(heap);
    if (h == 0) {
        return 0;
    }
    unsigned char *data = NewStorage(cbAlloc, (fuAlloc & GMEM_ZEROINIT) != 0);
    if (data == nullptr) {
        return 0;
    }
    Block &b = heap.blocks[h];
    b = Block{data, cbAlloc, static_cast<UINT>(fuAlloc & kKeptFlags), 0, true};
    heap.byAddress[reinterpret_cast<uintptr_t>(data)] = h;
    ++heap.live;
    heap.bytes += cbAlloc;
    return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL hglb, DWORD cbNewSize, UINT fuAlloc) {
    Heap &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    Block *b = Find(heap, hglb);
    if (b == nullptr || ForcedFailure(heap)) {
        return 0;
    }
    if (fuAlloc & GMEM_MODIFY) {
        // Only the attributes change: discardable or not, movable or not.
        b->flags = static_cast<UINT>((b->flags & ~(GMEM_DISCARDABLE | GMEM_MOVEABLE)) |
                                     (fuAlloc & (GMEM_DISCARDABLE | GMEM_MOVEABLE)));
        return hglb;
    }
    if (cbNewSize > win16::kMaxGlobalBlockSize) {
        return 0;
    }
    const bool zero = (fuAlloc & GMEM_ZEROINIT) != 0;
    if (cbNewSize <= b->size) {
        // Shrinking keeps the storage, so a locked block's address stays valid.
        heap.bytes -= b->size - cbNewSize;
        b->size = cbNewSize;
        return hglb;
    }
    // Growing needs new storage, which moves the block. A locked block must
    // keep its address, and a fixed one moves only when the caller allows it.
    const bool mayMove =
        b->lockCount == 0 && ((b->flags & GMEM_MOVEABLE) != 0 || (fuAlloc & GMEM_MOVEABLE) != 0);
    if (!mayMove) {
        return 0;
    }
    unsigned char *data = NewStorage(cbNewSize, false);
    if (data == nullptr) {
        return 0;
    }
    std::memcpy(data, b->data, b->size);
    if (zero) {
        std::memset(data + b->size, 0, cbNewSize - b->size);
    }
    heap.byAddress.erase(reinterpret_cast<uintptr_t>(b->data));
    std::free(b->data);
    b->data = data;
    heap.bytes += cbNewSize - b->size;
    b->size = cbNewSize;
    heap.byAddress[reinterpret_cast<uintptr_t>(data)] = hglb;
    return hglb;
}

HGLOBAL GlobalFree(HGLOBAL hglb) {
    Heap &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    Block *b = Find(heap, hglb);
    if (b == nullptr || b->lockCount > 0) {
        // A locked block is still in use through its address: refuse, so
        // that address never points into freed memory.
        return hglb;
    }
    heap.byAddress.erase(reinterpret_cast<uintptr_t>(b->data));
    std::free(b->data);
    heap.bytes -= b->size;
    *b = Block{};
    --heap.live;
    return 0;
}

void *GlobalLock(HGLOBAL hglb) {
    Heap &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    Block *b = Find(heap, hglb);
    if (b == nullptr) {
        return nullptr;
    }
    ++b->lockCount;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL hglb) {
    Heap &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    Block *b = Find(heap, hglb);
    if (b == nullptr || b->lockCount == 0) {
        return FALSE;
    }
    --b->lockCount;
    // As in Windows: TRUE while the block stays locked, FALSE once it is free to move.
    return b->lockCount > 0 ? TRUE : FALSE;
}

DWORD GlobalSize(HGLOBAL hglb) {
    Heap &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    Block *b = Find(heap, hglb);
    return b == nullptr ? 0 : static_cast<DWORD>(b->size);
}

UINT GlobalFlags(HGLOBAL hglb) {
    Heap &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    Block *b = Find(heap, hglb);
    if (b == nullptr) {
        return 0;
    }
    return static_cast<UINT>((b->flags & (GMEM_DISCARDABLE | GMEM_DDESHARE)) |
                             (b->lockCount < GMEM_LOCKCOUNT ? static_cast<UINT>(b->lockCount)
                                                            : static_cast<UINT>(GMEM_LOCKCOUNT)));
}

HGLOBAL GlobalHandle(const void *pMem) {
    if (pMem == nullptr) {
        return 0;
    }
    Heap &heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    const auto p = reinterpret_cast<uintptr_t>(pMem);
    // The block that starts at or before p; p must lie inside it.
    auto it = heap.byAddress.upper_bound(p);
    if (it == heap.byAddress.begin()) {
        return 0;
    }
    --it;
    const Block &b = heap.blocks[it->second];
    const size_t span = b.size == 0 ? 1 : b.size;
    return p < it->first + span ? it->second : 0;
}
