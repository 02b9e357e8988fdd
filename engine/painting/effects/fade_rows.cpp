// A fade's frame reads one or two rows and writes one for every row of the item, so on a full-screen item
// it is bound by memory; the loops only need to keep their arithmetic below the memory's pace. The
// portable loops below do at -O2 on the baseline x86-64, but their byte compares cost about a quarter of
// a frame more than a memcpy of it on a loaded machine; AVX2's saturating byte operations and its
// high-half multiply do the same work in half the instructions. The portable vectors are 16 bytes, the
// baseline's width: wider ones are split by the compiler, and their unsigned compares end up byte by byte.
#include "engine/painting/effects/fade_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define SKENVARA_FADE_AVX2 1
#endif

#if defined(__clang__)
#define SKENVARA_UNROLL_4 _Pragma("unroll 4")
#else
#define SKENVARA_UNROLL_4 _Pragma("GCC unroll 4")
#endif

namespace skenvara::fade_rows {

namespace {

using ByteVector = uint8_t __attribute__((vector_size(16)));
using HalfVector = uint16_t __attribute__((vector_size(16)));
using WordVector = uint32_t __attribute__((vector_size(16)));
constexpr int kVectorPixels = static_cast<int>(sizeof(WordVector) / sizeof(Pixel));

void PortableScaleRow(Pixel* __restrict d, const Pixel* __restrict s, int width, unsigned level) {
    const HalfVector factor = HalfVector{} + static_cast<uint16_t>(level);
    const HalfVector low_bytes = HalfVector{} + static_cast<uint16_t>(0x00FF);
    const WordVector opaque = WordVector{} + kOpaque;
    int x = 0;
    for (; x + kVectorPixels <= width; x += kVectorPixels) {
        WordVector p;
        std::memcpy(&p, s + x, sizeof p);
        // Blue and red in one half each, then green and the top byte; each product fits in 16 bits.
        HalfVector even = (HalfVector)p & low_bytes;
        HalfVector odd = ((HalfVector)p >> 8) & low_bytes;
        even = (even * factor) >> 8;
        odd = (odd * factor) >> 8;
        const WordVector out = (WordVector)even | ((WordVector)odd << 8) | opaque;
        std::memcpy(d + x, &out, sizeof out);
    }
    for (; x < width; ++x) {
        const Pixel p = s[x];
        const Pixel rb = (((p & 0x00FF00FFu) * level) >> 8) & 0x00FF00FFu;
        const Pixel g = (((p & 0x0000FF00u) * level) >> 8) & 0x0000FF00u;
        d[x] = kOpaque | rb | g;
    }
}

void PortableStepRow(Pixel* __restrict d, const Pixel* __restrict n, int width) {
    int x = 0;
    for (; x + kVectorPixels <= width; x += kVectorPixels) {
        ByteVector a;
        ByteVector b;
        std::memcpy(&a, d + x, sizeof a);
        std::memcpy(&b, n + x, sizeof b);
        // A true comparison is all ones (-1): subtracting it steps up, adding it steps down.
        a = a - (ByteVector)(a < b) + (ByteVector)(a > b);
        std::memcpy(d + x, &a, sizeof a);
    }
    for (; x < width; ++x) {
        auto* a = reinterpret_cast<uint8_t*>(d + x);
        const auto* b = reinterpret_cast<const uint8_t*>(n + x);
        for (size_t i = 0; i < sizeof(Pixel); ++i) {
            a[i] = static_cast<uint8_t>(a[i] + (a[i] < b[i]) - (a[i] > b[i]));
        }
    }
}

constexpr Kernels kPortable{"portable", PortableScaleRow, PortableStepRow};

#if SKENVARA_FADE_AVX2

constexpr int kAvx2Pixels = static_cast<int>(sizeof(__m256i) / sizeof(Pixel));

// (v x level) / 256 of a byte v is the high half of (v << 8) x level, so one multiply serves each half
// of a 16-bit lane without masking the product.
__attribute__((target("avx2"))) void Avx2ScaleRow(Pixel* __restrict d, const Pixel* __restrict s, int width,
                                                  unsigned level) {
    const __m256i factor = _mm256_set1_epi16(static_cast<short>(level));
    const __m256i high_bytes = _mm256_set1_epi16(static_cast<short>(0xFF00));
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(kOpaque));
    int x = 0;
    SKENVARA_UNROLL_4
    for (; x + kAvx2Pixels <= width; x += kAvx2Pixels) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        const __m256i even = _mm256_mulhi_epu16(_mm256_slli_epi16(p, 8), factor);
        const __m256i odd = _mm256_slli_epi16(_mm256_mulhi_epu16(_mm256_and_si256(p, high_bytes), factor), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x),
                            _mm256_or_si256(_mm256_or_si256(even, odd), opaque));
    }
    // Even an empty call costs the portable loop's set-up, and most rows end on a whole vector.
    if (x < width) PortableScaleRow(d + x, s + x, width - x, level);
}

// One step toward n is n held between a - 1 and a + 1, both saturated so that 0 and 255 stay put.
__attribute__((target("avx2"))) void Avx2StepRow(Pixel* __restrict d, const Pixel* __restrict n, int width) {
    const __m256i one = _mm256_set1_epi8(1);
    int x = 0;
    SKENVARA_UNROLL_4
    for (; x + kAvx2Pixels <= width; x += kAvx2Pixels) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + x));
        const __m256i up = _mm256_adds_epu8(a, one);
        const __m256i down = _mm256_subs_epu8(a, one);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_max_epu8(_mm256_min_epu8(b, up), down));
    }
    if (x < width) PortableStepRow(d + x, n + x, width - x);
}

constexpr Kernels kAvx2{"avx2", Avx2ScaleRow, Avx2StepRow};

bool HasAvx2() {
    return __builtin_cpu_supports("avx2");
}

#endif

}  // namespace

const Kernels& Best() {
#if SKENVARA_FADE_AVX2
    if (HasAvx2()) return kAvx2;
#endif
    return kPortable;
}

std::vector<Kernels> Available() {
    std::vector<Kernels> all;
#if SKENVARA_FADE_AVX2
    if (HasAvx2()) all.push_back(kAvx2);
#endif
    all.push_back(kPortable);
    return all;
}

int RowDistance(const Pixel* a, const Pixel* b, int width) {
    ByteVector most{};
    int x = 0;
    for (; x + kVectorPixels <= width; x += kVectorPixels) {
        ByteVector p;
        ByteVector q;
        std::memcpy(&p, a + x, sizeof p);
        std::memcpy(&q, b + x, sizeof q);
        // Unsigned byte max and min are single instructions; a compare-and-subtract is not.
        const ByteVector distance = (p > q ? p : q) - (p > q ? q : p);
        most = most > distance ? most : distance;
    }
    int result = 0;
    for (size_t i = 0; i < sizeof most; ++i) result = std::max(result, static_cast<int>(most[i]));
    for (; x < width; ++x) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int pa = static_cast<int>((a[x] >> shift) & 0xFFu);
            const int pb = static_cast<int>((b[x] >> shift) & 0xFFu);
            result = std::max(result, pa > pb ? pa - pb : pb - pa);
        }
    }
    return result;
}

}  // namespace skenvara::fade_rows
