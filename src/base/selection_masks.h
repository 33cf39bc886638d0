// Entity and layer selection masks: which CATIA entities a run translates.
//
// Two process-wide tables decide it: one flag per entity kind (entmask,
// indexed by the selection codes below) and one flag per layer (laymask,
// layers 0 to 1024). The option parser writes the defaults at the start of
// every run (select_all_entity_types); a mask file or the configuration then
// changes them; the CATIA readers test every entity against them; the options
// listing prints them (print_mask_table).
//
// Values: 0 not selected, 1 selected. Entries MASK_CURVE and MASK_SURFACE are
// bit sets instead (MASK_BIT_PLAIN, MASK_BIT_BSPLINE, MASK_BIT_NURBS); entry
// MASK_ISOL may hold further values that the mask file reader sets.
#ifndef KW_BASE_SELECTION_MASKS_H
#define KW_BASE_SELECTION_MASKS_H

#include <cstdint>

constexpr int KW_ENTMASK_SIZE = 33;     // selection codes 0 to 32 (0 belongs to no kind)
constexpr int KW_LAYMASK_SIZE = 1025;   // layers 0 to 1024

// Entity selection codes: the index of a kind in entmask.
enum EntityMaskCode {
    MASK_POINT = 1,
    MASK_LINE = 2,
    MASK_ARC = 3,
    MASK_CONIC = 4,
    MASK_CURVE = 5,        // bit set
    MASK_SURFACE = 6,      // bit set
    MASK_FACE = 7,
    MASK_SOLID = 8,
    MASK_CSG = 9,
    MASK_AXIS = 10,
    MASK_BREP = 11,
    MASK_DPOINT = 12,
    MASK_DLINE = 13,
    MASK_DCIRCLE = 14,
    MASK_DAXIS = 15,
    MASK_DELLIPSE = 16,
    MASK_DPARABOLA = 17,
    MASK_DHYPERBOLA = 18,
    MASK_PIPE = 19,
    MASK_DRAW = 20,
    MASK_VIEW = 21,
    MASK_ISOL = 22,
    MASK_DCURVE = 23,
    MASK_DIMENSION = 24,
    MASK_DTEXT = 25,
    MASK_TEXT = 26,
    MASK_SKIN = 27,
    MASK_CST = 28,
    MASK_GPR = 29,
    MASK_STR = 30,
    MASK_COMP_CRV = 31,
    MASK_GROUP = 32,
};

// Bits of the MASK_CURVE and MASK_SURFACE entries.
constexpr int32_t MASK_BIT_PLAIN = 1;     // plain curves / surfaces
constexpr int32_t MASK_BIT_BSPLINE = 2;   // B-spline kind
constexpr int32_t MASK_BIT_NURBS = 4;     // NURBS kind

extern int32_t entmask[KW_ENTMASK_SIZE];   // entity-kind selection, by selection code
extern int32_t laymask[KW_LAYMASK_SIZE];   // layer selection, by layer number
extern int32_t layer_filter_state;         // -1 no named layer filter, else its state (0 off, 1 on)

// Default selection: every kind and layer selected except Csg, Axis,
// Dimension, Text and CST; no named layer filter.
void select_all_entity_types();

// Name of the CATIA layer filter whose layers layer_filter_state applies to
// (a mask file's or the configuration's layer filter line names it). A null
// name empties it. The text is kept until it is set again.
void set_layer_filter_name(const char* name);
const char* get_layer_filter_name();   // "" when none was named

// Writes the entity-kind table through log_option and, when the run option
// print_mask is 2 (print_mask_layer), the layer table after it.
void print_mask_table();

#endif
