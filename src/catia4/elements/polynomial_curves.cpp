// Polynomial curves (see polynomial_curves.h).
//
// Sections: segment layout and limits; Bezier conversion; plain segment
// joining; B-spline description; the curve converter.
#include "catia4/elements/polynomial_curves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/elements/nurbs_elements.h"
#include "catia4/elements/segment_merge.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/model_damage.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/pcurve.h"
#include "math/bspline_basis.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_trim.h"

// ---- Segment layout and limits ----

double* scratch_array(int k, size_t n) {
    // The buffers are static and shared by all callers, so a pointer holds only until the next
    // call with the same k asks for a larger size. Kept elements still carry the values of the
    // previous use; callers must fill what they read. Here slots 0-2 hold coefficients, 3 poles, 4
    // knots, 5 the stored knots and 6 the four-component points.
    static std::vector<double> arrays[16];
    std::vector<double>& a = arrays[k];
    a.resize(n);
    return a.data();
}

// Walks the chain by the length in each segment header and records the cell index where each
// header starts. max_count becomes the largest coefficient count, from which the curve converter
// takes its common degree (count - 1). On false, headers may hold the segments found so far.
bool locate_segments(const XmatCell* xmat, int32_t cells, int header_cells, std::vector<int32_t>* headers,
                     int32_t* max_count, int coordinates) {
    headers->clear();
    *max_count = 0;
    // The fixed part takes four cells: first and last segment number in cell 0, the two limit
    // parameters in cells 1 and 2, the segment count at the start of cell 3 (short 12, four shorts
    // to a cell).
    if (cells < 4) return false;
    const int32_t count = xmat_short(xmat, 12);
    // Each segment takes at least its header and one cell per coordinate.
    if (count < 1 || count > cells) return false;
    // Zero lets the header size decide: one header cell means three coordinates, otherwise two.
    if (coordinates == 0) coordinates = header_cells == 1 ? 3 : 2;
    int64_t at = 4;
    for (int32_t s = 0; s < count; ++s) {
        if (at + header_cells > cells) return false;
        const int32_t length = xmat_short(xmat, at * 4);
        const int32_t n = xmat_short(xmat, at * 4 + 1);
        // The coefficients must lie within the cells before anything reads them: with one header
        // cell, three coordinates and n = 4, a segment needs 1 + 3 * 4 = 13 cells from at. The
        // 64-bit sum cannot overflow, and a length below the header size is refused because it
        // moves the walk on.
        if (n < 1 || n > KW_MAX_COEFFICIENTS || length < header_cells ||
            at + header_cells + static_cast<int64_t>(coordinates) * n > cells) {
            return false;
        }
        headers->push_back(static_cast<int32_t>(at));
        if (n > *max_count) *max_count = n;
        at += length;
    }
    return true;
}

namespace {

// |1 - t| or |t| times the size of the segment's non-constant coefficients of
// its first two coordinates: an estimate of the length of a piece.
double piece_size(const XmatCell* xmat, int32_t header, int header_cells, double fraction) {
    const int32_t n = xmat_short(xmat, static_cast<int64_t>(header) * 4 + 1);
    const int64_t base = header + header_cells;
    double sum1 = 0.0, sum2 = 0.0;
    // In the power basis the coefficients from index 1 on add up to P(1) - P(0), so the two sums
    // are the end-to-end differences in the first two coordinates; a third coordinate is not
    // looked at.
    for (int32_t i = 1; i < n; ++i) {
        sum1 += xmat_double(xmat, base + i);
        sum2 += xmat_double(xmat, base + n + i);
    }
    return fraction * (std::fabs(sum1) + std::fabs(sum2));
}

}  // namespace

