// The other routes from GCO entities to kernel bodies: open solids as sewn
// sheet bodies, solids by face separation, surfaces as sheet bodies and
// primitive solids as solid bodies.
//
// Each takes the block, so that every id it reads can be checked against
// the block's count.
//
// The open-solid route is defined in ps_open_solid.cpp, the separation route
// in ps_face_separation.cpp, the primitive route in ps_primitive_body.cpp.
#ifndef KW_PARASOLID_PS_ROUTES_H
#define KW_PARASOLID_PS_ROUTES_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

// The faces of the solid or open solid id as sheet bodies, sewn where they
// meet; the bodies are appended to *bodies, the faces made and failed added
// to the two counters. 0 when *bodies holds at least one body at the end,
// else -1.
int open_solid_to_ps_bodies(gco_block* block, int32_t id, std::vector<int>* bodies, int* faces_made,
                            int* faces_failed);

// The solid's faces separated into one-face solids, built and sewn; bodies
// and counters as above. 0 when at least one kernel entity was made, else -1.
int brep_to_ps_by_face_separation(gco_block* block, int32_t solid, std::vector<int>* bodies, int* made,
                                  int* failed);

// A surface entity as one sheet body over the whole surface (*body: its
// tag; the caller presets 0). A plane makes no body and gives 0. 0, or
// non-zero; a body the check faulted keeps its tag.
int surface_to_ps_sheet_body(gco_block* block, int32_t id, int* body);

// A primitive solid as one solid body; *kind_name gets the primitive's kind
// for the messages. 0, or a failure status.
int primitive_to_ps_body(gco_block* block, int32_t id, int* body, const char** kind_name);

#endif
