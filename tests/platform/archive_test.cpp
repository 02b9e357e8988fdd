/*
 * Tests the archive's byte format: little-endian ints and floats, length prefixes that grow with
 * the string, scrambled strings and a sixty-byte font record. Each test writes with ArchiveWriter,
 * checks the exact bytes, then reads them back with ArchiveReader. Reads that run out of data
 * throw ArchiveException with cause EndOfFile, while impossible counts or markers throw with cause
 * BadSchema.
 */
#include "platform/archive.h"

#include <gtest/gtest.h>

#include "platform/scramble.h"

namespace skenvara {
namespace {

ByteBuffer Bytes(std::initializer_list<int> list) {
    ByteBuffer v;
    for (int b : list) v.push_back(static_cast<uint8_t>(b));
    return v;
}

TEST(ArchiveTest, IntsAndFloatsAreLittleEndian) {
    ArchiveWriter w;
    w.WriteInt(0x01020304);
    w.WriteInt(-2);
    w.WriteFloat(25.1f);
    // 0x41C8CCCD is 25.1f as an IEEE single, so floats go out as their four bytes in the same
    // order as ints; -2 is 0xFFFFFFFE, lowest byte first.
    EXPECT_EQ(w.bytes(), Bytes({4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 0xCD, 0xCC, 0xC8, 0x41}));
    ArchiveReader r(w.bytes());
    EXPECT_EQ(r.ReadInt(), 0x01020304);
    EXPECT_EQ(r.ReadInt(), -2);
    EXPECT_EQ(r.ReadFloat(), 25.1f);
    EXPECT_EQ(r.remaining(), 0u);
}

struct PrefixCase {
    size_t length;
    ByteBuffer prefix;
};

class StringPrefixTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(StringPrefixTest, LengthPrefixAndRoundTrip) {
    const PrefixCase& c = GetParam();
    const std::string text(c.length, 'x');
    ArchiveWriter w;
    w.WriteString(text);
    ASSERT_EQ(w.size(), c.prefix.size() + c.length);
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), w.bytes().begin()));
    ArchiveReader r(w.bytes());
    EXPECT_EQ(r.ReadString(), text);
    EXPECT_EQ(r.remaining(), 0u);
}

// Up to 254 the length is one byte; from 255 a 0xFF byte precedes a 16-bit little-endian length
// (255 is FF FF 00); from 0xFFFE the 16-bit field is FFFF and a 32-bit length follows, so 70000
// (0x11170) is FF FF FF 70 11 01 00.
INSTANTIATE_TEST_SUITE_P(Lengths, StringPrefixTest,
                         ::testing::Values(PrefixCase{0, Bytes({0})}, PrefixCase{254, Bytes({254})},
                                           PrefixCase{255, Bytes({0xFF, 0xFF, 0x00})},
                                           PrefixCase{0xFFFD, Bytes({0xFF, 0xFD, 0xFF})},
                                           PrefixCase{0xFFFE, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0})},
                                           PrefixCase{70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 1, 0})}),
                         [](const auto& p) { return "Length" + std::to_string(p.param.length); });

TEST(ArchiveTest, ScrambledStringKeepsPrefixClearAndSourceUntouched) {
    const std::string text = "Grüße";  // UTF-8 bytes pass as they are
    ArchiveWriter w;
    w.WriteScrambledString(text);
    // Only the one-byte length stays in the clear; each text byte is lowered by ScrambleAmount of
    // the length, wrapping, and the reader adds it back.
    ASSERT_EQ(w.size(), 1 + text.size());
    EXPECT_EQ(w.bytes()[0], text.size());
    const uint8_t amount = ScrambleAmount(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(w.bytes()[1 + i], static_cast<uint8_t>(static_cast<uint8_t>(text[i]) - amount));
    EXPECT_EQ(text, "Grüße");
    ArchiveReader r(w.bytes());
    EXPECT_EQ(r.ReadScrambledString(), text);
}

TEST(ArchiveTest, ScrambleIsReversibleForEveryByteAndLength) {
    // Lengths about the sixteen-byte blocks the scramble takes at once, and their tails.
    for (size_t length : {size_t(1), size_t(12), size_t(13), size_t(15), size_t(16), size_t(17), size_t(33),
                          size_t(256), size_t(1000)}) {
        std::vector<uint8_t> data(length);
        // Encoding must give the same per-byte shift at every length, tails of the sixteen-byte
        // blocks included.
        for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i * 7);
        std::vector<uint8_t> copy = data;
        ScrambleBuffer(copy.data(), length, ScrambleMode::Encode);
        const uint8_t amount = ScrambleAmount(length);
        for (size_t i = 0; i < length; ++i)
            ASSERT_EQ(copy[i], static_cast<uint8_t>(data[i] - amount)) << "byte " << i << " of " << length;
        ScrambleBuffer(copy.data(), length, ScrambleMode::Decode);
        EXPECT_EQ(copy, data);
    }
}

