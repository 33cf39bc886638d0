// Dimension2 annotations (type 37): the model's general 2D annotation — a
// dimension, note, tolerance frame, datum feature or target, roughness or weld
// symbol, balloon, centre line and the like.
//
// A dimension2 is a tree of records; every sub-record is owned by the record
// that points at it and every array by the record that holds it:
//
//   dimension2
//     appearance ------------ dim2_appearance
//                               first_value, dual_value -- dim2_value_format
//     value, lower_tol_value, upper_tol_value            nvals doubles each
//     dual_lower_tol_value, dual_upper_tol_value          nvals doubles, only with a dual_value
//     text[ntext] ----------- Gco_char_block2
//                               stxt[nstxt] -- dim2_text_line
//                                                string -- dim2_string (chars)
//                                                frame, score
//                               frame, score
//     graphics[ngraphics] --- dim2_graphic (term_symbols indexes)
//     term_symbols[nsymbols]- dim2_term_symbol (graphics indexes)
//     datum[ndatum] --------- dim2_datum
//
// Every count matches its array: a positive count has its array, a count of 0
// has none. Text lines hold GCO character codes (gco/character_maps.h); a line
// whose font_id is -2 holds UTF-8 text in the bytes of its nchars 32-bit cells
// instead, ended by a NUL byte when it is shorter than the cells.
//
// The readers fill a record created here and store it in a gco_data slot; the
// PMI writer, the interchange file writer, the block copy and the colour pass
// read it. dim_conic, dim_pcurve and dim_fsol are GCO ids of other entities,
// which the block copy rewrites; a datum's he_id names an entity by its he_id.
#ifndef KW_GCO_OBJECTS_DIMENSION2_H
#define KW_GCO_OBJECTS_DIMENSION2_H

#include <cstdint>

struct dim2_point2 {
    double x;   // x coordinate, drawing units
    double y;   // y coordinate, drawing units
};

struct dim2_point3 {
    double x;   // x coordinate
    double y;   // y coordinate
    double z;   // z coordinate
};

struct dim2_value_format {
    int32_t value_show;              // 0 none, 1 Decimal, 2 2/3 fraction, 3 3/4 fraction, 4 fraction
    int32_t linear_precision;        // decimals of the value
    int32_t toler_precision;         // decimals of the tolerances
    int32_t fraction_denominator;    // denominator for fraction display
    char angular_precision;          // 'd' decimal, 'l' linear, 'm' minutes, 's' seconds
    char decimal_separator;          // for example '.'
    char suppress_trailing_zeros;    // 'n' don't suppress, anything else suppressed
    char tolerance_show;             // 'n' don't show, anything else show
    int32_t tolerance_type;          // 0 Unknown, 1 (-LIM +LIM) ... 9 Basic, 10 Ref
    int32_t tolerance_site;          // 0 none, 1 Below, 2 After, 3 Above
    char units[8];                   // NUL-terminated unit text, for example "MM"
};

struct dim2_appearance {
    int32_t standard;                // 0 ISO, 1 JIS, 2 ANSI, 3 structural, 4 DIN, 5 ASME
    int32_t dual_mode_display;       // 0 do not display, 1 display dual, 2 bracket secondary, 3 primary / secondary
    int32_t dual_mode_position;      // 0 do not display, 1 below, 2 above, 3 after, 4 before
    dim2_value_format* first_value;  // owned format of the primary value; null when none
    dim2_value_format* dual_value;   // owned format of the dual value; null when none (no dual tolerance arrays then)
    int32_t presentation_type;       // 0 single value, 1 chained, 2 stacked, 3 cumulative
    int32_t folded;                  // 0 none, 1 parallel, 2 converging
    int32_t text_pos;                // 0 AB, 1 CD
    double break_pos;                // break position along the dimension line (0.5 by default)
};

struct dim2_line {
    dim2_point2 start;   // start point
    dim2_point2 end;     // end point
};

struct dim2_arc {
    dim2_point2 origin;   // centre
    double radius;        // radius
    double start_angle;   // start angle
    double end_angle;     // end angle
};

// The geometry of a graphic, by its sub_type.
union dim2_graphic_geometry {
    dim2_line dim_line;     // sub_type 0
    dim2_arc dim_arc;       // sub_type 1
    int32_t dim_conic;      // sub_type 2: GCO id of the conic entity
    int32_t dim_pcurve;     // sub_type 3: GCO id of the pcurve entity
    int32_t dim_fsol;       // sub_type 4: GCO id of the fsol entity
};

struct dim2_graphic {
    int32_t type;                        // -1 unknown, 0 dimension, 1 extension, 2 leader ... 11 render, 12 render txt
    int32_t sub_type;                    // 0 line, 1 arc, 2 conic, 3 pcurve, 4 fsol
    dim2_graphic_geometry dim_graphics;  // geometry by sub_type
    char visible;                        // 'n' invisible, anything else visible
    int32_t colour;                      // colour value
    int32_t line_font;                   // 0 undefined, 1 solid, 2 dashed ... 8 break
    int32_t line_density;                // 0 Specified, 1 Normal, 2 Heavy, 3 Thin
    double line_width;                   // line width
    int32_t nsymbols;                    // number of terminator symbols on this graphic
    int32_t* term_symbols;               // owned, nsymbols values; null when nsymbols is 0
};

