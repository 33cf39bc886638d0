// The linear sweep primitive as a B-rep entity block (see linear_sweep.h).
#include "primitives/linear_sweep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_moves.h"
#include "geometry/pcurve_eval.h"
#include "geometry/sweep_projection.h"
#include "geometry/uv_boundary_curves.h"
#include "math/vector_math.h"
#include "primitives/brep_entity_block.h"
#include "primitives/contour_pieces.h"
#include "primitives/primitive_builders.h"
#include "geometry/finite_values.h"

namespace {

// Parameters at which a piece is sampled for the area its domain encloses.
constexpr int kAreaSamples = 8;

// One contour solution on its way into the block.
struct SweepSolid {
    const cont_sol* solution = nullptr;
    std::vector<gco_pcurve*> pieces;
    std::vector<int32_t> per_curve;       // pieces made from each curve, domain after domain
    std::vector<int32_t> domain_first;    // first piece of each domain
    std::vector<int32_t> domain_pieces;   // pieces of each domain
    std::vector<int32_t> next, prev;      // the loop neighbours of each piece
    std::vector<double> bottom;           // the start point of each piece on the first limit
    std::vector<double> top;              // and on the second
    int32_t outer = 0;                    // the domain that bounds the others
    int32_t first_slot = 0;               // S

    SweepSolid() = default;
    SweepSolid(const SweepSolid&) = delete;
    SweepSolid& operator=(const SweepSolid&) = delete;
    SweepSolid(SweepSolid&& other) noexcept { *this = std::move(other); }
    SweepSolid& operator=(SweepSolid&& other) noexcept {
        std::swap(solution, other.solution);
        std::swap(pieces, other.pieces);
        std::swap(per_curve, other.per_curve);
        std::swap(domain_first, other.domain_first);
        std::swap(domain_pieces, other.domain_pieces);
        std::swap(next, other.next);
        std::swap(prev, other.prev);
        std::swap(bottom, other.bottom);
        std::swap(top, other.top);
        std::swap(outer, other.outer);
        std::swap(first_slot, other.first_slot);
        return *this;
    }
    ~SweepSolid() { free_contour_pieces(&pieces); }

