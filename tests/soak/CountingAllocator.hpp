#pragma once

// Counts the heap allocations made through operator new while alloccount::counting is set, on
// this thread only, and the bytes held in them all (see HeldBytes.hpp). Include it in exactly one
// source file of a test program: it replaces the program's global allocation functions. Memory
// that C libraries take with malloc (SDL's own) is not counted.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "tests/soak/HeldBytes.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define ORBIVALE_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBIVALE_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef ORBIVALE_COUNT_ALLOCATIONS
#define ORBIVALE_COUNT_ALLOCATIONS 1
#endif

namespace alloccount {
// Per thread and only while set, so other tests and other threads are untouched by the count.
constinit thread_local bool counting = false;
constinit thread_local std::uint64_t allocations = 0;
}  // namespace alloccount

#if ORBIVALE_COUNT_ALLOCATIONS
namespace alloccount {
// Ahead of each block, the size asked for: what its release gives back to the count. As long as
// malloc's own alignment, so the block keeps it.
constexpr std::size_t kAhead = alignof(std::max_align_t);
}  // namespace alloccount

// The sanitizer's allocator must stay in charge under AddressSanitizer, so only plain builds
// replace the global allocation functions; they hand out malloc memory, as the default ones do.
void* operator new(std::size_t size) {
    if (alloccount::counting) {
        ++alloccount::allocations;
    }
    if (void* p = std::malloc(size + alloccount::kAhead)) {
        *static_cast<std::size_t*>(p) = size;
        alloccount::heldBytes.fetch_add(alloccount::ChunkOf(size), std::memory_order_relaxed);
        alloccount::holding.store(true, std::memory_order_relaxed);
        return static_cast<char*>(p) + alloccount::kAhead;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return ::operator new(size, std::nothrow);
}
// g++ pairs the free with the nothrow new it inlines here and sees a mismatch; the memory came
// from malloc in this file's own operator new, so the pairing is right. Where it inlines the
// release of an object it knows, it takes the size read ahead of it for a read outside that
// object; the block began there, in operator new above.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
void operator delete(void* p) noexcept {
    if (p == nullptr) {
        return;
    }
    void* block = static_cast<char*>(p) - alloccount::kAhead;
    const std::size_t size = *static_cast<std::size_t*>(block);
    alloccount::heldBytes.fetch_sub(alloccount::ChunkOf(size), std::memory_order_relaxed);
    std::free(block);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
void operator delete[](void* p) noexcept {
    ::operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    ::operator delete(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    ::operator delete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    ::operator delete(p);
}
#endif
