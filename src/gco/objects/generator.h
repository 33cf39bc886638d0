// Generator: the sub-object (structure code 20) through which tabulated
// cylinders, surfaces of revolution and ruled surfaces own a copy of a curve or
// surface. It is never an entity of a block on its own.
#ifndef KW_GCO_OBJECTS_GENERATOR_H
#define KW_GCO_OBJECTS_GENERATOR_H

#include <cstdint>

struct gco_generator {
    int32_t gco_type;   // structure code, always 20
    int8_t kind;        // GCO type code of the held object: 1 point, 2 conic, 3 string, 6 pcurve, 7 psurface; 0 none
    void* object;       // owned held object of that kind; null when none
};

// True for the kinds a generator can hold: 1, 2, 3, 6 and 7.
bool is_generator_kind(int kind);

// Creation codes:
//   0      empty: kind 0, no object.
//   -1     a point at the origin (kind 1).
//   1200   (int kind, void* holder): kind and a copy of the object in holder,
//          the address of a pointer to an object of that kind (gco_point**,
//          gco_conic**, gco_string**, gco_pcurve** or gco_psurface**, passed
//          as void*). When the copy fails, gco_error 1 and the generator comes
//          back without an object.
//   other, or another kind: gco_error 2 (once) and null.
// No memory: gco_error 6 and null.
gco_generator* create_generator(int code, ...);

// New generator with the same kind and a copy of the held object (an empty
// generator for an empty one: kind 0, no object); gco_error 1 and null for an
// empty holder, an unknown kind or a failed copy.
gco_generator* copy_generator(gco_generator** holder);

// Frees the held object by its kind and the generator; sets the holder to null.
// gco_error 1 on an empty holder.
void free_generator(gco_generator** holder);

#endif
