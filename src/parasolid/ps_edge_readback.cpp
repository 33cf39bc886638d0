// Kernel edges and curves read back into GCO entities (see the header).
//
// Sections: slots of the caller's array; kernel lists; curves by type; the
// B-spline forms (B-spline, trimmed, SP curves and edges); edges and
// vertices; fins; trimming; chord points and their fit.
#include "parasolid/ps_edge_readback.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/edge_curves.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_trim.h"
#include "geometry/string_eval.h"
#include "math/vector_math.h"
#include "parasolid/ps_kernel.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_tokens.h"

namespace {

// Turns kernel edges, curves and vertices into GCO entities in a slot array supplied by the
// caller, with lengths multiplied by the kernel scale. rd_edge_ps leads the path: it first has
// rd_edge_curve_ps make the curve, trying a B-spline form of the edge, then the edge's own curve
// or the curves of its fins, and afterwards makes the edge and its vertices. The routines share
// *count: an entity is written at slot *count and the count advances once it is complete. A
// failure can therefore leave a filled slot at *count, which release_readback_slots covers by
// clearing one slot further.
constexpr double kPi = 3.14159265358979323846;
// Searched for among the B-spline's properties in read_bspline_lists. Finding it changes how many
// knots are read and makes unroll_periodic act.
constexpr int kPeriodicProperty = 13701;
// Applies to the count the kernel gives. Unrolling a periodic spline of order 4 afterwards adds 3
// more points.
constexpr int kMaxControlPoints = 32760;
// Class token for IDCOEN when the curves of an edge or of a fin are wanted.
constexpr int kCurveToken = 2002;
constexpr int kFinToken = 5010;

// ---- Slots -------------------------------------------------------------------

// Frees whatever slot k holds and makes it unused.
void clear_slot(gco_data* items, int32_t k) {
    // A slot without pointers skips the freeing call, so clearing an empty slot is harmless and
    // callers need not check first.
    if (items[k].header != nullptr || items[k].entity != nullptr || items[k].attributes != nullptr ||
        items[k].relations != nullptr)
        free_gco_entity_slot(items, k);
    set_unused_slot(items[k]);
}

// True when the slot at *count may be written; else the message.
bool have_room(int32_t room, const int32_t* count, int id) {
    // *count is the next slot to write, so a count equal to room means the array is full.
    if (count != nullptr && *count >= 0 && *count < room) return true;
    log_error("Error: no room for read-back entity of kernel id %d\n", id);
    return false;
}

// Writes object of type into the slot at k (freeing what it held first).
// The object is freed here when no header can be made.
bool put_slot(gco_data* items, int32_t k, int type, int32_t he_id, char usage, void* object) {
    // The object belongs to this function from here on, also when it fails, so callers must not
    // free it after a false result.
    clear_slot(items, k);
    entity_header* header = create_entity_header(600, type, 1, 'm', 'y', 'y', static_cast<int>(usage));
    items[k].he_id = he_id;
    items[k].tg_id = 0;
    items[k].header = header;
    items[k].entity = object;
    if (header == nullptr) {
        if (object != nullptr) {
            // The freeing routine works on a slot, so the object gets a plain header of its type
            // for the moment of being freed.
            items[k].header = create_entity_header(601, type);
            free_gco_entity_slot(items, k);
        }
        set_unused_slot(items[k]);
        return false;
    }
    // A null object gives false, so callers can pass the result of a create call straight in and
    // test once.
    return object != nullptr;
}

int slot_type(const gco_data* items, int32_t k) { return slot_entity_type(items, k); }

// When the identifier cannot be read the tag stands in for it, so messages and he_id still get a
// number.
int kernel_identifier(int entity) {
    int id = 0, ifail = 0;
    OUIDEN(&entity, &id, &ifail);
    return ifail == 0 ? id : entity;
}

// ---- Kernel lists ---------------------------------------------------------

void delete_list(int list) {
    // Zero means no list, so callers can hand over a list variable that was not filled.
    if (list > 0) ps_delete_entity(list);
}

// n reals of a real list; the list is deleted. The ifail, or 0.
int read_reals(int list, int n, std::vector<double>* out) {
    // Deleting the list is left to the callers, which do it straight after this call, before they
    // look at the result.
    out->assign(static_cast<size_t>(n > 0 ? n : 0), 0.0);
    int ifail = 0;
    if (n > 0) {
        const int first = 1;
        GTRLLI(&list, &first, &n, out->data(), &ifail);
    }
    return ifail;
}

// The tags of a tag list (at most `most`); 0 or the ifail.
int read_tags(int list, int n, std::vector<int>* out) {
    // The vector gets exactly n entries, so a caller that asks for one tag may read element 0 once
    // the result is 0.
    out->assign(static_cast<size_t>(n > 0 ? n : 0), 0);
    int ifail = 0;
    if (n > 0) {
        const int first = 1;
        GTTGLI(&list, &first, &n, out->data(), &ifail);
    }
    return ifail;
}

// The entities of a class below entity: 0 with the tags, or the ifail.
int constituents(int entity, int token, std::vector<int>* tags) {
    int list = 0, n = 0, ifail = 0;
    IDCOEN(&entity, &token, &list, &n, &ifail);
    tags->clear();
    if (ifail != 0) return ifail;
    // A negative count becomes an error code, so callers have a single failure test and can trust
    // the size of the vector otherwise.
    if (n < 0) {
        delete_list(list);
        return KI_bad_count;
    }
    ifail = read_tags(list, n, tags);
    delete_list(list);
    return ifail;
}

// ---- B-spline forms ----------------------------------------------------------

// What OUBSPC, OUBSCU, OUBSED and OUSPCU give: kept here once read.
struct KernelBspline {
    // Values per control point, a weight included: 3 or 4 for curves in space, 2 or 3 for curves
    // in (u, v).
    int dimension = 0;
    int order = 0;
    // Control points as the kernel counts them, until unroll_periodic raises the number by order -
    // 1.
    int count = 0;
    // Goes back to false once the spline is unrolled, so a second call to unroll_periodic does
    // nothing.
    bool periodic = false;
    std::vector<double> points;   // count x dimension
    std::vector<double> knots;    // order + count, or count + 1 when periodic
};

// The lists and their properties read into spline; every list is deleted.
// Messages: points and knots failures (ifail, id). 0 or -1.
int read_bspline_lists(int id, int points, int knots, int properties, int property_count, KernelBspline* spline,
                       const char* point_error, const char* knot_error) {
    // The properties come first because the periodic flag decides how many knots to ask for below.
    // If they cannot be read, the spline is treated as not periodic.
    if (properties > 0 && property_count > 0) {
        std::vector<int> values(static_cast<size_t>(property_count), 0);
        int ifail = 0;
        const int first = 1;
        GTINLI(&properties, &first, &property_count, values.data(), &ifail);
        if (ifail == 0)
            for (int value : values)
                if (value == kPeriodicProperty) spline->periodic = true;
    }
    delete_list(properties);
    const long long values = static_cast<long long>(spline->dimension) * spline->count;
    int ifail = read_reals(points, static_cast<int>(values), &spline->points);
    delete_list(points);
    if (ifail != 0) {
        // The knot list has not been read at this point, so it must be deleted here as well or it
        // would stay in the kernel.
        delete_list(knots);
        log_error(point_error, ifail, id);
        return -1;
    }
    // With order 4 and 10 control points this asks for 14 knots, or 11 when the spline is
    // periodic.
    const int nknots = spline->periodic ? spline->count + 1 : spline->count + spline->order;
    ifail = read_reals(knots, nknots, &spline->knots);
    delete_list(knots);
    if (ifail != 0) {
        log_error(knot_error, ifail, id);
        return -1;
    }
    return 0;
}

// Sound counts for a curve of the given dimensions; the message otherwise.
bool bspline_counts_ok(int id, const KernelBspline& s, int dim_low, int dim_high) {
    // At least order control points are required because spline_to_pcurve uses knots[order - 1]
    // and knots[count] as its range and unrolling repeats the first order - 1 points.
    if (s.dimension < dim_low || s.dimension > dim_high || s.order < 2 || s.order > 26 || s.count < s.order ||
        s.count > kMaxControlPoints) {
        log_error("Error reading curve id %d - dimension %d, order %d, %d control points\n", id, s.dimension,
                  s.order, s.count);
        return false;
    }
    return true;
}

// Unrolls a periodic spline: the first order - 1 points appended again and
// order - 1 knots added at each end, continuing the cyclic spacing.
void unroll_periodic(KernelBspline* s) {
    if (!s->periodic) return;
    // Example with order 3 and 4 points on knots 0 1 2 3 4: two points are repeated, giving 6, and
    // the knots become -2 -1 0 1 2 3 4 5 6. These are 9, which is count + order as for an ordinary
    // spline.
    const int m = s->order - 1;
    const size_t dim = static_cast<size_t>(s->dimension);
    for (int j = 0; j < m; ++j)
        for (size_t c = 0; c < dim; ++c) s->points.push_back(s->points[static_cast<size_t>(j) * dim + c]);
    const std::vector<double> k = s->knots;
    const size_t L = k.size();
    std::vector<double> full;
    full.reserve(L + 2 * static_cast<size_t>(m));
    // The leading knots repeat the last m spacings in front of k[0]. In the example, 0 - (4 - 2) =
    // -2 and 0 - (4 - 3) = -1.
    for (int j = 0; j < m; ++j) full.push_back(k[0] - (k[L - 1] - k[L - 1 - static_cast<size_t>(m) + j]));
    full.insert(full.end(), k.begin(), k.end());
    // The trailing knots repeat the first m spacings after the last knot: 4 + (1 - 0) = 5 and 4 +
    // (2 - 0) = 6.
    for (int j = 0; j < m; ++j) full.push_back(k[L - 1] + (k[static_cast<size_t>(j) + 1] - k[0]));
    s->knots.swap(full);
    s->count += m;
    s->periodic = false;
}

// The NURBS pcurve of a spline: control points (scaled by scale, less the
// first as origin; SP data keeps (u, v) with z 0), the full knot vector
// without its ends, trimmed to (knot[degree], knot[count]).
gco_pcurve* spline_to_pcurve(const KernelBspline& s, double scale, bool uv) {
    const int degree = s.order - 1;
    const size_t dim = static_cast<size_t>(s.dimension);
    const int space = uv ? 2 : 3;
    // One value beyond the coordinates is a weight: dimension 4 in space, 3 in (u, v).
    const bool rational = uv ? s.dimension != 2 : s.dimension != 3;
    double origin[3] = {0, 0, 0};
    for (int c = 0; c < space; ++c) origin[c] = scale * s.points[static_cast<size_t>(c)];
    std::vector<double> points(static_cast<size_t>(s.count) * 4, 0.0);
    for (int i = 0; i < s.count; ++i) {
        const double* p = &s.points[static_cast<size_t>(i) * dim];
        // Points are stored relative to the first one. With scale 1000 and points at x 0.001 and
        // 0.003, the origin is 1 and the stored x values are 0 and 2. The weight in the fourth
        // column is not scaled.
        for (int c = 0; c < space; ++c) points[static_cast<size_t>(i) * 4 + c] = scale * p[c] - origin[c];
        points[static_cast<size_t>(i) * 4 + 3] = rational ? p[space] : 1.0;
    }
    // For order 4 and 6 points the range runs from knots[3] to knots[6]. A periodic spline must be
    // unrolled before this, since its shorter knot vector does not follow this layout.
    const double extents[2] = {s.knots[static_cast<size_t>(degree)], s.knots[static_cast<size_t>(s.count)]};
    return create_pcurve(702, degree, s.count, points.data(), s.knots.data() + 1, origin, 1, extents, 0,
                         rational ? 1 : 0, 0, 0, 0);
}

// Puts the pcurve in the slot at *count and trims it; 0, or -1 with the slot
// freed after trim_error.
int put_trimmed_pcurve(gco_data* items, int32_t* count, int32_t he_id, char usage, gco_pcurve* pcurve, int id,
                       const char* trim_error) {
    // *count is not advanced here; the caller does that after its own last check.
    const int32_t k = *count;
    if (!put_slot(items, k, GCO_PCURVE, he_id, usage, pcurve)) {
        log_error(trim_error, id);
        return -1;
    }
    // trim_pcurve gets a pointer to the pointer and so can replace the object. Take the entity
    // from the slot again afterwards instead of using the pcurve argument.
    if (with_holder<gco_pcurve>(items[k].entity, [](gco_pcurve** h) { return trim_pcurve(h); }) != 0 ||
        items[k].entity == nullptr) {
        log_error(trim_error, id);
        clear_slot(items, k);
        return -1;
    }
    return 0;
}

// Messages of one member of the B-spline family.
struct SplineMessages {
    const char* read;       // "%d ... %d": ifail, id
    const char* points;     // ifail, id
    const char* knots;      // ifail, id
    const char* trim;       // id
    const char* extents;    // id
};

// rd_bspline and rd_trcurve after their kernel call gave the lists.
int finish_space_spline(int curve, int id, KernelBspline* s, int points, int knots, int properties,
                        int property_count, const SplineMessages& m, gco_data* items, int32_t room, int32_t* count) {
    // The lists are read before the counts are checked because reading also deletes them; an
    // earlier return would leave them in the kernel.
    if (read_bspline_lists(id, points, knots, properties, property_count, s, m.points, m.knots) != 0) return -1;
    if (!bspline_counts_ok(id, *s, 3, 4) || (s->periodic && s->count < s->order)) return -1;
    if (!have_room(room, count, id)) return -1;
    // Must come before the conversion and before lo and hi are taken, as both use the positions of
    // the full knot vector.
    unroll_periodic(s);
    const double scale = ps_kernel_scale();
    gco_pcurve* pcurve = spline_to_pcurve(*s, scale, false);
    if (put_trimmed_pcurve(items, count, id, 'n', pcurve, id, m.trim) != 0) return -1;
    const int32_t k = *count;
    double t0 = 0, t1 = 0;
    int ifail = 0;
    // Asks the kernel for the curve's own parameter range, which may be shorter than the range of
    // the knots.
    ENCUPA(&curve, &t0, &t1, &ifail);
    if (ifail != 0) {
        log_error(m.extents, id);
        clear_slot(items, k);
        return -1;
    }
    gco_pcurve* made = static_cast<gco_pcurve*>(items[k].entity);
    const double lo = s->knots[static_cast<size_t>(s->order - 1)];
    const double hi = s->knots[static_cast<size_t>(s->count)];
    // The tolerance is relative to the knot range. For a range of 0 to 10 it is 1e-5, so an end at
    // 9.5 sets the trim while one at 10.000001 does not.
    const double tol = 1e-6 * (hi - lo);
    if (std::fabs(t0 - lo) > tol || std::fabs(t1 - hi) > tol) {
        made->trim_flag = 1;
        made->extents[0] = t0;
        made->extents[1] = t1;
    }
    // The slot starts to count here, so the failure returns above leave *count as it was.
    ++*count;
    return 0;
}

}  // namespace

