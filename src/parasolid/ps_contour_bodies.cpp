// Contour face bodies (see the header).
//
// Sections: kernel scratch and messages; curves of a contour (sampling, the
// two kinds of kernel curve); the loop checks; method 1 (topology); method 2
// (scribing); the closing of open vase profiles.
#include "parasolid/ps_contour_bodies.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "geometry/conic_conversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_simplification.h"
#include "parasolid/ps_body_fixes.h"
#include "parasolid/ps_curves.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_sweep_bodies.h"
#include "parasolid/ps_topology.h"
#include "platform/pk/pk_classic.h"

namespace {

// Points sampled along each contour curve for the loop checks.
constexpr int kContourSamples = 32;

// Kernel body option and state of CRTOBY for a sheet.
constexpr int kContourSheetOption = 15202;
constexpr int kContourTopologyMade = 15101;

// SCRIBE's codes for a curve that crosses or touches the lamina's edges.
constexpr int kContourScribeCrossing = 942;
constexpr int kContourScribeThroughVertex = 943;

// Kernel entities made on the way to a face body, deleted when it is done.
class ContourScratch {
public:
    ContourScratch() = default;
    ContourScratch(const ContourScratch&) = delete;
    ContourScratch& operator=(const ContourScratch&) = delete;
    ~ContourScratch() {
        for (int tag : tags_) ps_delete_entity(tag);
    }
    void add(int tag) {
        if (tag > 0) tags_.push_back(tag);
    }

private:
    std::vector<int> tags_;
};

// Fails a builder: the body made so far deleted, 0 written.
int give_up_contour_body(int* body, int status = -1) {
    if (*body > 0) ps_delete_entity(*body);
    *body = 0;
    return status;
}

double contour_dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void contour_cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The unit normal of the contour plane (its first direction x its second).
// 0, or -1 after "Error in evaluation of contour plane normal".
int contour_plane_normal(const double plane[9], double normal[3]) {
    contour_cross(plane + 3, plane + 6, normal);
    const double length = std::sqrt(contour_dot(normal, normal));
    if (!(length > 0.0000001)) {
        log_error("Error in evaluation of contour plane normal\n");
        return -1;
    }
    for (int i = 0; i < 3; ++i) normal[i] /= length;
    return 0;
}

// The kernel plane of the contour (its tag in *surface). 0 or -1.
int create_contour_plane(const double plane[9], const double normal[3], int* surface) {
    double origin[3];
    ps_kernel_lengths(plane, origin);
    int& ifail = ps_ifail();
    ifail = 0;
    CRPLSU(origin, normal, surface, &ifail);
    if (ifail != 0) {
        log_error("Error %d in creation of contour plane\n", ifail);
        *surface = 0;
        return -1;
    }
    return 0;
}

// The foot of p on the axis through a along the unit direction d.
void contour_axis_foot(const double p[3], const double a[3], const double d[3], double foot[3]) {
    const double w[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    const double t = contour_dot(w, d);
    for (int i = 0; i < 3; ++i) foot[i] = a[i] + t * d[i];
}

double contour_distance(const double a[3], const double b[3]) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(contour_dot(d, d));
}

// The curve ids of every loop of a region, in order, and the loop sizes.
// false when a loop or its curve list is missing.
bool contour_region_curve_ids(const cont_sol* region, std::vector<int32_t>* ids, std::vector<int>* sizes) {
    if (region == nullptr || region->ndoms <= 0 || region->doms == nullptr) return false;
    for (int32_t d = 0; d < region->ndoms; ++d) {
        const cont_dom* loop = region->doms[d];
        if (loop == nullptr || loop->curve_count <= 0 || loop->curves == nullptr) return false;
        ids->insert(ids->end(), loop->curves, loop->curves + loop->curve_count);
        sizes->push_back(loop->curve_count);
    }
    return true;
}

// The start (fraction 0) or end (fraction 1) of a contour curve. 0 or -1.
int contour_curve_point(gco_block* block, int32_t id, double fraction, double point[3]) {
    if (!is_contour_curve(block, id)) return -1;
    if (eval_gco_curve(block->gco_data, id, 1, &fraction, 1, point) != 0) return -1;
    return std::isfinite(point[0]) && std::isfinite(point[1]) && std::isfinite(point[2]) ? 0 : -1;
}

// A kernel line between two model points (a two-point string given to the
// string route), its tag in *curve. 0 or the route's status.
int contour_line_between(const double from[3], const double to[3], int* curve) {
    gco_string* line = create_string(302, from[0], from[1], from[2], to[0], to[1], to[2], 304);
    if (line == nullptr) return -1;
    const int status = create_ps_string_curve(line, 1, curve);
    free_string(&line);
    return status;
}

// The signed area of a closed polygon of model points about the normal.
double contour_polygon_area(const std::vector<double>& points, const double normal[3]) {
    const std::size_t n = points.size() / 3;
    double sum[3] = {0, 0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        const double* p = &points[3 * i];
        const double* q = &points[3 * ((i + 1) % n)];
        double c[3];
        contour_cross(p, q, c);
        for (int k = 0; k < 3; ++k) sum[k] += c[k];
    }
    return 0.5 * contour_dot(sum, normal);
}

// The model points of loop l of curves, curve after curve, each curve's last
// sample left out (it is the next one's first).
std::vector<double> contour_loop_polygon(const contour_kernel_curves& curves, std::size_t first_curve, int count) {
    std::vector<double> points;
    for (int k = 0; k < count; ++k) {
        const std::size_t c = first_curve + static_cast<std::size_t>(k);
        const std::size_t start = curves.first_sample[c];
        const std::size_t n = curves.sample_count[c];
        points.insert(points.end(), curves.samples.begin() + 3 * start, curves.samples.begin() + 3 * (start + n - 1));
    }
    return points;
}

// Where a point lies in the plane of normal n: two coordinates along axes
// perpendicular to it.
struct ContourPlaneAxes {
    double u[3], v[3];
    explicit ContourPlaneAxes(const double n[3]) {
        const double a[3] = {std::fabs(n[0]) < 0.6 ? 1.0 : 0.0, std::fabs(n[0]) < 0.6 ? 0.0 : 1.0, 0.0};
        contour_cross(n, a, v);
        const double l = std::sqrt(contour_dot(v, v));
        for (double& x : v) x /= l;
        contour_cross(v, n, u);
    }
    void map(const double* p, double out[2]) const {
        out[0] = contour_dot(p, u);
        out[1] = contour_dot(p, v);
    }
};

// The side of c from the line a -> b of the given length (hypot of b - a):
// positive left, negative right, 0 on it (within tol of the line's length).
int contour_side_of(const double a[2], const double b[2], double length, const double c[2], double tol) {
    const double cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    if (std::fabs(cross) <= tol * length) return 0;
    return cross > 0 ? 1 : -1;
}

// The length of the segment a -> b, as the side tests take it.
double contour_segment_length(const double a[2], const double b[2]) { return std::hypot(b[0] - a[0], b[1] - a[1]); }

// Whether the segments p0-p1 (of length lp) and q0-q1 (of length lq) meet:
// cross, touch (an end on the other segment, two ends at one point) or
// overlap along one line. Only for segments that are not neighbours along a
// loop (neighbours share a point).
bool contour_segments_cross(const double p0[2], const double p1[2], double lp, const double q0[2],
                            const double q1[2], double lq, double tol) {
    const int a = contour_side_of(p0, p1, lp, q0, tol), b = contour_side_of(p0, p1, lp, q1, tol);
    if (a * b > 0) return false;
    const int c = contour_side_of(q0, q1, lq, p0, tol), d = contour_side_of(q0, q1, lq, p1, tol);
    if (c * d > 0) return false;
    if (a != 0 || b != 0 || c != 0 || d != 0) return true;
    // On one line: they meet when their spans along it overlap.
    const double dir[2] = {p1[0] - p0[0], p1[1] - p0[1]};
    const double length = lp;
    if (!(length > 0)) return false;
    auto along = [&](const double* r) { return ((r[0] - p0[0]) * dir[0] + (r[1] - p0[1]) * dir[1]) / length; };
    const double s0 = along(q0), s1 = along(q1);
    return std::max(s0, s1) >= -tol && std::min(s0, s1) <= length + tol;
}

// Attaches geometry to a kernel entity (sense 1 along the entity's own
// direction); the kernel's code.
int attach_contour_geometry(int entity, int geometry, int sense) {
    int& ifail = ps_ifail();
    ifail = 0;
    ATTGEO(&entity, &geometry, &sense, &ifail);
    return ifail;
}

// The first entity of a class below a kernel entity (IDCOEN, GTTGLI from
// position 1): its tag, or 0.
int first_contour_constituent(int entity, int entity_class) {
    int list = 0, count = 0, ifail = 0;
    IDCOEN(&entity, &entity_class, &list, &count, &ifail);
    if (ifail != 0) return 0;
    int tag = 0;
    if (count >= 1) {
        const int one = 1;
        GTTGLI(&list, &one, &one, &tag, &ifail);
        if (ifail != 0) tag = 0;
    }
    ps_delete_entity(list);
    return tag;
}

// The kernel body type of a body (ENBYTY); 0 when it cannot be read.
int contour_body_type(int body) {
    int type = 0, ifail = 0;
    ENBYTY(&body, &type, &ifail);
    return ifail == 0 ? type : 0;
}

}  // namespace

