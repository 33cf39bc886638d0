// The drawing of a classic dimension (type 91): its six graphic tables sized
// (cirdgl) and filled (cirdgv), the value formatting and text items they are
// made from, and the routines that carry the text table and terminators into
// a dimension2.
//
// Files: classic_dimension_values.cpp (value formatting, text items),
// classic_dimension_tables.cpp (drafting standard, layout analysis, cirdgl,
// the line builders, cirdgv with the text placement), classic_dimension_texts.cpp
// (add_dim_texts, add_term_symbol).
//
// Graphic tables: arrays of 8-byte cells. Cell 0 holds two 32-bit integers in
// memory order, the element count and the table length in cells; a table
// without elements is (0, 1). Every element starts with a header cell (kind,
// length in cells, header included):
//   table   element                         cells after the header
//   tbwit   witness line (1, 5)             start x, y, end x, y
//   tbldl   linear dimension line (1, 5)    start x, y, end x, y
//   tbcdl   circular line (1, 7)            centre x, y, radius, (1, 0), start and end angle (degrees)
//   tbvdl   never filled: (0, 1)
//   tbsmb   arrowhead (1, 8)                wing x, y, tip x, y, wing x, y, (float 0.0, 1)
//           slash (2, 5)                    one end x, y, other end x, y
//           dot (3, 4)                      centre x, y, radius
//   tbtxt   text (kind, 10 + ceil(n / 8))   origin x, y, height, width, angle (degrees), 0.0,
//                                           1.25, "DSUS    ", (n, float 0.0), n characters 8 a cell
//
// Drafting-standard record (sub-record 2 of the misc entity of subtype 1;
// floats 4 bytes as in the dimension record):
//   OFFSET     SIZE  DESCRIPTION
//   15         1     terminators: 2 dots, 3 slashes, otherwise arrowheads
//   64         4     overshoot of witness lines beyond the dimension line
//   72         4     arrowhead half-angle (radians)
//   76         4     arrowhead and slash length
//   300 + 4g   4     text height of text size index g (0 to 4)
//   316 + 4g   4     character width of text size index g
//   488        4     dot diameter
//
// Main data sub-record fields beyond those of drawing_routines.h: byte 3 the
// text size index g; distance witness groups of 8 bytes from byte 38 (16-bit
// count, float length at group byte 2), then t + v text position records of
// 8 bytes (16-bit flag, float position parameter); angle witness groups from
// byte 30; free texts from byte 4 (V + 4v), each a length byte and its
// characters; angle, radius and diameter free-text codes in the two bytes at
// 4 (V + 2v - 1); the radius side word at word V - 1.
#ifndef KW_CATIA4_DRAFTS_CLASSIC_DIMENSION_TABLES_H
#define KW_CATIA4_DRAFTS_CLASSIC_DIMENSION_TABLES_H

#include <cstdint>
#include <string>
#include <vector>

#include "catia4/model/record_bytes.h"
#include "gco/objects/dimension2.h"

// Error number of cirdgv for counts that do not fit the kind's builder.
constexpr int32_t KW_DIM_BAD_COUNTS = 5065;

// Decimal separator code of the value texts: 2 comma, anything else full
// stop. Set by each annotation pass from the model's text settings; 0 until then.
extern int32_t dim_decimal_separator_code;

// ---- Graphic tables ----

struct DimCell {
    unsigned char bytes[8];   // a double, two 32-bit values or 8 characters, in memory order
};

// A graphic table of a fixed number of cells. Every write is checked against
// that number: a write past it changes nothing, returns false and sets
// `refused`, so a table sized by cirdgl can never be overrun.
struct DimTable {
    std::vector<DimCell> cells;   // zero-filled by the caller at the size cirdgl gave
    bool refused = false;         // a write past the last cell was asked for

