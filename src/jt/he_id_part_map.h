// The process-wide map from the he_id of a face, edge or point to the id of
// the JT part that holds it. The JT B-rep and curve writers fill it (unless
// the option disable_part_mapping_table is given); the PMI writer reads it to
// attach annotations to the parts that hold their geometry.
#ifndef KW_JT_HE_ID_PART_MAP_H
#define KW_JT_HE_ID_PART_MAP_H

#include "base/containers/int_graph.h"

extern Generic_Int_Graph he_id_part_map;

#endif
