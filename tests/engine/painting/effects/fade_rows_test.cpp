// The fades' row loops, every implementation this processor runs, against the byte rules written out
// here: every byte value at every level, every pair of bytes for the step, and rows long enough for the
// vector loops with tails and unaligned starts.
#include "engine/painting/effects/fade_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace skenvara::test {
namespace {

uint8_t ByteOf(Pixel p, int i) {
    return static_cast<uint8_t>(p >> (8 * i));
}

std::vector<Pixel> RandomRow(std::mt19937& random, size_t width) {
    std::vector<Pixel> row(width);
    for (Pixel& p : row) p = static_cast<Pixel>(random());
    return row;
}

// Each (start, width) reaches the vector loops at a different alignment and leaves a different tail.
struct Span {
    size_t start;
    int width;
};
constexpr Span kSpans[] = {{0, 0}, {0, 1}, {3, 7}, {0, 8}, {1, 31}, {5, 33}, {0, 64}, {2, 1917}};

TEST(FadeRows, ScaleIsEveryColourByteTimesTheLevelOver256AndOpaque) {
    std::mt19937 random(7);
    // Every byte value in every colour place, then random pixels with all sorts of top bytes.
    std::vector<Pixel> source;
    for (Pixel v = 0; v < 256; ++v)
        source.push_back(v | ((255 - v) << 8) | (((v * 7) & 0xFF) << 16) | (v << 24));
    const std::vector<Pixel> noise = RandomRow(random, 2000);
    source.insert(source.end(), noise.begin(), noise.end());

    for (const fade_rows::Kernels& k : fade_rows::Available()) {
        SCOPED_TRACE(k.name);
        for (unsigned level = 0; level < 256; ++level) {
            for (const Span& span : kSpans) {
                std::vector<Pixel> out(source.size(), 0x12345678u);
                k.scale(out.data() + span.start, source.data() + span.start, span.width, level);
                for (size_t x = 0; x < out.size(); ++x) {
                    const bool inside = x >= span.start && x < span.start + static_cast<size_t>(span.width);
                    Pixel want = 0x12345678u;
                    if (inside) {
                        want = kOpaque;
                        for (int i = 0; i < 3; ++i)
                            want |= Pixel{ByteOf(source[x], i) * level / 256u} << (8 * i);
                    }
                    ASSERT_EQ(out[x], want)
                        << "level " << level << " at " << x << " of " << span.start << "+" << span.width;
                }
            }
        }
    }
}

TEST(FadeRows, StepMovesEveryByteOneTowardTheImageForEveryPairOfBytes) {
    // Pixel i holds the pairs (a, b) = (4i + byte, i / 64) spread over its four bytes, so that the row
    // covers all 65,536 pairs, 0 and 255 on either side included.
    std::vector<Pixel> shown(16384);
    std::vector<Pixel> image(16384);
    for (size_t i = 0; i < shown.size(); ++i) {
        for (int byte = 0; byte < 4; ++byte) {
            const size_t pair = i * 4 + static_cast<size_t>(byte);
            shown[i] |= static_cast<Pixel>(pair & 0xFF) << (8 * byte);
            image[i] |= static_cast<Pixel>(pair >> 8) << (8 * byte);
        }
    }
    for (const fade_rows::Kernels& k : fade_rows::Available()) {
        SCOPED_TRACE(k.name);
        for (const Span& span : {Span{0, 16384}, Span{3, 16381 - 3}}) {
            std::vector<Pixel> out = shown;
            k.step(out.data() + span.start, image.data() + span.start, span.width);
            for (size_t x = 0; x < out.size(); ++x) {
                const bool inside = x >= span.start && x < span.start + static_cast<size_t>(span.width);
                for (int byte = 0; byte < 4; ++byte) {
                    const int a = ByteOf(shown[x], byte);
                    const int b = ByteOf(image[x], byte);
                    const int want = inside ? a + std::clamp(b - a, -1, 1) : a;
                    ASSERT_EQ(ByteOf(out[x], byte), want) << "from " << a << " toward " << b << " at " << x;
                }
            }
        }
    }
}

TEST(FadeRows, RowDistanceIsTheLargestByteDifferenceIncludingTheTail) {
    std::mt19937 random(11);
    for (const Span& span : kSpans) {
        // Small differences everywhere, then one large one in turn at each place of the span.
        const std::vector<Pixel> a = RandomRow(random, span.start + static_cast<size_t>(span.width));
        std::vector<Pixel> b = a;
        for (Pixel& p : b) p ^= 0x01010101u;
        const int base = span.width == 0 ? 0 : 1;
        EXPECT_EQ(fade_rows::RowDistance(a.data() + span.start, b.data() + span.start, span.width), base);
        for (int x = 0; x < span.width; x += std::max(1, span.width / 13)) {
            const size_t at = span.start + static_cast<size_t>(x);
            std::vector<Pixel> c = b;
            const int byte = x % 4;
            const int value = ByteOf(a[at], byte) < 128 ? 255 : 0;
            c[at] = (c[at] & ~(Pixel{0xFF} << (8 * byte))) | (static_cast<Pixel>(value) << (8 * byte));
            EXPECT_EQ(fade_rows::RowDistance(a.data() + span.start, c.data() + span.start, span.width),
                      std::abs(value - ByteOf(a[at], byte)))
                << "byte " << byte << " of " << x << " in " << span.start << "+" << span.width;
        }
    }
}

}  // namespace
}  // namespace skenvara::test
