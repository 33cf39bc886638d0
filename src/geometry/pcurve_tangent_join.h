// Joining of pcurves that follow one another tangent-continuously: a chain of
// pcurves of one degree whose end legs point the same way becomes one
// B-spline pcurve. The junction knot keeps multiplicity degree - 1 and the
// knots of each further pcurve are scaled so that the first derivative runs
// on continuously; the junction control point, which that continuity fixes,
// is dropped.
#ifndef KW_GEOMETRY_PCURVE_TANGENT_JOIN_H
#define KW_GEOMETRY_PCURVE_TANGENT_JOIN_H

#include <cstdint>

#include "gco/objects/pcurve.h"

// Joins every maximal run of neighbouring pcurves j, j + 1 that meet
// tangent-continuously into one NURBS pcurve (code 702) in the run's place;
// the run's pcurves are freed and *count lowered (entries past the new count
// are set to null). Neighbours join when they have one degree, their junction
// points coincide, the first one's last leg a is not zero, the second one's
// first leg b is longer than the tolerance (0.001 mm in model units) and
// |(|b| a - |a| b)| / (|a| + |b|) is below it. The first pcurve's start
// extent and the last one's end extent are kept when they carry a trim
// flag. Nothing changes for fewer than two pcurves or when no pair joins; a
// run whose joined pcurve cannot be made is left as it was. Result 0.
int join_tangent_pcurves(gco_pcurve** pcurves, int32_t* count);

#endif
