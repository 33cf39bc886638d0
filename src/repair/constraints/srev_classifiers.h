// Classifiers for two surfaces that meet along a tangent edge, where one is
// a surface of revolution (srev): against another srev or against a plane,
// and the curve comparisons they are built from. They read the objects and
// write only their result arguments. tol is an absolute length (and the
// bound on direction cosines).
#ifndef KW_REPAIR_CONSTRAINTS_SREV_CLASSIFIERS_H
#define KW_REPAIR_CONSTRAINTS_SREV_CLASSIFIERS_H

#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"

// 0 unrelated, 1 identical, 2 same surface with another angle range, 3
// coaxial, 4 parallel axes, 14 the same surface about one axis line; 5, 6, 7
// from match_srev_srev_crossed (which alone writes pA and pB).
int match_srev_srev(gco_srevolution* a, gco_srevolution* b, double tol, double* pA, double* pB);

// 0 different, 1 identical, 2 collinear lines, 3 parallel lines.
int compare_strings(const gco_string* s, const gco_string* t, double tol);

// 0 different, 1 same conic and range, 2 same conic with another range or
// orientation, 3 the same shape moved along its normal, 4 moved with another
// range or orientation.
int compare_conics(const gco_conic* c, const gco_conic* d, double tol);

// 0 when both sweep the same surface about one axis line, else -1.
int same_srev_surface(const gco_srevolution* a, const gco_srevolution* b, double tol);

// 0 when the two pcurve generators sweep the same surface about the axis.
int pcurve_generators_match(const gco_pcurve* p, const gco_pcurve* q, const gco_string* axis, double tol);

// Foot of point on the axis line (first two points of the axis string),
// its axial position as a length from the axis start and the distance. 0, or
// -1 for an axis that is no line.
int project_point_on_axis(const double point[3], const gco_string* axis, double foot[3], double* param,
                          double* distance);

// 0 with the radius when the generator is a straight line parallel to the
// axis (the srev is a circular cylinder); -1 otherwise.
int srev_cylinder_radius(const gco_srevolution* s, double tol, double* radius);

// Srevs whose axes compare_strings finds unrelated, one with an arc
// generator and the other with a line: 0, 5, 6 or 7 with the parameters on
// A and on B.
int match_srev_srev_crossed(gco_srevolution* a, gco_srevolution* b, double tol, double* pA, double* pB);

// 1 the plane touches the srev along a meridian (parameter: its angle), 2
// along a circle (parameter: the generator parameter), 0 neither.
int match_srev_plane(gco_srevolution* s, const gco_plane* plane, double tol, double* parameter);

// Centre (orient applied to vertex) and frame columns X, Y, N of a conic.
void conic_frame(const gco_conic* c, double centre[3], double x[3], double y[3], double n[3]);

#endif
