#pragma once
// The largest single allocation made through operator new while a watch lives, for tests that
// show that a count read from a file never sizes a buffer. While a watch lives, a request above
// its ceiling fails with std::bad_alloc instead of taking the memory.

#include <cstddef>

class AllocationWatch {
public:
    explicit AllocationWatch(std::size_t ceiling);
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    std::size_t largest() const;
};