// ---- Curves of a contour ----------------------------------------------------------

contour_kernel_curves::~contour_kernel_curves() {
    for (int tag : curves)
        if (tag > 0) ps_delete_entity(tag);
    for (int tag : points)
        if (tag > 0) ps_delete_entity(tag);
}

void contour_kernel_curves::add(int curve, int point, int32_t id, const double* model_points, std::size_t count) {
    curves.push_back(curve);
    points.push_back(point);
    ids.push_back(id);
    first_sample.push_back(samples.size() / 3);
    sample_count.push_back(count);
    samples.insert(samples.end(), model_points, model_points + 3 * count);
}

int sample_contour_curve(gco_block* block, int32_t id, std::vector<double>* points) {
    if (!is_contour_curve(block, id)) return -1;
    std::vector<double> fractions(kContourSamples + 1);
    for (int i = 0; i <= kContourSamples; ++i) fractions[i] = static_cast<double>(i) / kContourSamples;
    points->assign(3 * fractions.size(), 0.0);
    if (eval_gco_curve(block->gco_data, id, static_cast<int32_t>(fractions.size()), fractions.data(), 1,
                       points->data()) != 0)
        return -1;
    for (double v : *points)
        if (!std::isfinite(v)) return -1;
    return 0;
}

bool is_contour_curve(const gco_block* block, int32_t id) {
    if (block == nullptr || block->gco_data == nullptr || id < 0 || id >= block->num_ents) return false;
    if (block->gco_data[id].he_id < 0) return false;
    const int type = slot_entity_type(block->gco_data, id);
    return type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE;
}

