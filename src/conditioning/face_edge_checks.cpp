// The edge section of the face structure report and its measures (see the
// header). Every id read from the model is checked against the block before
// its slot is touched, every count against the arrays it indexes, so that a
// damaged face gives its "UNABLE" or "*" lines and the next check.
#include "conditioning/face_edge_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "conditioning/pcurve_reports.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "geometry/conic_conversion.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_dispatch.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_inversion.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"

namespace {

constexpr int kListPoints = 20;          // points of the 20-point listings
constexpr double kUvMatch = 1e-4;        // (u, v) gap below which two curve ends meet
// Also the edge length of the cells in point_cells, whose search of neighbouring cells relies on
// the two being the same.
constexpr double kPointMatch = 1e-5;     // 3D gap below which two points are equal
constexpr double kRangeSlack = 1e-7;     // how far a (u, v) curve may pass the surface range
constexpr double kOnRangeSide = 1e-6;    // a curve end this close to a side lies on it
constexpr double kOpenEnds = 0.001;      // (u, v) end distance of a curve that is not closed

// ---- Model access ------------------------------------------------------------

int32_t entity_count(const gco_block* block) { return block && block->gco_data ? block->num_ents : 0; }

// The entity type of slot id, 0 when id lies outside the block or the slot is empty.
int type_at(const gco_block* block, int32_t id) {
    // The range test must come before the slot is read, as ids come straight from the model. A
    // block without slots has a count of 0, so it refuses every id here.
    if (id < 0 || id >= entity_count(block)) return 0;
    return slot_entity_type(block->gco_data, id);
}

// The type code is what is checked, not T: the caller must pass the code that belongs to T, or the
// cast gives a pointer to the wrong structure.
template <typename T>
T* object_at(const gco_block* block, int32_t id, int type) {
    return type_at(block, id) == type ? static_cast<T*>(block->gco_data[id].entity) : nullptr;
}

// The entity's TAG text, empty when it has none or id lies outside the block.
std::string tag_of(gco_block* block, int32_t id) {
    char text[256] = "";
    // On failure the text is emptied again, so that nothing the call may have left in the buffer
    // is printed as a name.
    if (id >= 0 && id < entity_count(block) && get_tag_attribute(block->gco_data, id, text, sizeof text) != 0)
        text[0] = '\0';
    return text;
}

// The sum of the face's domain counts (negative counts taken as 0).
int32_t face_total_uses(const gco_face* face) {
    // A face lacking one of the three arrays counts as having no uses, so the measures refuse
    // every edge index on it and do not touch a null array.
    if (!face || !face->nedges || !face->edgeptr || !face->direction) return 0;
    // Summed in 64 bits, because damaged counts could overflow 32 bits; the result is capped at
    // INT32_MAX.
    int64_t total = 0;
    for (int32_t d = 0; d < face->ndom; ++d) total += std::max<int32_t>(face->nedges[d], 0);
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

double distance3(const double a[3], const double b[3]) {
    double d = 0.0;
    point_distance(a, b, &d);
    return d;
}

double distance2(const double a[2], const double b[2]) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

void copy3(const double from[3], double to[3]) {
    for (int k = 0; k < 3; ++k) to[k] = from[k];
}

// The surface points of count (u, v) pairs; -1 when the surface cannot be read.
int eval_surface(const face_edge_report* r, int32_t count, const double* uv, double* out) {
    if (!r->surface_usable) return -1;
    return eval_gco_surface(r->block->gco_data, r->surf, count, uv, out);
}

// Counterpart of eval_surface for the measures, which get a block and a face but no report and so
// have no surface_usable flag to consult.
int eval_surface_of_face(gco_block* block, const gco_face* face, int32_t count, const double* uv, double* out) {
    if (type_at(block, face->surfid) == 0) return -1;
    return eval_gco_surface(block->gco_data, face->surfid, count, uv, out);
}

// ---- Knots ------------------------------------------------------------------------

// The stored knot vector of the pcurve (degree + points - 1 values): its own
// for form 'n', the implied clamped knots for the others. False when the
// degree and point count make none.
bool stored_knots(const gco_pcurve* c, std::vector<double>* knots) {
    // Cleared first, so a failed call leaves an empty vector and not the knots of an earlier
    // curve.
    knots->clear();
    if (!c || c->degree < 1 || c->npoints < c->degree + 1) return false;
    // A cubic with 7 points has 3 + 7 - 1 = 9 stored knots.
    const int32_t count = c->degree + c->npoints - 1;
    if (c->type == 'n') {
        if (!c->knots) return false;
        knots->assign(c->knots, c->knots + count);
        return true;
    }
    knots->resize(static_cast<size_t>(count));
    // For a cubic with 4 points the result is 0, 0, 0, 1, 1, 1.
    if (c->type == 'z') {
        // One span on 0..1 over the first degree + 1 points.
        for (int32_t i = 0; i < count; ++i) (*knots)[i] = i < c->degree ? 0.0 : 1.0;
        return true;
    }
    return make_clamped_knots(c->degree, count, knots->data()) == 0;
}

// The distinct knots of the pcurve at relative tolerance fraction, with
// their multiplicities. False when it has no usable knot vector.
bool distinct_knots(const gco_pcurve* c, double fraction, std::vector<double>* values,
                    std::vector<int32_t>* mults) {
    // The result is copied into the caller's vectors and the two C arrays are released here, so
    // callers own nothing that needs freeing. mults may be null when the multiplicities are not
    // wanted.
    values->clear();
    if (mults) mults->clear();
    std::vector<double> knots;
    if (!stored_knots(c, &knots)) return false;
    int32_t n = 0;
    double* v = nullptr;
    int32_t* m = nullptr;
    if (knot_vector_multiplicities(knots.data(), static_cast<int32_t>(knots.size()), fraction, &n, &v, &m) != 0)
        return false;
    values->assign(v, v + n);
    if (mults) mults->assign(m, m + n);
    std::free(v);
    std::free(m);
    return n > 0;
}

// ---- The 3D curve of an edge ---------------------------------------------------

// Reading of a 3D edge curve's ends.
enum CurveRead {
    kCurveRead = 0,          // ends found
    kCurveFailed = -1,       // the curve could not be evaluated
    kConicUnknown = -2,      // a conic of an unknown kind
    kCurveUnknown = -3       // not a conic, string or pcurve
};

// Start and end (6 doubles) of curve entity id in its own sense, and its type
// line when print_type is set.
CurveRead curve_ends(gco_block* block, int32_t id, bool print_type, double ends[6]) {
    // Messages for an unknown conic or curve type are printed even when print_type is false. A
    // caller therefore adds its own line just for kCurveFailed.
    const int type = type_at(block, id);
    if (type == GCO_PCURVE) {
        const auto* c = static_cast<const gco_pcurve*>(block->gco_data[id].entity);
        const bool ok = pcurve_end_points(c, ends) == 0;
        if (print_type) {
            log_info("     Curve type : PCURVE\n");
            log_info("       Degree     = %d\n", c->degree);
            log_info("       Numcontrol = %d\n", c->npoints);
        }
        return ok ? kCurveRead : kCurveFailed;
    }
    if (type == GCO_STRING) {
        const auto* s = static_cast<const gco_string*>(block->gco_data[id].entity);
        if (print_type) log_info("     Curve type : LINE\n");
        // A string needs two points in its first section: the six doubles copied below are those
        // two points.
        if (s->num_sections < 1 || !s->sections || s->sections[0].num_points < 2 || !s->sections[0].points)
            return kCurveFailed;
        for (int k = 0; k < 6; ++k) ends[k] = s->sections[0].points[k];
        return kCurveRead;
    }
    if (type == GCO_CONIC) {
        const auto* c = static_cast<const gco_conic*>(block->gco_data[id].entity);
        const char* name = nullptr;
        switch (c->type) {
            case 'a': name = "ARC"; break;
            case 'e': name = "ELLIPSE"; break;
            case 'h': name = "HYPERBOLA"; break;
            case 'p': name = "PARABOLA"; break;
            default: break;
        }
        if (!name) {
            log_info("*    UNRECOGNISED conic type %d\n", c->type);
            return kConicUnknown;
        }
        if (print_type) log_info("     Curve type : %s\n", name);
        // Fractions 0 and 1 are the two ends of the conic, and the evaluator writes both points
        // straight into the six doubles of ends.
        const double fractions[2] = {0.0, 1.0};
        return eval_conic(c, 2, fractions, 1, ends) == 0 ? kCurveRead : kCurveFailed;
    }
    // An id outside the block or an empty slot also arrives here, with type 0.
    log_info("*    UNRECOGNISED curve type %d\n", type);
    return kCurveUnknown;
}

// The edge's curve as a pcurve for the measures: the model's pcurve itself,
// or a conic or string converted (then *owned is set and the caller frees it).
gco_pcurve* curve_as_pcurve(gco_block* block, int32_t id, bool* owned) {
    *owned = false;
    gco_pcurve* result = nullptr;
    switch (type_at(block, id)) {
        // This pointer belongs to the model. owned stays false, and freeing the curve would leave
        // its slot dangling.
        case GCO_PCURVE: return static_cast<gco_pcurve*>(block->gco_data[id].entity);
        case GCO_CONIC:
            if (conic_to_nurbs_pcurve(static_cast<const gco_conic*>(block->gco_data[id].entity), &result) != 0)
                return nullptr;
            break;
        case GCO_STRING:
            if (string_to_pcurve(static_cast<const gco_string*>(block->gco_data[id].entity), &result) != 0)
                return nullptr;
            break;
        // Also reached for an empty slot or an id outside the block, as type_at gives 0 for them.
        default: return nullptr;
    }
    *owned = result != nullptr;
    return result;
}

// A pcurve converted for one measure, freed when it goes.
struct measured_curve {
    gco_pcurve* curve = nullptr;
    bool owned = false;
    measured_curve(gco_block* block, int32_t id) { curve = curve_as_pcurve(block, id, &owned); }
    // Copying is ruled out because two holders of one converted curve would both free it.
    measured_curve(const measured_curve&) = delete;
    measured_curve& operator=(const measured_curve&) = delete;
    ~measured_curve() {
        if (owned) free_pcurve(&curve);
    }
};

// The normalised sample parameters of the measures: ten steps in every span
// between the pcurve's distinct knots when it has three spans or more, else
// 41 fixed values.
std::vector<double> deviation_samples(const gco_pcurve* c) {
    // The parameters are fractions of the 3D curve's range. max_deviation_from_surface_curve uses
    // the same fractions on the 2D curve, so the spacing follows the knots of the 3D curve alone.
    std::vector<double> samples;
    std::vector<double> knots;
    int32_t count = 0;
    double* values = nullptr;
    if (stored_knots(c, &knots))
        compress_parameter_values(knots.data(), static_cast<int32_t>(knots.size()), c->degree, &count, &values);
    // Four distinct knots make three spans. With no usable knots count stays 0, values is not read
    // and the fixed list is used.
    const double range = count >= 4 ? values[count - 1] - values[0] : 0.0;
    if (count >= 4 && std::isfinite(range) && range > 0.0) {
        samples.reserve(static_cast<size_t>(10) * (count - 1) + 1);
        samples.push_back(0.0);
        for (int32_t j = 0; j + 1 < count; ++j) {
            // Knots 0, 1, 3, 4 normalise to 0, 0.25, 0.75, 1, so the first span is sampled in
            // steps of 0.025, the second in steps of 0.05, and 31 samples result.
            const double a = (values[j] - values[0]) / range, b = (values[j + 1] - values[0]) / range;
            // The last sample is set to 1.0 outright, so that rounding cannot push it past the end
            // of the curve.
            for (int s = 1; s <= 10; ++s) samples.push_back(s == 10 && j + 2 == count ? 1.0 : a + (b - a) * s / 10.0);
        }
    } else {
        // These values run from 0.005 to 0.995 with steps of 0.025 between 0.025 and 0.975. The
        // ends 0 and 1 themselves are not among them.
        samples.push_back(0.005);
        for (int k = 1; k <= 39; ++k) samples.push_back(0.025 * k);
        samples.push_back(0.995);
    }
    std::free(values);
    return samples;
}

// The face use's edge: its id when the use is a 3D edge of the block.
const gco_edge* use_edge(gco_block* block, const gco_face* face, int32_t index) {
    // The sign of the id tells what the use is: positive for an edge, negative for a vertex loop,
    // zero for null geometry. The last two give null here, as does an id whose slot holds no edge.
    const int32_t id = face->edgeptr[index];
    return id > 0 ? object_at<gco_edge>(block, id, GCO_EDGE) : nullptr;
}

// ---- Finding a point among the 2D segment points -----------------------------

// The 2D segment points in cells of the match distance, so that each 3D point
// is looked up among its neighbours only.
class point_cells {
public:
    // Points go in by rising index, so each cell's list is sorted, which the binary search in
    // first_match depends on. A point with a coordinate that is not finite enters neither
    // container and cannot be matched.
    explicit point_cells(const std::vector<double>& points) : points_(points) {
        const int32_t n = static_cast<int32_t>(points.size() / 3);
        for (int32_t i = 0; i < n; ++i) {
            std::array<int64_t, 3> key;
            if (cell_of(&points[3 * static_cast<size_t>(i)], &key))
                cells_[key].push_back(i);
            else if (std::isfinite(points[3 * i]) && std::isfinite(points[3 * i + 1]) &&
                     std::isfinite(points[3 * i + 2]))
                far_.push_back(i);   // finite but beyond the cell numbering
        }
    }

    // The first point from index `from` on within the match distance of p, -1 when none.
    int32_t first_match(const double p[3], int32_t from) const {
        // Returns the lowest matching index and not the nearest point, so the printed numbers
        // follow the order of the segments.
        int32_t best = -1;
        auto consider = [&](const std::vector<int32_t>& list) {
            // Jumps over the indices below from; this needs the list in ascending order.
            for (auto it = std::lower_bound(list.begin(), list.end(), from); it != list.end(); ++it) {
                // The list is ascending, so once an index reaches the best one found nothing
                // further on can improve it.
                if (best >= 0 && *it >= best) break;
                // Cells merely narrow the choice: points in neighbouring cells can lie well beyond
                // the match distance, so the true distance decides.
                if (distance3(p, &points_[3 * static_cast<size_t>(*it)]) <= kPointMatch) {
                    best = *it;
                    break;
                }
            }
        };
        std::array<int64_t, 3> key;
        if (cell_of(p, &key)) {
            // A cell is as wide as the match distance, so a point within that distance is at most
            // one cell away along an axis. The 27 cells around p therefore cover its candidates.
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy)
                    for (int64_t dz = -1; dz <= 1; ++dz) {
                        auto found = cells_.find({key[0] + dx, key[1] + dy, key[2] + dz});
                        if (found != cells_.end()) consider(found->second);
                    }
        }
        // Searched even when p has a cell, because a point just outside the numbered range may
        // still lie next to one just inside it.
        consider(far_);
        return best;
    }

private:
    static bool cell_of(const double p[3], std::array<int64_t, 3>* key) {
        for (int k = 0; k < 3; ++k) {
            const double c = std::floor(p[k] / kPointMatch);
            // Keeps the conversion to int64_t defined and turns away values that are not numbers.
            // At a cell width of 1e-5 the limit is a coordinate of about 1e10.
            if (!(std::fabs(c) < 1e15)) return false;
            (*key)[k] = static_cast<int64_t>(c);
        }
        return true;
    }

    // A reference, not a copy: the vector must outlive this object and must not be resized while
    // it is in use.
    const std::vector<double>& points_;
    std::map<std::array<int64_t, 3>, std::vector<int32_t>> cells_;
    std::vector<int32_t> far_;
};

// ---- The edge section ---------------------------------------------------------------

// What the 2D part of one edge leaves for its 3D part.
struct edge_2d_result {
    // Each group of values below means something only when its flag is set. The flags start false,
    // so a use without a 2D curve makes the 3D part pass over the comparisons that depend on them.
    bool surface_ends = false;          // the surface was evaluated at the curve's ends
    double surface_start[3] = {0, 0, 0};
    double surface_end[3] = {0, 0, 0};
    bool leaves_range = false;          // the curve passes the surface range
    bool has_points = false;            // the surface points of the 20 curve points
    double points[3 * kListPoints] = {};
    bool has_clamp = false;             // the clamp point of a curve leaving the range
    // Index into the 20 curve points, and so into points as well; the surface point at this index
    // is the one set against the clamp point.
    int32_t clamp_index = 0;
    double clamp_uv[2] = {0, 0};
    bool has_segments = false;          // the surface points of the curve's segment ends
    std::vector<double> segments;
};

void print_points(const double* points, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        log_info("INS POI: X%f Y%f Z%f\n", points[3 * i], points[3 * i + 1], points[3 * i + 2]);
}

// Reports on the (u, v) curve of one use and fills out for report_3d_edge. It compares the curve's
// start with r->chain_2d and then stores its own end there, so uses must be passed in loop order.
// A failed step prints its line and the later steps still run where they do not need its result.
void report_2d_curve(face_edge_report* r, gco_pcurve* c, int32_t counter, edge_2d_result* out) {
    log_info("     Edgecurve degree %d\n", c->degree);
    log_info("     Edgecurve npts %d\n", c->npoints);

    double ends[6] = {0, 0, 0, 0, 0, 0};
    const bool have_ends = pcurve_end_points(c, ends) == 0;
    if (!have_ends) {
        log_info("*    UNABLE to obtain end points of this 2D edge\n");
    } else {
        // The end points come as (x, y, z) triples, in which x and y are u and v; the third value
        // is dropped.
        const double uv[4] = {ends[0], ends[1], ends[3], ends[4]};
        double surface[6];
        double surface_gap = 0.0;
        if (eval_surface(r, 2, uv, surface) != 0) {
            log_info("*    UNABLE TO EVALUATE SURFACE AT 2D EDGE END POINTS\n");
        } else {
            out->surface_ends = true;
            copy3(surface, out->surface_start);
            copy3(surface + 3, out->surface_end);
            surface_gap = distance3(surface, surface + 3);
        }
        const double uv_gap = distance2(uv, uv + 2);
        log_info("     2D edge curve end points:\n");
        log_info("     %f %f\n", uv[0], uv[1]);
        log_info("     %f %f\n", uv[2], uv[3]);
        log_info("     Distance between its end points = %.13f\n", uv_gap);
        // A curve that is open in (u, v) but whose ends meet in space runs around a closed surface
        // or along a collapsed side, so its 3D edge can only be closed or null.
        if (out->surface_ends && uv_gap > kOpenEnds && surface_gap < r->tol)
            log_info("*      Expecting 3D edge to be NULL or CLOSED\n");
        const double gap = distance2(uv, r->chain_2d);
        // The negated comparison makes a gap that is not a number count as a mismatch.
        if (!(gap <= kUvMatch)) {
            log_info("     Edge start DOES NOT match end point of previous 2D edge\n");
            log_info("       Current start point   %f %f\n", uv[0], uv[1]);
            log_info("       Previous end point    %f %f\n", r->chain_2d[0], r->chain_2d[1]);
            log_info("       Gap = %f\n", gap);
        } else {
            log_info("     Start point EQUAL to end point of previous edge\n");
        }
    }
    if (c->trim_flag) log_info("     Trim params %f %f\n", c->extents[0], c->extents[1]);

    double params[kListPoints], pts[3 * kListPoints];
    // Dividing by 19 makes the first fraction exactly 0 and the last exactly 1, so both ends are
    // among the 20 points.
    for (int k = 0; k < kListPoints; ++k) params[k] = k / double(kListPoints - 1);
    if (eval_pcurve(c, kListPoints, params, 1, pts) != 0) {
        log_info("*    UNABLE to check parametric bounds for this 2D edge\n");
    } else {
        // Extremes and the first point that has each: {umin, vmin, umax, vmax}.
        int32_t at[4] = {0, 0, 0, 0};
        // Strict comparisons keep the first index when several points share an extreme. The
        // extremes are those of the 20 points, not of the exact curve.
        for (int32_t k = 1; k < kListPoints; ++k) {
            if (pts[3 * k] < pts[3 * at[0]]) at[0] = k;
            if (pts[3 * k + 1] < pts[3 * at[1] + 1]) at[1] = k;
            if (pts[3 * k] > pts[3 * at[2]]) at[2] = k;
            if (pts[3 * k + 1] > pts[3 * at[3] + 1]) at[3] = k;
        }
        const double cmin[2] = {pts[3 * at[0]], pts[3 * at[1] + 1]};
        const double cmax[2] = {pts[3 * at[2]], pts[3 * at[3] + 1]};
        const double* s = r->surf_range;
        // Sides passed, in the order u-min, v-min, u-max, v-max.
        bool beyond[4] = {false, false, false, false};
        // A plane is exempt from the range test, so its curves are reported as within bounds and
        // get no clamp point.
        if (r->surface_type != GCO_PLANE) {
            beyond[0] = s[0] - kRangeSlack > cmin[0];
            beyond[1] = s[1] - kRangeSlack > cmin[1];
            beyond[2] = cmax[0] > s[2] + kRangeSlack;
            beyond[3] = cmax[1] > s[3] + kRangeSlack;
        }
        static const char* const side_names[4] = {"u-min", "v-min", "u-max", "v-max"};
        for (int side = 0; side < 4; ++side) {
            if (!beyond[side]) continue;
            // at, beyond and surf_range share one order (u-min, v-min, u-max, v-max), so a single
            // side index serves the three.
            const int32_t k = at[side];
            log_info("*    Curve GOES BEYOND %s boundary of surface\n", side_names[side]);
            log_info("       Point index [%d] of %d, u,v = (%f, %f)\n", k, kListPoints, pts[3 * k], pts[3 * k + 1]);
        }
        out->leaves_range = beyond[0] || beyond[1] || beyond[2] || beyond[3];
        if (out->leaves_range) {
            log_info("       Surf min u,v  = (%f,%f)\n", s[0], s[1]);
            log_info("       Surf max u,v  = (%f,%f)\n", s[2], s[3]);
            log_info("       Curve min u,v = (%f,%f)\n", cmin[0], cmin[1]);
            log_info("       Curve max u,v = (%f,%f)\n", cmax[0], cmax[1]);
        } else {
            log_info("     Curve is within parametric bounds of surface\n");
            auto on_side = [s](const double* p) {
                return std::fabs(p[0] - s[0]) < kOnRangeSide || std::fabs(p[0] - s[2]) < kOnRangeSide ||
                       std::fabs(p[1] - s[1]) < kOnRangeSide || std::fabs(p[1] - s[3]) < kOnRangeSide;
            };
            if (on_side(pts)) log_info("       Start point is right on an edge of the surface *\n");
            if (on_side(pts + 3 * (kListPoints - 1))) log_info("       End point is right on an edge of the surface *\n");
        }

        if (check_pcurve_breakpoint_tangency(c, r->tol) == 1)
            log_info("*    Curve has at least one NON-PARALLEL breakpoint tangency\n");
        // The curve belongs to the face and not to a slot of the block, so -1 is passed where the
        // 3D part passes the entity id.
        check_pcurve_spikes(r->block, -1, c);

        // Modes 2 and 3 print the point listings, modes 1 and 3 run the full pcurve check at the
        // end; mode 3 does both.
        if (r->mode == 2 || r->mode == 3) {
            log_info("     20 points actually on the 2D edge %d :-\n", counter);
            print_points(pts, kListPoints);
        }

        double uv[2 * kListPoints];
        for (int k = 0; k < kListPoints; ++k) {
            uv[2 * k] = pts[3 * k];
            uv[2 * k + 1] = pts[3 * k + 1];
        }
        if (eval_surface(r, kListPoints, uv, out->points) != 0) {
            log_info("*    UNABLE to evaluate surface at 20 points of this 2D edge\n");
        } else {
            out->has_points = true;
            if (r->mode == 2 || r->mode == 3) {
                log_info("     20 points on surface from 2D edge %d :-\n", counter);
                print_points(out->points, kListPoints);
            }
            // The clamp point: the first side passed in the order u-min,
            // u-max, v-min, v-max, its extreme point held to the surface limit.
            static const int clamp_order[4] = {0, 2, 1, 3};
            // One side is kept even when the curve passes several, as report_deviations tests a
            // single point.
            for (int side : clamp_order) {
                if (!beyond[side]) continue;
                const int32_t k = at[side];
                out->has_clamp = true;
                out->clamp_index = k;
                out->clamp_uv[0] = pts[3 * k];
                out->clamp_uv[1] = pts[3 * k + 1];
                // side % 2 is 0 for the u sides and 1 for the v sides. If the curve reaches (1.2,
                // 0.4) on a surface ending at u = 1, the clamp point is (1, 0.4).
                out->clamp_uv[side % 2] = s[side];
                break;
            }
        }
    }

    std::vector<double> knots;
    if (distinct_knots(c, 1e-8, &knots, nullptr)) {
        const int32_t n = static_cast<int32_t>(knots.size());
        std::vector<double> on_curve(3 * static_cast<size_t>(n)), uv(2 * static_cast<size_t>(n));
        // The fourth argument is 0 here, against 1 in the calls that pass fractions, because these
        // parameters are the curve's own knot values.
        if (eval_pcurve(c, n, knots.data(), 0, on_curve.data()) != 0) {
            log_info("*    UNABLE to evaluate seg end points for this 2D edge\n");
        } else {
            for (int32_t i = 0; i < n; ++i) {
                uv[2 * i] = on_curve[3 * i];
                uv[2 * i + 1] = on_curve[3 * i + 1];
            }
            out->segments.resize(3 * static_cast<size_t>(n));
            if (eval_surface(r, n, uv.data(), out->segments.data()) != 0) {
                log_info("*    UNABLE to evaluate surface at uv_pts\n");
                // Emptied so that the vector holds no half-filled points; has_segments stays false
                // and the 3D part skips its matching.
                out->segments.clear();
            } else {
                out->has_segments = true;
                log_info("     Points on surface from 2D edge seg end points :-\n");
                log_info("     Number of points = %d\n", n);
                for (int32_t i = 0; i < n; ++i)
                    log_info("     (%d) %f %f %f\n", i + 1, out->segments[3 * i], out->segments[3 * i + 1],
                             out->segments[3 * i + 2]);
            }
        }
    } else {
        log_info("*    UNABLE to evaluate seg end points for this 2D edge\n");
    }

    // Stored last, after the start has been compared with the old value. When the ends could not
    // be found the earlier end is kept, so the next use is compared with the last end known.
    if (have_ends) {
        r->chain_2d[0] = ends[3];
        r->chain_2d[1] = ends[4];
    }
    if (r->mode == 1 || r->mode == 3) check_gco_pcurve(r->block, -1, c, r->tol);
}

// Compares a point with a reference: the "DOES NOT match" lines and the gap,
// starred above the tolerance; the EQUAL line otherwise. True when the gap
// exceeds the tolerance.
bool compare_points(const double* point, const double* reference, double tol, const char* differ,
                    const char* point_label, const char* reference_label, const char* equal) {
    const double gap = distance3(point, reference);
    // This test comes before the tolerance, so a gap up to 1e-5 counts as equal even when tol is
    // smaller.
    if (gap <= kPointMatch) {
        log_info("%s", equal);
        return false;
    }
    // A gap that is not a number (a point that is not) counts as a miss.
    log_info("%s", differ);
    log_info("%s%f %f %f\n", point_label, point[0], point[1], point[2]);
    log_info("%s%f %f %f\n", reference_label, reference[0], reference[1], reference[2]);
    // With tol = 0.001 a gap of 0.0005 prints the mismatch lines unstarred and returns false,
    // while 0.002 is starred and returns true.
    const bool far = !(gap <= tol);
    log_info(far ? "*      Gap = %f\n" : "       Gap = %f\n", gap);
    return far;
}

// The count of ends that miss (0, 1 or 2): two stand only when the end's gap
// exceeds both crossed distances, i.e. the ends are swapped.
int count_missed_ends(bool start_far, bool end_far, const double* start, const double* end,
                      const double* start_ref, const double* end_ref) {
    if (start_far && end_far) {
        // For a curve from 0 to 10 on a line whose references are swapped, the end gap is 10 and
        // both crossed distances are 0, so the result is 2. If the curve is merely shifted
        // sideways by 1, the end gap is 1, the crossed distances are about 10, and the result is
        // 0.
        const double end_gap = distance3(end, end_ref);
        return end_gap > distance3(end, start_ref) && end_gap > distance3(start, end_ref) ? 2 : 0;
    }
    return (start_far ? 1 : 0) + (end_far ? 1 : 0);
}

void print_vertex_links(const char* title, gco_block* block, int32_t id) {
    // title is used as the format string and must hold exactly one %d, for the id.
    log_info(title, id);
    const auto* v = object_at<gco_vertex>(block, id, GCO_VERTEX);
    if (!v) {
        log_info("*      UNABLE to find vertex %d in the model\n", id);
        return;
    }
    log_info("       Vertex links %d edges with gco ids:\n", v->ncurves);
    // The null test sits in the loop condition, so a vertex with a count but no list prints its
    // count and no ids.
    for (int32_t i = 0; v->edgelist && i < v->ncurves; ++i) log_info("          %d\n", v->edgelist[i]);
}

void report_degenerate_sides(const face_edge_report* r, const double start[3], const double end[3]) {
    // Codes 0 for both directions mean that no side is degenerate, and then the reference points
    // are not looked at.
    if (r->surface_type != GCO_PSURFACE || (r->u_code == 0 && r->v_code == 0)) return;
    const double limit = 5.0 * r->tol;
    auto side = [&](const char* name, const double* point) {
        const double ds = distance3(start, point), de = distance3(end, point);
        if (ds < limit) {
            log_info("*    Edge start is within 5*tol of %s degeneracy\n", name);
            log_info("       Distance is %f\n", ds);
        }
        if (de < limit) {
            log_info("*    Edge end is within 5*tol of %s degeneracy\n", name);
            log_info("       Distance is %f\n", de);
        }
    };
    // Code 1 stands for the minimum side, 2 for the maximum and 3 for both, which is why 3 appears
    // in each pair of tests. The u and v sides use the same two points, degen_min and degen_max.
    if (r->u_code == 1 || r->u_code == 3) side("umin", r->degen_min);
    if (r->u_code == 2 || r->u_code == 3) side("umax", r->degen_max);
    if (r->v_code == 1 || r->v_code == 3) side("vmin", r->degen_min);
    if (r->v_code == 2 || r->v_code == 3) side("vmax", r->degen_max);
}

void report_segment_match(gco_pcurve* c, bool reversed, const edge_2d_result& d2) {
    std::vector<double> knots;
    if (!distinct_knots(c, 1e-8, &knots, nullptr)) {
        log_info("*    UNABLE to evaluate seg end points for this 3D edge\n");
        return;
    }
    // A reversed use walks the curve from its end, so the knots are turned round to list the
    // points in the same sense as the 2D segments.
    if (reversed) std::reverse(knots.begin(), knots.end());
    const int32_t n = static_cast<int32_t>(knots.size());
    std::vector<double> pts(3 * static_cast<size_t>(n));
    if (eval_pcurve(c, n, knots.data(), 0, pts.data()) != 0) {
        log_info("*    UNABLE to evaluate seg end points for this 3D edge\n");
        return;
    }
    log_info("     Points from 3D edge seg end points :-\n");
    log_info("     Number of points = %d\n", n);
    const point_cells cells(d2.segments);
    int32_t from = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double* p = &pts[3 * static_cast<size_t>(i)];
        log_info("     %f %f %f ", p[0], p[1], p[2]);
        const int32_t match = cells.first_match(p, from);
        if (match >= 0) {
            log_info(" matches (%d)\n", match + 1);
            // After the first match, index 0 is closed to later points. On a closed curve with 5
            // segment points the first 3D point matches (1), and the last, at the same place, then
            // matches (5) and not (1) again.
            from = 1;
        } else {
            log_info(" No match\n");
        }
    }
}

