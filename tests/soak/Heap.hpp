#pragma once

// Bytes the program holds on its heap right now, to the byte: what a memory check compares
// over hours of play. Pages the allocator keeps but hands to no one do not count, nor the slack
// of a chunk larger than its request (see HeldBytes.hpp), where the program keeps that count.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ORBIVALE_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBIVALE_HEAP_ASAN 1
#endif
#endif

#if defined(ORBIVALE_HEAP_ASAN)
// The sanitizer's own count; g++ ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>

#include "tests/soak/HeldBytes.hpp"
#endif

namespace soak {

inline std::size_t HeapInUse() {
#if defined(ORBIVALE_HEAP_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    if (alloccount::holding.load(std::memory_order_relaxed)) {
        return alloccount::heldBytes.load(std::memory_order_relaxed);
    }
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

}  // namespace soak
