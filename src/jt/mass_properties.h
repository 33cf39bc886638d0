// Mass properties on JT nodes (option mprops): the volume, surface area,
// centre of gravity, mass and density of a design, detail or instance, with
// the mass unit, set as the node's own mass values, and, where the CAD
// property mapping asks for them, written as JT properties. Values come
// first from the attributes the reader stored (MPROPS, density, the named
// inertia rows), of the entity, its only solid and the design; a value still
// missing comes from the kernel bodies on the node.
#ifndef KW_JT_MASS_PROPERTIES_H
#define KW_JT_MASS_PROPERTIES_H

#include <cstdint>

class JtkHierarchy;
struct gco_block;

// Mass properties of entity index (0 for the design) on node. 0.
int put_mass_properties(JtkHierarchy* node, gco_block* block, int index);

// The GCO id of the only B-rep or open solid among the members of detail
// index; -1 when index is no detail or has none or more than one.
int32_t find_single_solid(gco_block* block, int index);

// The mass factor and mass unit code for an output unit of unit_mm
// millimetres: kilograms (1, code 4) for 1, 10 and 1000 mm, pounds
// (2.204622622, code 6) for 25.4, 304.8 and 914.4 mm (within 0.1), else
// kilograms (the unit properties treat such units as millimetres and
// kilograms).
void mass_unit_for(double unit_mm, double* factor, int* code);

#endif