    DimTable() = default;
    explicit DimTable(int64_t n) : cells(n > 0 ? static_cast<size_t>(n) : 0, DimCell{}) {}
    int64_t size() const { return static_cast<int64_t>(cells.size()); }
    bool put_real(int64_t k, double v);
    bool put_ints(int64_t k, int32_t a, int32_t b);
    bool put_float_int(int64_t k, float a, int32_t b);
    bool put_int_float(int64_t k, int32_t a, float b);
    bool put_chars(int64_t k, const char* chars, int32_t n);   // n <= 8 characters, the rest of the cell zeros
    // n zero cells (capacity kept from earlier use), refused cleared; false without memory (no cells).
    bool reset(int64_t n);
    // Reads; false (nothing written) past the last cell.
    bool real(int64_t k, double* v) const;
    bool ints(int64_t k, int32_t* a, int32_t* b) const;
};

// ---- Value formatting (classic_dimension_values.cpp) ----

// The characters of one value or tolerance: kind 4 angle (x in degrees),
// other kinds lengths; precision p >= 0 decimals, -2 degrees and minutes,
// other negative values degrees, minutes and seconds; unit selector 2 the
// secondary value of a dual dimension (millimetres shown in inches and inches
// in millimetres); mode 1 builds the text, other modes count only. Trailing
// zeros are dropped and the sign is not written. Degree sign 0xEF, minute
// sign ', second sign ". *count is set first and always computed; *text
// holds exactly *count bytes in mode 1. 0; -1 no memory; -2 a value that is
// not finite or whose scaled form lies beyond the 32-bit range of the
// trailing-zero test (*count 0, no text).
int format_dim_value(int kind, double x, int precision, int unit, int mode, int32_t* count, std::string* text);

// The word of the witness group float where the text items' walk of the
// distance groups stops (the low bytes of the counts, at most c groups, zero
// counts passed over): 10 + 2 x the groups walked; -1 when the record is too short.
int64_t dim_text_group_word(const RecordBytes& record, int32_t c);

// Text item codes: 1 value, 11 value below the line, 51 radius or diameter
// sign, 4 / 14 symmetric tolerance, 2 / 12 upper, 3 / 13 lower tolerance,
// 5 prefix, 6 suffix, 71 / 72 placed free texts of a distance, -9 no place.
struct DimTextItems {
    std::vector<int32_t> counts;      // characters of each item
    std::vector<int32_t> codes;       // code of each item (full mode)
    std::vector<double> positions;    // one per item: the position parameter of record k < v + t, else 0 (full mode, distances)
    std::string chars;                // the characters of all items, in order (full mode)
};

// The text items of a copied main data sub-record: kind 1 distance, 4 angle
// (detail the subtype), 5 radius and diameter (detail subtype - 80); c the
// witness group count of the layout analysis; mode 1 full, 0 counts only.
// 0; -1 no memory; -2 another kind; -3 the record is too short for what its
// counts claim (a free text's characters past its end included; a length
// byte past the end counts as an empty text) or holds a value that cannot be
// formatted. On failure the items are empty.
int read_dim_text_items(int ityp, int detail, int c, int mode, const RecordBytes& record, DimTextItems& items);

// Puts a numeric or radius-sign companion text in front of the value text
// (kind 1 with more than one item or kind 5 with more than two, first code 1).
void order_value_text_items(int kind, DimTextItems& items);

// ---- Layout analysis and table sizes (classic_dimension_tables.cpp) ----

// Reads `bytes` bytes of the drafting-standard record into record: 0, or -1
// when the misc entity or its sub-record is missing, shorter or unreadable.
int read_drafting_standard(int32_t bytes, RecordBytes& record);

struct DimLayout {
    int32_t nbval = 0;      // values
    int32_t ityp = 0;       // 1 distance, 4 angle, 5 radius and diameter, 0 unknown
    int32_t detail = 0;     // angle: the subtype; radius and diameter: subtype - 80
    int32_t nbwit = 0;      // witness lines
    int32_t groups = 0;     // witness group count c
    int32_t nbldl = 0;      // linear dimension lines
    int32_t nbcdl = 0;      // circular dimension lines
    int32_t nbvdl = 0;      // always 0
    int32_t nbsmb = 0;      // terminators
    int32_t terminator = 1; // 1 arrowheads, 2 slashes, 3 dots
};

