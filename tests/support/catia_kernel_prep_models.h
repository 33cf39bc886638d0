// Test helper: a CATIA V4 volume whose geometry the block preparation for the
// kernel rewrites: a cube whose top lies on a flat polynomial surface of two
// by two patches and one of whose top edges has a rational geometric curve
// with a negative weight.
#ifndef KW_TESTS_SUPPORT_CATIA_KERNEL_PREP_MODELS_H
#define KW_TESTS_SUPPORT_CATIA_KERNEL_PREP_MODELS_H

#include <array>

#include "support/catia_model_writer.h"

// The weights of the negative-weight edge curve: a rational cubic Bezier
// span whose third weight is negative and whose denominator stays positive.
constexpr std::array<double, 4> kNegativeWeightCurveWeights = {1.0, 0.5, -0.05, 1.0};

// The flat top's surface: 2 x 2 bicubic patches, or one bilinear patch (a
// psurface of a 2 x 2 control net once read).
enum class CatiaFlatTop { bicubic_patches, bilinear };

// The cube [x0, x0 + 2] x [0, 2] x [0, 2] as a volume of six faces: five
// plane sides as catia_box_sides(2, {x0, 0, 0}) lays them out, and the top on
// a flat surface z = 2: of 2 x 2 bicubic patches, patch (i, j) (1-based)
// x = x0 + i - 1 + u, y = j - 1 + v, or of one bilinear patch x = x0 + 2u,
// y = 2v. The top's loop runs A (x0, 0, 2), B (x0 + 2, 0, 2), E (x0 + 2, 2,
// 2), C (x0, 2, 2), each edge of one segment on each patch it crosses, and
// shares a support ring with the side's edge along it. With negative_weight_curve the edge A B has a
// geometric curve of its own in that ring: a NURBS cubic of one span with
// kNegativeWeightCurveWeights whose points lie on the line A B (x offsets 0,
// 0.2, 2.5, 2 from A), which runs from A to B monotonically. Returns the
// volume's index; top_face receives the top face's index and edge_curve the
// NURBS curve's (-1 without it).
int catia_add_flat_top_cube(CatiaWriterModel& model, double x0, bool negative_weight_curve, int* top_face = nullptr,
                            int* edge_curve = nullptr, CatiaFlatTop top = CatiaFlatTop::bicubic_patches);

#endif
