// The tolerance attributes of a B-rep solid's edges and vertices as the
// body builder's fixes read and write them: rows of double values with the
// keys below (model units), found by key.
#ifndef KW_PARASOLID_PS_TOLERANCE_ATTRIBUTES_H
#define KW_PARASOLID_PS_TOLERANCE_ATTRIBUTES_H

#include <cstdint>

#include "gco/attribute_list.h"  // add_double_attribute, which the fixes use beside these
#include "gco/gco_block.h"

constexpr int kEdgeTolKey = 5001;            // "EDGE_TOL" on edges
constexpr int kVertexTolKey = 5002;          // "VERTEX_TOL" on vertices
constexpr int kVertexCurveTolKey = 5004;     // "VERTEX_CURVE_TOL" on vertices
constexpr int kVertexTolMultKey = 155002;    // "VERTEX_TOL_MULT" on vertices

// The first value of the first row (which = 0) or of the last row (which =
// 1) with the key: true with *value; false when there is none or the row
// holds no double.
bool tolerance_value(gco_data* slots, int32_t id, int key, int which, double* value);

// Sets the first value of every row with the key: the number of rows set.
int set_tolerance_rows(gco_data* slots, int32_t id, int key, double value);

// Sets the first value of the last row with the key: true when there was one.
bool set_last_tolerance_row(gco_data* slots, int32_t id, int key, double value);

#endif