int contour_curve_to_kernel(gco_data* slot, int sense, int* curve_tag) {
    (void)sense;  // method-1 curves always run along the model's curve
    const int type = slot_entity_type(slot, 0);
    if (type == GCO_PCURVE) {
        auto* pcurve = static_cast<gco_pcurve*>(slot->entity);
        gco_conic* arc = nullptr;
        if (pcurve_to_arc(pcurve, 0.01 / run_unit_scale(), &arc) == 0 && arc != nullptr) {
            const int status = create_ps_edge_conic(arc, 1, curve_tag);
            free_conic(&arc);
            return status;
        }
        // A copy, since the kernel route trims the pcurve it is given.
        gco_pcurve* copy = copy_pcurve(&pcurve);
        if (copy == nullptr) return -1;
        const int status = create_ps_bspline_curve(copy, 1, curve_tag);
        free_pcurve(&copy);
        return status;
    }
    const char* name = nullptr;
    return create_ps_edge_curve(slot, 1, &name, curve_tag);
}

int string_line_to_kernel(const gco_string* string, int sense, int* curve_tag) {
    if (string == nullptr || string->num_sections != 1 || string->sections == nullptr ||
        string->sections[0].num_points != 2 || string->sections[0].points == nullptr)
        return -1;
    const double* p = string->sections[0].points;
    double from[3], to[3];
    ps_kernel_lengths(sense >= 1 ? p : p + 3, from);
    ps_kernel_lengths(sense >= 1 ? p + 3 : p, to);
    const double direction[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    int& ifail = ps_ifail();
    ifail = 0;
    CRLICU(from, direction, curve_tag, &ifail);
    return ifail;
}

int pcurve_line_to_kernel(const gco_pcurve* pcurve, int sense, int* curve_tag) {
    if (pcurve == nullptr || pcurve->degree != 1 || pcurve->npoints != 2 || pcurve->points == nullptr) return -1;
    double ends[6];
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) ends[3 * k + i] = pcurve->points[4 * k + i] + pcurve->origin[i];
    gco_string* line = create_string(303, ends, 304);
    if (line == nullptr) return -1;
    const int status = string_line_to_kernel(line, sense, curve_tag);
    free_string(&line);
    return status;
}

int scribe_curve_to_kernel(gco_data* slot, int sense, int* curve_tag) {
    const double tolerance = 0.0001 / run_unit_scale();
    const int type = slot_entity_type(slot, 0);
    if (type == GCO_PCURVE) {
        auto* pcurve = static_cast<gco_pcurve*>(slot->entity);
        if (pcurve->degree == 1 && pcurve->npoints == 2) return pcurve_line_to_kernel(pcurve, sense, curve_tag);
        gco_string* line = nullptr;
        if (pcurve_to_string(pcurve, tolerance, &line) == 0 && line != nullptr) {
            const int status = string_line_to_kernel(line, sense, curve_tag);
            free_string(&line);
            return status;
        }
        gco_conic* arc = nullptr;
        if (pcurve_to_arc(pcurve, tolerance, &arc) == 0 && arc != nullptr) {
            const int status = create_ps_circle(arc, 1, curve_tag);
            free_conic(&arc);
            return status;
        }
    } else if (type == GCO_CONIC) {
        const auto* conic = static_cast<const gco_conic*>(slot->entity);
        gco_pcurve* nurbs = nullptr;
        if (conic->hmajor > 10000.0 * ps_kernel_scale() && conic_to_nurbs_pcurve(conic, &nurbs) == 0 &&
            nurbs != nullptr) {
            gco_string* line = nullptr;
            int status = 0;
            if (pcurve_to_string(nurbs, tolerance, &line) == 0 && line != nullptr) {
                status = string_line_to_kernel(line, sense, curve_tag);
                free_string(&line);
            } else {
                status = create_ps_bspline_curve(nurbs, 1, curve_tag);
            }
            free_pcurve(&nurbs);
            return status;
        }
    } else if (type == GCO_STRING) {
        const auto* string = static_cast<const gco_string*>(slot->entity);
        if (string->num_sections == 1 && string->sections != nullptr && string->sections[0].num_points == 2)
            return string_line_to_kernel(string, sense, curve_tag);
    }
    return contour_curve_to_kernel(slot, 1, curve_tag);
}

int contour_curves_and_vertices(int n, const int32_t* curve_ids, gco_block* block, contour_kernel_curves* out) {
    if (n <= 0 || curve_ids == nullptr) return -1;
    const double shortest = 0.0001 / run_unit_scale();
    std::vector<double> samples;
    for (int k = 0; k < n; ++k) {
        const int32_t id = curve_ids[k];
        if (!is_contour_curve(block, id)) {
            log_error("Error in creation of curve id %d for contour face\n", id);
            return -1;
        }
        if (sample_contour_curve(block, id, &samples) != 0) {
            log_error("Error in evaluation of vertex for curve id %d for contour face\n", id);
            return -1;
        }
        double length = 0.0;
        for (std::size_t i = 3; i < samples.size(); i += 3) length += contour_distance(&samples[i - 3], &samples[i]);
        if (!(length > shortest)) {
            log_error("Error - contour curve id %d is degenerate\n", id);
            return -1;
        }
        int curve = 0;
        if (contour_curve_to_kernel(&block->gco_data[id], 1, &curve) != 0 || curve <= 0) {
            log_error("Error in creation of curve id %d for contour face\n", id);
            return -1;
        }
        int point = 0;
        if (create_ps_point(samples.data(), &point) != 0 || point <= 0) {
            ps_delete_entity(curve);
            log_error("Error in creation of vertex for curve id %d for contour face\n", id);
            return -1;
        }
        out->add(curve, point, id, samples.data(), samples.size() / 3);
    }
    out->loop_sizes.push_back(n);
    return 0;
}

