// Freeing of over-constrained points of the facetted-solid massage (see
// fsol_massage.h): a point flagged off the plane of one of its facets, that
// cannot move onto it, is detached from that facet: a convex corner is cut
// off as a triangle of its own; otherwise a new point takes its place in the
// facet and two thin triangles close the gap between the two points. Every
// edge stays used once in each direction.
#include <cmath>
#include <cstdlib>

#include "gco/objects/facetted_solids.h"
#include "geometry/lines_planes.h"
#include "math/vector_math.h"
#include "repair/fsol_massage.h"

namespace {

// Signed distance of the point's working position from the facet record's
// plane.
double point_facet_distance(const fsol_massage& m, int32_t point, int32_t facet) {
    double d[3];
    vector_between_points(m.points[point].xyz, m.facets[facet].xyz, d);
    return dot3(d, m.facets[facet].vec);
}

// The plane frame of a facet for the crossing tests (origin, axis point
// difference, normal x axis, squared axis length); false when degenerate.
struct FacetFrame {
    double o[3], a[3], b[3], l2;
    void at(const double x[3], double out[2]) const {
        double r[3];
        vector_between_points(x, o, r);
        out[0] = dot3(r, a) / l2;
        out[1] = dot3(r, b) / l2;
    }
};

bool facet_frame(const fsol* solid, int32_t f, FacetFrame* frame) {
    const fsol_facet& facet = solid->facets[f];
    const int32_t k = facet.polys[0];
    const int32_t first = facet.polys[1];
    int32_t axis = facet.polys[1 + (k + 2) / 2 - 1];
    for (int32_t j = (k + 2) / 2; axis == first && j < k; ++j) axis = facet.polys[1 + j];
    if (axis == first) return false;
    copy_vector3(solid->points[first], frame->o);
    vector_between_points(solid->points[axis], frame->o, frame->a);
    frame->l2 = dot3(frame->a, frame->a);
    if (!(frame->l2 > 0.0)) return false;
    cross_product(facet.normal, frame->a, frame->b);
    return true;
}

// True when the segment from s to t (plane coordinates) crosses the edge
// from e0 to e1.
bool segments_cross(const double s[2], const double t[2], const double e0[2], const double e1[2]) {
    const double d1[2] = {t[0] - s[0], t[1] - s[1]};
    const double d2[2] = {e1[0] - e0[0], e1[1] - e0[1]};
    double t1 = 0, t2 = 0, x[2];
    if (line_intersection_2d(s, d1, e0, d2, &t1, &t2, x) != 1) return false;
    return t1 > -1e-5 && t1 < 1.00001 && t2 > -1e-5 && t2 < 1.00001;
}

// True when the segment from a (a point index, or -1 for the position pa)
// to b crosses an edge of facet f that touches neither fixed end. fixed_a
// and fixed_b name the ends whose edges are left out (-1: none).
bool crosses_facet(const fsol* solid, int32_t f, const FacetFrame& frame, const double pa[3], const double pb[3],
                   int32_t skip0, int32_t skip1) {
    double s[2], t[2];
    frame.at(pa, s);
    frame.at(pb, t);
    const fsol_facet& facet = solid->facets[f];
    const int32_t* at = facet.polys;
    for (int32_t l = 0; l < facet.npoly; ++l) {
        const int32_t k = at[0];
        for (int32_t j = 0; j < k; ++j) {
            const int32_t u = at[1 + (j == 0 ? k - 1 : j - 1)], v = at[1 + j];
            if (u == skip0 || v == skip0 || u == skip1 || v == skip1) continue;
            double e0[2], e1[2];
            frame.at(solid->points[u], e0);
            frame.at(solid->points[v], e1);
            if (segments_cross(s, t, e0, e1)) return true;
        }
        at += k + 1;
    }
    return false;
}

int segment_crosses_facet(const fsol* solid, int32_t f, int32_t a, int32_t b) {
    FacetFrame frame;
    if (!facet_frame(solid, f, &frame)) return 0;
    return crosses_facet(solid, f, frame, solid->points[a], solid->points[b], a, b) ? -1 : 0;
}

int new_segments_cross_facet(const fsol* solid, int32_t f, int32_t a, int32_t b, const double N[3]) {
    FacetFrame frame;
    if (!facet_frame(solid, f, &frame)) return 0;
    if (crosses_facet(solid, f, frame, solid->points[a], N, a, -1)) return -1;
    if (crosses_facet(solid, f, frame, N, solid->points[b], b, -1)) return -1;
    return 0;
}

// Removes the first occurrence of point from the facet's loops.
void remove_first_point(fsol_facet* facet, int32_t point) {
    int32_t* at = facet->polys;
    int32_t length = 0;
    for (int32_t l = 0; l < facet->npoly; ++l) length += at[length] + 1;
    at = facet->polys;
    int32_t offset = 0;
    for (int32_t l = 0; l < facet->npoly; ++l) {
        const int32_t k = at[offset];
        for (int32_t j = 1; j <= k; ++j) {
            if (at[offset + j] != point) continue;
            for (int32_t i = offset + j; i + 1 < length; ++i) at[i] = at[i + 1];
            --at[offset];
            return;
        }
        offset += k + 1;
    }
}

void replace_first_entry(std::vector<int32_t>* list, int32_t from, int32_t to, std::vector<int32_t>* flags) {
    for (size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i] != from) continue;
        (*list)[i] = to;
        if (flags && i < flags->size()) (*flags)[i] = 0;
        return;
    }
}

