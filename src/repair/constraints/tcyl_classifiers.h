// Classifiers for two surfaces that meet along a tangent edge, where one is
// a tabulated cylinder (tcyl): against a surface of revolution, another tcyl
// or a plane. They read the objects and write only their result arguments.
// Traces go to the debug level while the solid fix's debug switch is on.
#ifndef KW_REPAIR_CONSTRAINTS_TCYL_CLASSIFIERS_H
#define KW_REPAIR_CONSTRAINTS_TCYL_CLASSIFIERS_H

#include <cstdint>

#include "gco/gco_block.h"
#include "gco/objects/surfaces.h"

// Unit direction d of the tcyl's directrix P0-P1 with s0 = d . P0 and
// s1 = d . P1. 0, or -1 when the directrix is no two-point string of one
// section or is shorter than 1e-8.
int get_line_direction(const gco_tcylinder* t, double d[3], double* s0, double* s1);

// 0 none; 1 the same circular cylinder; 2 T a circular cylinder about S's
// axis touching S along a circle; 3 S a circular cylinder touched along a
// ruling of T; 4 the planar T tangent to a cylindrical S along a copy of its
// generator; 5 T touches S along a circle where S's normal is parallel to
// its axis (or S a sphere of T's radius on T's axis); 6 the planar T tangent
// to a cylindrical S along another line; 7 T a circular cylinder across S's
// axis and S a torus whose tube centres lie at T's axis distance. pT and pS
// are the parameters on T and on S.
int match_tcyl_srev(gco_tcylinder* t, gco_srevolution* s, double tol, double* pT, double* pS);
int match_tcyl_srev_line(gco_tcylinder* t, gco_srevolution* s, double tol, double* pT, double* pS);
int match_tcyl_arc_srev(gco_tcylinder* t, gco_srevolution* s, double tol, double* pT, double* pS);
int match_tcyl_line_srev_arc(gco_tcylinder* t, gco_srevolution* s, double tol, double* pS);
int match_tcyl_line_srev_line(gco_tcylinder* t, gco_srevolution* s, double tol, double* pT, double* pS);

// 0, 1 identical, 2 same generator and direction with other bounds, 3
// parallel directrices with partly matching generators (or opposite
// directrices with the same generator), 4 parallel directrices with
// unrelated generators.
int match_tcyl_tcyl(const gco_tcylinder* a, const gco_tcylinder* b, double tol);

// For tcyls match_tcyl_tcyl calls unrelated: 0, 4, 5, 6 or 7 with the
// parameters on A and B.
int match_tcyl_tcyl_crossed(gco_tcylinder* a, gco_tcylinder* b, double tol, double* pA, double* pB);

// 5 when A's ruling at uA and B's ruling at uB lie on one line, else 0.
int match_tcyl_tcyl_ruling(const gco_tcylinder* a, const gco_tcylinder* b, double tol, double uA, double uB);

// 1 with the u of T's ruling in the plane through the two vertices, 0 none,
// -1 degenerate input.
int match_tcyl_plane(gco_tcylinder* t, const gco_plane* plane, double tol, const gco_block* block, int32_t v1,
                     int32_t v2, double* u);

#endif
