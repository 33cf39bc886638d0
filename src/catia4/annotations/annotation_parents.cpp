// Parents and datum points of drawing dimensions (see annotation_parents.h).
#include "catia4/annotations/annotation_parents.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "catia4/annotations/annotation_value_settings.h"
#include "catia4/annotations/drafting_standard.h"
#include "catia4/drafts/draft_readers.h"
#include "catia4/model/model_damage.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/drawings_views.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kOnLine = 0.1;   // a datum end nearer than this to a line lies on it

// The realm tells which coordinates the points are in; the check below tells apart 'm', 'v' and,
// for a dimension, 'd', with realm_id compared to the view number for 'v'. The end is meaningful
// only with has_end set; for a point it stays zero.
struct DatumEnds {
    int type = 0;
    char realm = 'm';
    int32_t realm_id = 0;
    double start[3] = {};
    double end[3] = {};
    bool has_end = false;
};

// Slot of the datum among the first count slots with its ends; false when
// there is none, or it is not a point or a string with points.
bool find_datum(int32_t count, const gco_data* slots, int32_t datum, DatumEnds* out, bool* found) {
    *found = false;
    for (int32_t j = 0; j < count; ++j) {
        // The first slot with this id decides the result; a later slot with the same id is not
        // tried.
        if (slots[j].he_id != datum) continue;
        const gco_data& s = slots[j];
        // Returns before found is set, so a slot without a header or an entity is reported as not
        // found, while a datum of another type is found but unusable.
        if (!s.header || !s.entity) return false;
        *found = true;
        out->type = s.header->entity_type;
        out->realm = s.header->realm;
        out->realm_id = s.header->realm_id;
        if (get_cat_debug_level() == 4) {
            log_debug("Debug: found j %d\n", j);
            log_debug("Debug: type %d realm %c realm_id %d\n", out->type, out->realm, out->realm_id);
        }
        if (out->type == GCO_POINT) {
            const auto* p = static_cast<const gco_point*>(s.entity);
            out->start[0] = p->x;
            out->start[1] = p->y;
            out->start[2] = p->z;
            return true;
        }
        if (out->type == GCO_STRING) {
            const auto* str = static_cast<const gco_string*>(s.entity);
            if (str->num_sections < 1 || !str->sections) return false;
            const gco_string_section& first = str->sections[0];
            const gco_string_section& last = str->sections[str->num_sections - 1];
            // Only the outer sections are looked at, so both need at least one point; empty
            // sections between them do no harm.
            if (first.num_points < 1 || !first.points || last.num_points < 1 || !last.points) return false;
            for (int k = 0; k < 3; ++k) {
                out->start[k] = first.points[k];
                // The points are packed as x, y, z triples, so with 3 points in the last section
                // the end is read from indices 6 to 8.
                out->end[k] = last.points[3 * (last.num_points - 1) + k];
            }
            out->has_end = true;
            return true;
        }
        return false;
    }
    return false;
}

bool dimension_on_drawing(int32_t count, const gco_data* slots, int32_t view) {
    for (int32_t j = 0; j < count; ++j) {
        // The type is tested before the cast, because the entity pointer carries no type of its
        // own.
        if (slot_entity_type(slots, j) == GCO_DRAWING && static_cast<const gco_drawing*>(slots[j].entity)->number == view)
            return true;
    }
    return false;
}

// The transform holds three axes in t[0..8] and an origin in t[9..11]. The origin is subtracted
// first and the difference is then projected on each axis: with unit axes and origin (10, 0, 0)
// the point (12, 5, 0) becomes (2, 5, 0). The difference is taken in full before out is written,
// so out may be the same array as p.
void move_point(const double t[12], const double p[3], double out[3]) {
    const double q[3] = {p[0] - t[9], p[1] - t[10], p[2] - t[11]};
    for (int r = 0; r < 3; ++r) out[r] = t[3 * r] * q[0] + t[3 * r + 1] * q[1] + t[3 * r + 2] * q[2];
}

}  // namespace

