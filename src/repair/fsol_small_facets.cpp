// Three-point planes and four-point facet splits of the facetted-solid
// massage (see fsol_massage.h): a facet of three points always has a plane
// through its points; one of four is either still planar or is cut into two
// triangles along the diagonal through its flattest corner, so that neither
// triangle is degenerate.
#include <cmath>

#include "gco/objects/facetted_solids.h"
#include "math/vector_math.h"
#include "repair/fsol_massage.h"

int plane_normal_of_three_points(const double A[3], const double B[3], const double C[3], double out[3]) {
    double ab[3], ac[3];
    vector_between_points(A, B, ab);
    vector_between_points(A, C, ac);
    const double lab = std::sqrt(dot3(ab, ab)), lac = std::sqrt(dot3(ac, ac));
    if (!(lab >= 1e-8) || !(lac >= 1e-8)) return -1;
    for (int k = 0; k < 3; ++k) {
        ab[k] /= lab;
        ac[k] /= lac;
    }
    double n[3];
    if (unit_cross_product(ab, ac, n, 1e-8) != 0) return -1;
    copy_vector3(n, out);
    return 0;
}

int redefine_three_point_facet(fsol_massage& m, int32_t facet) {
    massage_record& f = m.facets[facet];
    if (f.items.size() < 3) return -1;
    double n[3];
    const double* a = m.points[f.items[0]].xyz;
    if (plane_normal_of_three_points(a, m.points[f.items[1]].xyz, m.points[f.items[2]].xyz, n) != 0) return -1;
    copy_vector3(a, f.xyz);
    copy_vector3(n, f.vec);
    return 0;
}

namespace {

// Replaces the first entry from in the list by to.
void replace_first(std::vector<int32_t>* list, int32_t from, int32_t to) {
    for (int32_t& v : *list) {
        if (v == from) {
            v = to;
            return;
        }
    }
}

}  // namespace

int split_four_point_facet(fsol_massage& m, int32_t facet, double tolerance) {
    fsol* solid = m.solid;
    if (m.facets[facet].items.size() != 4) return -1;
    const int32_t p[4] = {m.facets[facet].items[0], m.facets[facet].items[1], m.facets[facet].items[2],
                          m.facets[facet].items[3]};
    const double* x[4] = {solid->points[p[0]], solid->points[p[1]], solid->points[p[2]], solid->points[p[3]]};

    // Still planar: the plane of the first three holds the fourth.
    double n[3];
    if (plane_normal_of_three_points(x[0], x[1], x[2], n) == 0) {
        double r[3];
        vector_between_points(x[3], x[0], r);
        if (std::fabs(dot3(r, n)) < 2.0 * tolerance) {
            copy_vector3(n, solid->facets[facet].normal);
            copy_vector3(n, m.facets[facet].vec);
            copy_vector3(x[0], m.facets[facet].xyz);
            return 0;
        }
    }
    // Edges e_i = p_i - p_(i-1), normalised.
    double e[4][3];
    for (int i = 0; i < 4; ++i) {
        vector_between_points(x[i], x[(i + 3) % 4], e[i]);
        const double l = std::sqrt(dot3(e[i], e[i]));
        if (!(l >= tolerance)) return -1;
        for (double& c : e[i]) c /= l;
    }
    // The flattest corner, in the order p3, p0, p1, p2.
    const int corners[4] = {3, 0, 1, 2};
    int corner = 3;
    double best = -1.0;
    for (int c : corners) {
        const double flat = dot3(e[c], e[(c + 1) % 4]);
        if (flat > best) {
            best = flat;
            corner = c;
        }
    }
    int32_t tri[3], kept[3], alone;
    if (corner == 1 || corner == 3) {
        tri[0] = p[1], tri[1] = p[2], tri[2] = p[3];
        kept[0] = p[3], kept[1] = p[0], kept[2] = p[1];
        alone = p[2];
    } else {
        tri[0] = p[0], tri[1] = p[1], tri[2] = p[2];
        kept[0] = p[2], kept[1] = p[3], kept[2] = p[0];
        alone = p[1];
    }
    double nt[3], nk[3];
    if (plane_normal_of_three_points(solid->points[tri[0]], solid->points[tri[1]], solid->points[tri[2]], nt) != 0 ||
        plane_normal_of_three_points(solid->points[kept[0]], solid->points[kept[1]], solid->points[kept[2]], nk) != 0)
        return -1;

    const int32_t t = add_triangle_facet(m, tri, nt, 0);
    if (t < 0) return -1;
    copy_vector3(solid->points[tri[0]], m.facets[t].xyz);
    // The diagonal's ends gain the new facet; the point left to it alone moves
    // its use of the old facet over.
    const int32_t diagonal[2] = {tri[0], tri[2]};
    for (int32_t d : diagonal) {
        m.points[d].items.push_back(t);
        m.points[d].items2.push_back(0);
    }
    replace_first(&m.points[alone].items, facet, t);

    fsol_facet& old = solid->facets[facet];
    old.polys[0] = 3;
    for (int k = 0; k < 3; ++k) old.polys[1 + k] = kept[k];
    copy_vector3(nk, old.normal);
    massage_record& r = m.facets[facet];
    r.items.assign(kept, kept + 3);
    copy_vector3(solid->points[kept[0]], r.xyz);
    copy_vector3(nk, r.vec);
    return 0;
}
