// Swept primitive bodies: prisms (linear sweeps) and vases (rotational
// sweeps) made from face bodies of their contour regions, swept or swung by
// the kernel, with the B-rep converter as the fallback; and the contour
// services the pipe and offset routes share.
//
// The sweep drivers take a copy of the primitive's slot (it shares the header
// and the record with the model) and the model's block.
#ifndef KW_PARASOLID_PS_SWEEP_BODIES_H
#define KW_PARASOLID_PS_SWEEP_BODIES_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

// The bodies of the sweep, one solid per contour region, appended to
// *bodies: by the two contour methods in turn (method 2, scribing, then
// method 1, topology; a linear sweep only when it runs between two
// distances), else through the sweep's B-rep converter. The contour's curve
// ids are checked first (in the block, of a curve type, not degenerate, the
// loops not crossing) and its pcurves' end poles fixed. 0 with at least one
// body appended, or a failure status with nothing appended; a method that
// fails leaves nothing in the kernel (what brep_to_ps_body leaves of a solid
// it fails is its own). After a method, the status of the monikers of its
// last body (attach_body_monikers), the bodies appended either way.
int linear_sweep_to_ps_bodies(gco_data slot, gco_block* block, std::vector<int>* bodies);
int rotational_sweep_to_ps_bodies(gco_data slot, gco_block* block, std::vector<int>* bodies);

// One contour method (1 topology, 2 scribing) over every region of the
// sweep's contour: each region's face body moved to the start of the sweep
// and swept (SWEENT) or swung (SWIENT) into a solid, stored in *bodies (made
// anew). 0 when every region gave its solid; otherwise the failing region's
// status, *bodies empty and the solids made deleted.
int sweep_contours_linear(gco_data slot, gco_block* block, int method, std::vector<int>* bodies);
int swing_contours(gco_data slot, gco_block* block, int method, std::vector<int>* bodies);

// Moves the end poles of the n contour curves (GCO ids) together where they
// miss each other; pcurves of the model change in place. 0, or -1 when a curve
// cannot be fixed.
int fix_contour_end_poles(int n, const int32_t* curve_ids, gco_block* block);

// A minimum body (CRMINO): its tag in *body and in *copy. 0, or -1 after
// "Error %d in creation of minimum body".
int create_minimum_body(int* body, int* copy);

#endif
