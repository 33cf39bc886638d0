// Number and text codecs: IBM and IEEE doubles both ways, byte swaps and the
// EBCDIC/ASCII translation tables.
#include "catia4/model/codecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Bytes stand in stored order, sign and exponent byte first. The same pairs serve both directions,
// so a value listed for encoding must fit both formats exactly.
struct IbmCase {
    unsigned char bytes[8];   // stored IBM double
    double value;             // its native value
};

TEST(IbmToIeee, ExactTable) {
    const IbmCase cases[] = {
        {{0x41, 0x10, 0, 0, 0, 0, 0, 0}, 1.0},
        {{0xC1, 0x10, 0, 0, 0, 0, 0, 0}, -1.0},
        {{0x40, 0x80, 0, 0, 0, 0, 0, 0}, 0.5},
        {{0x41, 0x32, 0x43, 0xF6, 0xA8, 0x88, 0x5A, 0x30}, 3.141592653589793},
        {{0x41, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 15.999999999999998},
        {{0x41, 0x1F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 2.0 - 0x1p-52},
        {{0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 7.2370055773322614e+75},
        {{0x41, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0.9999999999999998},
        {{0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0}, 0.9999999999999998},
        {{0xC2, 0x76, 0xA0, 0, 0, 0, 0, 0}, -118.625},
        {{0x00, 0x10, 0, 0, 0, 0, 0, 0}, 0x1p-260},
    };
    for (const IbmCase& c : cases) {
        double got = ibm_double_to_ieee(c.bytes);
        // Compared exactly, without a tolerance; hexfloat makes a difference in the last bit
        // visible on failure.
        EXPECT_EQ(got, c.value) << std::hexfloat << got;
    }
}

TEST(IbmToIeee, EveryZeroFractionIsPositiveZero) {
    const unsigned char zeros[][8] = {{0x80, 0, 0, 0, 0, 0, 0, 0}, {0x40, 0, 0, 0, 0, 0, 0, 0},
                                      {0x46, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
    for (const auto& z : zeros) {
        double got = ibm_double_to_ieee(z);
        EXPECT_EQ(got, 0.0);
        // -0.0 == 0.0 holds, so the comparison above cannot tell the zeros apart; only the sign
        // bit shows that 80 00.. loses its sign.
        EXPECT_FALSE(std::signbit(got));
    }
}

TEST(IbmToIeee, StaticSlotAndShortForm) {
    const unsigned char one[8] = {0x41, 0x10, 0, 0, 0, 0, 0, 0};
    const double* slot = ibm_double_to_ieee_static(one);
    EXPECT_EQ(*slot, 1.0);
    const unsigned char half[4] = {0x40, 0x80, 0, 0};
    EXPECT_EQ(ibm_float_to_ieee(half), 0.5);
}

// Gives the IEEE bytes most significant first. Shifting the integer, by 56 for the first byte and
// 0 for the last, makes the order independent of the host.
static std::vector<unsigned char> ieee_bytes(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    std::vector<unsigned char> b(8);
    for (int i = 0; i < 8; ++i) b[static_cast<size_t>(i)] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    return b;
}

TEST(IeeeToIbm, ExactTableAndRoundTrip) {
    const IbmCase cases[] = {
        {{0x41, 0x10, 0, 0, 0, 0, 0, 0}, 1.0},
        {{0xC2, 0x76, 0xA0, 0, 0, 0, 0, 0}, -118.625},
        {{0x40, 0x80, 0, 0, 0, 0, 0, 0}, 0.5},
        {{0x41, 0x32, 0x43, 0xF6, 0xA8, 0x88, 0x5A, 0x30}, 3.141592653589793},
        {{0xC1, 0x10, 0, 0, 0, 0, 0, 0}, -1.0},
    };
    for (const IbmCase& c : cases) {
        std::vector<unsigned char> b = ieee_bytes(c.value);
        ieee_to_ibm_double_in_place(b.data());
        EXPECT_EQ(0, std::memcmp(b.data(), c.bytes, 8)) << c.value;
        EXPECT_EQ(ibm_double_to_ieee(b.data()), c.value);

        uint64_t in, out;
        std::vector<unsigned char> again = ieee_bytes(c.value);
        std::memcpy(&in, again.data(), 8);
        // The integer form takes and returns the stored bytes as they lie in memory, hence memcpy
        // on both sides rather than a comparison of numbers.
        out = ieee_to_ibm_double(in);
        EXPECT_EQ(0, std::memcmp(&out, c.bytes, 8));
    }
}

TEST(IeeeToIbm, ZerosAndExponentLimit) {
    for (double z : {0.0, -0.0}) {
        std::vector<unsigned char> b = ieee_bytes(z);
        ieee_to_ibm_double_in_place(b.data());
        EXPECT_EQ(b, std::vector<unsigned char>(8, 0));
    }
    // 1e38 lies between 16^31 (about 2.1e37) and 16^32, so it would need exponent byte 0x60. The
    // expected 0x5F is the limit, and the value does not survive the round trip.
    std::vector<unsigned char> big = ieee_bytes(1e38);
    ieee_to_ibm_double_in_place(big.data());
    EXPECT_EQ(big[0], 0x5F);
    EXPECT_NE(ibm_double_to_ieee(big.data()), 1e38);
}

TEST(FileDoubles, ChosenByTheMvsFlag) {
    unsigned char out[8];
    // The flag is shared state that both the encoder and read_buffer_double follow, so bytes must
    // be read under the setting they were written with.
    store_mvs_flag(1);
    encode_file_double(-118.625, out);
    const unsigned char ibm[8] = {0xC2, 0x76, 0xA0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(out, ibm, 8));
    EXPECT_EQ(read_buffer_double(out), -118.625);
    store_mvs_flag(0);
    encode_file_double(-118.625, out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 8), ieee_bytes(-118.625));
    EXPECT_EQ(read_buffer_double(out), -118.625);
    EXPECT_EQ(read_file_double(out), -118.625);
}

TEST(ByteSwaps, WordsHalvesAndDoubles) {
    const unsigned char stored[4] = {0x12, 0x34, 0xFF, 0xFE};
    int32_t raw;
    std::memcpy(&raw, stored, 4);
    int32_t number = swap_int32(raw);
    // On a little-endian host the swap yields 0x1234FFFE: field 1 is the high half, and field 2
    // the low half, 0xFFFE, which must be sign-extended to -2.
    EXPECT_EQ(get_short_field(number, 2), -2);
    EXPECT_EQ(get_short_field(number, 1), 0x1234);
    EXPECT_EQ(static_cast<int16_t>(swap_int16(0x0500)), 5);
    EXPECT_EQ(static_cast<int16_t>(swap_int16(0xFEFF)), -2);
    std::vector<unsigned char> b = ieee_bytes(2.5);
    EXPECT_EQ(swap_double(b.data()), 2.5);
    // Swapped once, 2.5 becomes the subnormal with bits 0x440; those bits must survive being
    // passed by value for the second swap to restore it.
    EXPECT_EQ(swap_double_value(swap_double_value(2.5)), 2.5);
    const unsigned char f[4] = {0x3F, 0xC0, 0, 0};
    EXPECT_EQ(swap_float(f), 1.5f);
}

struct TextCase {
    unsigned char from;   // byte before translation
    unsigned char to;     // byte after translation
};

TEST(Translation, EbcdicToAscii) {
    const TextCase cases[] = {
        {0x40, 0x20}, {0x81, 'a'}, {0x89, 'i'}, {0x91, 'j'}, {0x99, 'r'}, {0xA2, 's'}, {0xA9, 'z'},
        {0xC1, 'A'}, {0xD1, 'J'}, {0xE2, 'S'}, {0xF0, '0'}, {0xF9, '9'}, {0x4B, '.'}, {0x60, '-'},
        {0x6D, '_'}, {0xE0, 0x5C}, {0x4F, 0x20}, {0x4A, 0xD5}, {0xA1, 0xE5}, {0xC0, 0x85}, {0xD0, 0x87},
        {0x00, 0x20}, {0xFF, 0x20}, {0x7C, '@'}, {0x7F, '"'},
    };
    for (const TextCase& c : cases) {
        char t = static_cast<char>(c.from);
        translate_ebcdic_ascii(&t, 1, 0);
        // Plain char may be signed, so without the cast a result such as 0xD5 would compare as
        // negative.
        EXPECT_EQ(static_cast<unsigned char>(t), c.to) << std::hex << int(c.from);
    }
}

// The two directions are not inverses: 0x5C goes to 0xE1 although 0xE0 comes back as 0x5C, and
// 0x7C goes to 0x4F, which comes back as a space. Characters such as the square brackets become
// the EBCDIC space 0x40.
TEST(Translation, AsciiToEbcdic) {
    const TextCase cases[] = {
        {' ', 0x40}, {'A', 0xC1}, {'Z', 0xE9}, {'a', 0x81}, {'z', 0xA9}, {'0', 0xF0}, {'9', 0xF9},
        {0x5C, 0xE1}, {0x7C, 0x4F}, {0x5B, 0x40}, {0x5D, 0x40}, {0x5E, 0x40}, {0x60, 0x40}, {0x7E, 0x40},
        {0x7B, 0xC0}, {0x7D, 0xD0}, {0x0A, 0x40}, {0xCB, 0x6A}, {0xFC, 0xFC},
    };
    for (const TextCase& c : cases) {
        char t = static_cast<char>(c.from);
        translate_ebcdic_ascii(&t, 1, 1);
        EXPECT_EQ(static_cast<unsigned char>(t), c.to) << std::hex << int(c.from);
    }
}

TEST(Translation, LengthZeroAndWholeText) {
    char text[] = {'\xC3', '\xC1', '\xE3', '\xC9', '\xC1'};
    translate_ebcdic_ascii(text, 0, 0);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xC3);
    // A negative length must act like zero, leaving the text untouched.
    translate_ebcdic_ascii(text, -3, 0);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xC3);
    translate_ebcdic_ascii(text, 5, 0);
    // The array has no terminator, so the length is given explicitly.
    EXPECT_EQ(std::string(text, 5), "CATIA");
    // Passes if the call merely returns: null text is tolerated even with a positive length.
    translate_ebcdic_ascii(nullptr, 5, 0);
}

}  // namespace
