#pragma once

// The bytes a test program's own operator new (tests/soak/CountingAllocator.hpp) has handed out
// and not had back. Each block counts as the chunk its request takes in malloc (the request and
// the allocator's 8-byte header, rounded up to 16, at least 32), not as the chunk malloc picked
// for it: a freed chunk a little larger than asked for is handed out whole, so the same blocks
// held take a few hundred bytes more or less from one moment of play to the next, and a check
// of memory over hours would read that as growth.

#include <atomic>
#include <cstddef>

namespace alloccount {

inline std::atomic<std::size_t> heldBytes{0};
// Set once the program's operator new keeps the count above.
inline std::atomic<bool> holding{false};

constexpr std::size_t ChunkOf(std::size_t request) {
    const std::size_t chunk = (request + 8 + 15) & ~std::size_t{15};
    return chunk < 32 ? 32 : chunk;
}

}  // namespace alloccount