// ---- Curves by type ----------------------------------------------------------

int rd_curve(int curve, gco_data* items, int32_t room, int32_t* count) {
    const int id = kernel_identifier(curve);
    int type = 0, ifail = 0;
    double point[3] = {0, 0, 0}, first[3] = {0, 0, 0}, second[3] = {0, 0, 0}, lengths[2] = {0, 0};
    OUTCUR(&curve, &type, point, first, second, lengths, &ifail);
    if (ifail != 0) {
        log_info("  Error %d in read of PS curve id %d\n", ifail, id);
        return -1;
    }
    switch (type) {
        // rd_line, rd_circle and rd_ellipse scale the point they are given in place, so point must
        // not be used as a kernel position after these calls.
        case KI_curve_line: return rd_line(curve, point, first, items, room, count);
        case KI_curve_circle: return rd_circle(curve, point, first, lengths[0], items, room, count);
        case KI_curve_ellipse:
            return rd_ellipse(curve, point, first, second, lengths[0], lengths[1], items, room, count);
        case KI_curve_bspline: return rd_bspline(curve, items, room, count);
        case KI_curve_sp: return rd_spcurve(curve, items, room, count);
        case KI_curve_trimmed: return rd_trcurve(curve, items, room, count);
        // Intersection curves end up here too. They can be read through rd_create_curve_ps, which
        // fits a curve to chord points instead.
        default:
            log_error("Error in read of curve id %d ", id);
            log_continue(" => unsupported type %d\n", type);
            return -1;
    }
}