void report_deviations(face_edge_report* r, int32_t index, int32_t curve_id, const edge_2d_result& d2) {
    double deviation = 0, point[3] = {0, 0, 0}, p2 = 0, p3 = 0, sdist = 0, uv[2] = {0, 0}, spoint[3] = {0, 0, 0};
    // Measures from the 2D curve's surface points to the 3D curve; the second call measures from
    // the 3D curve to the surface. The two are independent, so the second still runs when the
    // first fails or finds no 2D curve.
    const int first = max_deviation_from_surface_curve(r->block, r->face, index, r->tol, &deviation, point, &p2, &p3,
                                                       &sdist, uv, spoint);
    if (first == -2) {
        log_info("     2D edge NULL, no 3D edge deviation calculated\n");
    } else if (first != 0) {
        log_info("*    UNABLE to obtain max deviation of 3D edge from surface curve\n");
    } else {
        log_info(deviation > r->tol ? "*    Max deviation from surface curve = %.13f\n"
                                    : "     Max deviation from surface curve = %.13f\n",
                 deviation);
        log_info("       Point on 3D edge = (%f,%f,%f)\n", point[0], point[1], point[2]);
        log_info("       3D edge param val = %f\n", p3);
        log_info("       Equivalent 2D edge param val = %f\n", p2);
        log_info(sdist > r->tol ? "*      Dist of 3D edge point from surface = %f\n"
                                : "       Dist of 3D edge point from surface = %f\n",
                 sdist);
        log_info("       Point on surface = (%f,%f,%f)\n", spoint[0], spoint[1], spoint[2]);
        log_info("       Surface params at this point = [%f, %f]\n", uv[0], uv[1]);
    }

    double param = 0;
    // deviation, point, uv and spoint are reused here, so the lines about the first measure must
    // be printed before this call.
    if (max_deviation_from_surface(r->block, r->face, index, r->tol, point, &param, &deviation, uv, spoint) != 0) {
        log_info("*    UNABLE to obtain max deviation of 3D edge from surface\n");
        return;
    }
    log_info(deviation > r->tol ? "*    Max deviation from surface = %.13f\n" : "     Max deviation from surface = %.13f\n",
             deviation);
    log_info("       Point on 3D edge = (%f,%f,%f)\n", point[0], point[1], point[2]);
    log_info("       3D edge param val = %f\n", param);
    log_info("       Point on surface = (%f,%f,%f)\n", spoint[0], spoint[1], spoint[2]);
    log_info("       Surface params at this point = [%f, %f]\n", uv[0], uv[1]);
    if (!d2.has_clamp) return;

    // Whether the 3D curve runs on past the side of the surface that the
    // (u, v) curve passes.
    double e[3];
    if (eval_surface(r, 1, d2.clamp_uv, e) != 0) {
        log_info("*    UNABLE TO CHECK IF 3D CURVE IS BEYOND EDGE OF SURFACE\n");
        return;
    }
    // The surface point of the curve point that passes the side furthest. Together with e, the
    // same (u, v) held to the limit, it gives the direction leading out over that side.
    const double* p = &d2.points[3 * d2.clamp_index];
    measured_curve curve(r->block, curve_id);
    double f[3], t = 0, dist = 0;
    // Ends without a message: this check is an addition to the measures above, and a curve that
    // cannot be converted or projected on merely goes without it.
    if (!curve.curve || project_point_on_pcurve(curve.curve, p, r->tol, f, &t, &dist) != 0) return;
    double ef[3], ep[3];
    for (int k = 0; k < 3; ++k) {
        ef[k] = f[k] - e[k];
        ep[k] = p[k] - e[k];
    }
    // Taken from f and e themselves, as ef is about to lose its length.
    const double length = distance3(f, e);
    normalise_vector_or_zero(ef);
    normalise_vector_or_zero(ep);
    const double c = dot3(ef, ep);
    // A positive cosine means the 3D curve's nearest point lies on the outer side of e. With e at
    // the origin, p = (2, 0, 0) and f = (1, 1, 0), the length is 1.414 and the cosine 0.707, so
    // the curve is reported as beyond by 1.
    if (c > 0.0) {
        log_info("*    3D curve is BEYOND edge of surface by %f\n", length * c);
        log_info("       Point on 3D curve is (%f,%f,%f)\n", f[0], f[1], f[2]);
        log_info("       Point on surf edge is (%f,%f,%f)\n", e[0], e[1], e[2]);
        log_info("       Point on surf from 2D edge is (%f,%f,%f)\n", p[0], p[1], p[2]);
    }
}

