// The terminator symbols of a V4 annotation into its dimension2: each symbol
// gets its type and sub-type, size, angles, colours, line style and
// position, and is attached to the line or arc graphic it sits on, which in
// turn lists the symbol.
//
// The line store calls dr_cat_dim_symbols_v4 for every stored piece of a
// dimension, extension or leader line with that piece's graphic index; the
// annotation reader calls it once more with graphic index -1 when the
// annotation's lines are done. term_symbol_table marks the symbols already
// stored, so that each is stored once, from the first call for an
// annotation to that closing call, which releases it. The descriptions read
// in the first call are kept in the table and serve the later calls.
//
// The closing call stores the symbols that no piece took, unattached
// (assoc_graphics -1, location 0), so that a symbol read from the model is
// never dropped for want of a line to sit on.
//
// Symbol codes, with their dimension2 type and sub-type:
//   0 none 0 0; 1 arrow open 1 1; 2 arrow closed 1 2; 3 arrow filled 1 3;
//   4 arrow clipped 1 4; 5 slash 7 0; 6 circle clipped 4 4; 7 circle filled
//   4 3; 8 circle empty 4 2; 9 circle x 4 5; 10 triangle empty 5 2;
//   11 triangle filled 5 3; 12 cross 2 0; 13 x 6 0.
#ifndef KW_CATIA4_ANNOTATIONS_ANNOTATION_SYMBOLS_H
#define KW_CATIA4_ANNOTATIONS_ANNOTATION_SYMBOLS_H

#include <cstdint>

#include "catia4/annotations/annotation_symbol_reader.h"

struct dimension2;

// The most symbols read of one annotation; an announced count above it is
// reported and cut to it.
constexpr int32_t KW_MAX_ANNOT_SYMBOLS = 1024;

// Symbol j (from 1) of the annotation entity: status 0, or 1994 when the
// reader fails (its status is then in *reader_status when given).
void cygayi(int32_t model, int32_t entity, int32_t j, AnnotSymbol* symbol, int32_t* status,
            int32_t* reader_status = nullptr);

// Graphic k of symbol j: status 1 for every request; symbols have no
// graphics of their own.
void get_symbol_graphic(int32_t model, int32_t entity, int32_t j, int32_t k, int32_t* plot_type, double points[6],
                        int32_t* status);

// Symbols 1 to `symbols` of the annotation entity whose component class and
// number equal the ones given, measured against graphic `graphic` of dim
// and stored when they lie on it (within 0.001, between its ends); graphic
// -1 closes the annotation's symbols. Colours 0 take `colour` (0xRRGGBB),
// others are mapped through the model's colour table. Always 0.
int dr_cat_dim_symbols_v4(int32_t model, int32_t entity, int32_t component_class, int32_t symbols,
                          int32_t component, int32_t graphic, dimension2* dim, int32_t colour);

// The dimension2 type and sub-type of a symbol code (0 to 13; -1, -1 else)
// and its name ("" else).
void symbol_code_kind(int32_t code, int32_t* type, int32_t* sub_type);
const char* symbol_code_name(int32_t code);

// Starts the run's symbol state afresh: the table, and the default symbol
// length, which the first symbol measured against a graphic in a run takes
// from that graphic (one twentieth of its end-to-end length) for the rest
// of that call; every other call uses 1.
void reset_annotation_symbols();

#endif