struct dim2_term_symbol {
    int32_t type;            // weld symbol for dim_type 15, else terminator (-1 Undefined, 0 None, 1 Arrow ...)
    int32_t sub_type;        // weld: 0 none, 1 above, 2 below; other: 0 None, 1 Open ... 5 Cross in circle
    int32_t assoc_graphics;  // associated graphic
    int32_t location;        // 0 Undefined, 1 Start, 2 End
    char visible;            // visibility flag
    double length;           // symbol length
    double diam;             // symbol diameter
    double angle;            // symbol angle
    int32_t symbol_in;       // 0 in, 1 out
    int32_t colour;          // colour value
    int32_t int_colour;      // second colour value
    int32_t line_font;       // as in the graphic record
    int32_t line_density;    // as in the graphic record
    double line_width;       // line width
    dim2_point2 position;    // symbol position
    int32_t ngraphics;       // number of graphics that draw the symbol
    int32_t* graphics;       // owned, ngraphics values; null when ngraphics is 0
};

struct dim2_datum {
    int32_t he_id;      // he_id of the referenced entity
    int32_t picture;    // picture number
    int32_t type;       // 0 none, 1 tangent point, 2 point, 3 line, 5 arc, 6 conic, 7 spline, 8 edge, 9 face
    int32_t dim_point;  // tangency parameter 0 to 100 for type 1; else 0 all vertices, 1 end 1, 2 end 2, larger a vertex id
};

struct dim2_frame {
    int32_t type;          // -1 Use graphics, 0 Rectangular ... 20 Rectangular Composite
    double length;         // frame length
    double height;         // frame height
    double end_size;       // size of the pointed or round ends
    int32_t colour;        // colour value
    int32_t int_colour;    // second colour value
    int32_t line_font;     // as in the graphic record
    int32_t line_density;  // as in the graphic record
    double line_width;     // line width
    int32_t ngraphics;     // number of graphics that draw the frame
    int32_t* graphics;     // owned, ngraphics values; null when ngraphics is 0
};

struct dim2_score {
    int32_t type;          // -1 Undefined, 0 Under, 1 Through
    int32_t colour;        // colour value
    double dist;           // distance from the text
    int32_t line_font;     // as in the graphic record
    int32_t line_density;  // as in the graphic record
    double line_width;     // line width
    int32_t graphics;      // the graphic that draws the score
};

struct dim2_string {
    int32_t nchars;   // number of 32-bit cells in chars
    int32_t* chars;   // owned GCO character codes (UTF-8 bytes when the line's font_id is -2); null when nchars is 0
};

struct dim2_text_line_params {
    double height;              // character height
    double slant;               // character slant
    double width;               // character width
    double line_spacing;        // line spacing
    double inter_char_spacing;  // spacing between characters
    int32_t colour;             // colour value
    int32_t font_id;            // font number; -2 for UTF-8 text
    char font_name[16];         // NUL-terminated font name
    int32_t text_density;       // line density (as in the graphic record)
    double text_width;          // line width of the lettering
};

struct dim2_text_line {
    int32_t nline;                 // line number within the block
    dim2_string* string;           // owned characters of the line
    int32_t origin_in_use;         // 0 relative, 1 absolute, 2 upper, 3 lower
    dim2_point2 origin;            // line origin
    double radius;                 // radius of text along an arc
    dim2_text_line_params params;  // lettering
    dim2_frame* frame;             // owned frame round this line; null when none
    dim2_score* score;             // owned under- or through-line; null when none
};

struct dim2_block_params {
    char justification;    // horizontal justification
    char vjustification;   // vertical justification
    char horiz_just;       // justification of the lines within the block
    char proportional;     // 'y' proportional lettering (default)
    char mirror;           // 'n' not mirrored (default)
    char direction;        // writing direction
    double base_angle;     // base angle of the block
};

struct Gco_char_block2 {
    int32_t text_type;                 // 0 Simple, 1 Dimension value, 2 Upper tolerance ... 26 Dual Prefix
    int32_t nlines;                    // number of text lines as the reader counts them
    int32_t nstxt;                     // number of line records in stxt
    dim2_text_line** stxt;             // owned line records; null when nstxt is 0
    dim2_point3 origin;                // block origin
    dim2_block_params params;          // justification and direction
    double orient[3][3];               // orientation matrix, row by row (all 0 when created)
    int32_t orientation_relative_to;   // 0 none, 1 View, 2 Screen, 3 Dim line
    int32_t text_orientation;          // 0 none, 1 Horizontal / Aligned, 2 Vertical / Perpendicular, 3 By angle
    double text_to_dim_line_dist;      // distance from the dimension line
    dim2_frame* frame;                 // owned frame round the whole block; null when none
    dim2_score* score;                 // owned score of the whole block; null when none
};

