// Fillet point: one point of a variable-fillet edge of the variable-fillet
// feature primitive. It has no type code and lives only inside its fillet edge,
// which frees it with free_fillet_point.
#ifndef KW_GCO_OBJECTS_FILLET_POINT_H
#define KW_GCO_OBJECTS_FILLET_POINT_H

#include <cstdint>

struct fillet_point {
    double radius;              // fillet radius at this point, model units
    char* radius_expression;    // owned expression text of the radius; null when none
    double lambda;              // position of the point along the edge
    int32_t tangency_type;      // tangency kind at this point
    double tangency_value;      // tangency value at this point
};

// Frees the record's expression text (when there is one) and the record, and
// sets the holder to null. A null holder or an empty one is left unchanged.
// Reports nothing.
void free_fillet_point(fillet_point** holder);

#endif
