/*
 * Puts malloc behind the global operator new and delete, stores each block's size in front of it,
 * and keeps atomic totals of the bytes held, their peak and the allocations made. The operators
 * all go through Allocate and Free, while HeapPeak and FailAllocation only read or reset the
 * shared counters. Neither class knows single blocks, and both act on all threads at once.
 */
#include "heapmeter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace brixel::test {
namespace {

// Each block starts with its size, in a header that keeps the block's
// alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> peak{0};
std::atomic<std::int64_t> allocations{0};
std::atomic<std::int64_t> failAt{0};  // an allocation number; 0: none
std::atomic<bool> failed{false};

void* Allocate(std::size_t size) {
    const std::int64_t number = allocations.fetch_add(1) + 1;
    // The refused request has used up its number, so the allocations after it go through again.
    if (number == failAt.load()) {
        failed = true;
        return nullptr;
    }
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) return nullptr;
    *static_cast<std::size_t*>(block) = size;
    // fetch_add returns the old total, so the size is added once more: 100 held and a block of 28
    // give 128.
    const std::int64_t now = held.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
    std::int64_t high = peak.load();
    // A failed exchange reloads high, so the loop ends when this total is stored or a larger one
    // is found.
    while (now > high && !peak.compare_exchange_weak(high, now)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void* AllocateOrThrow(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}

void Free(void* p) {
    if (p == nullptr) return;
    char* block = static_cast<char*>(p) - kHeader;
    held.fetch_sub(static_cast<std::int64_t>(*reinterpret_cast<std::size_t*>(block)));
    std::free(block);
}

}  // namespace

HeapPeak::HeapPeak() : base(held.load()) { peak = base; }

std::int64_t HeapPeak::Bytes() const { return peak.load() - base; }

FailAllocation::FailAllocation(std::int64_t number) {
    failed = false;
    // With 40 allocations made so far, number 1 refuses the one numbered 41.
    failAt = allocations.load() + number;
}

FailAllocation::~FailAllocation() { failAt = 0; }

bool FailAllocation::Happened() const { return failed.load(); }

}  // namespace brixel::test

// Every unaligned form is replaced, so that no block reaches a library's
// own operator delete.
void* operator new(std::size_t size) { return brixel::test::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return brixel::test::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return brixel::test::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return brixel::test::Allocate(size); }
void operator delete(void* p) noexcept { brixel::test::Free(p); }
void operator delete[](void* p) noexcept { brixel::test::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { brixel::test::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { brixel::test::Free(p); }
void operator delete(void* p, std::size_t) noexcept { brixel::test::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { brixel::test::Free(p); }
