// Face checks of the tolerance analysis: corner angles, sliver and edge-edge
// widths, self-intersections, minimum width and split domains of one face,
// stored as the face attributes 5020 to 5040, and the curve hull trees the
// self-intersection and width searches walk.
#ifndef KW_REPAIR_FACE_TOLERANCE_CHECKS_H
#define KW_REPAIR_FACE_TOLERANCE_CHECKS_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

struct curve_hull_tree;

// Builds the hull tree of curve entity curve_id: 0 with *tree set, or -1
// (nothing left allocated).
int build_curve_hull_tree(gco_block* block, int32_t curve_id, curve_hull_tree** tree);

// Frees a tree of build_curve_hull_tree; null is allowed.
void free_curve_hull_tree(curve_hull_tree* tree);

// Runs the face checks on face_id with the tolerances a (corner angles and
// sliver faces), b (edge-edge widths) and c (self-intersection and minimum
// width); a tolerance not above 0 switches its checks off. trees holds the
// hull trees of the face's positive edge entries in entry order (tree_count
// of them), or is null when no trees could be built: then the
// self-intersection and minimum-width checks do not run. values is the
// caller's work array for the per-entry values, grown here when the face has
// more entries than it holds. The findings are added as face attributes (the
// caller deleted the old ones). 0, or -1 when a check failed.
int check_face_tolerances(gco_block* block, int32_t face_id, double a, double b, double c,
                          curve_hull_tree* const* trees, int32_t tree_count, std::vector<double>& values);

// Removes the width findings of face_id that a short edge explains (a sliver
// face keeps only its sliver width). 0.
int prune_face_width_attributes(gco_block* block, int32_t face_id, double a);

#endif