bool contour_loops_cross(const contour_kernel_curves& curves, const double normal[3], bool closed) {
    const ContourPlaneAxes axes(normal);
    // Every loop as a chain of plane points.
    std::vector<std::vector<double>> loops;
    std::size_t first = 0;
    double size = 0.0;
    for (int count : curves.loop_sizes) {
        std::vector<double> points = contour_loop_polygon(curves, first, count);
        if (!closed && count > 0) {
            const std::size_t last = first + static_cast<std::size_t>(count) - 1;
            const std::size_t end = curves.first_sample[last] + curves.sample_count[last] - 1;
            points.insert(points.end(), curves.samples.begin() + 3 * end, curves.samples.begin() + 3 * end + 3);
        }
        std::vector<double> flat;
        for (std::size_t i = 0; i + 2 < points.size(); i += 3) {
            double uv[2];
            axes.map(&points[i], uv);
            flat.push_back(uv[0]);
            flat.push_back(uv[1]);
            size = std::max({size, std::fabs(uv[0]), std::fabs(uv[1])});
        }
        loops.push_back(std::move(flat));
        first += static_cast<std::size_t>(count);
    }
    const double tol = 1e-9 * std::max(size, 1.0);
    // The length of every segment of every loop, measured once: each takes
    // part in a test against every other segment.
    std::vector<std::vector<double>> lengths(loops.size());
    for (std::size_t a = 0; a < loops.size(); ++a) {
        const std::size_t na = loops[a].size() / 2;
        lengths[a].resize(na);
        for (std::size_t i = 0; i < na; ++i)
            lengths[a][i] = contour_segment_length(&loops[a][2 * i], &loops[a][2 * ((i + 1) % na)]);
    }
    // The side of each point of the other loop from the segment tested,
    // found once per segment (each point starts one segment and ends
    // another): a pair with both ends of the other segment on one side does
    // not meet, which is the test's own first answer.
    std::vector<int> sides;
    for (std::size_t a = 0; a < loops.size(); ++a) {
        const std::size_t na = loops[a].size() / 2;
        const std::size_t sa = closed ? na : (na > 0 ? na - 1 : 0);
        for (std::size_t b = a; b < loops.size(); ++b) {
            const std::size_t nb = loops[b].size() / 2;
            const std::size_t sb = closed ? nb : (nb > 0 ? nb - 1 : 0);
            sides.assign(sb + 1, 0);
            for (std::size_t i = 0; i < sa; ++i) {
                const double* p0 = &loops[a][2 * i];
                const double* p1 = &loops[a][2 * ((i + 1) % na)];
                const std::size_t first_j = a == b ? i + 2 : 0;
                for (std::size_t k = first_j; k <= sb && first_j < sb; ++k)
                    sides[k] = contour_side_of(p0, p1, lengths[a][i], &loops[b][2 * (k % nb)], tol);
                for (std::size_t j = first_j; j < sb; ++j) {
                    // Neighbours of a closed loop share a point.
                    if (a == b && closed && i == 0 && j == na - 1) continue;
                    if (sides[j] * sides[j + 1] > 0) continue;
                    const double* q0 = &loops[b][2 * j];
                    const double* q1 = &loops[b][2 * ((j + 1) % nb)];
                    if (contour_segments_cross(p0, p1, lengths[a][i], q0, q1, lengths[b][j], tol)) return true;
                }
            }
        }
    }
    return false;
}

// ---- Method 1: topology -----------------------------------------------------------

contour_face_graph make_contour_face_graph(const std::vector<int>& loop_sizes, const std::vector<bool>& reversed) {
    contour_face_graph graph;
    const int L = static_cast<int>(loop_sizes.size());
    int N = 0;
    for (int count : loop_sizes) N += count;
    const int M = 2 * (L + N) + 4;
    const int first_loop3 = 5, first_loop4 = 5 + L, first_edge = 5 + 2 * L, first_vertex = 5 + 2 * L + N;
    graph.types.assign(static_cast<std::size_t>(M), 0);
    graph.children.assign(static_cast<std::size_t>(M), {});
    std::vector<int>& types = graph.types;
    std::vector<std::vector<int>>& children = graph.children;
    types[0] = kPsBody;
    types[1] = kPsShell;
    types[2] = types[3] = kPsFace;
    children[0] = {2};
    children[1] = {3, 4};
    int curve = 0;
    for (int l = 0; l < L; ++l) {
        const int count = loop_sizes[static_cast<std::size_t>(l)];
        types[first_loop3 + l - 1] = kPsLoop;
        types[first_loop4 + l - 1] = kPsLoop;
        children[2].push_back(first_loop3 + l);
        children[3].push_back(first_loop4 + l);
        std::vector<int> along, backwards;
        for (int k = 0; k < count; ++k) {
            const int edge = first_edge + curve + k;
            const int start = first_vertex + curve + k;
            const int end = first_vertex + curve + (k + 1 < count ? k + 1 : 0);
            types[edge - 1] = kPsEdge;
            types[start - 1] = kPsVertex;
            // A loop of one closed curve: its edge starts and ends at one vertex.
            children[edge - 1] = start == end ? std::vector<int>{start} : std::vector<int>{start, end};
            along.push_back(edge);
        }
        for (auto e = along.rbegin(); e != along.rend(); ++e) backwards.push_back(-*e);
        const bool against = static_cast<std::size_t>(l) < reversed.size() && reversed[static_cast<std::size_t>(l)];
        children[first_loop3 + l - 1] = against ? backwards : along;
        children[first_loop4 + l - 1] = against ? along : backwards;
        curve += count;
    }
    return graph;
}