// The counts of a dimension's tables from its copied main data sub-record (d
// its Data address): 0; -2 a kind without graphics; -3 unknown subtype or the
// drafting-standard record unreadable (the counts are still made); -4 the
// record too short for what its counts claim.
int analyse_dim_layout(int32_t d, const RecordBytes& record, DimLayout& layout);

// Whether the counts of an analysis fit its kind's builder: 0, 5065 when they
// do not (a distance needs nbldl 1 and nbcdl 0, an angle nbldl 0 and nbcdl 0
// or 1, a radius nbwit 0 and nbldl 1 or 2; nbvdl 0 and nbwit >= 0 always),
// 5063 for another kind.
int32_t dim_counts_fit(const DimLayout& layout);

// Table counts and lengths (in cells) for cirdgv: error 0; 1994 record
// missing or too short, or text items unreadable; 1998 no memory; 5063
// layout analysis failed; 5064 kind without graphics.
void cirdgl(int32_t model, int32_t jdim, int32_t* nbwit, int32_t* nbldl, int32_t* nbcdl, int32_t* nbvdl,
            int32_t* nbsmb, int32_t* nbtxt, int32_t* lenwit, int32_t* lenldl, int32_t* lencdl, int32_t* lenvdl,
            int32_t* lensmb, int32_t* lentxt, int32_t* ier);

// ---- Line builders ----

// Witness lines, the dimension line and terminators of a distance. 0; -1 no
// memory; -2 counts that do not fit (nbwit < 0, nbldl not 1, nbsmb < 0), a
// table too small for what is drawn, or witness groups that the two group
// walks read differently; -3 drafting-standard record unreadable; -4 record too short.
int build_distance_graphics(int32_t nbval, int32_t c, int32_t nbwit, int32_t nbldl, int32_t nbsmb,
                            const RecordBytes& record, DimTable& tbwit, DimTable& tbldl, DimTable& tbsmb);
// Witness lines along radii, the circular line and terminators of an angle;
// the values (radians) into angles. Results as above (-2 also for nbcdl not 0
// or 1 or nbsmb neither 0 nor 2 nbval).
int build_angle_graphics(int32_t nbval, int subtype, int32_t c, int32_t nbwit, int32_t nbcdl, int32_t nbsmb,
                         const RecordBytes& record, DimTable& tbwit, DimTable& tbcdl, DimTable& tbsmb,
                         std::vector<double>& angles);
// The lines and terminators of a radius or diameter (d = subtype - 80). 0;
// -2 counts that do not fit; -3 d outside 1 to 6; -4 drafting-standard record
// unreadable; -5 record too short.
int build_radius_graphics(int32_t nbval, int32_t nbldl, int32_t nbsmb, int d, int ansi, const RecordBytes& record,
                          DimTable& tbldl, DimTable& tbsmb);

// ---- The table routine ----

// Fills the six tables, each at least of the length cirdgl gave: error 0;
// 1994 record missing or unreadable, a builder or the text items failed, the
// drafting-standard record unreadable, a text size index above 4, or a table
// shorter than what is written; 1998 no memory; 5063 layout analysis failed
// or another kind; 5064 kind without graphics; 5065 counts that do not fit
// the kind. The tables keep what was written before a failure.
void cirdgv(int32_t model, int32_t jdim, DimTable& tbwit, DimTable& tbldl, DimTable& tbcdl, DimTable& tbvdl,
            DimTable& tbsmb, DimTable& tbtxt, int32_t* ier);

// ---- Into a dimension2 (classic_dimension_texts.cpp) ----

// One text record per tbtxt entry of kind 1 to 7 (walked from cell 1 while
// below `length` cells and the table's size). Always 0.
int add_dim_texts(dimension2* dimension, int32_t colour, const DimTable& tbtxt, int32_t length);

// Appends the symbol (taking it over) to the dimension2's terminators and its
// index to graphic component `graphic`. Nothing for a null symbol; a graphic
// index that names no component, or no memory, frees the symbol with a warning.
void add_term_symbol(dimension2* dimension, dim2_term_symbol* symbol, int32_t graphic);

#endif