// Reports on the 3D edge of one use, set against the 2D results in d2, the previous edge's end in
// r->chain_3d and the edge's vertices. Positions are turned into the sense of the use before they
// are compared, so that start and end mean the same as for the 2D curve.
void report_3d_edge(face_edge_report* r, int32_t index, int32_t counter, const edge_2d_result& d2) {
    gco_block* block = r->block;
    const int32_t id = r->face->edgeptr[index];
    const gco_edge* edge = use_edge(block, r->face, index);
    if (!edge) {
        log_info("*    UNABLE to find 3D edge %d in the model\n", id);
        return;
    }
    const int32_t curve_id = edge->curvid;
    const int32_t direction = r->face->direction[index];
    // A direction other than 1, damaged values included, is treated as opposite.
    const bool reversed = direction != 1;
    log_info("   3D edge curve  %d (gco_id = %d,   Name = %s)\n", counter, curve_id, tag_of(block, curve_id).c_str());
    log_info("     Edge id %d, direction = %d%s", id, direction,
             reversed ? " (opposite to 2D edge)\n" : " (same as 2D edge)\n");
    if (edge->nface >= 2)
        log_info("       Shared with Face %d\n", edge->faceid[0] == r->face_id ? edge->faceid[1] : edge->faceid[0]);
    else
        log_info("       NOT shared by any other Face\n");

    double ends[6] = {0, 0, 0, 0, 0, 0};
    const CurveRead read = curve_ends(block, curve_id, true, ends);
    // The other two failures have already printed their own line inside curve_ends.
    if (read == kCurveFailed) log_info("*    UNABLE to obtain end points of this 3D edge\n");
    if (read == kCurveRead) {
        // Must come before the comparisons and the update of chain_3d, which all take ends in the
        // sense of the use.
        if (reversed)
            for (int k = 0; k < 3; ++k) std::swap(ends[k], ends[k + 3]);
        const double* start = ends;
        const double* end = ends + 3;

        // Stays 0 when the surface was not evaluated at the 2D ends, so no verdict on the
        // direction is drawn from missing data.
        int surface_count = 0;
        if (d2.surface_ends) {
            const bool start_far =
                compare_points(start, d2.surface_start, r->tol, "     Edge start DOES NOT match its surface point\n",
                               "       Current start point   ", "       Surface point         ",
                               "     Edge start is EQUAL to its surface point\n");
            const bool end_far =
                compare_points(end, d2.surface_end, r->tol, "     Edge end DOES NOT match its surface point\n",
                               "       Current end point   ", "       Surface point       ",
                               "     Edge end is EQUAL to its surface point\n");
            surface_count = count_missed_ends(start_far, end_far, start, end, d2.surface_start, d2.surface_end);
        }
        log_info("     Distance between its end points = %.13f\n", distance3(start, end));
        // The result is not used: a gap to the previous edge is printed but plays no part in the
        // verdict on the direction.
        compare_points(start, r->chain_3d, r->tol, "     Edge start DOES NOT match end point of previous 3D edge\n",
                       "       Current start point   ", "       Previous end point    ",
                       "     Start point EQUAL to end point of previous 3D edge\n");
        report_degenerate_sides(r, start, end);
        // Replaces the previous end once it has been compared. A curve whose ends cannot be read
        // leaves it as it was.
        copy3(end, r->chain_3d);

        print_vertex_links("     Start vertex : (gco_id = %d)\n", block, edge->vertid[0]);
        print_vertex_links("     End vertex   : (gco_id = %d)\n", block, edge->vertid[1]);
        // The two listings above show the vertices in stored order, which follows the curve. Here
        // they are picked by direction, to pair with the ends that were swapped for a reversed
        // use.
        const auto* v_start = object_at<gco_vertex>(block, edge->vertid[reversed ? 1 : 0], GCO_VERTEX);
        const auto* v_end = object_at<gco_vertex>(block, edge->vertid[reversed ? 0 : 1], GCO_VERTEX);
        int vertex_count = 0;
        if (v_start && v_end) {
            const bool start_far =
                compare_points(start, v_start->org, r->tol, "     Start vertex DOES NOT match start point of 3D edge\n",
                               "       Current start point : ", "       Start vertex :        ",
                               "     Start vertex EQUAL to start point of 3D edge\n");
            const bool end_far =
                compare_points(end, v_end->org, r->tol, "     End vertex DOES NOT match end point of 3D edge\n",
                               "       Current end point : ", "       End vertex :        ",
                               "     End vertex EQUAL to end point of 3D edge\n");
            vertex_count = count_missed_ends(start_far, end_far, start, end, v_start->org, v_end->org);
        }
        // When the ends are swapped against both surface and vertices, the curve itself runs the
        // wrong way. Swapped against the surface alone, curve and vertices agree and the flag is
        // at fault; swapped against the vertices alone, the vertices are.
        if (surface_count == 2)
            log_info(vertex_count == 2 ? "*    3D edge defined in WRONG direction\n" : "*    Edgedirn flag is WRONG\n");
        else if (vertex_count == 2)
            log_info("*    Vertices associated with WRONG ends of 3D edge\n");
    }

    // Null for conics and strings, which therefore skip the knot-based checks; the deviation
    // measures still handle them by converting the curve.
    auto* pcurve = object_at<gco_pcurve>(block, curve_id, GCO_PCURVE);
    if (pcurve && d2.has_segments) report_segment_match(pcurve, reversed, d2);
    report_deviations(r, index, curve_id, d2);
    if (pcurve) {
        if (check_pcurve_breakpoint_tangency(pcurve, r->tol) == 1)
            log_info("*    Curve has at least one NON-PARALLEL breakpoint tangency\n");
        check_pcurve_spikes(block, curve_id, pcurve);
    }

    double params[kListPoints], pts[3 * kListPoints];
    for (int k = 0; k < kListPoints; ++k) params[k] = k / double(kListPoints - 1);
    if (type_at(block, curve_id) != 0 && eval_gco_curve(block->gco_data, curve_id, kListPoints, params, 1, pts) == 0) {
        // Mirrors the list, point k with point 19 - k, so that index k stands for the same
        // fraction along the use as in the 2D list.
        if (reversed)
            for (int k = 0; k < kListPoints / 2; ++k)
                for (int j = 0; j < 3; ++j) std::swap(pts[3 * k + j], pts[3 * (kListPoints - 1 - k) + j]);
        if (r->mode == 2 || r->mode == 3) {
            log_info("     20 points on 3D edge %d :-\n", counter);
            print_points(pts, kListPoints);
        }
        if (d2.has_points) {
            // Starting below zero lets the first point set the maximum, so two identical curves
            // report 0 at index 0.
            double worst = -1.0;
            int32_t at = 0;
            for (int32_t k = 0; k < kListPoints; ++k) {
                // Points of equal index are compared, not nearest ones, so two curves of the same
                // shape still fail when their parameters advance at different rates.
                const double d = distance3(&pts[3 * k], &d2.points[3 * k]);
                if (d > worst) {
                    worst = d;
                    at = k;
                }
            }
            log_info(worst > r->tol ? "*    2D and 3D edges are NOT SYNCHRONIZED\n"
                                    : "     2D and 3D edges are synchronized\n");
            log_info("       Max synchronization distance between 2D and 3D edge points = %f\n", worst);
            log_info("       This is at point index [%d]\n", at);
        } else {
            log_info("     2D edge NULL, no edge synchronization calculated\n");
        }
    }
    if (pcurve && (r->mode == 1 || r->mode == 3)) check_gco_pcurve(block, curve_id, pcurve, r->tol);
}

}  // namespace