struct dimension2 {
    int32_t type;                   // GCO type code, 37
    int32_t dim_type;               // annotation kind: -1 undefined, 0 linear ... 31 restricted area
    int32_t sub_type;               // kind-specific variant; -1 undefined, 99 rendered
    dim2_appearance* appearance;    // owned drafting standard and value formats; null when none
    int32_t picture_number;         // picture number
    int32_t nvals;                  // number of values
    double value_factor;            // factor that goes with the values
    double* value;                  // owned, nvals values; null when nvals is 0
    double* lower_tol_value;        // owned, nvals lower tolerances
    double* upper_tol_value;        // owned, nvals upper tolerances
    double* dual_lower_tol_value;   // owned, nvals dual lower tolerances; only with a dual value format
    double* dual_upper_tol_value;   // owned, nvals dual upper tolerances; only with a dual value format
    int32_t ntext;                  // number of text blocks
    Gco_char_block2** text;         // owned text blocks; null when ntext is 0
    double dim_angle;               // dimension angle
    double proj_angle;              // projection angle
    char associative;               // 'y' or 'n' (default)
    int32_t ngraphics;              // number of graphic records
    dim2_graphic** graphics;        // owned graphics; null when ngraphics is 0
    int32_t nsymbols;               // number of terminator symbols
    dim2_term_symbol** term_symbols;  // owned terminator symbols; null when nsymbols is 0
    int32_t ndatum;                 // number of datum references
    dim2_datum** datum;             // owned datum records; null when ndatum is 0
};

// Creation codes of create_dimension2 (no further arguments):
//   -2  dim_type 0, sub_type -1, every count 0, associative 'n', and an
//       appearance with a first value format {value_show 1, precisions 0,
//       angular 'l', separator '.', suppress 'y', show 'n', types 0, units "MM"},
//       no dual format, break_pos 0.5.
//   -1  as -2 without the appearance.
//   0   dim_type -1, otherwise as -1.
//   1   as 0, with an appearance whose first value format is blank (value_show
//       0, precisions 0, the four characters ' ', types 0, units "") and
//       break_pos 0.0.
//   other: gco_error 2 ("create_dimension2"); only the type code is set.
// No memory: what was made is freed, gco_error 6, null.
dimension2* create_dimension2(int code);

// Code 0: an empty text block (proportional 'y', mirror 'n', everything else
// 0, no lines, frame or score). Another code reports gco_error 2
// ("create_dimension2") and gives the record with text_type 0 only.
Gco_char_block2* create_dimension2_text(int code);

// Code 0: an empty text line with an empty string record (nchars 0). Another
// code reports gco_error 2 ("create_dimension2") and gives the record unfilled
// (all zero, with its string record).
dim2_text_line* create_dimension2_text_line(int code);

// Deep copy. An empty holder gives null without a report; a record with another
// type code reports gco_error 1. A part that cannot be allocated is reported
// with gco_error 1 ("copy_dimension2") and left out: its count in the copy says
// how many were copied, so counts always match arrays.
dimension2* copy_dimension2(dimension2** holder);

// Deep copies of the sub-records; a null record gives null. A part that cannot
// be allocated is reported (gco_error 1, "copy_dimension2") and left out.
dim2_appearance* copy_dim2_appearance(const dim2_appearance* appearance);
dim2_value_format* copy_dim2_value_format(const dim2_value_format* format);
dim2_graphic* copy_dim2_graphic(const dim2_graphic* graphic);
dim2_term_symbol* copy_dim2_term_symbol(const dim2_term_symbol* symbol);
Gco_char_block2* copy_dim2_text_block(const Gco_char_block2* block);
dim2_text_line* copy_dim2_text_line(const dim2_text_line* line);
dim2_frame* copy_dim2_frame(const dim2_frame* frame);
dim2_score* copy_dim2_score(const dim2_score* score);

// Free everything the record owns and set the holder to null. free_dimension2
// reports gco_error 1 for an empty holder or another type code and changes
// nothing then; free_dimension2_text does nothing for an empty holder.
void free_dimension2(dimension2** holder);
void free_dimension2_text(Gco_char_block2** holder);

// Frees one graphic with its symbol index array; used by the cross-hatch too.
void free_dim2_graphic(dim2_graphic** holder);

// Dumps through log_info; a null record writes nothing. print_dimension2 lists
// at most 100 graphics unless the environment variable KW_DIM2_ALL_GRAPHICS is set.
void print_dimension2(const dimension2* dimension);
void print_dimension2_text(const Gco_char_block2* block);

// The graphic lines of one graphic from type to line_width, as the cross-hatch
// dump writes them: no blank before the line end of the geometry lines, graphic
// types -1 to 10 and sub types 0 to 3 named, a font below 1 named "unknown style".
void print_dim2_graphic_for_xhatch(const dim2_graphic* graphic, int index);

// Sets the colour of every text line with its frame (colour and int_colour) and
// score, every graphic and every terminator symbol (colour and int_colour);
// block frames and scores and the datums keep theirs. 0, or -1 for a null record.
int set_dimension2_colour(dimension2* dimension, int colour);

#endif
