// Chamfer features of a CSG solid (CATIA sub-type 30).
#ifndef KW_CATIA4_CSG_CHAMFER_READER_H
#define KW_CATIA4_CSG_CHAMFER_READER_H

#include <cstdint>
#include <vector>

#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

// The chamfer's constraints, numbered over all groups in record order: type,
// first and second value of each. *status 0; 1 when the record is missing or
// its group and item counts run past its end (outputs then untouched).
void read_chamfer_record(int32_t model, int32_t primitive, int32_t* nconstraints, std::vector<int32_t>* types,
                         std::vector<double>* first_values, std::vector<double>* second_values, int32_t* status);

// A psol of sub-type 25 holding a pchmf: the kind of the last constraint
// (1 single offset, 2 double offset, 3 offset and angle) and the offsets and
// angle of the first, he_id the CSG solid; appends the chamfer's feature pick
// with every constraint's values and runs the automatic edge pick, whose
// status becomes the reader's. A chamfer without any constraint is refused
// (status 1, no entity). The feature reader argument list of
// feature_frame.h.
void read_chamfer_feature(int32_t model, int32_t solid, int32_t primitive, const double primitive_transform[12],
                          const double parent_transform[12], ReadIdMap gco_ids, gco_block* block, int32_t* gco_id,
                          int32_t* status);

#endif
