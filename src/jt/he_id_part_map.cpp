// The he_id to JT part map, one per process.
#include "jt/he_id_part_map.h"

Generic_Int_Graph he_id_part_map;