// Returns 0 for the whole chain, 1 for a limited one and -1 for bad segment numbers. b and e are
// exclusive zero-based bounds, so the used segments are b + 1 to e - 1: numbers 2 to 4 in the data
// give b = 0 and e = 4, that is indices 1, 2 and 3. t0 and t1 are local to the first and last used
// segment.
int get_curve_span(const XmatCell* xmat, int32_t cells, const std::vector<int32_t>& headers, int header_cells,
                   int32_t* b, int32_t* e, double* t0, double* t1) {
    const int32_t S = static_cast<int32_t>(headers.size());
    *t0 = xmat_double(xmat, 1);
    *t1 = xmat_double(xmat, 2);
    const int32_t F = xmat_short(xmat, 0);
    const int32_t L = xmat_short(xmat, 1);
    if (get_cat_debug_level() == 8) {
        int16_t raw[2];
        std::memcpy(raw, xmat[0].bytes, 4);
        log_debug("%d %d %g %g\n", raw[0], raw[1], *t0, *t1);
    }
    if (F == 1 && L == S && *t0 == 0.0 && *t1 == 1.0) {
        *b = -1;
        *e = S;
        return 0;
    }
    // A closed chain may run once past its last segment, never further.
    if (F < 1 || F > S || L < F || L > 2 * S) return -1;
    *b = F - 2;
    *e = L;
    // A start at the very end of its segment leaves a sliver, so the curve starts at parameter 0
    // of the next segment instead. The test e - b > 2 means at least two segments are in use, so
    // one remains after the drop. With e = 3 and t0 = 0.9999, b goes from -1 to 0 if the piece is
    // short enough.
    if (std::fabs(1.0 - *t0) < 0.001 && *e - *b > 2 &&
        piece_size(xmat, headers[static_cast<size_t>(F - 1)], header_cells, std::fabs(1.0 - *t0)) < 0.001) {
        *t0 = 0.0;
        *b += 1;
    }
    // The mirror case at the end: a last segment used only near its start is dropped and the curve
    // ends at parameter 1 of the one before. b may have moved above, so the count is tested
    // afresh.
    if (std::fabs(*t1) < 0.001 && *e - *b > 2) {
        // Segment e may lie past the stored chain (a closed curve): its
        // header would start beyond the cells, and the end is taken as the
        // end of the last stored segment before it.
        if (*e > S) {
            *e = S;
            *t1 = 1.0;
            return 1;
        }
        // Here e is at most S, so the index stays within the stored headers.
        if (piece_size(xmat, headers[static_cast<size_t>(*e - 1)], header_cells, std::fabs(*t1)) < 0.001) {
            *t1 = 1.0;
            *e -= 1;
        }
    }
    (void)cells;
    return 1;
}

// ---- Bezier conversion ----

double bezier_weight(int32_t j, int32_t k, int32_t p) {
    // C(j, 0) / C(p, 0) is 1; the library's binomial gives 0 for C(0, 0).
    return k == 0 ? 1.0 : binomial_coefficient(j, k) / binomial_coefficient(p, k);
}

// Row j of the square table, p + 1 entries wide, holds C(j, k) / C(p, k) for k up to j and zeros
// after. For p = 3 the row j = 2 is 1, 2/3, 1/3, 0. The pointer stays valid because a filled table
// is not resized.
const double* bezier_weights(int32_t p) {
    // One table per degree, made on first use and kept.
    static std::vector<double> tables[KW_MAX_COEFFICIENTS];
    // Callers take no notice of a null result, so p must stay below KW_MAX_COEFFICIENTS;
    // locate_segments ensures this by limiting the coefficient count.
    if (p < 0 || p >= KW_MAX_COEFFICIENTS) return nullptr;
    std::vector<double>& t = tables[p];
    if (t.empty()) {
        t.assign(static_cast<size_t>((p + 1) * (p + 1)), 0.0);
        for (int32_t j = 0; j <= p; ++j) {
            for (int32_t k = 0; k <= j; ++k) t[static_cast<size_t>(j * (p + 1) + k)] = bezier_weight(j, k, p);
        }
    }
    return t.data();
}

// Pole j is the weighted sum of the coefficients 0 to j, written as x, y, z triples. For x = 1 +
// 4t + 2t² and origin 0 the poles are 1, 1 + 4/2 = 3 and 1 + 4 + 2 = 7, so the first and last are
// the end points of the segment.
void power_to_bezier_poles(const double* x, const double* y, const double* z, int32_t p, const double origin[3],
                           double* out) {
    const double* weights = bezier_weights(p);
    const double* coefficients[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        for (int32_t j = 0; j <= p; ++j) {
            const double* w = weights + j * (p + 1);
            // Moving a curve changes just its constant term, so the origin is taken off there and
            // not from the higher coefficients.
            double sum = w[0] * (coefficients[c][0] - origin[c]);
            for (int32_t k = 1; k <= j; ++k) sum += w[k] * coefficients[c][k];
            out[j * 3 + c] = sum;
        }
    }
}

// ---- Plain segment joining ----

