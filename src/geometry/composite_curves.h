// Composite curves (GCO type 44): evaluation, end points and length by handing
// each parameter to the member curve that covers it. Members are reached
// through the curve dispatchers (curve_dispatch.h), which send composite
// curves here.
//
// Forms assumed (gco_comp_crv, gco/objects/curves.h): the native parameter
// runs over [0, ncurves], member i covering [i, i + 1]; with flag 1 a value t
// in [0, 1] stands for ncurves t. A member whose direction is -1 runs against
// the composite curve and is evaluated at 1 - u. Members are evaluated with
// their own relative parameter u in [0, 1]; their derivatives are passed on as
// the member computes them (with respect to its own native parameter, neither
// scaled nor negated).
//
// Member index of a value x: k = x truncated toward zero; beyond the last
// member the last member's end (u = 1). A value at or below -1 (no member),
// one that is not a number, a member id that names no curve and composite
// curves nested more than 32 deep (a cycle of composite curves) fail with -1.
#ifndef KW_GEOMETRY_COMPOSITE_CURVES_H
#define KW_GEOMETRY_COMPOSITE_CURVES_H

#include <cstdint>

struct gco_data;

// Points (3n doubles) of the composite curve in slot id. Returns 0; -1 when
// the slot holds no composite curve, ncurves is not positive or a member
// fails (the points of the parameters before it stay written).
int eval_comp_crv(gco_data* slots, int32_t id, int32_t n, const double* params, int32_t flag, double* out);

// Points and first derivatives (6n doubles), as eval_comp_crv.
int eval_comp_crv_derivs(gco_data* slots, int32_t id, int32_t n, const double* params, int32_t flag,
                         double* out);

// out = the first member's start (its end when it is reversed), then the last
// member's end (its start when reversed). Returns 0 or -1.
int comp_crv_end_points(gco_data* slots, int32_t id, double out[6]);

// *length = the sum of gco_curve_length over the members (directions play no
// part). Returns 0; -1 with *length unwritten when a member fails.
int comp_crv_length(gco_data* slots, int32_t id, double* length);

#endif
