// Assembly nodes and mass properties under transformation: a ditto's placement
// is composed with the transform, a design's unit follows the scale, and the
// MPROPS attribute (key 80001: volume, area, centre of gravity x, y, z) of
// solids and assembly nodes is rewritten so that it stays true for the moved
// and scaled geometry.
#ifndef KW_GCO_TRANSFORM_ASSEMBLY_TRANSFORMS_H
#define KW_GCO_TRANSFORM_ASSEMBLY_TRANSFORMS_H

#include "gco/gco_block.h"
#include "transform/transform_record.h"

struct ditto;

// values: volume times s^3, area times s^2, centre mapped as a point.
void transform_mass_properties(double values[5], const gco_transform* record, double scale);

// First five MPROPS values of a design (13), detail (35) or ditto (36): 0; -1
// when there is none or it cannot be read.
int get_node_mass_properties(gco_data* slots, int id, double values[5]);

// Writes n values as the entity's MPROPS row: overwritten in place when the
// row holds n values or more, else the row is replaced. 0, or -1.
int set_mass_property_attribute(gco_data* slots, int id, const double* values, int n);

// scale times s; translation mapped as a point; matrix D becomes D R. -1 for
// an empty holder or an object whose type code is not 36.
int transform_ditto(ditto** holder, const gco_transform* record, const gco_transform* unit, double scale);

// units times s; MPROPS transformed when present. The status of that store.
int transform_design(gco_data* slots, int id, const gco_transform* record, double scale);

// Solid step of transform_gco_entity: the MPROPS of a solid (26, 27, 28, 30,
// 47) transformed when present. The status of the store, 0 without MPROPS.
int transform_solid_mass_properties(gco_data* slots, int id, const gco_transform* record, double scale);

#endif