// ---- Interfaces -------------------------------------------------------------------------

int face_use_3d_end(const face_edge_report* r, int32_t index, double end[3]) {
    // Gives the 3D end point of a use in loop order without the report lines for it. A null
    // geometry use, id 0, has no point of its own and returns -1.
    if (!r || !r->face || index < 0 || index >= r->total_uses) return -1;
    const int32_t id = r->face->edgeptr[index];
    // INT32_MIN has to be excluded before the sign is changed, as its negative does not fit in
    // int32_t.
    if (id < 0) {
        // A vertex loop: -id names its vertex (an id of INT32_MIN names none).
        const auto* v = id > INT32_MIN ? object_at<gco_vertex>(r->block, -id, GCO_VERTEX) : nullptr;
        if (!v) return -1;
        copy3(v->org, end);
        return 0;
    }
    const gco_edge* edge = use_edge(r->block, r->face, index);
    if (!edge) return -1;
    double ends[6];
    if (curve_ends(r->block, edge->curvid, false, ends) != kCurveRead) return -1;
    // A reversed use ends where its curve starts, hence the first three doubles.
    copy3(r->face->direction[index] != 1 ? ends : ends + 3, end);
    return 0;
}

void report_face_edge(face_edge_report* r, int32_t index, int32_t counter) {
    if (!r || !r->face || index < 0 || index >= r->total_uses) return;
    const gco_face* face = r->face;
    log_info("   2D edge   %d\n", counter);
    // Made afresh for each use, so results of one edge cannot leak into the next. Only the two
    // chain points in r carry over.
    edge_2d_result d2;
    gco_pcurve* c = face->curvelist ? face->curvelist[index] : nullptr;
    if (c)
        report_2d_curve(r, c, counter, &d2);
    else
        log_info("     Null 2D edge\n");

    const int32_t id = face->edgeptr[index];
    if (id < 0) {
        log_info("   3D edge curve  %d (gco_id = %d)\n", counter, id);
        log_info("   Edge is a VERTEX LOOP\n");
        const auto* v = id > INT32_MIN ? object_at<gco_vertex>(r->block, -id, GCO_VERTEX) : nullptr;
        if (v)
            log_info("     %f %f %f\n", v->org[0], v->org[1], v->org[2]);
        else
            log_info("*    UNABLE to find vertex %d of this VERTEX LOOP\n", id > INT32_MIN ? -id : id);
    } else if (id == 0) {
        log_info("   Null geometry edge\n");
        // A null edge is a single point in space, so a 2D curve whose ends map to surface points
        // further apart than tol contradicts it.
        if (d2.surface_ends && distance3(d2.surface_start, d2.surface_end) > r->tol)
            log_info("*    This DOES NOT agree with 2D edge\n");
    } else {
        report_3d_edge(r, index, counter, d2);
    }
}