int build_contour_face_body(const contour_kernel_curves& curves, const double plane[9], int* body) {
    *body = 0;
    const int L = static_cast<int>(curves.loop_sizes.size());
    const int N = static_cast<int>(curves.curves.size());
    if (L <= 0 || N <= 0) return -1;

    // The loops must close and must not cross.
    double normal[3];
    if (contour_plane_normal(plane, normal) != 0) return -1;
    const double join = 0.01 / run_unit_scale();
    {
        std::size_t first = 0;
        for (int count : curves.loop_sizes) {
            for (int k = 0; k < count; ++k) {
                const std::size_t c = first + static_cast<std::size_t>(k);
                const std::size_t next = first + static_cast<std::size_t>((k + 1) % count);
                const double* end = &curves.samples[3 * (curves.first_sample[c] + curves.sample_count[c] - 1)];
                const double* start = &curves.samples[3 * curves.first_sample[next]];
                if (contour_distance(end, start) > join) {
                    log_error("Error - contour curve id %d does not join the next curve of its loop\n", curves.ids[c]);
                    return -1;
                }
            }
            first += static_cast<std::size_t>(count);
        }
    }
    if (contour_loops_cross(curves, normal, true)) {
        log_error("Error - contour self intersects\n");
        return -1;
    }

    // Which loops run against the face: the outer loop (the largest) must
    // run counter-clockwise about the normal, the others clockwise.
    std::vector<double> areas;
    {
        std::size_t first = 0;
        for (int count : curves.loop_sizes) {
            areas.push_back(contour_polygon_area(contour_loop_polygon(curves, first, count), normal));
            first += static_cast<std::size_t>(count);
        }
    }
    std::size_t outer = 0;
    for (std::size_t l = 1; l < areas.size(); ++l)
        if (std::fabs(areas[l]) > std::fabs(areas[outer])) outer = l;
    const double least_area = 1e-8 / (run_unit_scale() * run_unit_scale());
    for (std::size_t l = 0; l < areas.size(); ++l) {
        if (!(std::fabs(areas[l]) > least_area)) {
            log_error("Error - contour loop %d encloses no area\n", static_cast<int>(l) + 1);
            return -1;
        }
    }

    int surface = 0;
    if (create_contour_plane(plane, normal, &surface) != 0) return -1;
    ContourScratch scratch;
    scratch.add(surface);

    std::vector<bool> reversed;
    for (std::size_t l = 0; l < areas.size(); ++l) reversed.push_back((l == outer) != (areas[l] > 0));
    const contour_face_graph graph = make_contour_face_graph(curves.loop_sizes, reversed);
    const int M = static_cast<int>(graph.types.size());
    const int first_edge = 5 + 2 * L, first_vertex = 5 + 2 * L + N;
    const std::vector<int>& types = graph.types;
    const std::vector<std::vector<int>>& children = graph.children;
    std::vector<int> ids(static_cast<std::size_t>(M));
    for (int i = 1; i <= M; ++i) ids[i - 1] = i;

    // The lists of the call: classes, identifiers and one child list each.
    int type_list = 0, id_list = 0, child_list = 0;
    std::vector<int> child_tags(static_cast<std::size_t>(M), 0);
    auto delete_lists = [&]() {
        for (int tag : child_tags) ps_delete_entity(tag);
        ps_delete_entity(type_list);
        ps_delete_entity(id_list);
        ps_delete_entity(child_list);
    };
    bool lists_made = create_int_list(types.data(), M, &type_list) == 0 && create_int_list(ids.data(), M, &id_list) == 0;
    for (int i = 0; lists_made && i < M; ++i) {
        const std::vector<int>& c = children[static_cast<std::size_t>(i)];
        if (!c.empty()) lists_made = create_int_list(c.data(), static_cast<int>(c.size()), &child_tags[i]) == 0;
    }
    if (lists_made) lists_made = create_tag_list(child_tags.data(), M, &child_list) == 0;
    if (!lists_made) {
        delete_lists();
        return -1;
    }
    int& ifail = ps_ifail();
    ifail = 0;
    int created = 0, state = 0, failing = 0;
    CRTOBY(&kContourSheetOption, &type_list, &id_list, &child_list, &created, &state, &failing, &ifail);
    delete_lists();
    if (ifail != 0 || state != kContourTopologyMade) {
        log_error("CRTOBY error %d ret code %d\n", ifail, state);
        if (created > 0) ps_delete_entity(created);
        return -1;
    }
    std::vector<int> tags(static_cast<std::size_t>(M), 0);
    const int one = 1;
    ifail = 0;
    GTTGLI(&created, &one, &M, tags.data(), &ifail);
    ps_delete_entity(created);
    if (ifail != 0) {
        log_error("Error %d in reading list of topology tags\n", ifail);
        return -1;
    }
    *body = tags[0];

    ifail = 0;
    PIERCE(&tags[3], &ifail);
    if (ifail != 0) {
        log_error("Error %d in removing rubber face\n", ifail);
        return give_up_contour_body(body);
    }
    if (int code = attach_contour_geometry(tags[2], surface, 1)) {
        log_error("Error %d in attaching plane to contour face\n", code);
        return give_up_contour_body(body);
    }
    for (int k = 0; k < N; ++k) {
        if (int code = attach_contour_geometry(tags[first_edge + k - 1], curves.curves[static_cast<std::size_t>(k)], 1)) {
            log_error("Error %d in attaching curve to edge\n", code);
            return give_up_contour_body(body);
        }
        if (int code = attach_contour_geometry(tags[first_vertex + k - 1], curves.points[static_cast<std::size_t>(k)], 1)) {
            log_error("Error %d in attaching point to vertex\n", code);
            return give_up_contour_body(body);
        }
    }

    if (!run_options.nocheck) {
        int n_faults = 0, faults = 0, entities = 0, positions = 0;
        const int none = 0;
        ifail = 0;
        CHCKEN(body, &none, nullptr, &n_faults, &faults, &entities, &positions, &ifail);
        if (ifail != 0 || n_faults > 0) {
            int first_fault = 0;
            if (n_faults > 0) {
                int fail = 0;
                GTINLI(&faults, &one, &one, &first_fault, &fail);
            }
            release_body_check_lists(n_faults, faults, entities, positions);
            if (ifail != 0)
                log_error("Contour face creation - CHCKEN gives error %d\n", ifail);
            else if (n_faults == 1)
                log_error("Contour face creation - CHCKEN gives error %d\n", first_fault);
            else
                log_error("Contour face creation - CHCKEN gives %d errors \n", n_faults);
            return give_up_contour_body(body);
        }
    }
    return 0;
}

