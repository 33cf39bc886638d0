// Primitive solid to kernel body: one primitive solid entity (psol, type 29)
// named by its kind, sent to the builder of its subtype, and every face of
// the body it gives coloured with the entity's RGB colour.
//
//   subtype  kind name             route
//   1        "sphere primitive"    sphere body (ps_analytic_bodies.h), monikers
//   2        "pppd primitive"      box through the B-rep converter
//   3        "cylinder primitive"  cylinder body, monikers
//   4        "cone primitive"      cone body, monikers
//   5        "torus primitive"     torus body, monikers
//   6        "vase primitive"      rotational sweep (ps_sweep_bodies.h), first body
//   7        "pipe primitive"      pipe (ps_primitive_routes.h)
//   8        "prism primitive"     linear sweep, first body
//   9        "pyramid primitive"   pyramid through the B-rep converter
//   11       "close primitive"     close primitive
//   12       "offset primitive"    offset primitive
//   13       "project primitive"   projection through the B-rep converter
//   14       "volume primitive"    the referenced B-rep solid (brep_to_ps_body)
//   15       "isolated primitive"  the referenced facetted solid (isolated_solid_to_ps_bodies)
//   27       "sweep primitive"     unsupported
//   other    "unknown primitive"   unsupported (10 among them)
//
// primitive_to_ps_body itself is declared with the other entity routes in
// ps_routes.h.
#ifndef KW_PARASOLID_PS_PRIMITIVE_BODY_H
#define KW_PARASOLID_PS_PRIMITIVE_BODY_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

// The kind name of a psol subtype, as the table above gives it.
const char* primitive_kind_name(int subtype);

// Sets *body to -1 and builds the primitive id of the block by its
// subtype's route. 0 with the body in *body, or a failure status; a route
// that reports success without a body fails here (-1).
int dispatch_primitive_body(gco_block* block, int32_t id, int* body);

// Gives every face of the body the RGB colour of the entity id (its COLOUR
// attribute of colour system 100) as SDL/TYSA_COLOUR; an entity without such
// a colour leaves the body as it is. The status of the colour read (0 or -1)
// when nothing is attached, else of the last kernel call.
int attach_primitive_face_colours(int body, gco_block* block, int32_t id);

// The facetted solid of the slot (a slot of the model: the massage works on
// its object in place) as kernel bodies, appended to *bodies: massaged when
// fsol_fix is on, converted into a B-rep block, and built as one solid body
// (healing off for the call) or, with split_brep or when that fails, as the
// open-solid route's sewn sheet bodies. 0 with at least one body appended,
// else a failure status.
int isolated_solid_to_ps_bodies(gco_data* slot, std::vector<int>* bodies);

#endif