namespace {

double distance3(const double* a, const double* b) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Makes one clamped spline of degree p whose neighbouring segments share their joint pole, every
// knot having multiplicity p. Two cubic segments that are both kept give 7 poles and 9 knots: 0 0
// 0 a a a b b b. poles needs room for p * H + 1 triples and knots for p * (H + 1) values. t0 and
// t1 come in local to segments first and last and go out as curve parameters.
int poly_segments_to_poles(int32_t H, int32_t p, const double* x, const double* y, const double* z, double* t0,
                           double* t1, int32_t first, int32_t last, int32_t* npoles, double* poles, double origin[3],
                           double* knots) {
    const int32_t m = p + 1;
    // The poles are stored relative to the start of the first segment, which therefore has its
    // first pole at zero.
    origin[0] = x[0];
    origin[1] = y[0];
    origin[2] = z[0];
    for (int32_t k = 0; k < p; ++k) knots[k] = 0.0;
    int32_t Q = 0;
    int32_t K = p;
    double length = 1.0;      // parametric length of the previous segment
    double previous_leg = 0.0;
    const double unit = run_options.units > 0.0 ? run_options.units : 1.0;
    for (int32_t s = 0; s < H; ++s) {
        // Q is the index of the last pole kept so far, so a segment writes its first pole over the
        // end pole of its predecessor. After a dropped segment Q has not moved and the next one
        // overwrites it.
        double* B = poles + static_cast<int64_t>(Q) * 3;
        power_to_bezier_poles(x + s * m, y + s * m, z + s * m, p, origin, B);
        bool keep = true;
        const double last_leg = distance3(B + p * 3, B + (p - 1) * 3);
        if (s == 0) {
            const double chord = distance3(B + p * 3, B);
            length = chord;
            // A first segment that closes on itself has no usable chord; p times its last leg, the
            // size of its end derivative, stands in, and 1 if that leg vanishes too.
            if (chord * chord < 1e-6) length = last_leg * last_leg > 1e-6 ? p * last_leg : 1.0;
        } else {
            const double first_leg = distance3(B + 3, B);
            // The speed at a segment's end is p * leg / length, so this choice makes it equal on
            // both sides of the joint. With a previous leg of 2 over length 6 and a first leg of
            // 1, the length becomes 3, and both speeds are p / 3.
            length = previous_leg > 1e-6 ? first_leg / previous_leg * length : 1.0;
            // A first leg tiny beside the previous one hints at a degenerate segment, but it may
            // still grow later on, so the whole control polygon is measured before dropping it.
            if (first_leg < 1e-4 * previous_leg) {
                double legs = 0.0;
                for (int32_t j = 1; j <= p; ++j) legs += distance3(B + j * 3, B + (j - 1) * 3);
                if (legs < 0.01 / unit) {
                    keep = false;
                    // Kept after all when a control point leaves the incoming tangent line.
                    const double* before = B - 3;
                    // The pole before B exists because the first segment is always kept, so Q is
                    // at least p here.
                    for (int32_t j = 1; j <= p && !keep; ++j) {
                        double foot[3], t = 0.0, d = 0.0;
                        point_line_projection(before, B, B + j * 3, 3, foot, &t, &d);
                        if (d > 0.001 * unit) keep = true;
                    }
                }
            }
        }
        previous_leg = last_leg;
        // knots[K - 1] is the parameter at the start of this segment, so this must come before K
        // advances. A segment starting at 5 with length 2 turns a local 0.25 into 5.5.
        if (s == first) *t0 = knots[K - 1] + *t0 * length;
        if (s == last) *t1 = knots[K - 1] + *t1 * length;
        // The p knots before K are equal, so this appends p copies of the segment's end parameter.
        // For a dropped segment K stays, and the next one overwrites them.
        for (int32_t j = 0; j < p; ++j) knots[K + j] = knots[K + j - p] + length;
        if (keep) {
            K += p;
            Q += p;
        }
    }
    *npoles = Q + 1;
    return 0;
}

// Fills H slots of m coefficients each and sizes the pole and knot arrays for the case that no
// segment is dropped. The results point into the shared scratch arrays and do not belong to the
// caller.
bool segment_arrays(const XmatCell* xmat, const std::vector<int32_t>& headers, int coordinates, int32_t H,
                    int32_t m, SegmentArrays* a) {
    const int32_t S = static_cast<int32_t>(headers.size());
    const int32_t p = m - 1;
    try {
        const size_t size = static_cast<size_t>(H) * static_cast<size_t>(m);
        a->x = scratch_array(0, size);
        a->y = scratch_array(1, size);
        a->z = scratch_array(2, size);
        a->poles = scratch_array(3, (static_cast<size_t>(p) * static_cast<size_t>(H) + 1) * 3);
        a->knots = scratch_array(4, static_cast<size_t>(p) * static_cast<size_t>(H + 1));
    } catch (const std::bad_alloc&) {
        log_error("Error: Malloc failed for curve\n");
        return false;
    }
    copy_segment_coefficients(xmat, headers, m, coordinates, a->x, a->y, a->z);
    // Slots past the stored chain repeat it from the start: with S = 3 and H = 5, slots 3 and 4
    // copy slots 0 and 1.
    for (int32_t j = S; j < H; ++j) {
        for (int32_t k = 0; k < m; ++k) {
            a->x[j * m + k] = a->x[(j - S) * m + k];
            a->y[j * m + k] = a->y[(j - S) * m + k];
            a->z[j * m + k] = a->z[(j - S) * m + k];
        }
    }
    return true;
}

void join_segments(int32_t H, int32_t p, const double* x, const double* y, const double* z, double* t0, double* t1,
                   int32_t first, int32_t last, bool continuity, int32_t* npoles, double* poles, double origin[3],
                   double* knots) {
    if (continuity) {
        // The merge works on copies of the limits, so that when it fails the plain conversion
        // still starts from the local t0 and t1.
        double start = *t0, end = *t1;
        const double tol = continuity_tolerance(run_options.cont_tol, run_options.units);
        if (poly_segments_to_bspline(H, p, x, y, z, &start, &end, first, last, tol, npoles, poles, origin, knots) ==
            0) {
            *t0 = start;
            *t1 = end;
            return;
        }
    }
    poly_segments_to_poles(H, p, x, y, z, t0, t1, first, last, npoles, poles, origin, knots);
}

gco_pcurve* make_joined_pcurve(int32_t p, int32_t npoles, const double* poles, const double* knots,
                               const double origin[3], int trim_flag, const double extents[2]) {
    // Each pole gets a fourth component, the weight 1, as the curve is polynomial.
    double* points = scratch_array(6, static_cast<size_t>(npoles) * 4);
    for (int32_t i = 0; i < npoles; ++i) {
        for (int c = 0; c < 3; ++c) points[i * 4 + c] = poles[i * 3 + c];
        points[i * 4 + 3] = 1.0;
    }
    // Damaged coefficients can yield infinities or NaN; they end here as a null result before a
    // curve is created. The knot count is npoles + p - 1, one less at each end than the textbook
    // npoles + p + 1.
    if (!all_finite(points, static_cast<size_t>(npoles) * 4) || !all_finite(origin, 3) || !all_finite(extents, 2) ||
        !all_finite(knots, static_cast<size_t>(npoles + p - 1))) {
        return nullptr;
    }
    return create_pcurve(702, p, npoles, points, knots, origin, trim_flag, extents, 0, 0, 0, 0, 0);
}

// ---- B-spline description ----

void read_bspline_block(int32_t jent, std::vector<unsigned char>* block, int32_t* status) {
    // On failure the block stays empty and status is nonzero; a read that fails without a status
    // of its own is given 1992.
    block->clear();
    std::vector<unsigned char> data;
    *status = 0;
    if (!get_entity_dra(entity_data_offset(jent), 75, 1, data, status)) {
        if (*status == 0) *status = 1992;
        return;
    }
    if (data.size() < 16) {
        *status = 1992;
        return;
    }
    int64_t len = load_be16(data.data());
    // A length that exceeds the data is taken as a sign of swapped bytes, and the shorts in the
    // first 16 bytes are turned round. A length of 12 stored as 0C 00 reads as 3072, needing 24576
    // bytes; after the swap it reads as 12.
    if (static_cast<int64_t>(data.size()) < 8 * len) {
        for (size_t i = 0; i < 16; i += 2) std::swap(data[i], data[i + 1]);
        len = load_be16(data.data());
    }
    // Five cells are the fixed part that decode_bspline_description reads, so a shorter block
    // cannot hold a description.
    if (len < 5 || static_cast<int64_t>(data.size()) < 8 * len) {
        *status = 1992;
        return;
    }
    block->assign(data.begin(), data.begin() + 8 * len);
}

void copy_segment_coefficients(const XmatCell* xmat, const std::vector<int32_t>& headers, int32_t m,
                               int coordinates, double* x, double* y, double* z) {
    // The coefficients follow a single header cell, all of x, then y, then z: for n = 4 at offsets
    // 1-4, 5-8 and 9-12. Segments of lower degree are padded with zero high coefficients, which
    // leaves their shape unchanged and gives all of them m. Two-coordinate data get z = 0.
    for (size_t s = 0; s < headers.size(); ++s) {
        const int32_t n = xmat_short(xmat, static_cast<int64_t>(headers[s]) * 4 + 1);
        const int64_t base = headers[s] + 1;
        for (int32_t k = 0; k < m; ++k) {
            const size_t at = s * static_cast<size_t>(m) + static_cast<size_t>(k);
            x[at] = k < n ? xmat_double(xmat, base + k) : 0.0;
            y[at] = k < n ? xmat_double(xmat, base + n + k) : 0.0;
            z[at] = k < n && coordinates == 3 ? xmat_double(xmat, base + 2 * n + k) : 0.0;
        }
    }
}

void copy_curve_coefficients(const XmatCell* xmat, const std::vector<int32_t>& headers, int32_t m, double* x,
                             double* y, double* z) {
    copy_segment_coefficients(xmat, headers, m, 3, x, y, z);
}

// ---- The curve converter ----

bool decode_bspline_description(const std::vector<unsigned char>& block, int64_t cell, BsplineDescription* d) {
    // cell is where the description starts within the block. Five cells are fixed, and a knot
    // vector of npt + ndeg + 1 doubles follows unless itype is 1: 7 points of degree 3 take 11
    // knots, so 16 cells in all.
    const int64_t cells = static_cast<int64_t>(block.size() / 8);
    if (cell + 5 > cells) return false;
    const unsigned char* p = block.data() + cell * 8;
    d->len = static_cast<int16_t>(load_be16(p));
    d->npt = static_cast<int16_t>(load_be16(p + 2));
    d->ndeg = static_cast<int16_t>(load_be16(p + 4));
    d->irat = static_cast<int16_t>(load_be16(p + 10));
    d->itype = static_cast<int16_t>(load_be16(p + 16));
    d->vdeb = read_buffer_double(p + 24);
    d->vfin = read_buffer_double(p + 32);
    if (d->npt < 1 || d->ndeg < 1) return false;
    d->knots.clear();
    if (d->itype != 1) {
        const int64_t count = static_cast<int64_t>(d->npt) + d->ndeg + 1;
        if (cell + 5 + count > cells) return false;
        for (int64_t i = 0; i < count; ++i) d->knots.push_back(read_buffer_double(p + 40 + 8 * i));
    }
    return true;
}


namespace {

}  // namespace

bool read_bspline_descriptions(int32_t jent, BsplineDescription* parts, int count) {
    if (jent <= 0) return false;
    int32_t length = 0, status = 0;
    // The count is asked first, so an entity without such a block gives false without a read being
    // tried.
    get_sub75_count(0, jent, &length, &status);
    if (status != 0 || length <= 0) return false;
    std::vector<unsigned char> block;
    read_bspline_block(jent, &block, &status);
    if (status != 0) return false;
    int64_t cell = 0;
    for (int k = 0; k < count; ++k) {
        if (!decode_bspline_description(block, cell, &parts[k])) return false;
        // Descriptions lie back to back, so the next one starts after the five fixed cells and the
        // knots just read; a uniform one takes five.
        cell += 5 + static_cast<int64_t>(parts[k].knots.size());
    }
    return true;
}

namespace {

void debug_description(const BsplineDescription& d) {
    log_debug("Debug: Length of B-Spline block LEN   %d\n", d.len);
    log_debug("Debug: Number of control points npt   %d\n", d.npt);
    log_debug("Debug: Degree of the curve      ndeg  %d\n", d.ndeg);
    log_debug("Debug: Rationality index        irat  %d %s form\n", d.irat, d.irat == 3 ? "Debug:Polynomial" : "Rational");
    log_debug("Debug: Type of knot sequence    itype %d %s sequence\n", d.itype,
              d.itype == 1 ? "Debug:Uniform" : "Non-uniform");
    log_debug("Debug: Starting Parameter       vdeb  %lf\n", d.vdeb);
    log_debug("Debug: Ending Parameter         vfin  %lf\n", d.vfin);
    if (d.itype == 1) {
        log_debug("Debug: Knot vector not stored\n");
    } else {
        log_debug("Debug: Knot vector\n");
        for (size_t i = 0; i < d.knots.size(); ++i) log_debug("Debug: T(%d) %lf\n", static_cast<int>(i), d.knots[i]);
    }
}

}  // namespace

int dr_cat_curve(int32_t model, int32_t jent, const XmatCell* xmat, int32_t cells, void** object) {
    *object = nullptr;
    // 1. The B-spline description, when the entity carries one.
    BsplineDescription description;
    // The description is optional: when it is missing or unreadable, the curve is made from its
    // segments alone.
    const bool described = model > 0 && read_bspline_descriptions(jent, &description, 1);
    // 2-3. Segments, degree and origin.
    std::vector<int32_t> headers;
    int32_t m = 0;
    if (!locate_segments(xmat, cells, 1, &headers, &m)) return -1;
    const int32_t S = static_cast<int32_t>(headers.size());
    const int32_t p = m - 1;
    // Degree 0 means every segment is a single point, which makes no curve.
    if (p < 1) return -1;
    // 4. Limits; a closed curve wrapping past segment S visits H = e slots.
    int32_t b = 0, e = 0;
    double t0 = 0.0, t1 = 1.0;
    const int limited = get_curve_span(xmat, cells, headers, 1, &b, &e, &t0, &t1);
    if (limited < 0) return -1;
    // The stored chain is converted whole even if the limits end earlier; t0 and t1 then mark the
    // used part. With S = 4, first segment 3 and last 6, e and H are 6 and slots 4 and 5 repeat
    // segments 0 and 1.
    const int32_t H = limited == 1 && e >= S ? e : S;
    if (static_cast<int64_t>(p) * H + 1 > KW_MAX_POLES) return -1;
    // 5. Coefficients, the wrapped slots repeating the first segments.
    SegmentArrays arrays;
    if (!segment_arrays(xmat, headers, 3, H, m, &arrays)) return -1;
    double *x = arrays.x, *y = arrays.y, *z = arrays.z, *poles = arrays.poles, *knots = arrays.knots;
    // 6. Control points and knots: the continuity-optimising merge in
    // continuity mode (the run option, or a curve with its description),
    // else or when it fails the plain conversion.
    int32_t npoles = 0;
    double origin[3];
    join_segments(H, p, x, y, z, &t0, &t1, b + 1, e - 1, run_options.cont != 0 || described, &npoles, poles, origin,
                  knots);
    // 7. The stored knot vector, when the description agrees.
    int trim_flag = limited;
    // This must follow join_segments, which has turned t0 and t1 from segment parameters into
    // curve parameters.
    double extents[2] = {t0, t1};
    double* stored = scratch_array(5, static_cast<size_t>(npoles + p - 1));
    bool use_stored = false;
    if (described) {
        if (get_cat_debug_level() == 19) debug_description(description);
        // Equal sums mean equal knot counts. The merge or a dropped segment can change the number
        // of poles, and the stored vector would then not fit.
        if (npoles + p == description.npt + description.ndeg) {
            if (check_clamped_knots(description.ndeg, description.npt, description.vdeb, description.vfin,
                                    description.knots.empty() ? nullptr : description.knots.data(),
                                    stored) == 0) {
                use_stored = true;
                // The stored knots have their own parameter range, so the extents must change
                // along with them; the flag is set even for a curve that was not limited.
                trim_flag = 1;
                extents[0] = description.vdeb;
                extents[1] = description.vfin;
            } else {
                log_warn("Warning: Non standard knot sequence found for bspline curve\n");
            }
        } else if (description.itype != 1) {
            log_warn("Warning: Using optimised knot sequence for control polygon\n");
            log_warn("         instead of associated knot sequence\n");
        }
    }
    // 8. The pcurve.
    gco_pcurve* curve = make_joined_pcurve(p, npoles, poles, use_stored ? stored : knots, origin, trim_flag, extents);
    if (!curve) return -1;
    *object = curve;
    if (described && get_cat_debug_level() == 19) print_pcurve(curve);
    // 9. A wrapped curve is cut to its extents.
    if (H > S) {
        // A wrapped chain covers some segments twice, so extents alone are not left to mark the
        // used part. The curve is already in *object here, and the result of the trim becomes that
        // of the converter.
        int r = trim_pcurve(reinterpret_cast<gco_pcurve**>(object));
        return r;
    }
    return 0;
}
