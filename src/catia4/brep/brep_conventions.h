// Conventions shared by the B-rep solid and face readers: the first slot of
// the item being read, the transparency word, the material attributes and
// the accumulation of validation (mass) properties over the faces of an item.
#ifndef KW_CATIA4_BREP_BREP_CONVENTIONS_H
#define KW_CATIA4_BREP_BREP_CONVENTIONS_H

#include <cstdint>

#include "gco/gco_block.h"

// First slot of the item (volume, skin, standalone face) being read: an
// entity whose GCO id is at least item_start was made during this item.
extern int32_t item_start;

constexpr int kMpropsKey = 80001;        // "MPROPS": five doubles
constexpr int kOpacityKey = 99991006;    // "OPACITY"
constexpr int kVertexTolKey = 5002;      // "VERTEX_TOL"

// The entity's transparency word (32-bit at byte 24 of its first display
// sub-record, type 173): flag 1 when the word is not 1 (opaque), 0 when it is
// 1 (transparent), status 0; status 1 for an entity number below 1, 2 when
// the sub-record is missing or too short (flag 1).
void get_entity_transparency(int32_t model, int32_t entity, int32_t* flag, int32_t* status);
// One material attribute row of the kind (1 AMBIENT_COLOUR ... 6 OPACITY):
// 0 added; -2 the entity already has the kind's key; -1 bad kind, slot or
// memory.
int add_material_attribute(gco_data* slots, int32_t id, int a, int b, int kind);

// The model unit in millimetres (1 when unset): millimetre tolerances are
// divided by it.
double brep_unit_scale();

// Validation accumulator of an item: [0] sum of areas, [1] sum of weights
// (negative: no face yet), [2..4] area-weighted centre of gravity sums.
struct MassAccumulator {
    double v[5] = {0.0, -1.0, 0.0, 0.0, 0.0};
};
// Adds the five MPROPS values of one face (area, area, x, y, z).
void accumulate_mass_props(MassAccumulator& acc, const double values[5]);
// Turns the sums into MPROPS values (centre divided by the weight); false
// when no face contributed.
bool finish_mass_props(MassAccumulator& acc);

#endif