int rd_line(int curve, double point[3], const double direction[3], gco_data* items, int32_t room, int32_t* count) {
    const int id = kernel_identifier(curve);
    double t0 = 0, t1 = 0;
    int ifail = 0;
    ENCUPA(&curve, &t0, &t1, &ifail);
    if (ifail != 0) {
        log_error("Error in determination of parametric extents for line id %d\n", id);
        return -1;
    }
    if (!have_room(room, count, id)) return -1;
    const double scale = ps_kernel_scale();
    double ends[6];
    for (int c = 0; c < 3; ++c) {
        // Both ends need the unscaled point, so point[c] is scaled after them. With scale 1000,
        // point 0.002, direction 1 and parameters 0 and 0.01, the ends are 2 and 12.
        ends[c] = scale * (point[c] + t0 * direction[c]);
        ends[3 + c] = scale * (point[c] + t1 * direction[c]);
        point[c] *= scale;
    }
    gco_string* string = create_string(303, ends, 304);
    if (!put_slot(items, *count, GCO_STRING, id, 'n', string)) {
        log_error("Error in creation of line id %d\n", id);
        return -1;
    }
    ++*count;
    return 0;
}

namespace {

// The conic of a frame (columns u, v, n) about the scaled centre c.
gco_conic* frame_conic(int code, const double c[3], const double u[3], const double v[3], const double n[3],
                       double hmajor, double hminor, double t0, double t1) {
    // The centre is stored in the conic's own frame. For centre (1,2,0), u = (0,1,0), v = (-1,0,0)
    // and n = (0,0,1), vertex is (2,-1,0), and multiplying by orient gives the centre back.
    const double vertex[3] = {dot3(c, u), dot3(c, v), dot3(c, n)};
    // Stored row by row, so that u, v and n form the columns. Swapping rows and columns would turn
    // the conic the wrong way.
    const double orient[9] = {u[0], v[0], n[0], u[1], v[1], n[1], u[2], v[2], n[2]};
    // The circle form takes a single radius, so hminor has no effect with code 200.
    if (code == 200) return create_conic(200, vertex, hmajor, t0, t1, orient);
    return create_conic(204, vertex, 0.0, hmajor, hminor, t0, t1, orient);
}

}  // namespace

int rd_circle(int curve, double centre[3], const double axis[3], double radius, gco_data* items, int32_t room,
              int32_t* count) {
    const int id = kernel_identifier(curve);
    const double scale = ps_kernel_scale();
    double at0[3] = {0, 0, 0};
    const double zero = 0;
    int ifail = 0;
    // The point at parameter 0 fixes the direction of u, so that the kernel's parameters t0 and t1
    // can serve as the conic's angles unchanged.
    ENPOPC(&curve, &zero, at0, &ifail);
    if (ifail != 0) {
        log_error("Error in evaluation of x axis position for circle id %d\n", id);
        return -1;
    }
    for (int c = 0; c < 3; ++c) centre[c] *= scale;
    double u[3], v[3], n[3];
    // The centre is scaled by now, so at0 must be scaled as well before the difference is taken.
    for (int c = 0; c < 3; ++c) u[c] = scale * at0[c] - centre[c];
    if (normalise_vector(u) != 0) {
        log_error("Error in evaluation of u vector for circle id %d\n", id);
        return -1;
    }
    // axis x u makes angles grow in the kernel's sense about the axis: with axis z and u along x,
    // v lies along y.
    if (unit_cross_product(axis, u, v, 1e-6) != 0) {
        log_error("Error in evaluation of v vector for circle id %d\n", id);
        return -1;
    }
    // The normal is rebuilt from u and v instead of taken from axis, so it is perpendicular to
    // both even if axis is slightly off.
    if (unit_cross_product(u, v, n, 1e-6) != 0) {
        log_error("Error in evaluation of normal vector for circle id %d\n", id);
        return -1;
    }
    double t0 = 0, t1 = 0;
    ENCUPA(&curve, &t0, &t1, &ifail);
    if (ifail != 0) {
        log_error("Error in determination of parametric extents for circle id %d\n", id);
        return -1;
    }
    if (!have_room(room, count, id)) return -1;
    gco_conic* conic = frame_conic(200, centre, u, v, n, scale * radius, 0.0, t0, t1);
    if (!put_slot(items, *count, GCO_CONIC, id, 'n', conic)) {
        log_error("Error in creation of circle id %d\n", id);
        return -1;
    }
    ++*count;
    return 0;
}

int rd_ellipse(int curve, double centre[3], const double major_axis[3], const double minor_axis[3],
               double major_radius, double minor_radius, gco_data* items, int32_t room, int32_t* count) {
    const int id = kernel_identifier(curve);
    const double scale = ps_kernel_scale();
    for (int c = 0; c < 3; ++c) centre[c] *= scale;
    // The axes are copied because normalising works in place and the arguments are const. The
    // major axis serves as u, so no point needs to be evaluated as rd_circle does.
    double u[3] = {major_axis[0], major_axis[1], major_axis[2]};
    double v[3] = {minor_axis[0], minor_axis[1], minor_axis[2]};
    double n[3];
    if (normalise_vector(u) != 0) {
        log_error("Error in evaluation of u vector for ellipse id %d\n", id);
        return -1;
    }
    if (normalise_vector(v) != 0) {
        log_error("Error in evaluation of v vector for ellipse id %d\n", id);
        return -1;
    }
    // The normal follows from the two axes, so their order sets the direction in which angles
    // grow.
    if (unit_cross_product(u, v, n, 1e-6) != 0) {
        log_error("Error in evaluation of normal vector for ellipse id %d\n", id);
        return -1;
    }
    double t0 = 0, t1 = 0;
    int ifail = 0;
    ENCUPA(&curve, &t0, &t1, &ifail);
    if (ifail != 0) {
        log_error("Error in determination of parametric extents for ellipse id %d\n", id);
        return -1;
    }
    if (!have_room(room, count, id)) return -1;
    gco_conic* conic = frame_conic(204, centre, u, v, n, scale * major_radius, scale * minor_radius, t0, t1);
    if (!put_slot(items, *count, GCO_CONIC, id, 'n', conic)) {
        log_error("Error in creation of ellipse id %d\n", id);
        return -1;
    }
    ++*count;
    return 0;
}

