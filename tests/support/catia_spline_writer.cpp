// Test-only writer of CATIA spline curves (see catia_spline_writer.h).
#include "support/catia_spline_writer.h"

// Nothing here checks the span against the segment list: first, last, t0 and t1 are written as
// given, so a test can ask for any span.
CatiaWriterEntity catia_spline_span(const std::vector<CatiaWriterSegment>& segments, int first, int last, double t0,
                                    double t1) {
    CatiaWriterEntity e;
    e.type_byte = 3;
    CatiaWriterSubRecord limits;
    limits.type = 3;
    limits.add_int16(first).add_int16(last).add_zeros(4).add_double(t0).add_double(t1);
    CatiaWriterSubRecord curve;
    curve.type = 2;
    curve.add_int16(static_cast<int>(segments.size())).add_zeros(6);
    for (const CatiaWriterSegment& s : segments) {
        const int n = static_cast<int>(s.x.size());
        // The length counts 8-byte cells. A cubic has n = 4, so it gets 1 + 12 = 13: one header
        // cell and 12 coefficients. n comes from x alone, so y and z must be as long as x.
        curve.add_int16(1 + 3 * n).add_int16(n).add_zeros(4);
        curve.add_doubles(s.x).add_doubles(s.y).add_doubles(s.z);
    }
    e.subrecords = {limits, curve};
    return e;
}

CatiaWriterSegment catia_cubic_bezier_segment(const std::array<double, 3>& p0, const std::array<double, 3>& p1,
                                              const std::array<double, 3>& p2, const std::array<double, 3>& p3) {
    CatiaWriterSegment s;
    std::vector<double>* out[3] = {&s.x, &s.y, &s.z};
    // Per coordinate, control values 0, 1, 2, 3 give coefficients 0, 3, 0, 0, which is 3t.
    for (int c = 0; c < 3; ++c) {
        *out[c] = {p0[c], 3.0 * (p1[c] - p0[c]), 3.0 * (p0[c] - 2.0 * p1[c] + p2[c]),
                   -p0[c] + 3.0 * p1[c] - 3.0 * p2[c] + p3[c]};
    }
    return s;
}
