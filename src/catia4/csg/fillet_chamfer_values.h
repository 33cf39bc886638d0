// Values of the fillet and chamfer features of the CSG solid being read.
//
// A fillet or chamfer feature of a CATIA V4 CSG solid can give each picked
// edge its own radius or offsets, while a GCO feature primitive holds one
// value. The feature readers append one record per feature primitive they
// make; after the solid is stored, the step splitting reads them back by the
// primitive's GCO id. The list is process-wide and serves one solid at a
// time: the solid reader empties it before each solid and after it.
#ifndef KW_CATIA4_CSG_FILLET_CHAMFER_VALUES_H
#define KW_CATIA4_CSG_FILLET_CHAMFER_VALUES_H

#include <cstdint>
#include <vector>

constexpr int32_t KW_FILLET_VALUES = 1;
constexpr int32_t KW_CHAMFER_VALUES = 2;

struct fillet_chamfer_values {
    int32_t kind = 0;               // KW_FILLET_VALUES or KW_CHAMFER_VALUES
    int32_t primitive_id = 0;       // GCO id of the feature primitive
    std::vector<double> radii;      // fillet: one radius per value
    std::vector<double> offset1;    // chamfer: first offset per value
    std::vector<double> offset2;    // chamfer: second offset per value
    std::vector<double> angle;      // chamfer: angle per value
    std::vector<int32_t> numbers;   // the feature's "number" words
    std::vector<int32_t> edges;     // the feature's edge words
};

// Appends a record at the end of the list.
void append_fillet_chamfer_values(fillet_chamfer_values record);

// The first record of the feature primitive, or null after "ERROR  :
// fillet/chamfer not found \n". The record stays valid until the list is
// emptied.
fillet_chamfer_values* find_fillet_chamfer_values(int32_t primitive_id);

// Frees every record.
void empty_fillet_chamfer_values();

// Number of records in the list.
int32_t count_fillet_chamfer_values();

#endif
