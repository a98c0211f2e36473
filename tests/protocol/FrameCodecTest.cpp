/*
 * Checks the frame codec against fixed frames in both directions, and covers its edge cases. These
 * include payload bytes of every value, the longest payload, trailing text, partial text for
 * FrameBytesMissing, and malformed frames that must decode to kInvalidFrame. Request payloads
 * built by BuildRequestPayload are checked for length and layout per request code. PayloadWord is
 * checked for how it reads 16-bit values out of a payload.
 */
#include "protocol/FrameCodec.h"

#include <gtest/gtest.h>

#include <string>

using namespace tvx;

namespace {

// Narrows each int to a byte, so test data can be written as a plain list of numbers.
TBytes Hex(std::initializer_list<int> bytes) {
    TBytes out;
    for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// Appends n copies of b and then the tail to `head`, which is taken by value. It keeps long runs
// of one byte in the vectors short.
TBytes Repeat(TBytes head, std::uint8_t b, std::size_t n, const TBytes& tail) {
    head.insert(head.end(), n, b);
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

} // namespace

struct Vector {
    const char* name;
    TBytes payload;
    TBytes frame;
};

TEST(FrameCodec, WorkedExamplesBothWays) {
    const Vector vectors[] = {
        {"display type byte", Hex({0x4D}), Hex({0x02, 0x30, 0x31, 0x34, 0x3D, 0x3D, 0x34, 0x03})},
        {"idle frame", Hex({0x50, 0, 0, 0, 0, 0, 0, 0}),
         Repeat(Hex({0x02, 0x30, 0x38, 0x35, 0x30}), 0x30, 14, Hex({0x36, 0x3F, 0x03}))},
        {"identify request", Hex({0x50, 0, 0, 0x30, 0, 0, 0, 0}),
         Repeat(Hex({0x02, 0x30, 0x38, 0x35, 0x30, 0x30, 0x30, 0x30, 0x30, 0x33, 0x30}), 0x30, 8,
                Hex({0x37, 0x32, 0x03}))},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(EncodeFrame(v.payload), v.frame);
        TBytes payload;
        // DecodeFrame returns the payload's first byte as the frame type, alongside filling in the
        // payload.
        EXPECT_EQ(DecodeFrame(v.frame, payload), v.payload[0]);
        EXPECT_EQ(payload, v.payload);
    }
}

TEST(FrameCodec, PayloadByteFFIsTwoQuestionMarks) {
    const TBytes frame = EncodeFrame(Hex({0x4D, 0xFF}));
    // A 2-byte payload gives a 10-byte frame. The 0xFF byte is expected as the two characters at
    // offsets 5 and 6.
    ASSERT_EQ(frame.size(), 10u);
    EXPECT_EQ(frame[5], 0x3F);
    EXPECT_EQ(frame[6], 0x3F);
    TBytes payload;
    EXPECT_EQ(DecodeFrame(frame, payload), 0x4D);
    EXPECT_EQ(payload, Hex({0x4D, 0xFF}));
}

TEST(FrameCodec, RoundTripOfEveryByteValueAndLongestPayload) {
    TBytes all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
    // Chunks of 14 bytes start at 0, 14, …, 252. The last is cut at 256 to four bytes. Each
    // chunk's first byte is overwritten with a type byte, so all 256 values except those
    // overwritten pass through as payload.
    for (std::size_t start = 0; start < 256; start += 14) {
        TBytes p(all.begin() + static_cast<long>(start), all.begin() + static_cast<long>(std::min<std::size_t>(start + 14, 256)));
        p[0] = 'M';
        TBytes out;
        EXPECT_EQ(DecodeFrame(EncodeFrame(p), out), 'M');
        EXPECT_EQ(out, p);
    }
    // 255 bytes is the longest payload exercised. Its first byte is the type.
    TBytes big(255, 0xA5);
    big[0] = 'C';
    TBytes out;
    EXPECT_EQ(DecodeFrame(EncodeFrame(big), out), 'C');
    EXPECT_EQ(out, big);
}

TEST(FrameCodec, DecoderIgnoresTextAfterTheEndByte) {
    TBytes frame = EncodeFrame(Hex({0x4D, 0x01}));
    const TBytes next = EncodeFrame(Hex({0x4B}));
    frame.insert(frame.end(), next.begin(), next.end());
    TBytes payload;
    // Only the first frame is decoded. The second frame's type byte after the end byte does not
    // affect the result.
    EXPECT_EQ(DecodeFrame(frame, payload), 0x4D);
}

TEST(FrameCodec, BytesMissingOfTheFrameTheTextEndsIn) {
    // f is 12 bytes, so "the length is in" at 3 bytes expects 9 missing, and "all but the end
    // byte" expects 1.
    const TBytes f = EncodeFrame(Hex({0x4D, 0x01, 0x02})); // 12 bytes
    auto cut = [](const TBytes& text, std::size_t n) { return TBytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n)); };
    auto join = [](TBytes x, const TBytes& y) {
        x.insert(x.end(), y.begin(), y.end());
        return x;
    };
    const TBytes noise{0x55, 0x31, 0x32};
    const struct {
        const char* what;
        TBytes text;
        std::size_t missing;
    } cases[] = {
        {"nothing", {}, 0},
        {"a whole frame", f, 0},
        {"the start byte alone: no length yet", cut(f, 1), 0},
        {"one length character", cut(f, 2), 0},
        {"the length is in", cut(f, 3), f.size() - 3},
        {"all but the end byte", cut(f, f.size() - 1), 1},
        {"noise, then a frame begun", join(noise, cut(f, 5)), f.size() - 5},
        {"a whole frame, then the next begun", join(f, cut(f, 7)), f.size() - 7},
        {"a frame begun after noise with a start byte", join(TBytes{kFrameStart, 0x55}, cut(f, 4)), f.size() - 4},
        {"a length that is no nibble character", TBytes{kFrameStart, 0x31, 0x55, 0x30}, 0},
        {"past the length the frame gave, no end byte", join(cut(f, f.size() - 1), TBytes{0x30, 0x30}), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FrameBytesMissing(c.text), c.missing) << c.what;
}

TEST(FrameCodec, DecodeFailures) {
    const TBytes good = EncodeFrame(Hex({0x4D, 0x12}));
    struct Case {
        const char* name;
        TBytes frame;
    };
    // Copies the good frame with one byte replaced, so each case differs from a valid frame at a
    // single place.
    auto with = [&](std::size_t at, std::uint8_t b) {
        TBytes f = good;
        f[at] = b;
        return f;
    };
    const Case cases[] = {
        {"empty text", {}},
        {"wrong start byte", with(0, 0x03)},
        {"leftover of an earlier frame before the start", [&] {
             TBytes f = Hex({0x34, 0x03});
             f.insert(f.end(), good.begin(), good.end());
             return f;
         }()},
        {"length character outside 0x30-0x3F", with(1, 0x41)},
        {"lower-case payload character", with(3, 'a')},
        {"payload character below 0x30", with(4, 0x2F)},
        {"wrong checksum high character", with(good.size() - 3, static_cast<std::uint8_t>(good[good.size() - 3] ^ 1))},
        {"wrong checksum low character", with(good.size() - 2, static_cast<std::uint8_t>(good[good.size() - 2] ^ 1))},
        {"missing end byte", TBytes(good.begin(), good.end() - 1)},
        {"other byte instead of the end byte", with(good.size() - 1, 0x30)},
        {"length promises more than the text holds", [&] {
             TBytes f = good;
             // The good frame's payload is two bytes, so the length character at offset 2 now
             // promises more than the text holds.
             f[2] = 0x3F; // 15 bytes promised, 2 present
             return f;
         }()},
        {"text cut in the payload", TBytes(good.begin(), good.begin() + 4)},
        {"zero-length payload", EncodeFrame(TBytes{})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBytes payload;
        EXPECT_EQ(DecodeFrame(c.frame, payload), kInvalidFrame);
    }
}

TEST(FrameCodec, RequestPayloadLengthsAndLayout) {
    const std::uint16_t four[] = {0x1122, 0x3344, 0x5566, 0x7788};
    struct Case {
        std::uint8_t code;
        std::size_t length;
        // Bytes from offset 6 onward hold the words from `four`, high byte first. How many of them
        // appear depends on the code.
        TBytes tail; // offsets 6 onward
    };
    const Case cases[] = {
        {req::Identify, 8, Hex({0x11, 0x22})},
        {req::ReadConfig, 8, Hex({0x11, 0x22})},
        {req::ReadParamP, 8, Hex({0, 0})},
        {req::ReadParamS, 8, Hex({0, 0})},
        {req::WriteParam1, 8, Hex({0x11, 0x22})},
        {req::WriteParam2, 10, Hex({0x11, 0x22, 0x33, 0x44})},
        {req::WriteParam4, 14, Hex({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88})},
        {0x99, 8, Hex({0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const TBytes p = BuildRequestPayload(0x05, 0x80, c.code, 0xABCD, four);
        ASSERT_EQ(p.size(), c.length);
        // The six header bytes are 'P', the two leading arguments, the code, and the 16-bit
        // argument 0xABCD high byte first.
        EXPECT_EQ(TBytes(p.begin(), p.begin() + 6), Hex({'P', 0x05, 0x80, c.code, 0xAB, 0xCD}));
        EXPECT_EQ(TBytes(p.begin() + 6, p.end()), c.tail);
    }
    // The idle payload is 'P', the two arguments and five zero bytes: 8 bytes.
    EXPECT_EQ(BuildIdlePayload(1, 2), Hex({'P', 1, 2, 0, 0, 0, 0, 0}));
    // A 14-byte WriteParam4 payload encodes to a 34-byte frame.
    EXPECT_EQ(EncodeFrame(BuildRequestPayload(0, 0, req::WriteParam4, 0, four)).size(), 34u);
}

TEST(FrameCodec, PayloadWordsAreHighByteFirstFromOffsetFive) {
    const TBytes p = Hex({'d', 0, 0, 0, 0, 0x12, 0x34, 0xAB, 0xCD, 0x77});
    // The ten bytes leave five from offset 5, which make two whole words. The fifth byte is
    // ignored.
    EXPECT_EQ(PayloadWordCount(p), 2u);
    EXPECT_EQ(PayloadWord(p, 0), 0x1234);
    EXPECT_EQ(PayloadWord(p, 1), 0xABCD);
    // An index past the last whole word reads as 0 rather than failing.
    EXPECT_EQ(PayloadWord(p, 2), 0); // the lone last byte is not a word
}