int cut_corner_triangle(fsol_massage& m, int32_t p, int32_t prev, int32_t next, int32_t f) {
    double n[3];
    if (plane_normal_of_three_points(m.points[p].xyz, m.points[next].xyz, m.points[prev].xyz, n) != 0) return -1;
    const int32_t tri[3] = {p, next, prev};
    const int32_t t = add_triangle_facet(m, tri, n, 3);
    if (t < 0) return -1;
    copy_vector3(m.points[p].xyz, m.facets[t].xyz);
    replace_first_entry(&m.points[p].items, f, t, &m.points[p].items2);
    remove_first_point(&m.solid->facets[f], p);
    std::vector<int32_t>& items = m.facets[f].items;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == p) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    for (int32_t e : {prev, next}) {
        m.points[e].items.push_back(t);
        m.points[e].items2.push_back(0);
    }
    return 0;
}

int insert_point_with_two_triangles(fsol_massage& m, int32_t p, int32_t prev, int32_t next, int32_t at,
                                    const double N[3], int32_t f) {
    double n1[3], n2[3];
    if (plane_normal_of_three_points(m.points[p].xyz, N, m.points[prev].xyz, n1) != 0 ||
        plane_normal_of_three_points(m.points[p].xyz, m.points[next].xyz, N, n2) != 0)
        return -1;
    const int32_t q = add_massage_point(m, N);
    if (q < 0) return -1;
    const int32_t first[3] = {p, q, prev};
    const int32_t t1 = add_triangle_facet(m, first, n1, 3);
    if (t1 < 0) return -1;
    const int32_t second[3] = {p, next, q};
    const int32_t t2 = add_triangle_facet(m, second, n2, 3);
    if (t2 < 0) return -1;
    copy_vector3(m.points[p].xyz, m.facets[t1].xyz);
    copy_vector3(m.points[p].xyz, m.facets[t2].xyz);
    m.points[q].items = {f, t1, t2};
    m.points[q].items2 = {0, 0, 0};
    replace_first_entry(&m.points[p].items, f, t1, &m.points[p].items2);
    m.points[p].items.push_back(t2);
    m.points[p].items2.push_back(0);
    m.solid->facets[f].polys[at] = q;
    for (int32_t& v : m.facets[f].items) {
        if (v == p) {
            v = q;
            break;
        }
    }
    m.points[prev].items.push_back(t1);
    m.points[prev].items2.push_back(0);
    m.points[next].items.push_back(t2);
    m.points[next].items2.push_back(0);
    return 0;
}

}  // namespace

int free_over_constrained_point(fsol_massage& m, int32_t p, int32_t f, double tolerance) {
    const double d = point_facet_distance(m, p, f);
    if (std::fabs(d) < tolerance) return 0;
    const fsol* solid = m.solid;
    const fsol_facet& facet = solid->facets[f];
    if (facet.npoly < 1 || !facet.polys) return -1;
    int32_t prev = -1, next = -1, at = -1, size = 0;
    const int32_t* loop = facet.polys;
    for (int32_t l = 0; l < facet.npoly && at < 0; ++l) {
        const int32_t k = loop[0];
        for (int32_t j = 1; j <= k; ++j) {
            if (loop[j] != p) continue;
            prev = loop[j == 1 ? k : j - 1];
            next = loop[j == k ? 1 : j + 1];
            at = static_cast<int32_t>(loop - facet.polys) + j;
            size = k;
            break;
        }
        loop += k + 1;
    }
    if (at < 0) return -1;
    const double* x = solid->points[p];
    double e1[3], e2[3], mvec[3];
    vector_between_points(x, solid->points[prev], e1);
    vector_between_points(solid->points[next], x, e2);
    if (unit_cross_product(e1, e2, mvec, tolerance) == 0) {
        double mid[3], dir[3];
        for (int k = 0; k < 3; ++k) mid[k] = 0.5 * (solid->points[prev][k] + solid->points[next][k]);
        if (dot3(mvec, facet.normal) > 0.0) {
            // A corner of a triangle is never cut off: the facet would be left
            // with two points.
            if (size > 3 && segment_crosses_facet(solid, f, prev, next) == 0 &&
                cut_corner_triangle(m, p, prev, next, f) == 0)
                return 0;
            vector_between_points(mid, solid->points[p], dir);
        } else {
            vector_between_points(solid->points[p], mid, dir);
        }
        for (int attempt = 0; attempt < 10; ++attempt) {
            for (double& c : dir) c *= 0.5;
            double N[3];
            add_vectors3(m.solid->points[p], dir, N);
            if (new_segments_cross_facet(m.solid, f, prev, next, N) == 0 &&
                insert_point_with_two_triangles(m, p, prev, next, at, N, f) == 0)
                return 0;
        }
    }
    double N[3];
    for (int k = 0; k < 3; ++k) N[k] = m.points[p].xyz[k] - d * m.facets[f].vec[k];
    return insert_point_with_two_triangles(m, p, prev, next, at, N, f);
}
