// Extension and leader line components (see extension_lines.h).
//
// Sections: chain links; the leader polyline; extension lines.
#include "catia4/annotations/extension_lines.h"

#include <cmath>

#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/annotation_text_items.h"
#include "catia4/model/data_records.h"
#include "catia4/model/index_records.h"

// ---- Chain links ----

int owner_terminator_code(int32_t d, int32_t* code) { return chain_head_byte(d, 0, code); }

int annot_link_role(int32_t d, int32_t* role) { return annot_chain_position(d, role); }

namespace {

// Points closer than this count as the same point when the end of a single line is chosen.
constexpr double kSame = 0.000001;

double distance(const double a[2], const double b[2]) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

bool read_point(const RecordBytes& r, int64_t at, double p[2]) {
    return record_double(r, at, &p[0]) && record_double(r, at + 8, &p[1]);
}

// ---- The leader polyline ----

// Segment j of the leader records of a type-15 geometry record.
int leader_segment(int32_t d, const RecordBytes& r, int j, double points[6], double* thickness, int32_t* colour) {
    // Segments are numbered from 1 through all leaders in turn. With leaders of 2 and 3 segments,
    // j = 4 skips the first leader, making first 3, and is k = 1 of the second.
    int leaders = 0;
    if (!r.s16(48, &leaders) || leaders < 0) return -2;
    int64_t at = 56;
    int first = 1;   // number of the record's first segment
    for (int i = 0; i < leaders; ++i) {
        int m = 0, marker = 0;
        // A negative count is refused because it would move both the numbering and the read
        // position backwards.
        if (!r.has(at, 16) || !r.s8(at + 8, &m) || !r.u8(at + 11, &marker) || m < 0) return -2;
        int64_t vertices = at + 16;
        // Marker 8 means that the 8-byte block with thickness and colour is absent. Blocks of
        // leaders passed on the way are written out too, so a leader without one keeps the values
        // of an earlier leader, or else the caller's.
        if (marker != 8) {
            double t = 0.0;
            int c = 0;
            if (!r.f32(at + 16, &t) || !r.s16(at + 20, &c)) return -2;
            *thickness = t;
            *colour = c;
            vertices += 8;
        }
        if (!r.has(vertices, 24 * static_cast<int64_t>(m))) return -2;
        if (j < first + m) {
            const int k = j - first;   // 0 .. m - 1
            double later[2], earlier[2];
            // Inner segments join neighbouring vertices; the last joins the last vertex to the
            // annotation origin. With m = 3 the pairs are vertices 1 and 0, 2 and 1, then vertex 2
            // and the origin.
            if (k < m - 1) {
                if (!read_point(r, vertices + 24 * (k + 1) + 8, later) || !read_point(r, vertices + 24 * k + 8, earlier))
                    return -2;
            } else {
                if (!read_point(r, vertices + 24 * k + 8, later)) return -2;
                if (get_annotation_origin(d, &earlier[0], &earlier[1]) != 0) return -6;
            }
            points[0] = later[0];
            points[1] = later[1];
            points[2] = earlier[0];
            points[3] = earlier[1];
            return 0;
        }
        first += m;
        // Counted from vertices, not from at, so that the optional block is included in the step.
        at = vertices + 24 * static_cast<int64_t>(m);
    }
    return -4;
}

}  // namespace

// ---- Extension lines ----

