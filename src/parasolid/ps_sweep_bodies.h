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

// The bodies of the sweep, appended to *bodies. 0 or a failure status.
int linear_sweep_to_ps_bodies(gco_data slot, gco_block* block, std::vector<int>* bodies);
int rotational_sweep_to_ps_bodies(gco_data slot, gco_block* block, std::vector<int>* bodies);

// Moves the end poles of the n contour curves (GCO ids) together where they
// miss each other; pcurves of the model change in place. 0, or -1 when a curve
// cannot be fixed.
int fix_contour_end_poles(int n, const int32_t* curve_ids, gco_block* block);

// A minimum body (CRMINO): its tag in *body and in *copy. 0, or -1 after
// "Error %d in creation of minimum body".
int create_minimum_body(int* body, int* copy);

#endif
