// Code point of one UTF-8 character (see utf8_code_points.h).
#include "jt/utf8_code_points.h"

#include <cstdio>

#include "base/message_log.h"
#include "base/run_options.h"

namespace {

int decode_utf8_character(const unsigned char* bytes, int count, unsigned short* code_point) {
    if (!bytes || !code_point || count < 1 || count > 4) return -1;
    unsigned lead = bytes[0];
    unsigned value;
    unsigned minimum;
    if (count == 1) {
        if (lead >= 0x80) return -1;
        *code_point = static_cast<unsigned short>(lead);
        return 0;
    }
    // The lead byte's marker bits must agree with count; the mask then keeps its 5, 4 or 3 payload
    // bits.
    if (count == 2 && (lead & 0xE0) == 0xC0) {
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (count == 3 && (lead & 0xF0) == 0xE0) {
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (count == 4 && (lead & 0xF8) == 0xF0) {
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return -1;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    for (int i = 1; i < count; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return -1;
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 gives 0, below 0x80. Surrogate halves are no
    // characters, and since four-byte values must start at 0x10000, every four-byte character
    // fails the 16-bit limit.
    if (value < minimum || value > 0xFFFF || (value >= 0xD800 && value <= 0xDFFF)) return -1;
    *code_point = static_cast<unsigned short>(value);
    return 0;
}

}  // namespace

int utf8_to_unicode(const unsigned char* bytes, int count, unsigned short* code_point) {
    if (count < 1 || count > 4) {
        log_error("Error - Invalid nbyte value %d for UTF8 to unicode conversion\n", count);
        return -1;
    }
    const int status = decode_utf8_character(bytes, count, code_point);
    // Status 0 implies that code_point is not null, so it can be read here.
    if (status == 0 && run_options.debug) std::printf(" Unicode out = %d %x\n", *code_point, *code_point);
    return status;
}
