// A copied data record read through checked accessors: every read names its
// byte offset and fails (false, nothing written) when the value does not lie
// wholly inside the copy, so a count or offset taken from the file can never
// lead a reader past the record.
#ifndef KW_CATIA4_MODEL_RECORD_BYTES_H
#define KW_CATIA4_MODEL_RECORD_BYTES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "catia4/model/codecs.h"

struct RecordBytes {
    std::vector<unsigned char> bytes;

    int64_t size() const { return static_cast<int64_t>(bytes.size()); }
    // Whether n bytes from at lie inside the copy.
    bool has(int64_t at, int64_t n) const { return at >= 0 && n >= 0 && at <= size() - n; }
    bool u8(int64_t at, int* v) const {
        if (!has(at, 1)) return false;
        *v = bytes[static_cast<size_t>(at)];
        return true;
    }
    bool s8(int64_t at, int* v) const {
        if (!has(at, 1)) return false;
        *v = static_cast<int8_t>(bytes[static_cast<size_t>(at)]);
        return true;
    }
    bool s16(int64_t at, int* v) const {
        if (!has(at, 2)) return false;
        *v = static_cast<int16_t>(load_be16(&bytes[static_cast<size_t>(at)]));
        return true;
    }
    bool s32(int64_t at, int32_t* v) const {
        if (!has(at, 4)) return false;
        *v = static_cast<int32_t>(load_be32(&bytes[static_cast<size_t>(at)]));
        return true;
    }
    // A 4-byte file float.
    bool f32(int64_t at, double* v) const {
        if (!has(at, 4)) return false;
        *v = read_buffer_float(&bytes[static_cast<size_t>(at)]);
        return true;
    }
};

#endif
