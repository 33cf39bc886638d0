// Generator-curve pieces shared by the point inversions onto surfaces of
// revolution and tabulated cylinders: the middle of a generator's range, the
// knot span of a pcurve generator, and the span limit of a step along it.
//
// Forms assumed (gco_generator, gco/objects/generator.h; pcurves as in
// geometry/pcurve_eval.h): a pcurve generator of degree d with n control
// points keeps N = n + d - 1 stored knots K. Its span at u is the stored index
// s of the knot starting it: s = j - 1 for the first j in d .. N - 1 with
// K[j] > u - eps (eps = 1e-7 of the knot range). A step from the span s
// stops about 1 % beyond K[s + d] or before K[s + 1 - d]:
//
//     K[s - d]  K[s + 1 - d]   ...  K[s]  u  K[s + 1]  ...  K[s + d]  K[s + d + 1]
//                    ^ lower limit                           ^ upper limit
#ifndef KW_GEOMETRY_SWEPT_GENERATORS_H
#define KW_GEOMETRY_SWEPT_GENERATORS_H

#include <cstdint>

struct gco_generator;
struct gco_pcurve;

// Middle of the generator's parameter range: (start + end) / 2 of a conic's
// angles, of a pcurve's extents, and 0.5 for a string or anything else.
double generator_range_middle(const gco_generator* generator);

// Knot span of u on the pcurve (see the forms above); `none` when no knot
// lies above u - eps. -1 for a pcurve without knots or with too few points.
int32_t pcurve_generator_span(const gco_pcurve* curve, double u, int32_t none);

// The value x moved by a step from span s, limited as in the forms above:
// when s < n - 2 and x > 0.99 K[s + d] + 0.01 K[s + d + 1] it becomes that
// value, otherwise when s >= d and x < 0.99 K[s + 1 - d] + 0.01 K[s - d] it
// becomes that one. A span outside the knots leaves x as it is.
double limit_to_generator_span(const gco_pcurve* curve, int32_t span, double x);

#endif
