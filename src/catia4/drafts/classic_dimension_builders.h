// Classic dimensions (type 91) into dimension2 entities: the distance, angle
// and radius / diameter builders, the ANSI text-gap geometry they share, and
// the reader that makes the entity.
//
// Every builder reads the dimension through the emulated routines (cirdig,
// cirdis, the kind routine, cirdie, cirdiv, cirdit), sizes and fills the six
// graphic tables (cirdgl, cirdgv) and carries the text table, the dimension
// lines, the terminators and the witness lines into the dimension2. All
// coordinates are those of the dimension's background plane.
//
// Symbol table entries read by the builders (after cell 0, each entry a
// header cell (code, length in cells) and its cells):
//   1 arrowhead   P1 (x, y), P2 (tip), P3, then a cell whose first int is 0 (open) or not (closed)
//   2 slash       P1, P2
//   3 circle      centre (x, y), radius
//   4 to 9        not read
#ifndef KW_CATIA4_DRAFTS_CLASSIC_DIMENSION_BUILDERS_H
#define KW_CATIA4_DRAFTS_CLASSIC_DIMENSION_BUILDERS_H

#include <cstdint>
#include <vector>

#include "catia4/drafts/classic_dimension_tables.h"
#include "gco/gco_block.h"
#include "gco/objects/dimension2.h"

// ---- The builders ----
// Each fills the dimension2 of classic dimension jdim on background plane
// `plane`: 0, or -1 after an error message (the tables could not be sized,
// allocated or filled). slots and next are read only: the datums are looked
// up among slots 0 to next - 1.
int read_distance_dimension(int32_t model, int32_t jdim, int32_t plane, char realm, int32_t colour, int32_t next,
                            const gco_data* slots, dimension2* dimension);
int read_angle_dimension(int32_t model, int32_t jdim, int32_t plane, char realm, int32_t colour, int32_t next,
                         const gco_data* slots, dimension2* dimension);
int read_radius_dimension(int32_t model, int32_t jdim, int32_t plane, char realm, int32_t colour, int32_t next,
                          const gco_data* slots, dimension2* dimension);

// ---- The reader ----
// Classic dimension jdim into a dimension2 entity in slot *next (realm 'd'
// when a drawing among the slots lies on the plane, else 'v'; realm_id the
// plane); *next grows by one. 0 when the entity was added; the error of
// cirdig (14 another view, 5063 unknown, 5064 cumulative, curvilinear or
// coordinates); the builder's status; -1 when the dimension2 or its header
// cannot be made, or the slots are full.
int read_cat_dimension(int32_t model, int32_t jdim, int32_t layer, char usage, int32_t plane, int32_t colour,
                       int32_t* next, gco_block* block);

// ---- Shared pieces (exposed for the tests) ----

// Decimals of a distance's value from the first preci element: the k of the
// loop w *= 10, p = preci * w (k < 20, p <= 1) less one, or 4 when p never
// exceeded 1.
int32_t dim_linear_precision(double preci);

// What the symbol table walk found: the last symbol's kind and size, and one
// point per symbol (at most `room` of them).
struct DimSymbolWalk {
    int32_t type = 1;          // 1 arrow, 7 slash, 4 circle
    int32_t sub_type = 1;      // 1 open, 2 closed, 0 none, 3 filled
    double width = 1.5;        // diam of the terminators
    double length = 4.0;       // half the length of the terminators
    std::vector<double> points;   // x, y per symbol
};
void walk_dim_symbols(const DimTable& tbsmb, int32_t room, DimSymbolWalk* walk);

// The ANSI layout of a distance's texts: the text entries are laid
// horizontally in the view (turned by view_angle, radians) about their new
// centre; break points (x, y, x, y) where the dimension line stops for them.
// segments: 4 doubles per extension segment (0 to 2 of them).
int ansi_text_gap(DimTable& tbtxt, int32_t length, const std::vector<double>& points, double breaks[4],
                  int32_t nsegments, double segments[8], double view_angle);

// The ANSI gaps of an angle's arcs: 2 break angles (radians) per arc about C
// at radius r; the text entries laid horizontally. values in degrees.
int angle_dim_geometry(DimTable& tbtxt, int32_t length, int32_t narcs, const std::vector<double>& values,
                       std::vector<double>& breaks, const double centre[2], double radius, double dim_angle);

// The ANSI cuts of a radius or diameter's lines around its text: the lines
// (5 cells each from cell 2 of tbldl, room for 2 nbldl) cut, removed or
// split; *nlines updated; the texts laid horizontally.
int radius_dim_geometry(DimTable& tbtxt, int32_t length, int32_t ityprd, int32_t* nlines,
                        const std::vector<double>& points, int32_t nbldl, DimTable& tbldl, double view_angle);

#endif
