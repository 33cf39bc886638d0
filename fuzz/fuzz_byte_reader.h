// The reader through which the fuzz targets that build geometry from bytes
// take their input: one byte at a time, or a little-endian 16-bit value; zero
// bytes once the input runs out, so that every input makes a whole case.
#ifndef KW_FUZZ_FUZZ_BYTE_READER_H
#define KW_FUZZ_FUZZ_BYTE_READER_H

#include <cstddef>
#include <cstdint>

struct FuzzByteReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
    // The next two bytes, low byte first, as a signed value.
    int16_t next16() {
        const uint8_t low = next();
        const uint8_t high = next();
        return static_cast<int16_t>(low | (high << 8));
    }
    // next16 in steps of 1/256: -128 .. 128.
    double value() { return next16() / 256.0; }
};

#endif