    int32_t n() const { return static_cast<int32_t>(pieces.size()); }
};

// The block being filled.
struct SweepBlock {
    gco_data* slots = nullptr;
    int32_t count = 0;
};

// 0.01 mm in model units: how far apart two pieces of a loop may end and start.
double join_tolerance() { return 0.01 / run_unit_scale(); }

// The linear sweep record through the primitive's slot copy, checked for
// what the conversion reads; null after a message.
plswp* sweep_record(const gco_data& primitive) {
    const auto* solid = static_cast<const psol*>(primitive.entity);
    auto* record = solid ? static_cast<plswp*>(solid->prim.record) : nullptr;
    if (!record) {
        log_error("Error - linear sweep primitive has no parameter record\n");
        return nullptr;
    }
    const cont_def* contour = record->contour;
    if (!contour || contour->nsols <= 0 || !contour->sols) {
        log_error("Error in linear sweep - contour has no solution\n");
        return nullptr;
    }
    const double* s = record->direction;
    const double length = std::sqrt(dot3(s, s));
    if (!all_finite(s, 3) || !(std::fabs(length - 1.0) <= 1e-6)) {
        log_error("Error in linear sweep - sweep vector %g %g %g is not a unit vector\n", s[0], s[1], s[2]);
        return nullptr;
    }
    if (!all_finite(record->plane1, 9) || !all_finite(record->plane2, 9) || !all_finite(contour->frame, 9)) {
        log_error("Error in linear sweep - limit or contour plane is not finite\n");
        return nullptr;
    }
    if (record->mode == 1 && (!std::isfinite(record->length1.value) || !std::isfinite(record->length2.value))) {
        log_error("Error in linear sweep - limit lengths %g and %g are not finite\n", record->length1.value,
                  record->length2.value);
        return nullptr;
    }
    return record;
}

// The contour normal c = u x v of the contour's axes, and its unit vector.
int contour_normal(const plswp* record, double c[3], double unit_c[3]) {
    const double* frame = record->contour->frame;
    cross_product(frame + 3, frame + 6, c);
    if (unit_cross_product(frame + 3, frame + 6, unit_c, 0.001) != 0) {
        log_error("Error in linear sweep - contour plane is not defined\n");
        return -1;
    }
    return 0;
}

// Cuts the curves of the solution into pieces and counts the pieces of each
// domain.
int split_solution(const cont_sol* solution, gco_data* model, SweepSolid* out) {
    out->solution = solution;
    if (!solution || solution->ndoms <= 0 || !solution->doms) {
        log_error("Error in linear sweep - contour solution has no domain\n");
        return -1;
    }
    std::vector<int32_t> ids;
    for (int32_t d = 0; d < solution->ndoms; ++d) {
        const cont_dom* domain = solution->doms[d];
        if (!domain || domain->curve_count <= 0 || !domain->curves) {
            log_error("Error in linear sweep - contour domain %d has no curve\n", d + 1);
            return -1;
        }
        ids.insert(ids.end(), domain->curves, domain->curves + domain->curve_count);
    }
    if (split_sweep_contour(static_cast<int32_t>(ids.size()), ids.data(), model, &out->per_curve, &out->pieces) != 0)
        return -1;
    if (out->per_curve.size() != ids.size()) {
        log_error("Error in linear sweep - contour pieces do not match the curves\n");
        return -1;
    }
    int32_t curve = 0, first = 0;
    for (int32_t d = 0; d < solution->ndoms; ++d) {
        int32_t pieces = 0;
        for (int32_t k = 0; k < solution->doms[d]->curve_count; ++k) pieces += out->per_curve[curve++];
        if (pieces <= 0) {
            log_error("Error in linear sweep - contour domain %d gives no piece\n", d + 1);
            return -1;
        }
        out->domain_first.push_back(first);
        out->domain_pieces.push_back(pieces);
        first += pieces;
    }
    if (first != out->n()) {
        log_error("Error in linear sweep - contour pieces do not match the curves\n");
        return -1;
    }
    return 0;
}

// The loop neighbours next(l) and prev(l) of every piece.
void link_loops(SweepSolid* s) {
    s->next.resize(s->pieces.size());
    s->prev.resize(s->pieces.size());
    for (size_t d = 0; d < s->domain_first.size(); ++d) {
        const int32_t a = s->domain_first[d], b = a + s->domain_pieces[d] - 1;
        for (int32_t l = a; l <= b; ++l) {
            s->next[l] = l == b ? a : l + 1;
            s->prev[l] = l == a ? b : l - 1;
        }
    }
}

// Points of the piece at count fractions of its range (3 doubles each).
int piece_points(const gco_pcurve* piece, int32_t count, const double* fractions, double* out) {
    return eval_pcurve(piece, count, fractions, 1, out);
}

// Every loop closes: each piece ends where the next one starts.
int check_loops_join(const SweepSolid& s) {
    const double tol = join_tolerance();
    const double ends[2] = {0.0, 1.0};
    for (int32_t l = 0; l < s.n(); ++l) {
        double p[6], q[6];
        if (piece_points(s.pieces[l], 2, ends, p) != 0 || piece_points(s.pieces[s.next[l]], 2, ends, q) != 0) {
            log_error("Error in linear sweep - contour piece %d cannot be evaluated\n", l + 1);
            return -1;
        }
        const double gap[3] = {p[3] - q[0], p[4] - q[1], p[5] - q[2]};
        if (!(std::sqrt(dot3(gap, gap)) <= tol)) {
            log_error("Error in linear sweep - contour piece %d does not join the next one\n", l + 1);
            return -1;
        }
    }
    return 0;
}

// The area that the domain's loop encloses about the unit normal c, positive
// counter-clockwise, from the pieces sampled at kAreaSamples points each.
int domain_area(const SweepSolid& s, int32_t d, const double c[3], double* area) {
    double fractions[kAreaSamples];
    for (int i = 0; i < kAreaSamples; ++i) fractions[i] = static_cast<double>(i) / kAreaSamples;
    std::vector<double> loop(3 * static_cast<size_t>(kAreaSamples) * s.domain_pieces[d]);
    for (int32_t k = 0; k < s.domain_pieces[d]; ++k)
        if (piece_points(s.pieces[s.domain_first[d] + k], kAreaSamples, fractions, &loop[3 * kAreaSamples * k]) != 0)
            return -1;
    const size_t m = loop.size() / 3;
    double sum = 0.0;
    for (size_t i = 1; i + 1 < m; ++i) {
        double a[3], b[3], axb[3];
        for (int j = 0; j < 3; ++j) {
            a[j] = loop[3 * i + j] - loop[j];
            b[j] = loop[3 * (i + 1) + j] - loop[j];
        }
        cross_product(a, b, axb);
        sum += dot3(axb, c);
    }
    *area = 0.5 * sum;
    return 0;
}

// The piece reversed in place: its poles in the opposite order, so that it
// runs from its end to its start (the Bezier knots stay as they are).
void reverse_piece(gco_pcurve* piece) {
    for (int32_t i = 0, j = piece->npoints - 1; i < j; ++i, --j)
        for (int k = 0; k < 4; ++k) std::swap(piece->points[4 * i + k], piece->points[4 * j + k]);
}

// Turns the loops so that the domain of the largest area runs counter-
// clockwise about the contour normal and every other one clockwise: the sides
// then face out of the solid. A loop turned the other way has its pieces
// taken in reverse order, each reversed. The largest domain becomes the cap
// faces' first loop.
int orient_domains(const double c[3], SweepSolid* s) {
    const int32_t domains = static_cast<int32_t>(s->domain_first.size());
    std::vector<double> area(domains);
    for (int32_t d = 0; d < domains; ++d)
        if (domain_area(*s, d, c, &area[d]) != 0) {
            log_error("Error in linear sweep - contour domain %d cannot be evaluated\n", d + 1);
            return -1;
        }
    s->outer = 0;
    for (int32_t d = 1; d < domains; ++d)
        if (std::fabs(area[d]) > std::fabs(area[s->outer])) s->outer = d;
    for (int32_t d = 0; d < domains; ++d) {
        const bool counter_clockwise = area[d] > 0.0;
        if (counter_clockwise == (d == s->outer)) continue;
        auto first = s->pieces.begin() + s->domain_first[d];
        std::reverse(first, first + s->domain_pieces[d]);
        for (int32_t k = 0; k < s->domain_pieces[d]; ++k) reverse_piece(s->pieces[s->domain_first[d] + k]);
        log_debug("Linear sweep - contour domain %d reversed to face out of the solid\n", d + 1);
    }
    return 0;
}

// The start point of every piece, once for each limit, moved onto the limits.
int sweep_limit_points(const plswp* record, SweepSolid* s) {
    const int32_t n = s->n();
    s->bottom.resize(3 * static_cast<size_t>(n));
    for (int32_t l = 0; l < n; ++l) {
        const double start = 0.0;
        if (piece_points(s->pieces[l], 1, &start, &s->bottom[3 * l]) != 0) {
            log_error("Error in linear sweep - contour piece %d cannot be evaluated\n", l + 1);
            return -1;
        }
    }
    s->top = s->bottom;
    if (record->mode == 1) {
        for (int32_t l = 0; l < n; ++l)
            for (int j = 0; j < 3; ++j) {
                s->bottom[3 * l + j] += record->length1.value * record->direction[j];
                s->top[3 * l + j] += record->length2.value * record->direction[j];
            }
        return 0;
    }
    const double* p1 = record->plane1;
    const double* p2 = record->plane2;
    if (project_points_along_sweep(s->bottom.data(), n, record->direction, p1, p1 + 3, p1 + 6) != 0) return -1;
    return project_points_along_sweep(s->top.data(), n, record->direction, p2, p2 + 3, p2 + 6);
}

// Every pole of every piece (the pieces lie in the hull of their poles) has
// its top limit above its bottom limit along the unit contour normal c by
// more than 0.001 mm; for a sweep by lengths the vector also points along c.
int check_limits_enclose(const plswp* record, const SweepSolid& s, const double c[3]) {
    const double tol = 0.001 / run_unit_scale();
    if (record->mode == 1) {
        // Past the exchange of the limits the top lies above the bottom; a
        // vector against the normal then means length2 below length1, and
        // the tabulated sides would face into the solid.
        const double height = (record->length2.value - record->length1.value) * dot3(record->direction, c);
        if (!(height > tol)) {
            log_error("Error in linear sweep - limit lengths %g and %g enclose no volume along the contour normal\n",
                      record->length1.value, record->length2.value);
            return -1;
        }
        if (dot3(record->direction, c) < 0.0) {
            log_error(
                "Error in linear sweep - sweep vector lies against the contour normal with length2 %g below "
                "length1 %g\n",
                record->length2.value, record->length1.value);
            return -1;
        }
        return 0;
    }
    for (const gco_pcurve* piece : s.pieces) {
        std::vector<double> low(3 * static_cast<size_t>(piece->npoints));
        for (int32_t i = 0; i < piece->npoints; ++i)
            for (int j = 0; j < 3; ++j) low[3 * i + j] = piece->points[4 * i + j] + piece->origin[j];
        std::vector<double> high = low;
        const double* p1 = record->plane1;
        const double* p2 = record->plane2;
        if (project_points_along_sweep(low.data(), piece->npoints, record->direction, p1, p1 + 3, p1 + 6) != 0 ||
            project_points_along_sweep(high.data(), piece->npoints, record->direction, p2, p2 + 3, p2 + 6) != 0)
            return -1;
        for (int32_t i = 0; i < piece->npoints; ++i) {
            const double rise[3] = {high[3 * i] - low[3 * i], high[3 * i + 1] - low[3 * i + 1],
                                    high[3 * i + 2] - low[3 * i + 2]};
            if (!(dot3(rise, c) > tol)) {
                log_error("Error in linear sweep - limit planes enclose no volume over the contour\n");
                return -1;
            }
        }
    }
    return 0;
}

// A cap plane's frame: origin, unit u along the plane's first axis, unit v in
// the plane with u x v along the contour normal c, and the normal a = u x v
// of the record's axes turned the same way.
int cap_frame(const double plane[9], const double c[3], double u[3], double v[3], double a[3]) {
    double n[3];
    if (unit_cross_product(plane + 3, plane + 6, n, 0.001) != 0) {
        log_error("Error in linear sweep - plane is not defined\n");
        return -1;
    }
    cross_product(plane + 3, plane + 6, a);
    if (dot3(n, c) < 0.0)
        for (int j = 0; j < 3; ++j) n[j] = -n[j], a[j] = -a[j];
    for (int j = 0; j < 3; ++j) u[j] = plane[3 + j];
    normalise_vector(u);
    cross_product(n, u, v);
    return 0;
}

// A face of ndom loops with the given use counts, every entry still empty.
gco_face* new_face(int32_t solid, int32_t surface, int32_t ndom, const int32_t* nedges, int32_t uses, int dirn) {
    gco_face* face = create_face(2100, solid, surface, ndom, uses, dirn);
    if (face)
        for (int32_t d = 0; d < ndom; ++d) face->nedges[d] = nedges[d];
    return face;
}

// Exchanges the limits when the top lies against the contour normal.
void orient_sweep_limits(std::vector<double>* bottom, std::vector<double>* top, plswp* record) {
    const double* frame = record->contour->frame;
    double c[3];
    cross_product(frame + 3, frame + 6, c);
    const double rise[3] = {(*top)[0] - (*bottom)[0], (*top)[1] - (*bottom)[1], (*top)[2] - (*bottom)[2]};
    if (dot3(rise, c) >= 0.0) return;
    for (int j = 0; j < 9; ++j) std::swap(record->plane1[j], record->plane2[j]);
    std::swap(*bottom, *top);
    record->mode = 0;
    log_debug("Linear sweep - limit planes exchanged, the limits are taken as planes\n");
}

}  // namespace