int check_pcurve_breakpoint_tangency(const gco_pcurve* c, double tol) {
    // Degree 1 is left out, as a polyline may turn at its points, and a single span has no
    // interior breakpoint. A result of 0 also covers curves that cannot be examined.
    if (!c || c->degree <= 1 || c->npoints == c->degree + 1 || !c->points) return 0;
    std::vector<double> values;
    std::vector<int32_t> mults;
    if (!distinct_knots(c, 1e-6, &values, &mults)) return 0;
    int32_t index = 0;
    const int32_t n = static_cast<int32_t>(values.size());
    for (int32_t j = 1; j + 1 < n; ++j) {
        // Summed before the tests below, so that skipped knots still advance the index. For a
        // cubic with 7 points and knots 0, 0, 0, 1, 1, 1, 2, 2, 2 it becomes 3 at the interior
        // knot, and control point 3 is where the curve passes.
        index += mults[j];
        // At multiplicity equal to the degree the curve goes through the control point, and its
        // two neighbours give the tangent directions. At lower multiplicity the point at this
        // index need not lie on the curve.
        if (mults[j] != c->degree) continue;
        if (index < 1 || index + 1 >= c->npoints) continue;
        const double* prev = &c->points[4 * (index - 1)];
        const double* on = &c->points[4 * index];
        const double* next = &c->points[4 * (index + 1)];
        double a[3], b[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = on[k] - prev[k];
            b[k] = next[k] - on[k];
        }
        normalise_vector_or_zero(a);
        normalise_vector_or_zero(b);
        // Compares unit vectors, so lengths do not matter: with tol = 0.01 the limit is 0.005, an
        // angle of about 0.29 degrees. Opposite directions differ by 2 and are also reported.
        if (distance3(a, b) > 0.5 * tol) return 1;
    }
    return 0;
}

