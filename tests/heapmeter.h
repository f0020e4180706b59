#pragma once
// Heap accounting for the tests of the loaders' memory bound. A program that
// links the heapmeter library has its global operator new and delete
// replaced: every block carries its size, so the bytes held at any moment
// and their peak are known exactly, and a chosen allocation can be made to
// fail. Aligned allocations (over-aligned types) are not counted.

#include <cstdint>

namespace brixel::test {

// Measures the peak of the bytes held from its construction on, above what
// was held at its construction; allocations of every thread count. One
// measurement at a time: a new one restarts the peak.
class HeapPeak {
public:
    HeapPeak();
    std::int64_t Bytes() const;

private:
    std::int64_t base;
};

// While it lives, the allocation numbered `number` (1 is the first one after
// its construction) throws std::bad_alloc, on whichever thread makes it.
class FailAllocation {
public:
    explicit FailAllocation(std::int64_t number);
    ~FailAllocation();
    FailAllocation(const FailAllocation&) = delete;
    FailAllocation& operator=(const FailAllocation&) = delete;

    // True once the chosen allocation has been refused.
    bool Happened() const;
};

}  // namespace brixel::test
