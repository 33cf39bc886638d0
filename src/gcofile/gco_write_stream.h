// The output stream of the GCO interchange file and its value encodings.
//
// Binary form: bytes gather in an 800-byte buffer written when full and at
// the close; integers are big-endian two's complement (16-bit values widened
// to 32 bits), doubles IEEE 754 binary64 big-endian, a character field one
// byte, an entity id 4 bytes big-endian with its first byte replaced by '#'
// when the id is below 2^24, a string its 32-bit length then its bytes.
// Text form: the same values in the same order as decimal texts ("%d",
// "%.16g", '#' then the id, a string as its length and its bytes), separated
// by "," within lines of at most 80 bytes; carriage returns and line feeds in
// a piece become blanks in the written copy.
//
// The binary form flushes the file stream with each 800-byte block, so that a
// file that refuses bytes fails the write of that block, not only the close.
//
// Every value writer returns 0, or -1 when the file refuses the bytes. The
// composite writers take the write status of the call and write nothing
// while it is not 0; a failure sets it to -1.
#ifndef KW_GCOFILE_GCO_WRITE_STREAM_H
#define KW_GCOFILE_GCO_WRITE_STREAM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

struct GcoWriteStream {
    int form = 0;                  // 1 text, 0 binary
    std::FILE* file = nullptr;     // the open file
    unsigned char buffer[800] = {};
    int block_size = 800;          // 80 in the text form (the longest line), 800 in the binary form
    int fill = 0;                  // bytes held in the buffer
    char id_marker = '#';
    std::vector<char> file_buffer;  // the file stream's own buffer in the binary form (set by the open)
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
// the held line (text) or block (binary).
int gco_put_bytes(GcoWriteStream& stream, const void* bytes, size_t count);
int gco_flush(GcoWriteStream& stream);

// Values, each with the text form's separator rule (the integer, 16-bit
// and double writers are inline, below).
int gco_put_char(GcoWriteStream& stream, char value);          // one byte; text: its signed value
int gco_put_id(GcoWriteStream& stream, int32_t id);
int gco_put_str(GcoWriteStream& stream, const char* text);     // a null text is written as the empty string

// The general integer and double writers (either form, any fill). The
// inline gco_put_int and gco_put_f64 take the common case of the binary
// form, a value that fits the block without filling it, without a call:
// files of a few hundred thousand entities hold tens of millions of values.
int gco_put_int_general(GcoWriteStream& stream, int32_t value);
int gco_put_f64_general(GcoWriteStream& stream, double value);

inline int gco_put_int(GcoWriteStream& stream, int32_t value) {
    if (stream.form != 1 && stream.block_size == 800 && stream.fill >= 0 && stream.fill + 4 < 800) {
        unsigned char* out = stream.buffer + stream.fill;
        const uint32_t v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
        stream.fill += 4;
        return 0;
    }
    return gco_put_int_general(stream, value);
}

inline int gco_put_f64(GcoWriteStream& stream, double value) {
    if (stream.form != 1 && stream.block_size == 800 && stream.fill >= 0 && stream.fill + 8 < 800) {
        uint64_t v = 0;
        std::memcpy(&v, &value, sizeof v);
        unsigned char* out = stream.buffer + stream.fill;
        for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(v >> (56 - 8 * i));
        stream.fill += 8;
        return 0;
    }
    return gco_put_f64_general(stream, value);
}

inline int gco_put_double(GcoWriteStream& stream, double value) { return gco_put_f64(stream, value); }
// 16-bit values widened: signed ones sign-extended, unsigned ones zero-extended.
inline int gco_put_short(GcoWriteStream& stream, int16_t value) { return gco_put_int(stream, value); }
inline int gco_put_u16(GcoWriteStream& stream, uint16_t value) { return gco_put_int(stream, value); }

// Composite values under the write status.
void gco_put_point3(GcoWriteStream& stream, const double point[3], int32_t* status);
void gco_put_matrix3(GcoWriteStream& stream, const double matrix[9], int32_t* status);
// A 16-bit point count as a 32-bit integer, then that many points (three
// doubles each, consecutive in points). Absent points (or an absent point or
// matrix above) fail the status and write nothing.
void gco_put_point_list(GcoWriteStream& stream, int16_t count, const double* points, int32_t* status);

#endif
