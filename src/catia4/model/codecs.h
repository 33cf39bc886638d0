// Number and text codecs of CATIA V4 model files.
//
// Every stored number of a model is big-endian. An AIX model stores IEEE 754
// doubles and ASCII texts; an MVS model (written on an IBM mainframe) stores
// IBM System/370 hexadecimal floats and EBCDIC texts. These small pure
// functions turn stored numbers and texts into native ones and back; the MVS
// flag of the current model (set when the identification record is read)
// chooses between the two number forms.
//
// Stored IBM double, bytes b0..b7:
//   b0 bit 7      sign s
//   b0 bits 0..6  exponent e, excess 64, a power of 16
//   b1..b7        56-bit fraction F
//   value = (-1)^s * F * 2^-56 * 16^(e-64)
// The short form (float) is the same with a 24-bit fraction in b1..b3.
//
// The byte swaps assume a little-endian host, as the readers apply them to
// stored words loaded unconverted from the blocks.
#ifndef KW_CATIA4_MODEL_CODECS_H
#define KW_CATIA4_MODEL_CODECS_H

#include <cstdint>

// ---- MVS flag (process-wide) ----
int get_mvs_flag();                 // 1 for an MVS model, 0 for an AIX model
void store_mvs_flag(int flag);      // sets the flag without messages (set_mvs_flag reports)

// ---- Byte order ----
int32_t swap_int32(int32_t value);            // four bytes reversed (stored word <-> number)
int swap_int16(int value);                    // low two bytes exchanged; callers take it as int16
int get_short_field(int32_t value, int half); // signed 16-bit half: 1 high, 2 low (value from swap_int32)
double swap_double(const unsigned char* stored);   // 8 stored bytes of a big-endian IEEE double
float swap_float(const unsigned char* stored);     // 4 stored bytes of a big-endian IEEE float
double swap_double_value(double value);            // the double with its 8 bytes reversed
void swap_int64_in_place(unsigned char* bytes);    // reverses 8 bytes in place

// Host-independent loads of big-endian integers (used by the accessors).
// Inline: every record access of the walks goes through them.
inline uint16_t load_be16(const unsigned char* b) {
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}
inline uint32_t load_be32(const unsigned char* b) {
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}
void store_be16(unsigned char* bytes, uint16_t value);
void store_be32(unsigned char* bytes, uint32_t value);

// ---- IBM hexadecimal floats ----
// The native double of 8 stored IBM bytes. A zero fraction gives +0.0; the
// binary significand is truncated (not rounded) to 53 bits.
double ibm_double_to_ieee(const unsigned char* stored);
// ibm_double_to_ieee into one process-wide slot; the address of that slot,
// valid until the next call.
const double* ibm_double_to_ieee_static(const unsigned char* stored);
// The native double of 4 stored IBM bytes (short form).
double ibm_float_to_ieee(const unsigned char* stored);
// Replaces the 8 bytes of a big-endian IEEE double by the big-endian IBM double.
void ieee_to_ibm_double_in_place(unsigned char* bytes);
// By value: the 8 bytes of a big-endian IEEE double (as laid out in memory)
// give the 8 bytes of the big-endian IBM double (as laid out in memory).
uint64_t ieee_to_ibm_double(uint64_t stored_ieee);

// ---- File-form doubles (by the MVS flag) ----
// MVS flag 1: the 8 bytes are taken as a native double (the caller converted
// them with ibm_double_to_ieee_static); otherwise a big-endian IEEE double.
double read_file_double(const unsigned char* bytes);
// 8 stored bytes anywhere in a buffer: ibm_double_to_ieee for MVS, else swap_double.
double read_buffer_double(const unsigned char* stored);
// 4 stored bytes of a short float: ibm_float_to_ieee for MVS, else swap_float.
double read_buffer_float(const unsigned char* stored);
// Writes the big-endian IEEE bytes of value; in the IBM form when the MVS flag is set.
void encode_file_double(double value, unsigned char* destination);

// ---- Texts ----
// Translates n bytes in place: direction 0 EBCDIC to ASCII, 1 ASCII to EBCDIC.
// Nothing for n <= 0 or a null text. Result 0.
int translate_ebcdic_ascii(char* text, int n, int direction);

#endif
