// The output stream of the GCO interchange file and its value encodings.
//
// Binary form: integers are big-endian two's complement (16-bit values
// widened to 32 bits), doubles IEEE 754 binary64 big-endian, a character
// field one byte, an entity id 4 bytes big-endian with its first byte
// replaced by '#' when the id is below 2^24, a string its 32-bit length then
// its bytes. No padding or alignment anywhere.
// Text form: the same values in the same order as decimal texts ("%d",
// "%.16g", '#' then the id, a string as its length and its bytes), separated
// by "," within lines of at most 80 bytes; carriage returns and line feeds in
// a piece become blanks in the written copy. Each line is written with its
// line feed and the file stream flushed at once.
//
// The binary bytes gather in a buffer (set up by the open), which is written
// straight to the unbuffered file stream when it is full and at the close:
// 64 KiB at first, 1 MiB once the file has taken a whole buffer. A file that
// refuses bytes fails the write that fills the buffer, at most that many
// bytes later, and the entity loop stops there. The bytes written do not depend on the buffer
// size. A binary stream set up without the open (no buffer: capacity 0)
// gathers its bytes in the 800-byte buffer by block_size instead.
//
// The value writers encode straight into the binary buffer while it has
// room for the value; only the text form, and a value that fills the buffer
// or crosses its end, take the general path. Files of a few hundred thousand
// entities hold tens of millions of values.
//
// Every value writer returns 0, or -1 when the file refuses the bytes. The
// composite writers take the write status of the call and write nothing
// while it is not 0; a failure sets it to -1.
#ifndef KW_GCOFILE_GCO_WRITE_STREAM_H
#define KW_GCOFILE_GCO_WRITE_STREAM_H

#include <cstddef>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

struct GcoWriteStream {
    int form = 0;                  // 1 text, 0 binary
    std::FILE* file = nullptr;     // the open file
    unsigned char buffer[800] = {};  // the text line; the binary block of a stream set up without the open
    int block_size = 800;          // 80 in the text form (the longest line), 800 in the binary form
    int fill = 0;                  // bytes held (in binary_buffer when capacity is above 0, else in buffer)
    char id_marker = '#';
    // The binary form's buffer, set by the open: capacity bytes (64 KiB, then 1 MiB).
    std::unique_ptr<unsigned char[]> binary_buffer;
    int capacity = 0;

    GcoWriteStream() = default;
    GcoWriteStream(const GcoWriteStream&) = delete;
    GcoWriteStream& operator=(const GcoWriteStream&) = delete;
};

// Opens the file for the form (1 text, anything else binary), sets up the
// stream and writes the magic ("KWC GCO " text, "kwc gco " binary). 0 or -1
// (reported).
int open_gco_file(const char* path, int form, GcoWriteStream& stream);
// Opens the text form's file: appending when KW_APPEND_TO_CONFIRM_FILE is
// set, else anew. 0 or -1.
int open_gco_text_file(const char* path, GcoWriteStream& stream);
// Writes what the buffer holds and closes the file. 0 or -1.
int close_gco_file(GcoWriteStream& stream);

// Raw bytes through the buffer and line logic of the form, and the end of
// the held line (text) or the held bytes (binary).
int gco_put_bytes(GcoWriteStream& stream, const void* bytes, size_t count);
int gco_flush(GcoWriteStream& stream);

// The general value writers (either form, any fill), behind the inline ones.
int gco_put_int_general(GcoWriteStream& stream, int32_t value);
int gco_put_f64_general(GcoWriteStream& stream, double value);
int gco_put_char_general(GcoWriteStream& stream, char value);
int gco_put_id_general(GcoWriteStream& stream, int32_t id);

// Where the next n bytes of the binary form go when the buffer has room for
// them with at least one byte to spare, else null (the text form, a stream
// without the binary buffer, or a value that fills the buffer: the general
// writers take those, writing the full buffer).
inline unsigned char* gco_binary_room(GcoWriteStream& stream, int n) {
    return stream.fill >= 0 && stream.capacity - stream.fill > n ? stream.binary_buffer.get() + stream.fill : nullptr;
}

inline void gco_store_be32(unsigned char* out, uint32_t value) {
    value = __builtin_bswap32(value);
    std::memcpy(out, &value, sizeof value);
}

inline void gco_store_be64(unsigned char* out, uint64_t value) {
    value = __builtin_bswap64(value);
    std::memcpy(out, &value, sizeof value);
}

// Values, each with the text form's separator rule.
inline int gco_put_int(GcoWriteStream& stream, int32_t value) {
    if (unsigned char* out = gco_binary_room(stream, 4)) {
        gco_store_be32(out, static_cast<uint32_t>(value));
        stream.fill += 4;
        return 0;
    }
    return gco_put_int_general(stream, value);
}

inline int gco_put_f64(GcoWriteStream& stream, double value) {
    if (unsigned char* out = gco_binary_room(stream, 8)) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        gco_store_be64(out, bits);
        stream.fill += 8;
        return 0;
    }
    return gco_put_f64_general(stream, value);
}

// One byte; text: its signed value.
inline int gco_put_char(GcoWriteStream& stream, char value) {
    if (unsigned char* out = gco_binary_room(stream, 1)) {
        *out = static_cast<unsigned char>(value);
        stream.fill += 1;
        return 0;
    }
    return gco_put_char_general(stream, value);
}