int project_pcurve_to_plane(const gco_pcurve* piece, const double plane[9], const double vector[3], gco_pcurve** out) {
    double n[3];
    cross_product(plane + 3, plane + 6, n);
    double unit_n[3];
    if (unit_cross_product(plane + 3, plane + 6, unit_n, 0.001) != 0) {
        log_error("Error in linear sweep - plane is not defined\n");
        return -1;
    }
    if (std::fabs(dot3(vector, unit_n)) < 0.001) {
        log_error("Error in linear sweep - sweep vector is parallel to plane\n");
        return -1;
    }
    const double along = dot3(vector, n);
    std::vector<double> poles(4 * static_cast<size_t>(piece->npoints));
    for (int32_t i = 0; i < piece->npoints; ++i) {
        double p[3], offset[3];
        for (int j = 0; j < 3; ++j) {
            p[j] = piece->points[4 * i + j] + piece->origin[j];
            offset[j] = p[j] - plane[j];
        }
        const double t = -dot3(offset, n) / along;
        for (int j = 0; j < 3; ++j) poles[4 * i + j] = p[j] + t * vector[j];
        poles[4 * i + 3] = piece->points[4 * i + 3];
    }
    const double zero[3] = {0.0, 0.0, 0.0};
    *out = create_pcurve(702, static_cast<int>(piece->degree), static_cast<int>(piece->npoints), poles.data(),
                         piece->knots, zero, static_cast<int>(piece->trim_flag), piece->extents,
                         static_cast<int>(piece->uniform), static_cast<int>(piece->rational),
                         static_cast<int>(piece->closed), static_cast<int>(piece->iges_type), 0);
    return *out ? 0 : -1;
}