int rd_bspline(int curve, gco_data* items, int32_t room, int32_t* count) {
    const int id = kernel_identifier(curve);
    KernelBspline s;
    int points = 0, knots = 0, properties = 0, property_count = 0, ifail = 0;
    // Gives the sizes directly but points, knots and properties as kernel lists, which
    // finish_space_spline reads and deletes.
    OUBSPC(&curve, &s.dimension, &s.order, &s.count, &points, &knots, &properties, &property_count, &ifail);
    if (ifail != 0) {
        log_error("Error %d in read of curve id %d\n", ifail, id);
        return -1;
    }
    static const SplineMessages m = {"Error %d in read of curve id %d\n",
                                     "Error %d in reading control points for curve id %d\n",
                                     "Error %d in reading knot values for curve id %d\n",
                                     "Error in trim of curve id %d\n",
                                     "Error in read for trimming extents for curve id %d\n"};
    return finish_space_spline(curve, id, &s, points, knots, properties, property_count, m, items, room, count);
}

int rd_trcurve(int curve, gco_data* items, int32_t room, int32_t* count) {
    const int id = kernel_identifier(curve);
    KernelBspline s;
    const double tol = 1e-4;
    const int option = 0;
    int points = 0, knots = 0, properties = 0, property_count = 0, ifail = 0;
    // The kernel supplies a B-spline form of the trimmed curve to the tolerance 1e-4, after which
    // the curve is handled just as in rd_bspline.
    OUBSCU(&curve, &tol, &option, &s.dimension, &s.order, &s.count, &points, &knots, &properties,
           &property_count, &ifail);
    if (ifail != 0) {
        log_error("Error %d in read of trimmed curve id %d\n", ifail, id);
        return -1;
    }
    static const SplineMessages m = {"Error %d in read of trimmed curve id %d\n",
                                     "Error %d in reading control points for trimmed curve id %d\n",
                                     "Error %d in reading knot values for trimmed curve id %d\n",
                                     "Error in trim of trimmed curve id %d\n",
                                     "Error in read for trimming extents for trim curve id %d\n"};
    return finish_space_spline(curve, id, &s, points, knots, properties, property_count, m, items, room, count);
}

int rd_spcurve(int curve, gco_data* items, int32_t room, int32_t* count) {
    const int id = kernel_identifier(curve);
    KernelBspline s;
    int surface = 0, periodic = 0, points = 0, knots = 0, ifail = 0;
    OUSPCU(&curve, &surface, &s.dimension, &s.order, &s.count, &periodic, &points, &knots, &ifail);
    if (ifail != 0) {
        log_error("Error %d in read of SP curve id %d\n", ifail, id);
        return -1;
    }
    if (read_bspline_lists(id, points, knots, 0, 0, &s, "Error %d in reading control points for SP curve id %d\n",
                           "Error %d in reading knot values for SP curve id %d\n") != 0)
        return -1;
    // Dimension 2 is plain (u, v) and 3 adds a weight, in contrast to the 3 and 4 of curves in
    // space.
    if (!bspline_counts_ok(id, s, 2, 3) || !have_room(room, count, id)) return -1;
    // Surface parameters are not lengths, so the scale is 1 instead of the kernel scale.
    gco_pcurve* pcurve = spline_to_pcurve(s, 1.0, true);
    // The surface tag is kept in work, where rd_fin_curve_ps picks it up to find the surface for
    // the space curve. The null test is needed because a failed creation is handled in the next
    // call.
    if (pcurve != nullptr) pcurve->work = surface;
    if (put_trimmed_pcurve(items, count, id, 'n', pcurve, id, "Error in trim of SP curve id %d\n") != 0) return -1;
    const int32_t k = *count;
    double t0 = 0, t1 = 0;
    ENCUPA(&curve, &t0, &t1, &ifail);
    if (ifail != 0) {
        log_error("Error in read for trimming extents for SP curve id %d\n", id);
        clear_slot(items, k);
        return -1;
    }
    gco_pcurve* made = static_cast<gco_pcurve*>(items[k].entity);
    const double lo = s.knots[static_cast<size_t>(s.order - 1)];
    const double hi = s.knots[static_cast<size_t>(s.count)];
    const double tol = 1e-6 * (hi - lo);
    // As for curves in space, the kernel's range replaces the knot range when an end differs by
    // more than a millionth of that range.
    if (std::fabs(t0 - lo) > tol || std::fabs(t1 - hi) > tol) {
        made->trim_flag = 1;
        made->extents[0] = t0;
        made->extents[1] = t1;
    }
    ++*count;
    return 0;
}

// ---- Edges ----------------------------------------------------------------------

namespace {

// Slot of a live entity of type whose he_id is he_id, from start to count; -1.
int32_t find_slot(const gco_data* items, int32_t start, int32_t count, int type, int32_t he_id) {
    // Number and type must both agree: edges are stored under their tag but vertices and plain
    // curves under their identifier, so the same number can occur on different types.
    for (int32_t k = start < 0 ? 0 : start; k < count; ++k)
        if (items[k].he_id == he_id && slot_type(items, k) == type) return k;
    return -1;
}

// Appends edge to the vertex's edge list; false when no memory.
bool append_vertex_edge(gco_vertex* vertex, int32_t edge) {
    const size_t n = static_cast<size_t>(vertex->ncurves);
    // The vertex gets its new list and count after the growth has succeeded, so a failure leaves
    // its fields as they were.
    auto* grown = static_cast<int32_t*>(gco_realloc(vertex->edgelist, (n + 1) * sizeof(int32_t)));
    if (grown == nullptr) return false;
    grown[n] = edge;
    vertex->edgelist = grown;
    vertex->ncurves = static_cast<int32_t>(n + 1);
    return true;
}

// Takes edge out of the vertex's list when it is the list's last entry.
void drop_vertex_edge(gco_data* items, int32_t vertex_slot, int32_t edge) {
    // A slot of -1 means the vertex was not reached, so the undo in rd_edge_ps can be called for
    // both vertices without checks.
    if (vertex_slot < 0 || slot_type(items, vertex_slot) != GCO_VERTEX) return;
    auto* vertex = static_cast<gco_vertex*>(items[vertex_slot].entity);
    // Removing the last entry alone means entries must be undone in the reverse order of adding.
    // The array keeps its size; just the count drops.
    if (vertex->ncurves > 0 && vertex->edgelist[vertex->ncurves - 1] == edge) {
        vertex->edgelist[vertex->ncurves - 1] = -1;
        --vertex->ncurves;
    }
}

// A new vertex slot at org listing edge (twice when twice).
int make_vertex_slot(gco_data* items, int32_t room, int32_t* count, int32_t he_id, const double org[3],
                     int32_t edge, bool twice, int id) {
    if (!have_room(room, count, id)) return -1;
    // A closed edge starts and ends at the same vertex and is therefore listed twice there.
    const int32_t edges[2] = {edge, edge};
    gco_vertex* vertex = create_vertex(2300, org, -1, twice ? 2 : 1, edges);
    if (!put_slot(items, *count, GCO_VERTEX, he_id, 'g', vertex)) {
        log_error("Error in creation of vertex for edge id %d\n", id);
        return -1;
    }
    // Returns the slot just filled and advances the count in one step.
    return (*count)++;
}

}  // namespace

