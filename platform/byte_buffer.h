#pragma once
// Byte blocks of scenes: images, media and whole archives, often many megabytes. Blocks up to 32 MiB come
// from the heap, which keeps and reuses freed blocks of that size; larger ones (which the heap would map
// afresh each time anyway) are mapped here and advised onto huge pages, which cuts their first-touch page
// faults by a factor of several hundred (each 4 KiB fault costs microseconds on virtual machines).
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace skenvara {

template <class T>
class LargeBlockAllocator {
public:
    using value_type = T;
    static constexpr size_t kMapThreshold = size_t(32) << 20;

    LargeBlockAllocator() noexcept = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        if (bytes < kMapThreshold) return static_cast<T*>(::operator new(bytes));
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        ::madvise(p, bytes, MADV_HUGEPAGE);  // advice only: without huge pages it still works
        return static_cast<T*>(p);
    }

    void deallocate(T* p, size_t n) noexcept {
        const size_t bytes = n * sizeof(T);
        if (bytes < kMapThreshold)
            ::operator delete(p);
        else
            ::munmap(p, bytes);
    }

    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};

// A vector of bytes in such blocks. Copies are one block copy: the standard library copies the elements
// of a vector with any allocator but its own one by one, twenty times slower on a picture of megabytes.
class ByteBuffer : public std::vector<uint8_t, LargeBlockAllocator<uint8_t>> {
    using Base = std::vector<uint8_t, LargeBlockAllocator<uint8_t>>;

public:
    using Base::Base;
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer& other) : Base() { CopyBytes(other); }
    ByteBuffer(ByteBuffer&&) noexcept = default;
    ByteBuffer& operator=(const ByteBuffer& other) {
        if (this != &other) CopyBytes(other);
        return *this;
    }
    ByteBuffer& operator=(ByteBuffer&&) noexcept = default;
    ~ByteBuffer() = default;

private:
    void CopyBytes(const ByteBuffer& other) {
        Base::clear();  // a growing block need not carry the old bytes along
        Base::resize(other.size());
        if (!other.empty()) std::memcpy(Base::data(), other.data(), other.size());
    }
};

}  // namespace skenvara