namespace {

// The kernel curves and vertices of every loop of a region, loop after loop,
// with the region's curve ids and the curves of each loop; -1 when the
// region's curves cannot be listed (logged) or a loop's curves cannot be
// made.
int contour_region_kernel_curves(const cont_sol* region, gco_block* block, std::vector<int32_t>* ids,
                                 std::vector<int>* sizes, contour_kernel_curves* curves) {
    if (!contour_region_curve_ids(region, ids, sizes)) {
        log_error("Error in creation of contour face\n");
        return -1;
    }
    std::size_t first = 0;
    for (int count : *sizes) {
        if (contour_curves_and_vertices(count, ids->data() + first, block, curves) != 0) return -1;
        first += static_cast<std::size_t>(count);
    }
    return 0;
}

}  // namespace

int contour_face_body_topology(const cont_sol* region, gco_block* block, const double plane[9], int* body) {
    *body = 0;
    std::vector<int32_t> ids;
    std::vector<int> sizes;
    contour_kernel_curves curves;
    if (contour_region_kernel_curves(region, block, &ids, &sizes, &curves) != 0) return -1;
    return build_contour_face_body(curves, plane, body) == 0 ? 0 : -1;
}

// ---- Method 2: scribing -----------------------------------------------------------

int scribe_contour_curves(int body, int n, const int32_t* curve_ids, gco_block* block) {
    if (n <= 0 || curve_ids == nullptr) return -1;
    double start[3];
    if (contour_curve_point(block, curve_ids[0], 0.0, start) != 0) {
        log_error("Error in evaluation of vertex for curve id %d for contour face\n", curve_ids[0]);
        return -1;
    }
    double P[3];
    ps_kernel_lengths(start, P);
    for (int k = 0; k < n; ++k) {
        const int32_t id = curve_ids[k];
        double end[3];
        if (contour_curve_point(block, id, 1.0, end) != 0) {
            log_error("Error in evaluation of vertex for curve id %d for contour face\n", id);
            return -1;
        }
        double E[3];
        ps_kernel_lengths(end, E);
        int curve = 0;
        if (scribe_curve_to_kernel(&block->gco_data[id], 1, &curve) != 0 || curve <= 0) {
            log_error("Error in creation of curve id %d for contour face\n", id);
            return -1;
        }
        int edge = 0;
        int& ifail = ps_ifail();
        ifail = 0;
        SCRIBE(&body, &curve, P, E, &edge, &ifail);
        const int code = ifail;
        ps_delete_entity(curve);
        if (code == kContourScribeCrossing || code == kContourScribeThroughVertex) {
            log_error("Error - contour self intersects\n");
            return -1;
        }
        if (code != 0) return code;
        for (int i = 0; i < 3; ++i) P[i] = E[i];
    }
    return 0;
}

int scribed_contour_body(int n, const int32_t* curve_ids, gco_block* block, int* body, int* copy) {
    *body = *copy = 0;
    if (create_minimum_body(body, copy) != 0) return -1;
    if (scribe_contour_curves(*body, n, curve_ids, block) != 0) {
        log_error("Error in creation of contour face\n");
        *copy = 0;
        return give_up_contour_body(body);
    }
    return 0;
}

namespace {

// Attaches the contour plane to the first face of the scribed body (sense 1
// when the loop runs counter-clockwise about the plane's normal, else 0),
// with the message of the calling method. 0 or -1 (the body is kept: the
// caller decides).
int attach_scribed_plane(int body, const double plane[9], const double normal[3], int sense) {
    int surface = 0;
    if (create_contour_plane(plane, normal, &surface) != 0) return -1;
    ContourScratch scratch;
    scratch.add(surface);
    const int shell = first_contour_constituent(body, kPsShell);
    const int face = shell > 0 ? first_contour_constituent(shell, kPsFace) : 0;
    const int code = face > 0 ? attach_contour_geometry(face, surface, sense) : -1;
    if (code != 0) {
        log_error("Error %d in attaching plane to rubber face\n", code);
        return -1;
    }
    return 0;
}

// The sense in which the plane goes on the face a scribed loop of n curves
// encloses: 1 when it runs counter-clockwise about the normal, 0 when
// clockwise; -1 when the loop cannot be sampled or encloses no area.
int scribed_loop_sense(int n, const int32_t* curve_ids, gco_block* block, const double normal[3],
                       const std::vector<double>* closing) {
    std::vector<double> polygon, samples;
    for (int k = 0; k < n; ++k) {
        if (sample_contour_curve(block, curve_ids[k], &samples) != 0) return -1;
        polygon.insert(polygon.end(), samples.begin(), samples.end() - 3);
    }
    if (closing) polygon.insert(polygon.end(), closing->begin(), closing->end());
    const double area = contour_polygon_area(polygon, normal);
    const double least_area = 1e-8 / (run_unit_scale() * run_unit_scale());
    if (!(std::fabs(area) > least_area)) return -1;
    return area > 0 ? 1 : 0;
}

// The body check of method 2: the number of faults CHCKEN reports (0 when
// the check itself fails) and the first fault's code in *first.
int scribed_body_faults(int body, int* first) {
    int n_faults = 0, faults = 0, entities = 0, positions = 0, ifail = 0;
    const int none = 0;
    *first = 0;
    CHCKEN(&body, &none, nullptr, &n_faults, &faults, &entities, &positions, &ifail);
    if (ifail != 0 || n_faults <= 0) return 0;
    const int one = 1;
    int fail = 0;
    GTINLI(&faults, &one, &one, first, &fail);
    release_body_check_lists(n_faults, faults, entities, positions);
    return n_faults;
}

}  // namespace

