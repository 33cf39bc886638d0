// Part analysis: a quality check of the B-rep and open solids of a model
// against one tolerance. The tolerance analysis measures gaps, widths and
// angles and stores them as attributes on the solids' edges, vertices and
// faces; this stage reads them back and reports every exception in numbered
// "#AMSG" message lines at INFO level, per entity, per solid and for the
// complete part, and ends with a check of every pcurve for hooked ends. A
// face whose corner-angle row holds another number of values than the face
// has loop entries gets its angles computed again and stored in that row
// before they are read; every shell of a solid after the first is put to the
// orientation vote (check_shell_orientation). It leaves the analysis
// attributes on the model and deletes a solid without faces.
#ifndef KW_POSTREAD_PART_ANALYSIS_H
#define KW_POSTREAD_PART_ANALYSIS_H

#include <cstdint>

#include "gco/gco_block.h"

// Analyses entity solid_id, or every solid when solid_id is negative, with
// the tolerance (model units). 0.
int analyse_part(gco_block* block, double tolerance, int32_t solid_id);

#endif
