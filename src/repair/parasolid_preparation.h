// Preparation of a whole block for the solid kernel before exact bodies are
// made, in three stages: curves (swept-surface generators and edge curves
// into forms the kernel takes: straight pcurves become strings, other
// pcurves NURBS with positive weights), solids (fix_solid_ps,
// solid_kernel_preparation.h) and faces (ruled surfaces replaced, collapsed
// end patches of NURBS surfaces trimmed, surfaces of revolution and
// tabulated cylinders fitted to their faces). Dead slots (he_id negative)
// are skipped everywhere.
//
// Lengths are millimetres divided by the run's unit scale: curve
// straightness 1e-5 mm, the face stage 0.001 mm; range margins are 5e-5 of
// the face's parameter extent.
#ifndef KW_REPAIR_PARASOLID_PREPARATION_H
#define KW_REPAIR_PARASOLID_PREPARATION_H

#include <cstdint>

#include "gco/gco_block.h"

struct gco_pcurve;
struct gco_srevolution;

// Prepares the entities of slots 0 to count - 1 (new entities of the solid
// stage are appended and prepared by the face stage too). 0, or the failing
// stage's status after "ERROR : while processing curves (solids, faces) for
// Parasolid\n".
int prepare_block_for_parasolid(gco_block* block, int32_t count);

// The curve stage over the B-rep and open solids of slots 0 to *count - 1.
// Always 0.
int prepare_curves_for_parasolid(gco_block* block, int32_t* count);

// Splits every knot span of a rational pcurve with a negative weight at its
// middle, min(multiplicities of its two knots) times, so that its spans'
// weights come out positive. 0 (also when nothing needed doing); -1, curve
// unchanged, when its data is unusable, the knot analysis fails, the curve
// would grow past 32767 points or memory runs out.
int split_negative_weight_spans(gco_pcurve* curve);

// The face stage over slots 0 to count - 1. Always 0.
int prepare_faces_for_parasolid(gco_block* block, int32_t count);

// Moves the ends of the generator of face face_id's surface of revolution
// that lie within tolerance of the axis onto it; when neither does and the
// chord between the ends crosses the axis strictly inside, trims the
// generator to the face's u range. 0; -1 when the generator cannot be
// evaluated (logged) or the face is not on a surface of revolution.
int fit_srev_generator_to_axis(gco_block* block, int32_t face_id, double tolerance);

// Widens the surface's range to the face's (u, v) box where the face reaches
// beyond it, by 5e-5 of the face's extent, no further than one period in a
// closed direction. 1 when a range was widened, 0 when none needed it; -1
// when the face's surface is not of that type, its box is missing or a trim
// fails.
int widen_srev_to_face(gco_block* block, int32_t face_id);
int widen_tcyl_to_face(gco_block* block, int32_t face_id);

// The end moves of fit_srev_generator_to_axis on one surface of revolution.
// 0; -1 when the generator cannot be evaluated (logged).
int snap_srev_generator_ends(gco_srevolution* surface, double tolerance);

#endif
