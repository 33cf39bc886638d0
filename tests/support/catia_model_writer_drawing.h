// Test-only writer of the drawing annotations of a CATIA V4 model: draw
// arrows (type 100), draw areas (102), draw texts (99) with the model's text
// visualisation record, and classic dimensions (91), in the IBM or IEEE
// number form. Laid out from the record layouts on their own, with the
// writer's encoders, independent of the reader's code.
//
// Draw arrow, sub-record 2: x, y, angle, length, scale (doubles), then the
// 16-bit scale mode and anchor. Draw area, sub-record 2: 16-bit polygon
// count; from byte 32 per polygon a 16-bit vertex count n, 8 bytes on n
// vertices (x, y doubles); 14 bytes after the last vertex the 16-bit pattern.
//
// Draw text, sub-record 2 (floats 4 bytes):
//   1 pieces p; 4 istand; 5 layout flag; 6, 7 left and right leader counts;
//   8, 12 anchor; 16 angle; 24 justification; 25 low byte of the 16-bit D
//   at 24; 26 renumbering code; 28 line spacing; 32, 36 base line lengths;
//   40 + 8i, 44 + 8i leader i angle offset and length; 44 + 8n the base
//   line offset; 32 + 8(n + l) line number of piece l; strings from
//   40 + 8(g + p) (g = n with layout 1, else 0), each a 16-bit count and the
//   characters; at the next multiple of 8 the font index in its second byte
//   (layout 1: a 32-bit count m first and the index 4 (2 (m / 2) + 2) bytes
//   on); the last 16 bytes spacing, slant, height and width.
//
// Classic dimension, sub-record 2 (floats 4 bytes): 1 texts; 4 standard;
// 5 values; 6 layout marker; 7 decimals; 8, 12 point; 16 angle; by kind the
// fields at 20 to 39; distance groups from 16-bit word 19; the values and
// tolerances at the value and tolerance area starts of the layout.
#ifndef KW_TESTS_SUPPORT_CATIA_MODEL_WRITER_DRAWING_H
#define KW_TESTS_SUPPORT_CATIA_MODEL_WRITER_DRAWING_H

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "support/catia_model_writer.h"

// The 4 stored bytes of a short float: big-endian IEEE single, or the IBM
// hexadecimal short form (the IBM double's first four bytes).
void writer_encode_float(double value, CatiaForm form, unsigned char* out);

// The data of a sub-record laid out by byte position; grows as written.
struct CatiaRecordBytes {
    CatiaForm form = CatiaForm::aix;
    std::vector<unsigned char> bytes;

    explicit CatiaRecordBytes(CatiaForm f, size_t size = 0) : form(f), bytes(size, 0) {}
    void u8(size_t at, int value);
    void be16(size_t at, int value);
    void be32(size_t at, int64_t value);
    void real(size_t at, double value);          // 4-byte float in the form
    void chars(size_t at, const std::string& s);   // ASCII, or EBCDIC in the MVS form
    void pad_to(size_t size);                      // zeros up to size bytes
    CatiaWriterSubRecord subrecord(int type = 2) const;
};

// ---- Draw arrows and areas ----
struct CatiaDrawArrow {
    int arrow_type = 11;   // subtype 11 to 22
    double x = 0.0, y = 0.0, angle = 0.0, length = 10.0, scale = 1.0;
    int scale_mode = 0;    // 0: the length follows the view scale
    int anchor = 0;        // 0: the end point stays
    bool words = true;     // false: only the five doubles (no scale mode and anchor)
};
CatiaWriterEntity catia_draw_arrow(const CatiaDrawArrow& arrow, int view = 0);

struct CatiaDrawArea {
    std::vector<std::vector<std::array<double, 2>>> polygons;
    int pattern = 0;
    int count_override = -1;          // >= 0: stored polygon count
    int first_vertices_override = -1; // >= 0: stored vertex count of the first polygon
};
CatiaWriterEntity catia_draw_area(const CatiaDrawArea& area, int view = 0);