int contour_face_body_scribed(const cont_sol* region, gco_block* block, const double plane[9], int* body) {
    *body = 0;
    if (region == nullptr || region->ndoms != 1 || region->doms == nullptr || region->doms[0] == nullptr) return -1;
    const cont_dom* loop = region->doms[0];
    if (loop->curve_count <= 0 || loop->curves == nullptr) return -1;
    double normal[3];
    if (contour_plane_normal(plane, normal) != 0) return -1;
    int copy = 0;
    if (scribed_contour_body(loop->curve_count, loop->curves, block, body, &copy) != 0) {
        log_error("Error in creation of contour body\n");
        return -1;
    }
    // The loop must have closed (the body is then a sheet) round an area.
    const int sense = scribed_loop_sense(loop->curve_count, loop->curves, block, normal, nullptr);
    if (contour_body_type(*body) != KI_body_sheet || sense < 0) {
        log_error("Error in creation of contour face\n");
        return give_up_contour_body(body);
    }
    if (attach_scribed_plane(*body, plane, normal, sense) != 0) return give_up_contour_body(body);
    int first_fault = 0;
    if (int faults = scribed_body_faults(*body, &first_fault)) {
        log_error("%d CHCKEN Error(s) on prism face , 1st is %d\n", faults, first_fault);
        write_status = 1;
    }
    return 0;
}

int close_vase_profile_to_axis(int n, const int32_t* curve_ids, const double axis_point[3], const double axis_dir[3],
                               gco_block* block, int body) {
    const double tolerance = 0.000001;
    double S[3], E[3], FS[3], FE[3];
    if (contour_curve_point(block, curve_ids[0], 0.0, S) != 0) {
        log_error("Error in evaluation of end point for curve id %d for contour face\n", curve_ids[0]);
        return -1;
    }
    if (contour_curve_point(block, curve_ids[n - 1], 1.0, E) != 0) {
        log_error("Error in evaluation of end point for curve id %d for contour face\n", curve_ids[n - 1]);
        return -1;
    }
    contour_axis_foot(S, axis_point, axis_dir, FS);
    contour_axis_foot(E, axis_point, axis_dir, FE);
    const bool to_start = contour_distance(S, FS) > tolerance, from_end = contour_distance(E, FE) > tolerance;
    int down = 0, along = 0, up = 0, status = 0;
    ContourScratch scratch;
    if (from_end) status += contour_line_between(E, FE, &down);
    status += contour_line_between(FE, FS, &along);
    if (to_start) status += contour_line_between(FS, S, &up);
    scratch.add(down);
    scratch.add(along);
    scratch.add(up);
    if (status != 0) return status;
    struct Stroke {
        int curve;
        const double* from;
        const double* to;
    };
    const Stroke strokes[3] = {{from_end ? down : 0, E, FE}, {along, FE, FS}, {to_start ? up : 0, FS, S}};
    for (const Stroke& stroke : strokes) {
        if (stroke.curve <= 0) continue;
        double from[3], to[3];
        ps_kernel_lengths(stroke.from, from);
        ps_kernel_lengths(stroke.to, to);
        int edge = 0;
        int& ifail = ps_ifail();
        ifail = 0;
        SCRIBE(&body, &stroke.curve, from, to, &edge, &ifail);
        if (ifail != 0) return ifail;
    }
    return 0;
}

// ---- Rotational forms -------------------------------------------------------------

namespace {

// The lines closing an open profile (from its end E down to the axis, along
// the axis, up to its start S), appended to the first loop of curves with
// their start points as vertices. 0 or the sum of the failing statuses.
int close_contour_profile_curves(const double S[3], const double E[3], const double axis_point[3], const double axis_dir[3],
                         contour_kernel_curves* curves) {
    const double tolerance = 0.01 / run_unit_scale();
    double FS[3], FE[3];
    contour_axis_foot(S, axis_point, axis_dir, FS);
    contour_axis_foot(E, axis_point, axis_dir, FE);
    struct Closing {
        bool made;
        const double* from;
        const double* to;
    };
    const Closing closing[3] = {
        {contour_distance(E, FE) > tolerance, E, FE}, {true, FE, FS}, {contour_distance(S, FS) > tolerance, FS, S}};
    std::vector<int> new_curves, new_points;
    std::vector<std::vector<double>> ends;
    int status = 0;
    for (const Closing& c : closing) {
        if (!c.made) continue;
        int curve = 0, point = 0;
        status += contour_line_between(c.from, c.to, &curve);
        status += create_ps_point(c.from, &point);
        new_curves.push_back(curve);
        new_points.push_back(point);
        ends.push_back({c.from[0], c.from[1], c.from[2], c.to[0], c.to[1], c.to[2]});
    }
    if (status != 0) {
        for (int tag : new_curves) ps_delete_entity(tag);
        for (int tag : new_points) ps_delete_entity(tag);
        return status;
    }
    // Appended to the first loop: the curves of the later loops move up.
    contour_kernel_curves rebuilt;
    const std::size_t first_loop = static_cast<std::size_t>(curves->loop_sizes[0]);
    auto copy_curve = [&](const contour_kernel_curves& from, std::size_t c) {
        rebuilt.add(from.curves[c], from.points[c], from.ids[c], &from.samples[3 * from.first_sample[c]],
                    from.sample_count[c]);
    };
    for (std::size_t c = 0; c < first_loop; ++c) copy_curve(*curves, c);
    for (std::size_t k = 0; k < new_curves.size(); ++k) rebuilt.add(new_curves[k], new_points[k], 0, ends[k].data(), 2);
    for (std::size_t c = first_loop; c < curves->curves.size(); ++c) copy_curve(*curves, c);
    rebuilt.loop_sizes = curves->loop_sizes;
    rebuilt.loop_sizes[0] += static_cast<int>(new_curves.size());
    // The kernel entities now belong to rebuilt; the old record lets go.
    curves->curves.clear();
    curves->points.clear();
    std::swap(curves->curves, rebuilt.curves);
    std::swap(curves->points, rebuilt.points);
    std::swap(curves->ids, rebuilt.ids);
    std::swap(curves->loop_sizes, rebuilt.loop_sizes);
    std::swap(curves->samples, rebuilt.samples);
    std::swap(curves->first_sample, rebuilt.first_sample);
    std::swap(curves->sample_count, rebuilt.sample_count);
    return 0;
}

}  // namespace