inline int gco_put_id(GcoWriteStream& stream, int32_t id) {
    if (unsigned char* out = gco_binary_room(stream, 4)) {
        gco_store_be32(out, static_cast<uint32_t>(id));
        if (id < 16777216) out[0] = static_cast<unsigned char>(stream.id_marker);
        stream.fill += 4;
        return 0;
    }
    return gco_put_id_general(stream, id);
}

inline int gco_put_double(GcoWriteStream& stream, double value) { return gco_put_f64(stream, value); }
// 16-bit values widened: signed ones sign-extended, unsigned ones zero-extended.
inline int gco_put_short(GcoWriteStream& stream, int16_t value) { return gco_put_int(stream, value); }
inline int gco_put_u16(GcoWriteStream& stream, uint16_t value) { return gco_put_int(stream, value); }

int gco_put_str(GcoWriteStream& stream, const char* text);     // a null text is written as the empty string

// count doubles or 32-bit integers from values, in order, each as its own
// value would be written (in the binary form as runs straight into the
// buffer). Absent values with a count above 0 write nothing and fail. The
// inline writers take a short array that fits the buffer without a call (a
// point, a control point, a row of a small net); the general ones any other.
int gco_put_f64_array_general(GcoWriteStream& stream, const double* values, size_t count);
int gco_put_int_array_general(GcoWriteStream& stream, const int32_t* values, size_t count);

constexpr size_t kGcoShortArray = 32;

inline int gco_put_f64_array(GcoWriteStream& stream, const double* values, size_t count) {
    if (values && count <= kGcoShortArray) {
        if (unsigned char* out = gco_binary_room(stream, static_cast<int>(8 * count))) {
            for (size_t k = 0; k < count; ++k) {
                uint64_t bits = 0;
                std::memcpy(&bits, values + k, sizeof bits);
                gco_store_be64(out + 8 * k, bits);
            }
            stream.fill += static_cast<int>(8 * count);
            return 0;
        }
    }
    return gco_put_f64_array_general(stream, values, count);
}

inline int gco_put_int_array(GcoWriteStream& stream, const int32_t* values, size_t count) {
    if (values && count <= kGcoShortArray) {
        if (unsigned char* out = gco_binary_room(stream, static_cast<int>(4 * count))) {
            for (size_t k = 0; k < count; ++k) gco_store_be32(out + 4 * k, static_cast<uint32_t>(values[k]));
            stream.fill += static_cast<int>(4 * count);
            return 0;
        }
    }
    return gco_put_int_array_general(stream, values, count);
}

// A record's binary bytes encoded in one go, through a cursor: the hot
// records (the frame, pcurves, psurfaces, faces) take this path when the
// binary buffer has room for an upper bound of their bytes, so that each
// value costs a load, a byte swap and a store rather than a checked call.
// gco_binary_reserve gives the cursor, or null (the text form, no buffer, or
// too little room: the record then takes the value writers, which write the
// same bytes); the gco_at_* writers put a value at the cursor and return the
// cursor behind it; gco_binary_commit takes the bytes up to the cursor into
// the buffer. A record must never put more bytes than it reserved.
inline unsigned char* gco_binary_reserve(GcoWriteStream& stream, size_t bytes) {
    return bytes < static_cast<size_t>(INT_MAX) ? gco_binary_room(stream, static_cast<int>(bytes)) : nullptr;
}

inline void gco_binary_commit(GcoWriteStream& stream, const unsigned char* end) {
    stream.fill = static_cast<int>(end - stream.binary_buffer.get());
}

inline unsigned char* gco_at_int(unsigned char* at, int32_t value) {
    gco_store_be32(at, static_cast<uint32_t>(value));
    return at + 4;
}

inline unsigned char* gco_at_double(unsigned char* at, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    gco_store_be64(at, bits);
    return at + 8;
}

inline unsigned char* gco_at_char(unsigned char* at, char value) {
    *at = static_cast<unsigned char>(value);
    return at + 1;
}

inline unsigned char* gco_at_id(unsigned char* at, int32_t id, char marker) {
    gco_store_be32(at, static_cast<uint32_t>(id));
    if (id < 16777216) at[0] = static_cast<unsigned char>(marker);
    return at + 4;
}

inline unsigned char* gco_at_ints(unsigned char* at, const int32_t* values, size_t count) {
    for (size_t k = 0; k < count; ++k) gco_store_be32(at + 4 * k, static_cast<uint32_t>(values[k]));
    return at + 4 * count;
}

inline unsigned char* gco_at_doubles(unsigned char* at, const double* values, size_t count) {
#pragma GCC unroll 4
    for (size_t k = 0; k < count; ++k) {
        uint64_t bits = 0;
        std::memcpy(&bits, values + k, sizeof bits);
        gco_store_be64(at + 8 * k, bits);
    }
    return at + 8 * count;
}

// A string of length bytes: its 32-bit length, then the bytes.
inline unsigned char* gco_at_str(unsigned char* at, const char* text, size_t length) {
    at = gco_at_int(at, static_cast<int32_t>(length));
    if (length) std::memcpy(at, text, length);
    return at + length;
}

// Composite values under the write status.
void gco_put_point3(GcoWriteStream& stream, const double point[3], int32_t* status);
void gco_put_matrix3(GcoWriteStream& stream, const double matrix[9], int32_t* status);
// A 16-bit point count as a 32-bit integer, then that many points (three
// doubles each, consecutive in points). Absent points (or an absent point or
// matrix above) fail the status and write nothing.
void gco_put_point_list(GcoWriteStream& stream, int16_t count, const double* points, int32_t* status);

#endif