// ---- Draw texts ----
struct CatiaDrawTextPiece {
    int line = 1;          // stored line number
    std::string chars;     // characters (EBCDIC in the MVS form)
};
struct CatiaDrawText {
    int kind = 1;                       // subtype: 0 NOTE, 1 TEXT
    int istand = 0;
    int layout = 0;                     // layout flag (stored as given)
    std::vector<std::array<double, 2>> left_leaders, right_leaders;   // (angle offset, length)
    double x = 0.0, y = 0.0, angle = 0.0;
    int justification = 0;              // byte 24
    int d_low = 0;                      // byte 25
    int renumber = 0;                   // byte 26
    double xlinsp = 0.0;
    double left = 0.0, right = 0.0, offset = 0.0;   // NOTE base line: L, R, A
    std::vector<CatiaDrawTextPiece> pieces;
    int pieces_override = -1;           // >= 0: stored piece count
    int font = 0;                       // icset1
    int font_list = 0;                  // layout 1: the count m before the font index
    double spacing = 0.0, slant = 0.0, height = 2.5, width = 2.0;
    int truncate = -1;                  // >= 0: record bytes kept (a multiple of 8)
};
// The text record's bytes.
std::vector<unsigned char> catia_draw_text_record(const CatiaDrawText& text, CatiaForm form);
CatiaWriterEntity catia_draw_text(const CatiaDrawText& text, CatiaForm form, int view = 0);

// The misc1 entity of subtype 1 with the text visualisation record
// (sub-record 2 of 168 bytes): symbol angle (radians) at 72, symbol length at
// 76, the four font names at 152 to 167, the decimal byte at 42.
CatiaWriterEntity catia_text_visualisation(const std::string& fonts, double symbol_angle, double symbol_length,
                                           CatiaForm form, int decimal_byte = 0);

// ---- Classic dimensions ----
struct CatiaClassicDimension {
    int subtype = 16;
    int texts = 0;                 // nbtxt
    int standard = 0;
    int marker = 0;                // byte 6 (201 shifts values)
    int decimals = 0;              // byte 7
    double x = 0.0, y = 0.0, angle = 0.0;
    double at20 = 0.0;             // distance: projection offset; radius: xlen1
    int tolerance_mode = 0;        // at byte 31, 20 or 24 by kind
    int angle_decimals = 0;        // angle: byte 23
    double dimrad = 0.0;           // angle: float at 24
    int witness_count = 0;         // angle: byte 31
    double at32 = 0.0;             // angle: witness value; radius: second angle offset
    double xlen2 = 0.0;            // radius: float at 36
    std::vector<int> groups;       // distance: first words of the groups from word 19
    std::vector<double> values;
    std::vector<std::pair<double, double>> tolerances;   // (upper, lower) per value
    int values_override = -1;      // >= 0: stored nbval
    int truncate = -1;             // >= 0: record bytes kept
    std::vector<int> parents;      // entity indexes named by pointers with key 74
    // The drawing of the dimension:
    int text_size = 0;             // byte 3: text size index
    // Witness groups (16-bit count, float length at group byte 2): a
    // distance's from byte 38 (they take the place of `groups`), an angle's
    // from byte 30 (the first one overwrites byte 31 and the float at 32).
    std::vector<std::pair<int, double>> witness;
    // Distance: text position records (16-bit flag, float parameter) right
    // after the groups, one per value, then one per free text.
    std::vector<std::pair<int, double>> positions;
    std::vector<std::string> free_texts;   // from byte 4 (V + 4v): a length byte and the characters
    int free_length_override = -1;         // >= 0: the length byte of the first free text
    int free_codes[2] = {0, 0};            // angle, radius: the two bytes at 4 (V + 2v - 1)
    double side = 0.0;                     // radius: the float at word V - 1
};
// Value and tolerance area starts (4-byte words) as the layout places them.
void catia_classic_dimension_areas(const CatiaClassicDimension& dim, int* value_start, int* tolerance_start);
CatiaWriterEntity catia_classic_dimension(const CatiaClassicDimension& dim, CatiaForm form, int view = 0);

// The drafting-standard record: the misc1 entity of subtype 1 whose
// sub-record 2 holds the terminator setting at 15, the overshoot at 64, the
// arrowhead half-angle (radians) at 72 and length at 76, the text heights at
// 300 + 4g and character widths at 316 + 4g (g = 0 to 4) and the dot diameter
// at 488 (floats 4 bytes); `bytes` of data.
struct CatiaDraftingStandard {
    int terminators = 1;            // byte 15: 2 dots, 3 slashes, otherwise arrowheads
    double overshoot = 2.0;
    double half_angle = 0.25;
    double arrow_length = 3.0;
    double dot_diameter = 1.0;
    double heights[4] = {2.5, 3.5, 5.0, 7.0};   // sizes 0 to 3; the height of size 4 is the width of size 0
    double widths[5] = {2.0, 3.0, 4.0, 6.0, 8.0};
    int bytes = 496;
};
CatiaWriterEntity catia_drafting_standard(const CatiaDraftingStandard& standard, CatiaForm form);

#endif
