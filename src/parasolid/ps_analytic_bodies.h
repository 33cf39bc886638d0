// Analytic primitive bodies: spheres, cylinders, cones and tori (psol
// subtypes 1, 3, 4 and 5) made directly as kernel solids from their prot
// record, one kernel call per body (CRSPSO, CRCYSO, CRCOSO, CRTOSO), with no
// GCO B-rep stage. A sphere or cylinder with an inner radius of at least
// kPsHollowRadius (model units) is hollowed by subtracting an inner body of
// its kind (SUBBYS).
//
// The prot record as these builders read it:
//   primitive  point1 (centre or base)  value1         value2          value3
//   sphere     centre                   inner radius   radius          -
//   cylinder   base (axis start)        inner radius   radius          -
//   cone       base (axis start)        radius at p1   radius at p2    -
//   torus      centre                   major radius   minor radius    -
// point2 is the axis end (a point on the axis for the torus; unused by the
// sphere). Every length given to the kernel is the model value divided by
// the kernel scale (ps_kernel.h); the hollow threshold compares model values.
//
// Each builder takes a copy of the primitive's slot (it shares the header and
// the record with the model) and the body tag out; it returns 0, or -1 after
// one error line. A failure while hollowing leaves the outer and inner bodies
// in the kernel (*body then holds the outer one, which the caller does not
// use since the status says the primitive failed).
#ifndef KW_PARASOLID_PS_ANALYTIC_BODIES_H
#define KW_PARASOLID_PS_ANALYTIC_BODIES_H

#include "gco/gco_block.h"

// Inner radius from which a sphere or cylinder is hollow (model units).
constexpr double kPsHollowRadius = 0.000001;
// Squared kernel length below which an axis counts as zero.
constexpr double kPsZeroAxisSquared = 0.000000001;

int sphere_to_ps_body(gco_data slot, int* body);
int cylinder_to_ps_body(gco_data slot, int* body);
int cone_to_ps_body(gco_data slot, int* body);
int torus_to_ps_body(gco_data slot, int* body);

// The axis of a primitive in kernel lengths: start the scaled start point,
// direction the unit axis, length the distance between the scaled points.
struct ps_primitive_axis {
    double start[3];       // scaled axis start point
    double direction[3];   // unit axis direction; 0 when the axis is degenerate
    double length;         // scaled axis length (the height); 0 when degenerate
};

// The axis from start to end (model points). 0, or -1 when its squared
// scaled length is below kPsZeroAxisSquared or not a number (the axis is then
// left with direction and length 0).
int ps_primitive_axis_of(const double start[3], const double end[3], ps_primitive_axis* axis);

// The inner cylinder of a hollow cylinder from start to end (model points):
// its base 5% of the axis before the start, (1.05 start - 0.05 end) scaled,
// and its height 1.1 times the outer one, so that it passes through both end
// faces of the outer body.
void hollow_cylinder_inner_base(const double start[3], const double end[3], const ps_primitive_axis& outer,
                                double base[3], double* height);

#endif
