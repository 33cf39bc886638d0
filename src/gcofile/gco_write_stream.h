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

struct GcoWriteStream {
    int form = 0;                  // 1 text, 0 binary
    std::FILE* file = nullptr;     // the open file
    unsigned char buffer[800] = {};
    int block_size = 800;          // 80 in the text form (the longest line), 800 in the binary form
    int fill = 0;                  // bytes held in the buffer
    char id_marker = '#';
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

// Values, each with the text form's separator rule.
int gco_put_int(GcoWriteStream& stream, int32_t value);
int gco_put_short(GcoWriteStream& stream, int16_t value);      // sign-extended to 32 bits
int gco_put_u16(GcoWriteStream& stream, uint16_t value);       // zero-extended to 32 bits
int gco_put_char(GcoWriteStream& stream, char value);          // one byte; text: its signed value
int gco_put_f64(GcoWriteStream& stream, double value);
int gco_put_double(GcoWriteStream& stream, double value);      // through gco_put_f64
int gco_put_id(GcoWriteStream& stream, int32_t id);
int gco_put_str(GcoWriteStream& stream, const char* text);     // a null text is written as the empty string

// Composite values under the write status.
void gco_put_point3(GcoWriteStream& stream, const double point[3], int32_t* status);
void gco_put_matrix3(GcoWriteStream& stream, const double matrix[9], int32_t* status);
// A 16-bit point count as a 32-bit integer, then that many points (three
// doubles each, consecutive in points). Absent points (or an absent point or
// matrix above) fail the status and write nothing.
void gco_put_point_list(GcoWriteStream& stream, int16_t count, const double* points, int32_t* status);

#endif