// Takes points on the 2D curve, maps them to the surface and projects them onto the 3D curve; the
// largest distance is the deviation. Returns -2 when the use has no 2D curve and -1 for other
// failures. point and the two parameters are written during the search, so after a failure they
// may hold values of a partial search.
int max_deviation_from_surface_curve(gco_block* block, const gco_face* face, int32_t edge, double tol,
                                     double* deviation, double point[3], double* param_2d, double* param_3d,
                                     double* surface_distance, double uv[2], double surface_point[3]) {
    if (!block || !face || !deviation || !point || !param_2d || !param_3d || !surface_distance || !uv ||
        !surface_point || edge < 0 || edge >= face_total_uses(face))
        return -1;
    gco_pcurve* c2 = face->curvelist ? face->curvelist[edge] : nullptr;
    if (!c2) return -2;
    const gco_edge* e = use_edge(block, face, edge);
    if (!e) return -1;
    measured_curve c3(block, e->curvid);
    if (!c3.curve) return -1;

    const std::vector<double> samples = deviation_samples(c3.curve);
    const int32_t n = static_cast<int32_t>(samples.size());
    std::vector<double> on2(3 * static_cast<size_t>(n)), params(2 * static_cast<size_t>(n)),
        surface(3 * static_cast<size_t>(n));
    if (eval_pcurve(c2, n, samples.data(), 1, on2.data()) != 0) return -1;
    for (int32_t i = 0; i < n; ++i) {
        params[2 * i] = on2[3 * i];
        params[2 * i + 1] = on2[3 * i + 1];
    }
    if (eval_surface_of_face(block, face, n, params.data(), surface.data()) != 0) return -1;

    // The projections are run a hundred times finer than tol, so that their own error hardly
    // affects the comparison with tol.
    const double inversion_tol = tol / 100.0;
    double worst = -1.0;
    for (int32_t i = 0; i < n; ++i) {
        double foot[3], t = 0, dist = 0;
        if (project_point_on_pcurve(c3.curve, &surface[3 * static_cast<size_t>(i)], inversion_tol, foot, &t, &dist) != 0)
            return -1;
        // Strict, so the first of several equal deviations is kept. A distance that is not a
        // number does not pass and is passed over.
        if (dist > worst) {
            worst = dist;
            copy3(foot, point);
            *param_3d = t;
            *param_2d = samples[i];
        }
    }
    // worst is still -1 if no distance was a usable number; that is a failure, not a deviation of
    // zero.
    if (!(worst >= 0.0)) return -1;
    *deviation = worst;
    double record[9], foot_uv[2] = {0, 0};
    // Starts from the 3D curve's point found above, so surface_distance tells how far that point
    // is from the surface itself. The deviation can be large while this is small, when the 3D
    // curve lies on the surface but beside the 2D one.
    if (project_point_to_gco_surface(point, block->gco_data, face->surfid, inversion_tol, 0, 1, record, foot_uv) != 0)
        return -1;
    uv[0] = foot_uv[0];
    uv[1] = foot_uv[1];
    copy3(record, surface_point);
    *surface_distance = distance3(point, record);
    return 0;
}

