// Code point of one UTF-8 character, as the PMI text writer and the PLM XML
// writer need it.
#ifndef KW_JT_UTF8_CODE_POINTS_H
#define KW_JT_UTF8_CODE_POINTS_H

// Decodes the character of count bytes (1 to 4) at bytes into *code_point:
// 0, or non-zero when the bytes are no well-formed character of that length
// or its code point does not fit in 16 bits (*code_point then unchanged).
// A count outside 1 to 4 is logged as an error; with the debug option on, a
// decoded value is traced on standard output.
int utf8_to_unicode(const unsigned char* bytes, int count, unsigned short* code_point);

#endif
