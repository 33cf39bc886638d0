// Face surface degeneracy check (see face_surface_degeneracy.h).
//
// Eight checks in a fixed order, each run only while the degeneracy code is
// still 0: column 0 and the last column against the start and end rows (when
// the net has more rows than the v degree plus one), then row 0 and the last
// row against the start and end columns (likewise in u). A band collapsed
// across the whole net at column 0 (row 0) is trimmed away and the check
// starts again on the smaller net; every other collapse is a partial one.
#include "catia4/brep/face_surface_degeneracy.h"

#include <cmath>

#include "base/message_log.h"
#include "catia4/model/model_damage.h"
#include "catia4/read/read_context.h"
#include "geometry/face_topology.h"
#include "gco/attribute_list.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "geometry/psurface_trim.h"

namespace {

constexpr int32_t kFaceType = 25;
constexpr int32_t kPsurfaceType = 7;
constexpr int32_t kPdegenKey = 200108;
constexpr int16_t kPartialCode = 6;
constexpr double kShortestTrim = 0.0001;   // knot range a trim must exceed

bool coincide(const double* a, const double* b, double e) {
    return std::fabs(a[0] - b[0]) <= e && std::fabs(a[1] - b[1]) <= e && std::fabs(a[2] - b[2]) <= e;
}

// One direction of the net: along v (bands of rows, checks 1 to 4) or along u
// (bands of columns, checks 5 to 8). P(i, j) is the point of band line i
// (a row along v, a column along u) at position j along it.
struct Direction {
    gco_psurface* s;
    bool along_v;
    int32_t lines() const { return along_v ? s->nrows : s->ncols; }
    int32_t length() const { return along_v ? s->ncols : s->nrows; }
    int32_t degree() const { return along_v ? s->vdegree : s->udegree; }
    const double* knots() const { return along_v ? s->vknots : s->uknots; }
    const double* P(int32_t i, int32_t j) const {
        return along_v ? s->rows[i] + static_cast<size_t>(j) * 4 : s->rows[j] + static_cast<size_t>(i) * 4;
    }
};

// Lines base + step * k (k = 1..degree) coincide with line base at position j
// within e.
bool lines_meet(const Direction& d, int32_t j, int32_t base, int32_t step, double e) {
    for (int32_t k = 1; k <= d.degree(); ++k)
        if (!coincide(d.P(base + step * k, j), d.P(base, j), e)) return false;
    return true;
}

// The same at every other position: the whole band is collapsed.
bool whole_band(const Direction& d, int32_t base, int32_t step, double e) {
    for (int32_t j = 1; j < d.length(); ++j)
        if (!lines_meet(d, j, base, step, e)) return false;
    return true;
}

// Logs the report of one partial degeneracy and sets the code; every debug
// level but 200 makes the read a read with problems.
void report(gco_psurface* s, const char* line, int32_t number, int32_t second) {
    log_info("Surface partial degeneracy located\n");
    s->pdegen_code = kPartialCode;
    if (get_cat_debug_level() > 0) {
        log_debug(line, number, second);
        print_psurface(s);
    }
    if (get_cat_debug_level() != 200) raise_read_error();
}

// Trims the surface in the direction to [b, e] when that range is long
// enough and the trim takes lines away. True when the net got smaller.
bool trim_band(const Direction& d, double b, double e) {
    if (!(e > b + kShortestTrim)) return false;
    const int32_t before = d.lines();
    const int status = d.along_v ? trim_psurface_in_v(d.s, b, e) : trim_psurface_in_u(d.s, b, e);
    return status == 0 && d.lines() < before;
}

// The debug lines of one direction's four checks and their numbers.
struct CheckLines {
    const char* text[4];
    int32_t number[4];
    int32_t second;   // second number of the last line
};

// The four checks of one direction. 1: a band was trimmed away (start
// again); 0: nothing found; -1: a partial degeneracy was reported.
int check_direction(const Direction& d, const CheckLines& lines, double x) {
    const int32_t n = d.lines(), m = d.length(), p = d.degree();
    if (!(p + 1 < n)) return 0;
    const double a = 1.5 * x;
    const double* K = d.knots();
    // Start band at position 0.
    if (lines_meet(d, 0, 0, 1, x)) {
        if (whole_band(d, 0, 1, a) && K != nullptr && trim_band(d, K[p], K[n + p - 2])) return 1;
        report(d.s, lines.text[0], lines.number[0], 0);
        return -1;
    }
    // End band at position 0.
    if (lines_meet(d, 0, n - 1, -1, x)) {
        if (whole_band(d, n - 1, -1, a) && K != nullptr && trim_band(d, K[0], K[n - 2])) return 1;
        report(d.s, lines.text[1], lines.number[1], 0);
        return -1;
    }
    // Start and end bands at the last position.
    if (m - 1 > 0 && lines_meet(d, m - 1, 0, 1, x)) {
        report(d.s, lines.text[2], lines.number[2], 0);
        return -1;
    }
    if (m - 1 > 0 && lines_meet(d, m - 1, n - 1, -1, x)) {
        report(d.s, lines.text[3], lines.number[3], lines.second);
        return -1;
    }
    return 0;
}

// One pass over the eight checks. True when a band was trimmed away (the
// caller starts again).
bool locate_once(gco_psurface* s, double x) {
    const int32_t pu = s->udegree, pv = s->vdegree, nc = s->ncols, nr = s->nrows;
    s->pdegen_code = 0;
    const CheckLines rows = {{"   Row %d : u0 == 1, n0 = 0\n", "   Row %d : u0 == 1, n0 = psurf->numV - 1\n",
                              "   Row %d : u1 = psurf->numU - 1, n0 = 0\n",
                              "   Row %d : u1 = psurf->numU - 1, n0 = psurf->numV - 1\n"},
                             {pv + 1, nr - 2 - pv, pv + 1, nr - 2 - pv},
                             0};
    // The second number of the last line names the column the run ends at.
    const CheckLines cols = {{"   Col %d : v0 = 1, n0 = 0\n", "   Col %d : v0 = 1, n0 = psurf->numU - 1\n",
                              "   Col %d : v0 = psurf->numV - 1, n0 = 0\n",
                              "   Col %d : v0 = psurf->numV - 1, n0 = psurf->numU - 1 : Col %d\n"},
                             {pu + 1, nc - 2, pu + 1, nc - 2 - pu},
                             nc - 1};
    const int along_v = check_direction(Direction{s, true}, rows, x);
    if (along_v != 0) return along_v > 0;
    return check_direction(Direction{s, false}, cols, x) > 0;
}

// A NURBS net the checks can walk: rows present, counts and degrees positive.
bool usable_net(const gco_psurface* s) {
    if (s == nullptr || s->type != 'n' || s->rows == nullptr) return false;
    if (s->ncols < 1 || s->nrows < 1 || s->udegree < 1 || s->vdegree < 1) return false;
    for (int32_t r = 0; r < s->nrows; ++r)
        if (s->rows[r] == nullptr) return false;
    return true;
}

}  // namespace