int read_extension_line(int32_t d, int j, double x, double b, double c, int32_t* line_number, double points[6],
                        double* thickness, int32_t* colour) {
    *line_number = j;
    // Cleared before the first check, so every failure before a line is found gives zeros; the
    // last two values stay 0 in all cases.
    for (int i = 0; i < 6; ++i) points[i] = 0.0;
    int32_t n = 0;
    int status = annot_extension_line_count(d, &n);
    if (status != 0) return status - 10;
    if (j < 1 || j > n) return -4;
    RecordBytes r;
    if (!read_annot_record(d, 163, &r)) return -2;
    int32_t T = 0, U = 0;
    status = get_annotation_type(d, &T, &U);
    if (status != 0) return status - 20;
    // Type 15 takes its segment straight from the record; x, b and c play no part.
    if (T == 15) return leader_segment(d, r, j, points, thickness, colour);

    int side = 0, code4 = 0;
    if (!r.u8(1, &side) || !r.u8(4, &code4)) return -2;
    // Shift in 8-byte units of the two origins: none puts them at bytes 80 and 120, type 3 at 96
    // and 136, and type 3 with code4 at 2 at 120 and 160.
    int64_t wb = (T == 3 || (T == 2 && U == 2)) ? 2 : 0;
    if (T != 6 && code4 == 2) wb += 3;
    double P1[2], P2[2], Cc[2], O1[2], O2[2];
    if (!read_point(r, 8, P1) || !read_point(r, 24, P2) || !read_point(r, 40, Cc) || !read_point(r, 8 * (wb + 10), O1) ||
        !read_point(r, 8 * (wb + 15), O2))
        return -2;

    const double* O = O1;
    const double* E = P1;
    int32_t k = 0;
    bool have_k = false;
    int s = 1;
    // A lone line can belong to either side, so the side is worked out from the terminator code
    // and the role in the chain, not from j.
    if (j == 1 && n == 1) {
        int32_t g = 0;
        status = annot_single_extension_flag(d, &g);
        if (status != 0) return status - 30;
        status = owner_terminator_code(d, &k);
        if (status != 0) return status - 50;
        have_k = true;
        bool second = false;
        if (k >= 1 && k <= 3) {
            int32_t role = 0;
            status = annot_link_role(d, &role);
            if (status != 0) return status - 40;
            const bool match = k == 3 ? (role == 2 || role == 3) : (role == 1 || role == 2);
            if (match) {
                second = true;
            } else {
                int32_t f1 = 0, f2 = 0, f3 = 0, f4 = 0;
                if (annot_text_fields(d, &f1, &f2, &f3, &f4) == 0 && f2 == 1) second = true;
            }
        }
        if (second) *line_number = 2;
        if (g == 1) {
            O = O1;
            // Takes the side's own point unless it coincides with the origin, which would leave
            // the line without a direction.
            if (side == 1) E = distance(P1, O1) < kSame ? P2 : P1;
            else E = distance(P2, O1) < kSame ? P1 : P2;
        } else if (second) {
            if ((side == 1 && k != 3) || (side == 2 && k == 3)) {
                E = P1;
                O = O1;
            } else {
                E = P2;
                O = O2;
            }
        } else {
            O = O1;
            E = P1;
            // The line starts c away from its origin, so if c goes past the first end point the
            // second pair is taken.
            if (c > distance(O1, P1)) {
                O = O2;
                E = P2;
            }
        }
    } else {
        if (!have_k) {
            status = owner_terminator_code(d, &k);
            if (status != 0) return status - 50;
        }
        if (T == 3 && k != 1 && k != 2) s = side;
        const bool first_choice = (j == 1) == (s == 1);
        O = first_choice ? O1 : O2;
        E = first_choice ? P1 : P2;
    }

    double u[2] = {E[0] - O[0], E[1] - O[1]};
    const double dist = std::hypot(u[0], u[1]);
    // Avoids dividing by a vanishing length; u then stays practically zero and both ends fall
    // about on the origin.
    if (dist > 0.00001) {
        u[0] /= dist;
        u[1] /= dist;
    }
    if (T == 3 && j >= 2) {
        // The dimension arc's distance is measured from the first origin.
        const double* other = s == 1 ? O1 : O2;
        const double rr = distance(O, Cc), ro = distance(other, Cc);
        // Carries x over to this line's origin by the difference in radius, keeping its direction:
        // ro 5 and rr 3 turn 10 into 12 and -10 into -12.
        if (ro != rr) x = x > 0 ? x + (ro - rr) : x - (ro - rr);
    }
    double length = std::fabs(x) + b;
    if (length < dist + b) length = dist + b;
    // More than twice the reach of the line: cut to it. A zero reach counts
    // as exceeded by any positive length instead of dividing by it.
    const double reach = dist + b;
    // With dist 10 and b 2 the reach is 12: x = 20 gives 22 and is kept, x = 30 gives 32 and is
    // cut to 12.
    if (reach != 0.0 ? length / reach > 2.0 : length > 0.0) length = reach;
    points[0] = O[0] + c * u[0];
    points[1] = O[1] + c * u[1];
    points[2] = O[0] + length * u[0];
    points[3] = O[1] + length * u[1];
    return 0;
}
