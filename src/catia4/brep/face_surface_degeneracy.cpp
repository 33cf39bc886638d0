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
#include "facet/face_topology.h"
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

// The net of a psurface seen as P(r, c).
struct Net {
    gco_psurface* s;
    const double* P(int32_t r, int32_t c) const { return s->rows[r] + static_cast<size_t>(c) * 4; }
    int32_t nr() const { return s->nrows; }
    int32_t nc() const { return s->ncols; }
};

// Rows base + step * i (i = 1..count) of column col coincide with row base
// within e.
bool column_run(const Net& n, int32_t col, int32_t base, int32_t step, int32_t count, double e) {
    for (int32_t i = 1; i <= count; ++i)
        if (!coincide(n.P(base + step * i, col), n.P(base, col), e)) return false;
    return true;
}

// Columns base + step * i (i = 1..count) of row `row` coincide with column
// base within e.
bool row_run(const Net& n, int32_t row, int32_t base, int32_t step, int32_t count, double e) {
    for (int32_t i = 1; i <= count; ++i)
        if (!coincide(n.P(row, base + step * i), n.P(row, base), e)) return false;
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

// Trims the surface in one direction to [b, d] when that range is long enough
// and the trim takes spans away. True when the net got smaller.
bool trim_band(gco_psurface* s, bool in_v, double b, double d) {
    if (!(d > b + kShortestTrim)) return false;
    const int32_t before = in_v ? s->nrows : s->ncols;
    const int status = in_v ? trim_psurface_in_v(s, b, d) : trim_psurface_in_u(s, b, d);
    const int32_t after = in_v ? s->nrows : s->ncols;
    return status == 0 && after < before;
}

// One pass over the eight checks. True when a band was trimmed away (the
// caller starts again).
bool locate_once(gco_psurface* s, double x) {
    const Net n{s};
    const int32_t pu = s->udegree, pv = s->vdegree;
    const int32_t nc = n.nc(), nr = n.nr();
    const double a = 1.5 * x;
    s->pdegen_code = 0;
    if (pv + 1 < nr) {
        // 1. Start rows at column 0.
        if (column_run(n, 0, 0, 1, pv, x)) {
            bool band = true;
            for (int32_t c = 1; c < nc && band; ++c) band = column_run(n, c, 0, 1, pv, a);
            if (band && s->vknots != nullptr && trim_band(s, true, s->vknots[pv], s->vknots[nr + pv - 2]))
                return true;
            report(s, "   Row %d : u0 == 1, n0 = 0\n", pv + 1, 0);
            return false;
        }
        // 2. End rows at column 0.
        if (column_run(n, 0, nr - 1, -1, pv, x)) {
            bool band = true;
            for (int32_t c = 1; c < nc && band; ++c) band = column_run(n, c, nr - 1, -1, pv, a);
            if (band && s->vknots != nullptr && trim_band(s, true, s->vknots[0], s->vknots[nr - 2])) return true;
            report(s, "   Row %d : u0 == 1, n0 = psurf->numV - 1\n", nr - 2 - pv, 0);
            return false;
        }
        // 3 and 4. Start and end rows at the last column.
        if (nc - 1 > 0 && column_run(n, nc - 1, 0, 1, pv, x)) {
            report(s, "   Row %d : u1 = psurf->numU - 1, n0 = 0\n", pv + 1, 0);
            return false;
        }
        if (nc - 1 > 0 && column_run(n, nc - 1, nr - 1, -1, pv, x)) {
            report(s, "   Row %d : u1 = psurf->numU - 1, n0 = psurf->numV - 1\n", nr - 2 - pv, 0);
            return false;
        }
    }
    if (pu + 1 < nc) {
        // 5. Start columns at row 0.
        if (row_run(n, 0, 0, 1, pu, x)) {
            bool band = true;
            for (int32_t r = 1; r < nr && band; ++r) band = row_run(n, r, 0, 1, pu, a);
            if (band && s->uknots != nullptr && trim_band(s, false, s->uknots[pu], s->uknots[nc + pu - 2]))
                return true;
            report(s, "   Col %d : v0 = 1, n0 = 0\n", pu + 1, 0);
            return false;
        }
        // 6. End columns at row 0.
        if (row_run(n, 0, nc - 1, -1, pu, x)) {
            bool band = true;
            for (int32_t r = 1; r < nr && band; ++r) band = row_run(n, r, nc - 1, -1, pu, a);
            if (band && s->uknots != nullptr && trim_band(s, false, s->uknots[0], s->uknots[nc - 2])) return true;
            report(s, "   Col %d : v0 = 1, n0 = psurf->numU - 1\n", nc - 2, 0);
            return false;
        }
        // 7 and 8. Start and end columns at the last row.
        if (nr - 1 > 0 && row_run(n, nr - 1, 0, 1, pu, x)) {
            report(s, "   Col %d : v0 = psurf->numV - 1, n0 = 0\n", pu + 1, 0);
            return false;
        }
        if (nr - 1 > 0 && row_run(n, nr - 1, nc - 1, -1, pu, x)) {
            // The second number names the column the run ends at.
            report(s, "   Col %d : v0 = psurf->numV - 1, n0 = psurf->numU - 1 : Col %d\n", nc - 2 - pu, nc - 1);
            return false;
        }
    }
    return false;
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