int rd_vert_ps(int vertex, int32_t edge_slot, gco_data* items, int32_t room, int32_t* count, int32_t start,
               double point[3], int32_t* vertex_slot) {
    const int id = kernel_identifier(vertex);
    // Vertices are shared between edges, so one that was read before gains an edge entry instead
    // of a second slot.
    const int32_t found = find_slot(items, start, *count, GCO_VERTEX, id);
    if (found >= 0) {
        auto* v = static_cast<gco_vertex*>(items[found].entity);
        if (!append_vertex_edge(v, edge_slot)) {
            log_error("Error in edge list of vertex id %d\n", id);
            return -1;
        }
        // The caller gets the stored position, so the curve is trimmed to the shared vertex and
        // not to its own end.
        for (int c = 0; c < 3; ++c) point[c] = v->org[c];
        *vertex_slot = found;
        return 0;
    }
    int point_tag = 0, ifail = 0;
    IDPOFV(&vertex, &point_tag, &ifail);
    // point is input as well as output: it arrives holding the curve's end, and that value is kept
    // for the vertex when no kernel point can be found.
    if (ifail == 0 && point_tag != 0) {
        double xyz[3] = {0, 0, 0};
        OUTPOI(&point_tag, xyz, &ifail);
        if (ifail != 0) {
            log_error("Error %d retrieving point data for vertex id %d\n", ifail, id);
            return -1;
        }
        const double scale = ps_kernel_scale();
        for (int c = 0; c < 3; ++c) point[c] = scale * xyz[c];
    }
    const int made = make_vertex_slot(items, room, count, id, point, edge_slot, false, id);
    if (made < 0) return -1;
    *vertex_slot = made;
    return 0;
}

int rd_edge_ps(int edge, gco_data* items, int32_t room, int32_t* count, int32_t start, int32_t* edge_slot) {
    const int id = kernel_identifier(edge);
    // An edge read before is returned as it is, with no new slots and no further entries in its
    // vertices' lists.
    const int32_t known = find_slot(items, start, *count, GCO_EDGE, edge);
    if (known >= 0) {
        *edge_slot = known;
        return 0;
    }
    // Noted before the call because the curve is written at *count, and a successful
    // rd_edge_curve_ps adds exactly one slot.
    const int32_t curve_slot = *count;
    if (rd_edge_curve_ps(edge, items, room, count, start) != 0) return -1;
    std::vector<int> vertices;
    const int ifail = constituents(edge, kPsVertex, &vertices);
    // Zero, one or two vertices are handled below. On failure the curve slot stays counted and
    // goes with the rest of the array.
    if (ifail != 0 || vertices.size() > 2) {
        log_error("Error in vertex count for edge id %d\n", id);
        return -1;
    }
    if (!have_room(room, count, id)) return -1;
    const int32_t faces[2] = {-1, -1};
    const int32_t verts[2] = {-1, -1};
    // The edge is made before its vertices, since they need its slot number for their lists. Its
    // vertex ids stay -1 until they are known.
    gco_edge* object = create_edge(2200, curve_slot, 0, faces, verts);
    if (!put_slot(items, *count, GCO_EDGE, edge, 'g', object)) {
        log_error("Error in creation of edge id %d\n", id);
        return -1;
    }
    const int32_t e = (*count)++;
    *edge_slot = e;
    double ends[6];
    const double fractions[2] = {0.0, 1.0};
    // The ends are taken before trimming and serve as positions for vertices that have no point of
    // their own.
    if (eval_gco_curve(items, curve_slot, 2, fractions, 1, ends) != 0) {
        log_error("Error in evaluation of vertex for edge id %d\n", id);
        return -1;
    }
    auto* made = static_cast<gco_edge*>(items[e].entity);
    // A closed edge without kernel vertices gets one made up at the curve's start. It has he_id 0
    // and serves as both ends.
    if (vertices.empty()) {
        const int v = make_vertex_slot(items, room, count, 0, ends, e, true, id);
        if (v < 0) return -1;
        made->vertid[0] = made->vertid[1] = v;
        return 0;
    }
    double p0[3] = {ends[0], ends[1], ends[2]};
    double p1[3] = {ends[3], ends[4], ends[5]};
    if (vertices.size() == 1) {
        int32_t v = -1;
        if (rd_vert_ps(vertices[0], e, items, room, count, start, p0, &v) != 0) return -1;
        made->vertid[0] = v;
        double again[3] = {ends[0], ends[1], ends[2]};
        // The second call finds the vertex made or found by the first and adds the edge again, so
        // the list shows both ends, as it does for a closed edge without vertices.
        const int status = rd_vert_ps(vertices[0], e, items, room, count, start, again, &v);
        if (status == 0) made->vertid[1] = v;
        return status;
    }
    int32_t v0 = -1, v1 = -1;
    // Both vertices are read before trimming because p0 and p1 then hold the vertex positions the
    // curve must run between.
    int status = rd_vert_ps(vertices[0], e, items, room, count, start, p0, &v0);
    if (status == 0) {
        made->vertid[0] = v0;
        status = rd_vert_ps(vertices[1], e, items, room, count, start, p1, &v1);
        if (status == 0) {
            made->vertid[1] = v1;
            status = trim_intersection_curve(items, curve_slot, p0, p1, id);
        }
    }
    if (status != 0) {
        // Vertices shared with earlier edges must not keep the failed edge in their lists. v1 goes
        // first because it was added last; if v0 and v1 are the same slot, the two calls remove
        // both entries.
        drop_vertex_edge(items, v1, e);
        drop_vertex_edge(items, v0, e);
        return -1;
    }
    return 0;
}

int rd_edge_curve_ps(int edge, gco_data* items, int32_t room, int32_t* count, int32_t start) {
    const int id = kernel_identifier(edge);
    KernelBspline s;
    const double tol = 1e-6;
    const int option = 0;
    int points = 0, knots = 0, properties = 0, property_count = 0, ifail = 0;
    OUBSED(&edge, &tol, &option, &s.dimension, &s.order, &s.count, &points, &knots, &properties, &property_count,
           &ifail);
    // This error sends the edge to the curves of its fins, which may lie in the parameters of a
    // surface.
    if (ifail == KI_invalid_surface) return rd_fin_curve_ps(edge, items, room, count, start);
    if (ifail != 0 || s.count < s.order || s.order < 2) {
        // The lists are deleted when the call succeeded but its counts are unusable; after an
        // error there is nothing taken over from the call.
        if (ifail == 0) {
            delete_list(points);
            delete_list(knots);
            delete_list(properties);
        }
        return rd_create_curve_ps(edge, items, room, count, start);
    }
    // Too many points is a final error with no other route tried, and the three lists must be
    // deleted because nothing has read them yet.
    if (s.count > kMaxControlPoints) {
        delete_list(points);
        delete_list(knots);
        delete_list(properties);
        log_error("Error reading edge curve id %d - %d control points\n", id, s.count);
        return -1;
    }
    if (read_bspline_lists(id, points, knots, properties, property_count, &s,
                           "Error %d in reading control points for edge id %d\n",
                           "Error %d in reading knot values for edge id %d\n") != 0)
        return -1;
    if (!bspline_counts_ok(id, s, 3, 4) || !have_room(room, count, id)) return -1;
    const double span = s.knots.back() - s.knots.front();
    // Written as a negated comparison so that a span that is not a number is refused too. The
    // division below relies on this.
    if (!(span > 0)) {
        log_error("Error %d in reading knot values for edge id %d\n", 0, id);
        return -1;
    }
    // Scales the range to length 1 without moving its start to 0: knots 2, 4, 6 become 0.5, 1,
    // 1.5. It precedes unrolling so that the span of a periodic spline is one period.
    for (double& k : s.knots) k /= span;
    unroll_periodic(&s);
    gco_pcurve* pcurve = spline_to_pcurve(s, ps_kernel_scale(), false);
    // The curve gets he_id 0 because the edge refers to it by slot number and carries the kernel
    // tag itself.
    if (put_trimmed_pcurve(items, count, 0, 'g', pcurve, id, "Error in trim of curve id %d\n") != 0) return -1;
    ++*count;
    return 0;
}