TEST(ArchiveTest, LogFontIsSixtyBytesInFieldOrder) {
    LogFont f = DefaultLogFont();
    f.weight = 700;
    f.italic = 1;
    f.char_set = 204;
    ArchiveWriter w;
    w.WriteLogFont(f);
    // Height sits at 0 as a four-byte int, so -11 starts with 0xF5; weight at 16; italic at 20 and
    // character set at 23 are single bytes; the face name runs from 28 to 60.
    ASSERT_EQ(w.size(), 60u);
    const auto& b = w.bytes();
    EXPECT_EQ(b[0], 0xF5);   // height -11
    EXPECT_EQ(b[16], 0xBC);  // weight 700 = 0x2BC
    EXPECT_EQ(b[17], 0x02);
    EXPECT_EQ(b[20], 1);    // italic
    EXPECT_EQ(b[23], 204);  // character set
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[28])), "MS Sans Serif");
    ArchiveReader r(w.bytes());
    EXPECT_EQ(r.ReadLogFont(), f);

    ArchiveWriter s;
    s.WriteScrambledLogFont(f);
    ArchiveReader rs(s.bytes());
    EXPECT_EQ(rs.ReadScrambledLogFont(), f);
}

TEST(ArchiveTest, FaceNameIsCutToThirtyOneBytesOnACharacterBoundary) {
    LogFont f;
    // Only 31 bytes fit, and a cut that would split the two-byte é drops it whole, leaving 30.
    f.SetFaceName(std::string(30, 'a') + "é");  // 30 + 2 bytes: the é does not fit
    EXPECT_EQ(f.FaceName(), std::string(30, 'a'));
    f.SetFaceName(std::string(40, 'b'));
    EXPECT_EQ(f.FaceName(), std::string(31, 'b'));
}

TEST(ArchiveTest, ReadsPastTheEndRaiseEndOfFile) {
    const ByteBuffer cases[] = {Bytes({1, 2, 3}), Bytes({5, 'a', 'b'}), Bytes({0xFF, 0x10}),
                                Bytes({0xFF, 0xFF, 0xFF, 1, 0, 0})};
    for (const auto& bytes : cases) {
        ArchiveReader r(bytes);
        try {
            // Only the first case is a bare int; in the others the length or text runs past the
            // data: 5 with two bytes left, a 16-bit length cut to one byte, a 32-bit length cut to
            // three.
            if (bytes.size() == 3 && bytes[0] == 1)
                r.ReadInt();
            else
                r.ReadString();
            ADD_FAILURE() << "no exception";
        } catch (const ArchiveException& e) {
            EXPECT_EQ(e.cause(), ArchiveCause::EndOfFile);
        }
    }
}

TEST(ArchiveTest, ByteCountsBeyondTheDataAreBadSchema) {
    // A count that is negative or exceeds the four bytes that follow is reported as BadSchema, not
    // EndOfFile.
    for (int32_t count : {-1, 5, 0x7FFFFFFF}) {
        ArchiveWriter w;
        w.WriteInt(count);
        w.WriteRaw("abcd", 4);
        ArchiveReader r(w.bytes());
        try {
            r.ReadByteCount();
            ADD_FAILURE() << count;
        } catch (const ArchiveException& e) {
            EXPECT_EQ(e.cause(), ArchiveCause::BadSchema) << count;
        }
    }
    ArchiveWriter ok;
    ok.WriteInt(4);
    ok.WriteRaw("abcd", 4);
    ArchiveReader r(ok.bytes());
    EXPECT_EQ(r.ReadByteCount(), 4u);
}

TEST(ArchiveTest, WideStringMarkerIsBadSchema) {
    // 0xFF followed by the 16-bit value 0xFFFE is refused, which is why a length of 0xFFFE itself
    // takes the 32-bit form.
    const auto bytes = Bytes({0xFF, 0xFE, 0xFF, 1, 'a'});
    ArchiveReader r(bytes);
    try {
        r.ReadString();
        ADD_FAILURE();
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.cause(), ArchiveCause::BadSchema);
    }
}

}  // namespace
}  // namespace skenvara
