// The terminator symbol reader of a V4 annotation (type 98): where symbol j
// sits (a point of the annotation and the line component it belongs to),
// which way it points (implant angle), its opening (vertex) angle, its code,
// colours, font, width and graphics count.
//
// Sub-record 163 as read here (W(k): the 16-bit word at byte 2k; slot k: the
// file double at byte 8k; slots 1, 2 point 1, 3, 4 point 2, 5, 6 the arc
// centre):
//   W(b)        symbol list item count N, b = 48 with a single extension
//               line, else 68; + 8 angular; + 8 a curvilinear length; + 12
//               when byte 4 is 2 and the type is not 6 (chamfer); radius and
//               diameter of sub-type 2 + 8 (single) or + 16; + 8 a radius
//               with the kind-4 flag
//   W(b + 4)    the items: a position code word and a size word; an item of
//               size 0 takes 4 words, 8 six, 12, 256, 512 and 768 eight, 780
//               twelve, 1799 sixteen
// Position codes: 257 and 769 at point 1, 258 at point 2, 1025 and 1026 as
// 257 and 258 pointing the other way (the dimension line, class 1, number
// 1); 1283 at the start of a dimension-line component (class 2, number 2).
//
// A text with leader (type 15): W(24) leader count, leader blocks from byte
// 56 (a 16-byte head, 8 more head bytes unless byte 11 is 8, signed byte 8
// the vertex count m, then m vertices of 24 bytes with x, y at 8 and 16),
// then the symbol attribute list: its count word, entries from 8 bytes on,
// each a 4-byte head (flag bytes at 2 and 3) with optional 4-byte fields:
// byte 3 bit 2 an unused float, byte 3 bit 3 the symbol code in its second
// byte, byte 2 bit 0 the width (float), byte 2 bit 1 colour and internal
// colour (16-bit, taken when not negative); then 4 more bytes.
//
// The symbol attributes (codes and their classes, colour, font, vertex angle
// and width) are the value parameters of sub-record 161
// (get_value_std_params, drafting_standard.h).
#ifndef KW_CATIA4_ANNOTATIONS_ANNOTATION_SYMBOL_READER_H
#define KW_CATIA4_ANNOTATIONS_ANNOTATION_SYMBOL_READER_H

#include <cstdint>

// Statuses of the reader's own checks besides those of its steps.
constexpr int KW_SYMBOL_DEGENERATE = -3;   // position on its reference point or on the arc centre
constexpr int KW_SYMBOL_BAD_CODE = -5;     // a symbol code above 13 in the attribute list

struct AnnotSymbol {
    int32_t code = 0;             // CATIA symbol code 0 to 13
    double width = 0.0;           // line width
    int32_t colour = 0;           // CATIA colour index, 0 when none
    int32_t int_colour = 0;       // internal colour index, 0 when none
    int32_t font = 0;             // line font
    double vertex_angle = 0.0;    // degrees
    double implant_angle = 0.0;   // degrees
    double x = 0.0, y = 0.0;      // position in the annotation's plane
    int32_t graphics = 0;         // number of symbol graphics
    int32_t component_class = 0;  // 1 dimension line, 2 extension line or leader
    int32_t component = 0;        // component number within the class
};

// Symbol j (from 1; a number above the list's count takes its last item) of
// the annotation at data address d into *out (zeroed first). 0, or: -2 a
// missing sub-record, -6 the type, -7 an unknown item size, -8 an empty list
// or an unknown position code, KW_SYMBOL_DEGENERATE, KW_SYMBOL_BAD_CODE,
// KW_ANNOT_BAD_INDEX a read past a record; a step's failure r as r - 10
// (single extension flag), - 20 (chain role), - 30 (kind-4 flag), - 40
// (dimension-line component), - 50 (attributes; position and component
// zeroed), - 60 (chain mode), - 70 (owner's terminator), - 80 (chain
// position), - 90 (option bytes).
int read_annot_symbol(int32_t d, int32_t j, AnnotSymbol* out);

#endif