int rd_fin_curve_ps(int edge, gco_data* items, int32_t room, int32_t* count, int32_t start) {
    const int id = kernel_identifier(edge);
    int list = 0, n = 0, ifail = 0;
    const int fin_token = kFinToken;
    IDCOEN(&edge, &fin_token, &list, &n, &ifail);
    if (ifail != 0 || n <= 0) {
        if (ifail == 0) delete_list(list);
        log_error("Error %d in read for fins for edge curve id %d\n", ifail, id);
        return -1;
    }
    std::vector<int> fins;
    ifail = read_tags(list, n < 2 ? n : 2, &fins);
    delete_list(list);
    // Padding with 0 lets both entries be read even if the edge has a single fin; a 0 is skipped
    // in the loop.
    fins.resize(2, 0);
    if (ifail != 0 || (fins[0] == 0 && fins[1] == 0)) {
        log_error("Error %d in read of fin for edge curve id %d\n", ifail, id);
        return -1;
    }
    // The second fin has its turn when the first is absent or its surface is not among the slots.
    // Other failures return at once.
    for (int f = 0; f < 2; ++f) {
        int fin = fins[static_cast<size_t>(f)];
        if (fin == 0) {
            if (f == 0) continue;
            break;
        }
        std::vector<int> curves;
        ifail = constituents(fin, kCurveToken, &curves);
        if (ifail != 0 || curves.empty()) {
            log_error("Error %d in read for curve for edge curve id %d\n", ifail, id);
            return -1;
        }
        int curve = curves[0], type = 0;
        double p[3], d[3], e[3], l[2];
        OUTCUR(&curve, &type, p, d, e, l, &ifail);
        if (ifail != 0) {
            log_error("Error %d in read of curve for edge curve id %d\n", ifail, id);
            return -1;
        }
        const int32_t k = *count;
        if (rd_curve(curve, items, room, count) != 0) return -1;
        // A curve of another type already lies in space and is complete as rd_curve made it.
        if (type != KI_curve_sp) return 0;
        auto* uv = static_cast<gco_pcurve*>(items[k].entity);
        // The two fins of an edge run in opposite directions, so the curve of the second is
        // reversed to agree with the first. The pointer is fetched again since the reversal may
        // have replaced the object.
        if (f == 1) {
            with_holder<gco_pcurve>(items[k].entity, [](gco_pcurve** h) {
                reverse_pcurve(h);
                return 0;
            });
            uv = static_cast<gco_pcurve*>(items[k].entity);
        }
        // Surfaces are compared by kernel identifier, not by tag, so the tag left in work is
        // converted first.
        const int surface_id = kernel_identifier(uv->work);
        int32_t surface = -1;
        // The surface must already stand in a slot from start up to the new curve. In an array
        // that holds no surfaces, an SP curve ends at the message after the loop.
        for (int32_t j = start < 0 ? 0 : start; j < k && surface < 0; ++j) {
            const int t = slot_type(items, j);
            const bool is_surface = t == GCO_PSURFACE || t == GCO_TCYLINDER || t == GCO_SREVOLUTION ||
                                    t == GCO_RSURFACE || t == GCO_PLANE || (t >= GCO_CYLINDER && t <= GCO_TORUS);
            if (is_surface && items[j].he_id == surface_id) surface = j;
        }
        if (surface < 0) {
            // Takes back the slot that rd_curve filled, so the next fin starts from the same
            // count.
            clear_slot(items, k);
            --*count;
            continue;
        }
        gco_pcurve* space = nullptr;
        if (make_edge_curve_from_uv(uv, &items[surface], 1e-4, &space) != 0 || space == nullptr) {
            log_error("Error in creation of geometry curve for SP curve id %d\n", id);
            clear_slot(items, k);
            --*count;
            return -1;
        }
        // The space curve takes the place of the (u, v) curve in the same slot, so the count and
        // the slot number noted by rd_edge_ps stay valid.
        replace_gco_entity(items, k, GCO_PCURVE, space);
        return 0;
    }
    log_error("Error in definition of geometry curve for SP curve id %d\n", id);
    return -1;
}

int trim_intersection_curve(gco_data* items, int32_t curve, const double p0[3], const double p1[3], int edge_id) {
    double foot[3], t0 = 0, t1 = 0, distance = 0;
    // The points must be in GCO units, as the curve is. The position found on the curve is not
    // used further, just its parameter.
    if (project_point_to_gco_curve(items, curve, p0, foot, &t0, &distance) != 0) {
        log_error("Error in trimming of intersection curve for edge %d\n", edge_id);
        return -1;
    }
    if (project_point_to_gco_curve(items, curve, p1, foot, &t1, &distance) != 0) {
        log_error("Error in trimming of intersection curve for Edge %d\n", edge_id);
        return -1;
    }
    bool reverse = false;
    if (t0 > t1) {
        const auto* conic = slot_type(items, curve) == GCO_CONIC ? static_cast<gco_conic*>(items[curve].entity)
                                                                  : nullptr;
        if (conic != nullptr && (conic->type == 'a' || conic->type == 'e')) {
            // An arc may run through its zero angle. With a start at 4.71 and an end at 1.57, the
            // start becomes about -1.57 and the arc covers half a turn upwards through 0.
            t0 -= 2 * kPi;
        } else {
            // Other curves get rising extents and are turned round afterwards: parameters 0.8 and
            // 0.2 give the range 0.2 to 0.8, reversed so that the curve starts at p0.
            std::swap(t0, t1);
            reverse = true;
        }
    }
    if (set_gco_curve_extents(items, curve, t0, t1) != 0) {
        log_error("Error in trim of intersection curve for edge %d\n", edge_id);
        return -1;
    }
    // The reversal comes last because t0 and t1 were measured on the curve in its first direction.
    if (reverse) reverse_gco_curve(&items[curve]);
    return 0;
}

// ---- Edge curves from chord points ---------------------------------------