// Projects samples of the 3D curve straight onto the surface, so it needs no 2D curve. An edge
// lying on the surface but in the wrong place gives a small value here and a large one in
// max_deviation_from_surface_curve.
int max_deviation_from_surface(gco_block* block, const gco_face* face, int32_t edge, double tol, double point[3],
                               double* param, double* deviation, double uv[2], double surface_point[3]) {
    if (!block || !face || !point || !param || !deviation || !uv || !surface_point || edge < 0 ||
        edge >= face_total_uses(face))
        return -1;
    // Vertex loops and null geometry uses have no 3D curve to measure.
    if (face->edgeptr[edge] < 1) return -2;
    const gco_edge* e = use_edge(block, face, edge);
    if (!e || type_at(block, face->surfid) == 0) return -1;
    measured_curve c3(block, e->curvid);
    if (!c3.curve) return -1;

    const std::vector<double> samples = deviation_samples(c3.curve);
    const int32_t n = static_cast<int32_t>(samples.size());
    std::vector<double> pts(3 * static_cast<size_t>(n));
    if (eval_pcurve(c3.curve, n, samples.data(), 1, pts.data()) != 0) return -1;

    const double inversion_tol = tol / 100.0;
    double worst = -1.0;
    *param = -1.0;
    // Preset along with *param, so that these outputs hold -1 when the search ends before a sample
    // is accepted.
    uv[0] = uv[1] = -1.0;
    for (int32_t i = 0; i < n; ++i) {
        const double* p = &pts[3 * static_cast<size_t>(i)];
        double record[9], foot_uv[2] = {0, 0};
        // One failed projection ends the measure, since a maximum over the remaining samples could
        // hide the worst place.
        if (project_point_to_gco_surface(p, block->gco_data, face->surfid, inversion_tol, 0, 1, record, foot_uv) != 0)
            return -1;
        const double dist = distance3(p, record);
        if (dist > worst) {
            worst = dist;
            copy3(p, point);
            *param = samples[i];
            uv[0] = foot_uv[0];
            uv[1] = foot_uv[1];
            copy3(record, surface_point);
        }
    }
    // Reached with -1 when no sample gave a comparable distance; *deviation is then left
    // unwritten.
    if (!(worst >= 0.0)) return -1;
    *deviation = worst;
    return 0;
}
