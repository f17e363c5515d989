#pragma once
// A large uninitialised block of floats for whole-file arrays, backed by huge pages where the
// system offers them, so that the first touch of a few hundred megabytes costs a few hundred
// page faults rather than a hundred thousand.

#include <cstddef>

class LargeFloatBuffer {
public:
    // Empty when the memory cannot be had.
    explicit LargeFloatBuffer(std::size_t count);
    ~LargeFloatBuffer();
    LargeFloatBuffer(const LargeFloatBuffer&) = delete;
    LargeFloatBuffer& operator=(const LargeFloatBuffer&) = delete;

    bool empty() const { return data_ == nullptr; }
    float* data() { return data_; }

private:
    float* data_ = nullptr;
};