namespace {

// Both points must be in the same units. rd_create_curve_ps passes kernel units, the fit passes
// scaled ones.
double distance3(const double* a, const double* b) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The straight two-point curve from a to b (GCO units) in the slot at *count.
int straight_curve(const double a[3], const double b[3], int id, gco_data* items, int32_t room, int32_t* count) {
    if (!have_room(room, count, id)) return -1;
    const double ends[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    gco_string* string = create_string(303, ends, 304);
    gco_pcurve* pcurve = nullptr;
    const int status = string != nullptr ? string_to_pcurve(string, &pcurve) : -1;
    // The string is just a step on the way to the pcurve and is freed whether or not the
    // conversion worked.
    if (string != nullptr) free_string(&string);
    if (status != 0 || !put_slot(items, *count, GCO_PCURVE, 0, 'g', pcurve)) {
        log_error("Error in creation of intersection curve for edge %d\n", id);
        return -1;
    }
    ++*count;
    return 0;
}

}  // namespace

int rd_create_curve_ps(int edge, gco_data* items, int32_t room, int32_t* count, int32_t start) {
    const int id = kernel_identifier(edge);
    int list = 0, n = 0, ifail = 0;
    const int curve_token = kCurveToken;
    IDCOEN(&edge, &curve_token, &list, &n, &ifail);
    if (ifail != 0) {
        log_error("Error %d in read for curve for edge id %d\n", ifail, id);
        return -1;
    }
    // An edge without a curve of its own may still have curves on its fins.
    if (n == 0) {
        delete_list(list);
        return rd_fin_curve_ps(edge, items, room, count, start);
    }
    if (n > 1) {
        delete_list(list);
        log_error("Error in count %d in read for curve for edge id %d\n", n, id);
        return -1;
    }
    std::vector<int> curves;
    ifail = read_tags(list, 1, &curves);
    delete_list(list);
    if (ifail != 0) {
        log_error("Error %d in read for curve tag for edge id %d\n", ifail, id);
        return -1;
    }
    int curve = curves[0], type = 0;
    double p[3] = {0, 0, 0}, d[3] = {0, 0, 0}, second[3], lengths[2];
    OUTCUR(&curve, &type, p, d, second, lengths, &ifail);
    if (ifail != 0) {
        log_error("Error %d in read for curve tag for edge id %d\n", ifail, id);
        return -1;
    }
    std::vector<int> vertices;
    if (constituents(edge, kPsVertex, &vertices) != 0) {
        log_error("Error in vertex count for edge id %d\n", id);
        return -1;
    }
    if (vertices.empty()) {
        // A closed intersection curve has no vertices to measure, so h starts as 1.0 and two
        // passes are made: the first finds the length, the second uses it. p and d are passed on
        // as the end points.
        if (type == KI_curve_intersection) return rd_chord_point_curve(curve, p, d, 1.0, 2, p, d, id, items, room, count);
        // A closed B-spline is complete without trimming. Other types without vertices are refused
        // below.
        if (type == KI_curve_bspline) {
            if (rd_curve(curve, items, room, count) != 0) {
                log_error("Error in curve data read - type %d for edge id %d\n", type, id);
                return -1;
            }
            return 0;
        }
        log_error("Error in vertex processing for edge id %d\n", id);
        return -1;
    }
    if (vertices.size() != 2) {
        log_error("Error in vertex count for edge id %d\n", id);
        return -1;
    }
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    for (int k = 0; k < 2; ++k) {
        int vertex = vertices[static_cast<size_t>(k)], point = 0;
        IDPOFV(&vertex, &point, &ifail);
        if (ifail == 0) {
            // A vertex without a point is turned into an error code, so both failures share the
            // check that follows.
            if (point == 0) ifail = KI_geometry_missing;
            else OUTPOI(&point, k == 0 ? a : b, &ifail);
        }
        if (ifail != 0) {
            log_error("Error in vertex processing for edge id %d\n", id);
            return -1;
        }
    }
    const double scale = ps_kernel_scale();
    const double as[3] = {a[0] * scale, a[1] * scale, a[2] * scale};
    const double bs[3] = {b[0] * scale, b[1] * scale, b[2] * scale};
    // h stays in kernel units because it sets the kernel's tolerances later; as and bs are the
    // scaled copies for GCO curves.
    const double h = distance3(a, b);
    // An edge this short is replaced by the line between its vertices, whatever its curve type.
    // Ends 4e-6 apart take this route.
    if (h < 5e-6) return straight_curve(as, bs, id, items, room, count);
    if (type != KI_curve_intersection) {
        // The slot is noted before rd_curve advances the count, so it can be trimmed and, on
        // failure, taken back.
        const int32_t k = *count;
        if (rd_curve(curve, items, room, count) != 0) {
            log_error("Error in curve data read - type %d for edge id %d\n", type, id);
            return -1;
        }
        if (trim_intersection_curve(items, k, as, bs, id) != 0) {
            clear_slot(items, k);
            --*count;
            return -1;
        }
        return 0;
    }
    // With two vertices h is their distance, so a single pass is enough.
    return rd_chord_point_curve(curve, a, b, h, 1, p, d, id, items, room, count);
}

int rd_chord_point_curve(int curve, const double a[3], const double b[3], double h, int passes,
                         const double ends_p[3], const double ends_d[3], int edge_id, gco_data* items,
                         int32_t room, int32_t* count) {
    const double scale = ps_kernel_scale();
    const double as[3] = {a[0] * scale, a[1] * scale, a[2] * scale};
    const double bs[3] = {b[0] * scale, b[1] * scale, b[2] * scale};
    std::vector<double> values;
    double first_tol = 1e-6;
    int first_pass_values = 0;
    bool reversed = false, trim = false;
    for (int pass = 1; pass <= passes; ++pass) {
        const bool last = pass == passes;
        double tol = 1e-6, angle = 0.05, chord = 0.001;
        // Below 0.1 the fixed values apply. Above, the chord grows with the length: h = 2 gives
        // chord 0.02 and tol 1e-5, or 1e-4 in a second pass whose first pass gave more than 1000
        // values.
        if (!(h < 0.1)) {
            chord = 0.01 * h;
            tol = (passes == 2 && pass == 2 && first_pass_values > 1000) ? 1e-4 : 1e-5;
        }
        const double* from = a;
        const double* to = b;
        reversed = trim = false;
        int list = 0, n = 0, ifail = 0;
        // Captures by reference, so a retry uses the changed ends and tolerances. It deletes the
        // previous list first, which means one list at most is alive at a time.
        auto call = [&]() {
            if (list > 0) delete_list(list);
            list = 0;
            n = 0;
            ifail = 0;
            OUCOCU(&curve, from, to, &tol, &angle, &chord, &list, &n, &ifail);
        };
        call();
        // n counts single coordinates, three to a point, so the limit of 1000 further down is
        // about 333 points.
        if (ifail == KI_too_many_points) {
            tol *= 50;
            chord *= 50;
            call();
        } else if (last && ifail == 0 && n > 1000) {
            tol *= 5;
            chord *= 5;
            call();
        }
        // Works on the count left by the retry above. If 1200 values came down to 700 with factor
        // 5, a further factor 2 follows, ten times the first tolerance in all.
        if (last && ifail == 0 && n > 500) {
            const double f = n > 2000 ? 10 : n > 900 ? 3 : 2;
            tol *= f;
            chord *= f;
            call();
        }
        // The ends lie against the curve's direction, so they are swapped and the finished curve
        // is reversed at the end.
        if (ifail == KI_wrong_order) {
            from = b;
            to = a;
            reversed = true;
            call();
        }
        // The last resort takes the curve between ends_p and ends_d and trims it to the vertices
        // later. reversed is cleared because the trimming settles the direction itself.
        if (ifail != 0) {
            from = ends_p;
            to = ends_d;
            reversed = false;
            trim = true;
            call();
            if (ifail != 0) {
                log_error("Error %d in read for curve points for edge id %d\n", ifail, edge_id);
                return -1;
            }
        }
        // Overwritten in each pass, so the fit gets the tolerance of the last call.
        first_tol = tol;
        if (n < 6) {
            delete_list(list);
            log_error("Error in point definition - %d - for edge id %d\n", n, edge_id);
            return -1;
        }
        // Two points mean a straight piece, which is drawn between the given ends and not between
        // the points read.
        if (n == 6) {
            delete_list(list);
            return straight_curve(as, bs, edge_id, items, room, count);
        }
        const int status = read_reals(list, n, &values);
        delete_list(list);
        if (status != 0) {
            log_error("Error %d in extract for curve points for edge id %d\n", status, edge_id);
            return -1;
        }
        if (!last) {
            first_pass_values = n;
            // Replaces h by the length of the polyline, still in kernel units. Points at distances
            // 0, 3 and 7 along a line give 7.
            h = 0;
            for (int i = 3; i + 2 < n; i += 3) h += distance3(&values[static_cast<size_t>(i)],
                                                                &values[static_cast<size_t>(i) - 3]);
            values.clear();
        }
    }
    // Scaling waits until the last pass is done, since h and the kernel calls need kernel units.
    for (double& v : values) v *= scale;
    gco_pcurve* pcurve = nullptr;
    if (fit_pcurve_through_points(values.data(), static_cast<int32_t>(values.size() / 3), 5 * first_tol,
                                  &pcurve) != 0 ||
        !have_room(room, count, edge_id) || !put_slot(items, *count, GCO_PCURVE, 0, 'g', pcurve)) {
        // put_slot disposes of the pcurve itself when it fails, so it is freed here just when lack
        // of room kept put_slot from being called.
        if (pcurve != nullptr && (room <= *count)) free_pcurve(&pcurve);
        log_error("Error in creation of intersection curve for edge %d\n", edge_id);
        return -1;
    }
    const int32_t k = *count;
    // Trimming comes before the count advances, so a failure can clear the slot without correcting
    // the count.
    if (trim && trim_intersection_curve(items, k, as, bs, edge_id) != 0) {
        clear_slot(items, k);
        return -1;
    }
    if (reversed) reverse_gco_curve(&items[k]);
    ++*count;
    return 0;
}

// Builds a cubic B-spline through a thinned set of the points. x is the smallest spacing kept
// between points and also the limit below which chords and tangents are refused.
int fit_pcurve_through_points(const double* points, int32_t n, double x, gco_pcurve** result) {
    if (result == nullptr) return -1;
    *result = nullptr;
    if (points == nullptr || n < 3 || !(x > 0)) return -1;
    auto P = [points](int32_t i) { return points + 3 * static_cast<size_t>(i); };
    const int32_t m = n;
    int32_t g = -1, u = -1;
    // g is the first point further than x from the start and u the last one further than x from
    // the end; points crowding the ends are left out. If either is missing, the points do not
    // spread far enough for a curve.
    for (int32_t i = 1; i <= m - 2 && g < 0; ++i)
        if (distance3(P(i), P(0)) > x) g = i;
    for (int32_t i = m - 2; i >= 1 && u < 0; --i)
        if (distance3(P(i), P(m - 1)) > x) u = i;
    if (g < 0 || u < 0) return -1;
    std::vector<const double*> q;
    // The two limits meet or cross, so one middle point is used. With three points g and u are
    // both 1 and P(1) is taken.
    if (u <= g) {
        q = {P(0), P((g + u) / 2), P(m - 1)};
    } else {
        q = {P(0), P(g)};
        bool u_kept = false;
        for (int32_t j = g + 1; j <= u; ++j)
            if (distance3(P(j), q.back()) > x) {
                q.push_back(P(j));
                u_kept = j == u;
            }
        if (!u_kept && q.back() != P(u)) {
            // P(u) has to be the last inner point. With x = 1 and positions 0, 2, 4, 4.3, 7, the
            // 4.3 replaces the 4; with 4.6 instead, which is more than x / 2 away, both stay.
            if (distance3(P(u), q.back()) <= x / 2) q.back() = P(u);
            else q.push_back(P(u));
        }
        q.push_back(P(m - 1));
    }
    const size_t K = q.size();
    if (K < 3 || 2 * K > 32767) return -1;
    // Two control points, six numbers, for each inner point: one before it and one after it.
    std::vector<double> inner(2 * 3 * (K - 2));
    for (size_t k = 1; k + 1 < K; ++k) {
        const double a = distance3(q[k], q[k - 1]);
        const double b = distance3(q[k + 1], q[k]);
        // Also keeps a + b above zero for the division below, as x is positive.
        if (x > a + b) return -1;
        double t[3];
        // Both terms have length a * b, so the sum halves the angle between the two chords. For
        // chords (2,0) and (0,2) it gives (1,1).
        for (int c = 0; c < 3; ++c) t[c] = (b * (q[k][c] - q[k - 1][c]) + a * (q[k + 1][c] - q[k][c])) / (a + b);
        const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        // Where the points double back the two terms cancel and no direction is left, so the fit
        // is refused. The negated form also catches a value that is not a number.
        if (!(length >= x)) return -1;
        for (int c = 0; c < 3; ++c) {
            t[c] /= length;
            // The control points lie a third of the neighbouring chord away along the tangent:
            // chords of 3 and 6 put them 1 before and 2 after the point.
            inner[6 * (k - 1) + c] = q[k][c] - a / 3 * t[c];
            inner[6 * (k - 1) + 3 + c] = q[k][c] + b / 3 * t[c];
        }
    }
    std::vector<double> cps;
    cps.reserve(8 * K);
    auto add = [&cps, &q](const double* p) {
        for (int c = 0; c < 3; ++c) cps.push_back(p[c] - q[0][c]);
        cps.push_back(1.0);
    };
    add(q[0]);
    double extra[3];
    // The second control point lies half the first chord back from the first inner one. On a line
    // with q[0] at 0, q[1] at 3 and the inner point at 2, it falls at 0.5.
    for (int c = 0; c < 3; ++c) extra[c] = inner[static_cast<size_t>(c)] + (q[0][c] - q[1][c]) / 2;
    add(extra);
    // The order matters: start, extra, the inner pairs, extra, end. That makes 2K control points
    // for K kept points.
    for (size_t k = 0; k < 2 * (K - 2); ++k) add(&inner[3 * k]);
    // Offset of the last inner control point in numbers, not points: for K = 3 there are two of
    // them and the offset is 3.
    const size_t last_inner = 3 * (2 * (K - 2) - 1);
    for (int c = 0; c < 3; ++c) extra[c] = inner[last_inner + c] + (q[K - 1][c] - q[K - 2][c]) / 2;
    add(extra);
    add(q[K - 1]);
    std::vector<double> knots = {0, 0, 0};
    double s = 0;
    for (size_t k = 1; k < K; ++k) {
        // Knots are chord lengths summed up, each inner one doubled so that the curve passes
        // through its point. Chords of 1 and 3 give 0 0 0 1 1 4 4 4, with the outermost knot at
        // both ends left out as in spline_to_pcurve.
        s += distance3(q[k], q[k - 1]);
        knots.push_back(s);
        knots.push_back(s);
    }
    knots.push_back(s);
    const double origin[3] = {q[0][0], q[0][1], q[0][2]};
    const double extents[2] = {0, s};
    *result = create_pcurve(702, 3, static_cast<int>(2 * K), cps.data(), knots.data(), origin, 0, extents, 0, 0, 0,
                            0, 0);
    if (*result != nullptr) {
        (*result)->extents[0] = 0;
        (*result)->extents[1] = s;
    }
    return *result != nullptr ? 0 : -1;
}

void release_readback_slots(gco_data* items, int32_t room, int32_t count) {
    if (items == nullptr) return;
    // Includes the slot at count itself, where a failed read may have left an entity, but stops at
    // room. A count of 7 with room 25 clears slots 0 to 7.
    const int32_t end = count < room ? count + 1 : room;
    for (int32_t k = 0; k < end; ++k) clear_slot(items, k);
}