void locate_partial_degeneracy(gco_psurface* surface, double tolerance) {
    if (surface == nullptr || surface->type != 'n') return;
    surface->pdegen_code = 0;
    // Every trim takes at least one row or column away, so the passes end.
    while (usable_net(surface) && locate_once(surface, tolerance)) {
    }
}

void check_face_surface_degeneracy(gco_data* slots, int32_t face_id, double tolerance) {
    if (slot_entity_type(slots, face_id) != kFaceType) return;
    gco_face* face = static_cast<gco_face*>(slots[face_id].entity);
    const int32_t sid = face->surfid;
    if (slot_entity_type(slots, sid) != kPsurfaceType) return;
    gco_psurface* s = static_cast<gco_psurface*>(slots[sid].entity);
    if (s->type != 'n') return;
    const int32_t ncols = s->ncols, nrows = s->nrows;
    s->pdegen_code = 0;
    locate_partial_degeneracy(s, tolerance);
    if (s->pdegen_code == 5 || s->pdegen_code == 6) {
        int index = 0;
        if (find_attribute_by_key(slots, sid, kPdegenKey, &index) != 0)
            attach_int_attribute(slots, sid, kPdegenKey, "PDEGEN", s->pdegen_code);
    }
    s->pdegen_code = 0;
    if (s->ncols == ncols && s->nrows == nrows) return;
    if (s->ncols < ncols) log_info("Surface degenerate columns have been removed\n");
    if (s->nrows < nrows) log_info("Surface degenerate rows have been removed\n");
    double box[4];
    const bool has_curves = face_uv_bounds(face, box) == 0;
    if (has_curves && generate_face_topology(slots, face_id, tolerance, 0) != 0)
        log_error("Error in reprocessing edge curves have surface fix\n");
}
