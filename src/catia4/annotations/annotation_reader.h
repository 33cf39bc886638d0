// The V4 annotation reader: one CATIA V4 annotation entity (type 98), single
// or chained (subtype 3: the head of a ring of members of type -123 linked
// by their second key-122 pointers), into one dimension2 (GCO type 37).
//
// The driver asks the annotation's type and sub-type (gyratp), types the
// dimension2 from them, asks the seven component counts of each entity it
// reads and lets the value settings, texts, lines, symbols, graphics and
// parents readers fill it, in that order. For a chain every member adds its
// components to the one dimension2, typed from the first member; the head's
// own data is not read. The dimension2 is kept only when it has a text, a
// graphic or a symbol.
#ifndef KW_CATIA4_ANNOTATIONS_ANNOTATION_READER_H
#define KW_CATIA4_ANNOTATIONS_ANNOTATION_READER_H

#include <cstdint>

#include "catia4/annotations/annotation_symbols.h"
#include "gco/gco_block.h"

struct dimension2;

// Component counts of one annotation entity.
struct AnnotationCounts {
    int32_t texts = 0;        // associated texts
    int32_t extensions = 0;   // extension or leader line components
    int32_t lines = 0;        // dimension line components
    int32_t symbols = 0;
    int32_t frames = 0;
    int32_t geometry = 0;     // geometric components
    int32_t masks = 0;
};

// Type 98: entity type 98 and the Index subtype; types 95 and -123: both 0;
// other types status 1994. Line option 3 for a chain element, 2 for a single
// extension line; symbol option 2 for a radius of the kind-4 variant, 3 - c
// for a chamfer of c (0 to 2) symbols, else 0.
void gyratp(int32_t model, int32_t entity, int32_t* entity_type, int32_t* entity_subtype, int32_t* one,
            int32_t* annotation_type, int32_t* annotation_sub_type, int32_t* line_option, int32_t* symbol_option,
            int32_t* status);

// The seven counts (all 0 first); status 0 or 1994.
void get_annotation_counts(int32_t model, int32_t entity, AnnotationCounts* counts, int32_t* status);

// The next element of the chain after `previous` (0: start at the head):
// *next the element's entity number, 0 with *done 1 back at the head;
// *status 1994 (and *next 0) when a pointer cannot be followed.
void next_chained_annotation(int32_t model, int32_t head, int32_t previous, int32_t* next, int32_t* done,
                             int32_t* status);

// dim_type, sub_type and the two names of an annotation type and sub-type
// (the chamfer's sub_type is set by the driver from its measure type).
void annotation_dimension_type(int32_t type, int32_t sub_type, dimension2* dim, const char** type_name,
                               const char** sub_type_name);

// 0 when a dimension2 was stored in slot *next and *next advanced by one;
// -1 with nothing stored and *next unchanged.
int dr_cat_dim_v4(int32_t model, int32_t jent, int32_t subtype, int32_t layer, char usage, int32_t plane,
                  int32_t colour, int32_t* next, gco_block* block);

// The lines, symbols, graphics and geometry count are in annotation_lines.h,
// annotation_symbols.h, annotation_graphics.h and
// annotation_geometry_counts.h.

#endif