int vase_face_body_topology(const cont_sol* region, const double axis_point[3], const double axis_dir[3],
                            gco_block* block, const double plane[9], int* body) {
    *body = 0;
    std::vector<int32_t> ids;
    std::vector<int> sizes;
    contour_kernel_curves curves;
    if (contour_region_kernel_curves(region, block, &ids, &sizes, &curves) != 0) return -1;
    if (region->flag != 0) return build_contour_face_body(curves, plane, body) == 0 ? 0 : -1;

    // An open profile: closed to the axis first.
    double d[3] = {axis_dir[0], axis_dir[1], axis_dir[2]};
    const double length = std::sqrt(contour_dot(d, d));
    if (!(length > 0.0000001)) {
        log_error("Error in closing face for vase solid\n");
        return -1;
    }
    for (double& x : d) x /= length;
    const int32_t last_id = ids[static_cast<std::size_t>(sizes[0]) - 1];
    double S[3], E[3];
    if (contour_curve_point(block, ids[0], 0.0, S) != 0) {
        log_error("Error in evaluation of end point for curve id %d for contour face\n", ids[0]);
        return -1;
    }
    if (contour_curve_point(block, last_id, 1.0, E) != 0) {
        log_error("Error in evaluation of end point for curve id %d for contour face\n", last_id);
        return -1;
    }
    if (int status = close_contour_profile_curves(S, E, axis_point, d, &curves)) return status;
    return build_contour_face_body(curves, plane, body) == 0 ? 0 : -1;
}

int vase_face_body_scribed(const cont_sol* region, double sweep_angle, const double axis_point[3],
                           const double axis_dir[3], gco_block* block, const double plane[9], int* body) {
    *body = 0;
    if (region == nullptr || region->ndoms != 1 || region->doms == nullptr || region->doms[0] == nullptr) return -1;
    const cont_dom* loop = region->doms[0];
    const int n = loop->curve_count;
    if (n <= 0 || loop->curves == nullptr) return -1;
    int copy = 0;
    if (scribed_contour_body(n, loop->curves, block, body, &copy) != 0) {
        log_error("Error in creation of contour body\n");
        return -1;
    }
    const bool open = region->flag == 0;
    if (open && sweep_angle >= 6.28318) return 0;  // swept as a wire
    if (region->flag != 0 && region->flag != 1) return 0;

    double d[3] = {axis_dir[0], axis_dir[1], axis_dir[2]};
    const double length = std::sqrt(contour_dot(d, d));
    std::vector<double> closing;
    if (open) {
        if (!(length > 0.0000001)) {
            log_error("Error in closing face for vase solid\n");
            return give_up_contour_body(body);
        }
        for (double& x : d) x /= length;
        if (close_vase_profile_to_axis(n, loop->curves, axis_point, d, block, *body) != 0) {
            log_error("Error in closing face for vase solid\n");
            return give_up_contour_body(body);
        }
        // The closing lines' corners, for the loop's winding.
        double S[3], E[3], FS[3], FE[3];
        if (contour_curve_point(block, loop->curves[0], 0.0, S) == 0 &&
            contour_curve_point(block, loop->curves[n - 1], 1.0, E) == 0) {
            contour_axis_foot(S, axis_point, d, FS);
            contour_axis_foot(E, axis_point, d, FE);
            closing = {E[0], E[1], E[2], FE[0], FE[1], FE[2], FS[0], FS[1], FS[2]};
        }
    }
    if (contour_body_type(*body) != KI_body_sheet) {
        log_error("Error in creation of contour face\n");
        return give_up_contour_body(body);
    }
    double normal[3];
    if (contour_plane_normal(plane, normal) != 0) return give_up_contour_body(body);
    const int sense = scribed_loop_sense(n, loop->curves, block, normal, open ? &closing : nullptr);
    if (sense < 0) {
        log_error("Error in creation of contour face\n");
        return give_up_contour_body(body);
    }
    if (attach_scribed_plane(*body, plane, normal, sense) != 0) return give_up_contour_body(body);
    int first_fault = 0;
    if (int faults = scribed_body_faults(*body, &first_fault)) log_error("vase face has %d errors\n", faults);
    return 0;
}
