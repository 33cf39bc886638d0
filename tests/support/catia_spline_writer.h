// Test-only writer of CATIA spline curves (type byte 3) that use only a span
// of their polynomial segments, written from the curve layout:
//   sub-record 3: 16-bit start segment number F and end segment number L
//                 (1-based; L may exceed the segment count on a closed
//                 curve, running on from the first segment), 4 bytes unused,
//                 the start parameter t0 in F and the end parameter t1 in L
//   sub-record 2: 16-bit segment count, 6 bytes unused, then per segment a
//                 header cell (16-bit length in cells with the header, 16-bit
//                 coefficient count n, 4 bytes unused) and n x, n y and n z
//                 coefficients, constant term first.
#ifndef KW_TESTS_SUPPORT_CATIA_SPLINE_WRITER_H
#define KW_TESTS_SUPPORT_CATIA_SPLINE_WRITER_H

#include <array>
#include <vector>

#include "support/catia_model_writer.h"

// A spline curve running from t0 in segment `first` to t1 in segment `last`.
CatiaWriterEntity catia_spline_span(const std::vector<CatiaWriterSegment>& segments, int first, int last, double t0,
                                    double t1);

// The power-form segment of the cubic Bezier arc of control points p0 to p3.
CatiaWriterSegment catia_cubic_bezier_segment(const std::array<double, 3>& p0, const std::array<double, 3>& p1,
                                              const std::array<double, 3>& p2, const std::array<double, 3>& p3);

#endif