namespace {

// A cap on the limit plane: one loop per domain (the outer domain first), a
// use per piece in the piece's direction with the piece mapped along the
// vector into the plane as its (u, v) curve; the face turned by sense.
int make_sweep_end_face(const plswp* record, const SweepSolid& s, int sense, const double limit[9], int32_t solid,
                        int32_t surface, int32_t first_edge, gco_plane** plane_out, gco_face** face_out) {
    double c[3], unit_c[3], u[3], v[3], a[3];
    if (contour_normal(record, c, unit_c) != 0 || cap_frame(limit, unit_c, u, v, a) != 0) return -1;
    gco_plane* plane = create_plane(2500, a[0], a[1], a[2], -dot3(a, limit), limit, u, v);
    const int32_t domains = static_cast<int32_t>(s.domain_first.size());
    std::vector<int32_t> order{s.outer}, nedges;
    for (int32_t d = 0; d < domains; ++d)
        if (d != s.outer) order.push_back(d);
    for (int32_t d : order) nedges.push_back(s.domain_pieces[d]);
    gco_face* face = plane ? new_face(solid, surface, domains, nedges.data(), s.n(), sense) : nullptr;
    bool made = face != nullptr;
    int32_t use = 0;
    for (int32_t d : order)
        for (int32_t k = 0; made && k < s.domain_pieces[d]; ++k, ++use) {
            const int32_t l = s.domain_first[d] + k;
            face->edgeptr[use] = first_edge + l;
            face->direction[use] = 1;
            made =
                map_sweep_pcurve_to_plane_uv(s.pieces[l], record->direction, limit, u, v, &face->curvelist[use]) == 0;
        }
    if (!made) {
        free_face(&face);
        free_plain_object(reinterpret_cast<void**>(&plane));
        return -1;
    }
    *plane_out = plane;
    *face_out = face;
    return 0;
}

// The side face's loop: bottom edge, the next piece's upright edge, top edge,
// this piece's upright edge, over the (u, v) rectangle [u0, u1] x [v0, v1].
gco_face* side_face(int32_t solid, int32_t surface, int sense, const int32_t edges[4], double u0, double u1, double v0,
                    double v1) {
    const int32_t four = 4;
    gco_face* face = new_face(solid, surface, 1, &four, 4, sense);
    if (!face) return nullptr;
    const double corner[5][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
    const int32_t direction[4] = {1, 1, -1, -1};
    for (int k = 0; k < 4; ++k) {
        face->edgeptr[k] = edges[k];
        face->direction[k] = direction[k];
        face->curvelist[k] = make_uv_segment(corner[k][0], corner[k][1], corner[k + 1][0], corner[k + 1][1], 0);
        if (!face->curvelist[k]) {
            free_face(&face);
            return nullptr;
        }
    }
    return face;
}

// The side of a piece swept by lengths: a tabulated cylinder of the piece
// along the vector from length1 to length2.
int make_sweep_tcylinder_face(const plswp* record, const gco_pcurve* piece, int32_t solid, int32_t surface, int sense,
                              const int32_t edges[4], gco_tcylinder** surface_out, gco_face** face_out) {
    const double l1 = record->length1.value, l2 = record->length2.value;
    const double* s = record->direction;
    const double ends[6] = {l1 * s[0], l1 * s[1], l1 * s[2], l2 * s[0], l2 * s[1], l2 * s[2]};
    gco_string* directrix = create_string(303, ends, 304);
    auto* source = const_cast<gco_pcurve*>(piece);
    gco_pcurve* generator = copy_pcurve(&source);
    if (generator) rebase_pcurve_origin(generator);
    gco_tcylinder* cylinder = (directrix && generator)
                                  ? create_tcylinder(1100, l1, l2, GCO_STRING, &directrix, GCO_PCURVE, &generator)
                                  : nullptr;
    free_string(&directrix);
    free_pcurve(&generator);
    gco_face* face =
        cylinder ? side_face(solid, surface, sense, edges, piece->extents[0], piece->extents[1], l1, l2) : nullptr;
    if (!face) {
        free_tcylinder(&cylinder);
        return -1;
    }
    *surface_out = cylinder;
    *face_out = face;
    return 0;
}

// The side of a piece between two limit planes: the ruled psurface from the
// piece's poles projected onto the first plane to those projected onto the
// second.
int make_sweep_psurface_face(const plswp* record, const gco_pcurve* piece, int32_t solid, int32_t surface, int sense,
                             const int32_t edges[4], gco_psurface** surface_out, gco_face** face_out) {
    // The pieces come untrimmed from the contour split: parameter 0 to 1.
    const int32_t n = piece->npoints;
    std::vector<double> low(3 * static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        for (int j = 0; j < 3; ++j) low[3 * i + j] = piece->points[4 * i + j] + piece->origin[j];
    std::vector<double> high = low;
    const double* p1 = record->plane1;
    const double* p2 = record->plane2;
    if (project_points_along_sweep(low.data(), n, record->direction, p1, p1 + 3, p1 + 6) != 0 ||
        project_points_along_sweep(high.data(), n, record->direction, p2, p2 + 3, p2 + 6) != 0)
        return -1;
    std::vector<double> net(8 * static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        for (int j = 0; j < 4; ++j) {
            net[4 * i + j] = j < 3 ? low[3 * i + j] : piece->points[4 * i + 3];
            net[4 * (n + i) + j] = j < 3 ? high[3 * i + j] : piece->points[4 * i + 3];
        }
    const double vknots[2] = {0.0, 1.0};
    const double zero[3] = {0.0, 0.0, 0.0};
    gco_psurface* ruled =
        create_psurface(802, static_cast<int>(piece->degree), 1, static_cast<int>(n), 2, net.data(), 0.0, piece->knots,
                        vknots, zero, 0, 0, static_cast<int>(piece->rational), 0, 0, 0, 0);
    const double k0 = piece->knots[0], k1 = piece->knots[n + piece->degree - 2];
    gco_face* face = ruled ? side_face(solid, surface, sense, edges, k0, k1, 0.0, 1.0) : nullptr;
    if (!face) {
        free_psurface(&ruled);
        return -1;
    }
    *surface_out = ruled;
    *face_out = face;
    return 0;
}

// The solid, both caps and every side face of a solution.
int make_sweep_faces(const plswp* record, const SweepSolid& s, SweepBlock* b) {
    const int32_t S = s.first_slot, N = s.n();
    std::vector<int32_t> faces;
    for (int32_t k = 0; k < N + 2; ++k) faces.push_back(S + 2 * k + 2);
    const int32_t shell[1] = {N + 2};
    if (put_block_object(b->slots, b->count, S, GCO_BREP, create_bsolid(2400, 0, 1, shell, faces.data())) != 0)
        return -1;
    b->slots[S].he_id = 0;
    b->slots[S].header->usage = 'n';

    const double* limits[2] = {record->plane1, record->plane2};
    for (int cap = 0; cap < 2; ++cap) {
        gco_plane* plane = nullptr;
        gco_face* face = nullptr;
        const int status = make_sweep_end_face(record, s, cap == 0 ? -1 : 1, limits[cap], S, S + 1 + 2 * cap,
                                               S + (2 + cap) * N + 5, &plane, &face);
        if (!put_built_face(b->slots, b->count, S + 1 + 2 * cap, status, GCO_PLANE, plane, face)) return -1;
    }
    for (int32_t l = 0; l < N; ++l) {
        const int32_t edges[4] = {S + 2 * N + 5 + l, S + 4 * N + 5 + s.next[l], S + 3 * N + 5 + l, S + 4 * N + 5 + l};
        const int32_t surface = S + 2 * l + 5;
        gco_face* face = nullptr;
        bool made;
        if (record->mode == 1) {
            gco_tcylinder* cylinder = nullptr;
            const int status = make_sweep_tcylinder_face(record, s.pieces[l], S, surface, 1, edges, &cylinder, &face);
            made = put_built_face(b->slots, b->count, surface, status, GCO_TCYLINDER, cylinder, face);
        } else {
            gco_psurface* ruled = nullptr;
            const int status = make_sweep_psurface_face(record, s.pieces[l], S, surface, 1, edges, &ruled, &face);
            made = put_built_face(b->slots, b->count, surface, status, GCO_PSURFACE, ruled, face);
        }
        if (!made) return -1;
    }
    return 0;
}

// Puts a curve into a slot, releasing it when it cannot be stored.
int put_curve(SweepBlock* b, int32_t id, int type, void* curve) {
    if (put_block_object(b->slots, b->count, id, type, curve) == 0) return 0;
    if (type == GCO_PCURVE) {
        auto* pcurve = static_cast<gco_pcurve*>(curve);
        free_pcurve(&pcurve);
    }
    return -1;
}

// The bottom, top and upright edges of every piece with their curves.
int make_sweep_edges(const plswp* record, const SweepSolid& s, SweepBlock* b) {
    const int32_t S = s.first_slot, N = s.n();
    for (int32_t l = 0; l < N; ++l) {
        const int32_t nl = s.next[l];
        const int32_t side = S + 2 * l + 6;
        for (int limit = 0; limit < 2; ++limit) {
            const int32_t edge = S + (2 + limit) * N + 5 + l;
            const int32_t cap = S + 2 + 2 * limit;
            const int32_t vertices = S + (8 + limit) * N + 5;
            gco_pcurve* curve = nullptr;
            if (project_pcurve_to_plane(s.pieces[l], limit == 0 ? record->plane1 : record->plane2, record->direction,
                                        &curve) != 0 ||
                put_curve(b, edge + 3 * N, GCO_PCURVE, curve) != 0 ||
                put_block_edge(b->slots, b->count, edge, edge + 3 * N, cap, side, vertices + l, vertices + nl) != 0)
                return -1;
        }
        const int32_t upright = S + 4 * N + 5 + nl;
        if (put_block_line(b->slots, b->count, upright + 3 * N, &s.bottom[3 * nl], &s.top[3 * nl]) != 0 ||
            put_block_edge(b->slots, b->count, upright, upright + 3 * N, S + 2 * nl + 6, side, S + 8 * N + 5 + nl,
                           S + 9 * N + 5 + nl) != 0)
            return -1;
    }
    return 0;
}

// The bottom and top vertex at the start of every piece, each with its three
// edges.
int make_sweep_vertices(const SweepSolid& s, SweepBlock* b) {
    const int32_t S = s.first_slot, N = s.n();
    for (int32_t l = 0; l < N; ++l)
        for (int limit = 0; limit < 2; ++limit) {
            const int32_t ring = S + (2 + limit) * N + 5;
            const int32_t edges[3] = {ring + s.prev[l], ring + l, S + 4 * N + 5 + l};
            const double* at = limit == 0 ? &s.bottom[3 * l] : &s.top[3 * l];
            if (put_block_object(b->slots, b->count, S + (8 + limit) * N + 5 + l, GCO_VERTEX,
                                 create_vertex(2300, at, S, 3, edges)) != 0)
                return -1;
        }
    return 0;
}

// The pieces, limits and checks of one solution before anything is built.
int prepare_solution(plswp* record, SweepSolid* s) {
    double c[3], unit_c[3];
    if (contour_normal(record, c, unit_c) != 0) return -1;
    link_loops(s);
    if (check_loops_join(*s) != 0 || orient_domains(unit_c, s) != 0 || sweep_limit_points(record, s) != 0) return -1;
    orient_sweep_limits(&s->bottom, &s->top, record);
    return check_limits_enclose(record, *s, unit_c);
}

}  // namespace

int linear_sweep_to_brep(gco_data primitive, gco_data* model, gco_data** out, int32_t* count) {
    *count = 0;
    plswp* record = sweep_record(primitive);
    if (!record) return -1;
    // The limit planes are checked against the sweep vector first, whatever
    // the limits: the caps are made on them in either case.
    const double* p1 = record->plane1;
    const double* p2 = record->plane2;
    double probe[3] = {p1[0], p1[1], p1[2]};
    if (project_points_along_sweep(probe, 1, record->direction, p1, p1 + 3, p1 + 6) != 0 ||
        project_points_along_sweep(probe, 1, record->direction, p2, p2 + 3, p2 + 6) != 0)
        return -1;

    const cont_def* contour = record->contour;
    std::vector<SweepSolid> solids(static_cast<size_t>(contour->nsols));
    int64_t total = 0;
    for (int32_t k = 0; k < contour->nsols; ++k) {
        if (split_solution(contour->sols[k], model, &solids[k]) != 0) return -1;
        solids[k].first_slot = static_cast<int32_t>(total);
        total += 10 * static_cast<int64_t>(solids[k].n()) + 5;
        if (total > INT32_MAX) {
            log_error("Error in linear sweep - contour of too many pieces\n");
            return -1;
        }
    }
    SweepBlock b;
    b.count = static_cast<int32_t>(total);
    b.slots = new_brep_entity_block(primitive, b.count);
    if (!b.slots) return -1;
    bool made = true;
    for (SweepSolid& s : solids) {
        made = prepare_solution(record, &s) == 0 && make_sweep_faces(record, s, &b) == 0 &&
               make_sweep_edges(record, s, &b) == 0 && make_sweep_vertices(s, &b) == 0;
        if (!made) break;
    }
    return hand_out_brep_block(made, b.slots, b.count, out, count);
}