// Tells which ends of the datum lie at the expected distance from a straight line of the
// dimension. The result is 0 for a point that fits or a string with both ends fitting, 1 when only
// the start of a string fits, 2 when only its end does, and -1 when nothing fits or the check
// can't be made.
int32_t check_datum_dim_catia(int32_t model, int32_t dimension, int32_t count, const gco_data* slots, int32_t datum,
                              int32_t view, const dimension2* dim) {
    const bool d20 = get_cat_debug_level() == 20, d4 = get_cat_debug_level() == 4;
    if (d20) log_debug("Debug: in check_datum_dim_catia jpar %d\n", datum);
    if (!slots || !dim || count < 0) return -1;
    DatumEnds datum_ends;
    bool found = false;
    const bool usable = find_datum(count, slots, datum, &datum_ends, &found);
    if (d20) log_debug("Debug: found = %d\n", found ? 1 : 0);
    if (!usable) return -1;
    if (d20) {
        log_debug("Debug: in check_datum_dim_catia datum gco found\n");
        log_debug("Debug: datum realm %c realm_id %d\n", datum_ends.realm, datum_ends.realm_id);
        log_debug("Debug: start_loc %f, %f, %f\n", datum_ends.start[0], datum_ends.start[1], datum_ends.start[2]);
        if (datum_ends.has_end)
            log_debug("Debug: end_loc %f, %f, %f\n", datum_ends.end[0], datum_ends.end[1], datum_ends.end[2]);
    }
    // proj_angle is in degrees and is set by dr_cat_dim_lines_v4, so the lines pass has to run
    // before this check.
    const double angle = dim->proj_angle * kPi / 180.0;
    // The straight dimension and extension lines: their ends and reference distances.
    double spelrb = 0.0;
    {
        unsigned char buffer[16] = {};
        int32_t success = 0, status = 0;
        get_dim_std_param(model, dimension, "SPELRB  ", 8, 1, buffer, &success, &status);
        if (status == 0) std::memcpy(&spelrb, buffer, 8);
    }
    std::vector<double> points, distances;
    for (int32_t g = 0; g < dim->ngraphics && dim->graphics; ++g) {
        const dim2_graphic* gr = dim->graphics[g];
        // Leaders and graphics that aren't straight are left out; the test on sub_type must also
        // come before dim_line is read below.
        if (!gr || gr->sub_type != 0 || (gr->type != 0 && gr->type != 1)) continue;
        const dim2_line& l = gr->dim_graphics.dim_line;
        // Each line adds two points here and one distance below. The two lists must grow together,
        // since the comparison finds the distance of point i at i / 2.
        points.insert(points.end(), {l.start.x, l.start.y, l.end.x, l.end.y});
        distances.push_back(gr->type == 1 ? spelrb : 0.0);
    }
    if (d4) {
        for (size_t i = 0; i < points.size() / 2; ++i)
            log_debug("Debug: dim_loc[%d] %f, %f\n", static_cast<int>(i), points[2 * i], points[2 * i + 1]);
    }
    // 'd' when the view number is that of a drawing among the slots, 'v' otherwise.
    const char realm = dimension_on_drawing(count, slots, view) ? 'd' : 'v';
    if (d4) log_debug("Debug: dim realm %c realm_id %d\n", realm, view);
    // Starts as the unit transform, which is kept when both the dimension and the datum belong to
    // the drawing.
    double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    if (realm == 'v') {
        if (datum_ends.realm == 'm') {
            if (d4) log_debug("Debug: tran bpln1\n");
            get_bpln_transform(model, view, t);
        } else if (datum_ends.realm == 'v' && datum_ends.realm_id == view) {
            // A datum in a view can be compared only with a dimension of that same view; one from
            // another view or from the drawing ends the check.
            if (d4) log_debug("Debug: tran bpln2\n");
            get_bpln_transform(model, view, t);
        } else {
            return -1;
        }
    } else {
        if (datum_ends.realm == 'm') {
            if (d4) log_debug("Debug: tran bpln3\n");
            get_bpln_transform(model, view, t);
        } else if (datum_ends.realm == 'v') {
            // A dimension on the drawing is not matched with a datum that lives in a view.
            return -1;
        } else if (d4) {
            log_debug("Debug: unit trans2\n");
        }
    }
    if (d4) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) log_debug("Debug: transform[%d][%d] %f\n", r, c, t[3 * r + c]);
    }
    double start[3], end[3] = {};
    move_point(t, datum_ends.start, start);
    if (datum_ends.has_end) move_point(t, datum_ends.end, end);
    if (d4) {
        log_debug("Debug: new start_loc %f, %f, %f\n", start[0], start[1], start[2]);
        if (datum_ends.has_end) log_debug("Debug: new end_loc %f, %f, %f\n", end[0], end[1], end[2]);
    }
    // The unit direction of the lines; the distances below are measured across it, in x and y
    // only.
    const double ux = std::cos(angle), uy = std::sin(angle);
    bool start_valid = false, end_valid = false;
    for (size_t i = 0; i < points.size() / 2; ++i) {
        const double px = points[2 * i], py = points[2 * i + 1];
        const double ref = distances[i / 2];
        // The cross product with a unit vector is the distance from the line through this point.
        // At 90 degrees it comes down to the difference in x: a datum at x = 12.05 and a line at x
        // = 12 give 0.05, which passes the limit of 0.1 for a reference distance of 0.
        const double ds = std::fabs((start[0] - px) * uy - (start[1] - py) * ux);
        // One matching line is enough: the flag is never cleared again, and the start and the end
        // may match different lines.
        if (std::fabs(ds - ref) < kOnLine) start_valid = true;
        if (d4) log_debug("Debug: dist %f start_valid %d\n", ds, start_valid ? 1 : 0);
        if (datum_ends.has_end) {
            const double de = std::fabs((end[0] - px) * uy - (end[1] - py) * ux);
            if (std::fabs(de - ref) < kOnLine) end_valid = true;
            if (d4) log_debug("Debug: dist %f end_valid %d\n", de, end_valid ? 1 : 0);
        }
    }
    // Also the result when the dimension has no straight lines, since both flags are then still
    // false.
    int32_t result = -1;
    if (datum_ends.type == GCO_POINT) {
        if (d4) log_debug("Debug: POINT\n");
        result = start_valid ? 0 : -1;
    } else {
        if (d4) log_debug("Debug: STRING\n");
        if (start_valid && end_valid) result = 0;
        else if (start_valid) result = 1;
        else if (end_valid) result = 2;
    }
    if (d4) log_debug("Debug: in check_datum_dim_catia dim_point found %d\n", result);
    return result;
}

int32_t dr_cat_dim_par(int32_t model, int32_t annotation, int32_t, int32_t, const gco_data*, dimension2*) {
    int32_t counts[5] = {}, status = 0;
    get_value_and_parent_counts(model, annotation, counts, &status);
    if (status != 0 || counts[4] < 1) return status;
    // A parent list has no source: the counts query never reports one.
    return status;
}
