/*
 * Builds simple lines, arcs, planes and swept surfaces for tests straight from points, axes and
 * limits. Each surface maker first makes its straight axis or direction as a string, passes it on
 * with the profile curve, then frees these inputs and returns only the surface. The two makers
 * that take a conic free it as well, so the caller must neither use nor free that arc afterwards.
 */
#include "support/constraint_test_surfaces.h"

#include "gco/objects/generator.h"

gco_string* make_line_string(const CPoint& a, const CPoint& b) {
    const double p[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    return create_string(303, p, 304);
}

gco_conic* make_test_arc(const CPoint& centre, const CPoint& x, const CPoint& y, double r, double a0, double a1) {
    // The third axis is x cross y, so x and y must be perpendicular unit vectors for orient to be
    // a rotation. With x = (1, 0, 0) and y = (0, 1, 0) the normal is (0, 0, 1) and vertex equals
    // the centre.
    const CPoint n = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    // orient is stored row by row with the axes as its columns.
    const double orient[9] = {x[0], y[0], n[0], x[1], y[1], n[1], x[2], y[2], n[2]};
    // vertex is the centre in the conic's own axes: orient^T centre.
    const double vertex[3] = {x[0] * centre[0] + x[1] * centre[1] + x[2] * centre[2],
                              y[0] * centre[0] + y[1] * centre[1] + y[2] * centre[2],
                              n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2]};
    return create_conic(200, vertex, r, a0, a1, orient);
}

namespace {

// The object arrives as a bare void pointer, so kind must match its real type: callers here pass 3
// with a string and 2 with a conic. create_generator takes the address of a pointer to the curve,
// hence the local holder.
gco_generator* generator_of(int kind, void* object) {
    void* holder = object;
    return create_generator(1200, kind, static_cast<void*>(&holder));
}

}  // namespace

gco_srevolution* make_line_srev(const CPoint& a0, const CPoint& a1, const CPoint& g0, const CPoint& g1, double s,
                                double e) {
    gco_string* axis = make_line_string(a0, a1);
    gco_string* line = make_line_string(g0, g1);
    gco_generator* g = generator_of(3, line);
    gco_srevolution* out = create_srevolution(1300, s, e, &axis, &g);
    free_string(&axis);
    free_string(&line);
    free_generator(&g);
    return out;
}

gco_srevolution* make_arc_srev(const CPoint& a0, const CPoint& a1, gco_conic* arc, double s, double e) {
    gco_string* axis = make_line_string(a0, a1);
    gco_generator* g = generator_of(2, arc);
    gco_srevolution* out = create_srevolution(1300, s, e, &axis, &g);
    free_string(&axis);
    free_conic(&arc);
    free_generator(&g);
    return out;
}

gco_tcylinder* make_line_tcyl(const CPoint& g0, const CPoint& g1, const CPoint& d0, const CPoint& d1, double lo,
                              double hi) {
    gco_string* dir = make_line_string(d0, d1);
    gco_string* line = make_line_string(g0, g1);
    gco_tcylinder* out = create_tcylinder(1100, lo, hi, 3, static_cast<void*>(&dir), 3, static_cast<void*>(&line));
    free_string(&dir);
    free_string(&line);
    return out;
}

gco_tcylinder* make_arc_tcyl(gco_conic* arc, const CPoint& d0, const CPoint& d1, double lo, double hi) {
    gco_string* dir = make_line_string(d0, d1);
    // The kind before each address describes that curve: 3 for the string direction, 2 for the
    // conic profile.
    gco_tcylinder* out = create_tcylinder(1100, lo, hi, 3, static_cast<void*>(&dir), 2, static_cast<void*>(&arc));
    free_string(&dir);
    free_conic(&arc);
    return out;
}

gco_plane* make_test_plane(const CPoint& org, const CPoint& u, const CPoint& v) {
    // The normal is u cross v and is not normalised, so it has unit length only when u and v are
    // perpendicular unit vectors.
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double o[3] = {org[0], org[1], org[2]}, uu[3] = {u[0], u[1], u[2]}, vv[3] = {v[0], v[1], v[2]};
    return create_plane(2500, n[0], n[1], n[2], -(n[0] * o[0] + n[1] * o[1] + n[2] * o[2]), o, uu, vv);
}
