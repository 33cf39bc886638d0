// CATIA spline contour curves as pcurves (see spline_contour_pcurves.h).
#include "catia4/csg/spline_contour_pcurves.h"

#include "catia4/elements/polynomial_curves.h"
#include "geometry/pcurve_tangent_join.h"

namespace {

// Turns the segments of a spline contour curve, held in a cell buffer, into pcurves.
// spline_to_pcurves finds the span in use, converts it in one pass, or in two when it runs past
// the curve's end, and then joins tangent neighbours. Segments are converted one at a time by
// spline_segment_to_pcurve. Results are appended to the caller's vector; on failure the new ones
// are freed and the earlier entries stay.
void free_appended(std::vector<gco_pcurve*>* pcurves, size_t from) {
    for (size_t k = from; k < pcurves->size(); ++k) free_pcurve(&(*pcurves)[k]);
    pcurves->resize(from);
}

}  // namespace

int spline_segment_to_pcurve(const XmatCell* xmat, int32_t cells, int64_t header_word, int64_t coefficient_cell,
                             double t0, double t1, gco_pcurve** pcurve) {
    *pcurve = nullptr;
    if (header_word < 0 || header_word / 4 >= cells) return -1;
    const int32_t k = xmat_short(xmat, header_word + 1);
    // The coefficients lie in three runs of k cells, x then y then z. With k = 4 from cell 20, x
    // is in 20 to 23, y in 24 to 27 and z in 28 to 31, so 32 cells are needed. The upper limit on
    // k protects the fixed arrays below.
    if (k < 2 || k > KW_MAX_COEFFICIENTS || coefficient_cell < 0 || coefficient_cell + 3 * k > cells) return -1;
    const int32_t p = k - 1;
    double x[KW_MAX_COEFFICIENTS], y[KW_MAX_COEFFICIENTS], z[KW_MAX_COEFFICIENTS];
    for (int32_t i = 0; i < k; ++i) {
        x[i] = xmat_double(xmat, coefficient_cell + i);
        y[i] = xmat_double(xmat, coefficient_cell + k + i);
        z[i] = xmat_double(xmat, coefficient_cell + 2 * k + i);
    }
    const int trim = (t0 > 0.0 || t1 < 1.0) ? 1 : 0;
    double poles[(KW_MAX_COEFFICIENTS + 1) * 3], knots[2 * KW_MAX_COEFFICIENTS], origin[3];
    double extents[2] = {t0, t1};
    int32_t npoles = 0;
    if (poly_segments_to_poles(1, p, x, y, z, &extents[0], &extents[1], 0, 0, &npoles, poles, origin, knots) != 0 ||
        npoles != k) {
        return -1;
    }
    *pcurve = make_joined_pcurve(p, npoles, poles, knots, origin, trim, extents);
    return *pcurve ? 0 : -1;
}

int spline_segments_to_pcurves(const XmatCell* xmat, int32_t cells, int clipped, int32_t first, int32_t last, double t0,
                               double t1, std::vector<gco_pcurve*>* pcurves, int32_t* made) {
    *made = 0;
    std::vector<int32_t> headers;
    int32_t largest = 0;
    if (!locate_segments(xmat, cells, 1, &headers, &largest)) return -1;
    const size_t from = pcurves->size();
    const int32_t S = static_cast<int32_t>(headers.size());
    for (int32_t i = 0; i < S; ++i) {
        // Both bounds are exclusive: first 1 and last 4 convert segments 2 and 3, segment 2
        // starting at t0 and segment 3 ending at t1.
        if (clipped && !(first < i && i < last)) continue;
        const double start = clipped && i == first + 1 ? t0 : 0.0;
        const double end = clipped && i + 1 == last ? t1 : 1.0;
        gco_pcurve* c = nullptr;
        const int64_t header = headers[static_cast<size_t>(i)];
        if (spline_segment_to_pcurve(xmat, cells, header * 4, header + 1, start, end, &c) != 0) {
            free_appended(pcurves, from);
            return -1;
        }
        pcurves->push_back(c);
    }
    *made = static_cast<int32_t>(pcurves->size() - from);
    return 0;
}

int spline_to_pcurves(const XmatCell* xmat, int32_t cells, int32_t* count, std::vector<gco_pcurve*>* pcurves) {
    *count = 0;
    std::vector<int32_t> headers;
    int32_t largest = 0;
    if (!locate_segments(xmat, cells, 1, &headers, &largest)) return -1;
    const int32_t S = static_cast<int32_t>(headers.size());
    int32_t first = 0, last = 0;
    double t0 = 0.0, t1 = 1.0;
    const int span = get_curve_span(xmat, cells, headers, 1, &first, &last, &t0, &t1);
    if (span < 0) {
        // An end segment before the start one leaves no segment in use: an
        // empty span, not a failure. Other segment numbers do not fit.
        const int32_t F = xmat_short(xmat, 0), L = xmat_short(xmat, 1);
        // With S = 5, F = 4 and L = 2 give success with a count of 0, while F = 4 and L = 7 give
        // -1.
        return (F >= 1 && F <= S && L < F) ? 0 : -1;
    }
    const int clipped = span == 1 ? 1 : 0;
    if (clipped && last < first) return 0;
    const size_t from = pcurves->size();
    int32_t made = 0;
    if (spline_segments_to_pcurves(xmat, cells, clipped, first, last, t0, t1, pcurves, &made) != 0) return -1;
    // With S = 5, first = 3 and last = 7, the pass above made segment 4 from t0 to its full end;
    // this one gets the bounds -1 and 2 and makes segments 0 and 1, the latter ending at t1.
    if (clipped && last > S) {
        // The span runs over the end of the curve and on from its start.
        if (spline_segments_to_pcurves(xmat, cells, 1, -1, last - S, 0.0, t1, pcurves, &made) != 0) {
            free_appended(pcurves, from);
            return -1;
        }
    }
    int32_t n = static_cast<int32_t>(pcurves->size() - from);
    // Only curves made by this call are offered for joining, so none merges with an entry the
    // caller already had. The count is taken after the join.
    join_tangent_pcurves(pcurves->data() + from, &n);
    pcurves->resize(from + static_cast<size_t>(n));
    *count = n;
    return 0;
}
