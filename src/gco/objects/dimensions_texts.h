// Text (type 4) and dimension (type 11) objects: the two older annotation
// kinds of the GCO model.
//
// A text (Gco_char_block) is a block of lines of GCO character codes
// (gco/character_maps.h) with its placement and lettering. A dimension holds an
// appearance record, values with tolerances, texts per value, free texts, and
// its dimension lines, extension lines, arcs and datum references. The readers
// of this system describe annotations as dimension2 and create neither kind;
// they are kept so that a block holding them can be copied, freed, dumped,
// transformed and written. There is no create function for the dimension: a
// dimension is filled field by field, with arrays from std::malloc or the
// library's allocation layer, and freed with free_dimension.
//
// create_text creation codes (arguments after the code, through "..."):
//   -1   defaults: no lines, origin 0, justification 'l', vjustification 'b',
//        proportional NUL, mirror 'n', height 4.0, thickness 1.0, slant 0,
//        width 2.5, base_angle 0, line_spacing 1.5, inter_char_spacing 0,
//        identity orientation, font_id 0, empty font name.
//   0    everything 0 or empty, orientation all 0.
//   500  (int nlines, double origin_x, double origin_y, double origin_z,
//         int justification, int vjustification, int proportional, int mirror,
//         double height, double thickness, double slant, double width,
//         double base_angle, double line_spacing, double inter_char_spacing,
//         int font_id, const char* font_name)
//        nlines is stored with no line array yet (the caller attaches
//        nlines entries); identity orientation; the font name is copied, cut at
//        19 characters; a null name gives an empty one. A negative nlines
//        reports gco_error 2 and gives null.
//   other: gco_error 2 ("create_text"); only the type code is set.
// No memory: gco_error 6 and null.
#ifndef KW_GCO_OBJECTS_DIMENSIONS_TEXTS_H
#define KW_GCO_OBJECTS_DIMENSIONS_TEXTS_H

#include <cstdint>

#include "gco/objects/dimension2.h"

struct gco_text_string {
    int32_t nchars;       // number of character codes
    int32_t* gco_chars;   // owned GCO character codes; null when nchars is 0
};

struct gco_text_params {
    char justification;         // horizontal justification ('l' by default)
    char vjustification;        // vertical justification ('b' by default)
    char proportional;          // proportional lettering flag
    char mirror;                // 'n' not mirrored
    double height;              // character height
    double thickness;           // stroke thickness
    double slant;               // character slant
    double width;               // character width
    double base_angle;          // base angle of the block
    double line_spacing;        // line spacing
    double inter_char_spacing;  // spacing between characters
};

struct Gco_char_block {
    int32_t type;              // GCO type code, 4
    int32_t nlines;            // number of lines
    gco_text_string* string;   // owned, nlines entries; null while the caller has not attached them
    dim2_point3 origin;        // block origin
    gco_text_params params;    // lettering
    double orient[3][3];       // orientation matrix, row by row
    int32_t font_id;           // font number
    char font_name[20];        // NUL-terminated font name, at most 19 characters
};

struct dimension_appearance {
    int32_t standard;          // drafting standard
    char value_show;           // show the value
    char prefix_show;          // show the prefix
    char suffix_show;          // show the suffix
    char text_show;            // show the texts
    int32_t linear_precision;  // decimals of the value
    int32_t toler_precision;   // decimals of the tolerances
    char angular_precision;    // angular display
    char decimal_separator;    // decimal separator
    char tolerance_show;       // show the tolerances
    char tolerance_type[8];    // NUL-terminated tolerance kind
    char dual_mode;            // dual dimension mode
    char first_mode[8];        // NUL-terminated mode of the first value
    char second_mode[8];       // NUL-terminated mode of the second value
    int32_t arrow_type;        // terminator kind
    char arrows_in;            // arrows inside
    double arrow_diam;         // arrow diameter
    double arrow_length;       // arrow length
};

struct dimension_line {
    char visible;        // visibility flag
    char start_arrow;    // arrow at the start
    char end_arrow;      // arrow at the end
    dim2_point2 start;   // start point
    dim2_point2 end;     // end point
};

struct dimension_arc {
    char visible;         // visibility flag
    char start_arrow;     // arrow at the start
    char end_arrow;       // arrow at the end
    dim2_point2 origin;   // centre
    double radius;        // radius
    double start_angle;   // start angle
    double end_angle;     // end angle
};

constexpr int GCO_DIMENSION_FREE_TEXTS = 10;   // entries of a dimension's free-text array

struct gco_dimension {
    int32_t type;                      // GCO type code, 11
    int32_t dim_type;                  // dimension kind
    int32_t sub_type;                  // variant
    dimension_appearance* appearance;  // owned appearance; null when none
    int32_t picture_number;            // picture number
    int32_t nvals;                     // number of values
    double value_factor;               // factor that goes with the values
    double* value;                     // owned, nvals values
    double* lower_tol_value;           // owned, nvals lower tolerances
    double* upper_tol_value;           // owned, nvals upper tolerances
    Gco_char_block** value_text;       // owned, 4 * nvals entries; a null entry ends the list; null when none
    Gco_char_block** upper_tol_text;   // as value_text
    Gco_char_block** lower_tol_text;   // as value_text
    Gco_char_block** prefix;           // as value_text
    Gco_char_block** suffix;           // as value_text
    Gco_char_block** text;             // owned, GCO_DIMENSION_FREE_TEXTS entries; a null entry ends the list; null when none
    double dim_angle;                  // dimension angle
    double proj_angle;                 // projection angle
    char associative;                  // associativity flag
    int32_t ndimline;                  // number of dimension lines
    dimension_line** dimline;          // owned dimension lines
    int32_t nextline;                  // number of extension lines
    dimension_line** extline;          // owned extension lines
    int32_t ndimarc;                   // number of dimension arcs
    dimension_arc** dimarc;            // owned dimension arcs
    int32_t ndatum;                    // number of datum references
    dim2_datum** datum;                // owned datum records
};

Gco_char_block* create_text(int code, ...);

// Deep copy (every line's codes and the orientation). A null or empty holder,
// or a record of another type, reports gco_error 1 ("copy_text") and gives
// null; a line array that cannot be had frees the copy and gives null with
// gco_error 6.
Gco_char_block* copy_text(Gco_char_block** holder);

// Frees the text with its lines and sets the holder to null; an empty holder
// or a record of another type is left alone.
void free_text(Gco_char_block** holder);

// Frees the dimension with every text, line, arc, datum and array it owns and
// sets the holder to null; an empty holder or another type is left alone.
void free_dimension(gco_dimension** holder);

// Dumps through log_info; a null object writes nothing. print_dimension lists
// at most 20 dimension lines, extension lines, arcs and datums each.
void print_text_object(const Gco_char_block* text);
void print_dimension(const gco_dimension* dimension);

#endif
