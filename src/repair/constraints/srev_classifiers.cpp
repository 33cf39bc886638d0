/*
 * Sorts two surfaces of revolution, or one and a plane, into numbered relations, with 0 for no
 * relation. match_srev_srev grades the generators and then the axes with the compare functions and
 * picks a type from the two grades; axes that are not parallel go on to match_srev_srev_crossed,
 * which looks for an arc surface touching a line surface. Where generators differ in space,
 * same_srev_surface reduces them to height along the axis and radius from it, which a turn about
 * the axis leaves unchanged. One tol serves lengths, cosines and angles alike, so its value has to
 * suit all three.
 */
#include "repair/constraints/srev_classifiers.h"

#include <cmath>

#include "geometry/face_topology.h"
#include "geometry/lines_planes.h"
#include "geometry/srevolution_inversion.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "gco/objects/generator.h"
#include "math/vector_math.h"

namespace {

// Tells whether the string is a single straight segment. Callers that read points 0 and 1 as a
// line rely on it, as it also rules out null pointers.
bool one_line(const gco_string* s) {
    return s && s->num_sections == 1 && s->sections && s->sections[0].num_points == 2 && s->sections[0].points;
}

// Points are packed as x, y, z triples; neither index is checked here.
const double* string_point(const gco_string* s, int sec, int k) { return s->sections[sec].points + 3 * k; }

// Tests each coordinate on its own, so the accepted region is a box: with tol 0.001, points up to
// about 0.0017 apart along the diagonal still agree.
bool within(const double a[3], const double b[3], double tol) {
    return std::fabs(a[0] - b[0]) <= tol && std::fabs(a[1] - b[1]) <= tol && std::fabs(a[2] - b[2]) <= tol;
}

void sub(const double a[3], const double b[3], double out[3]) {
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

double dist(const double a[3], const double b[3]) {
    double d[3];
    sub(a, b, d);
    return std::sqrt(dot3(d, d));
}

// Kind of the generator: 2 a conic, 3 a string, 6 a pcurve. A null surface, holder or object gives
// 0, which no branch below accepts, so the casts after a kind test have an object to work on.
int gen_kind(const gco_srevolution* s) { return s && s->generator && s->generator->object ? s->generator->kind : 0; }

}  // namespace

// The columns of orient are the conic's x, y and normal directions, and vertex is given in that
// frame, so the centre must be rotated out of it. With x = (0,1,0) and y = (-1,0,0), a vertex of
// (2,0,0) is the centre (0,2,0).
void conic_frame(const gco_conic* c, double centre[3], double x[3], double y[3], double n[3]) {
    for (int i = 0; i < 3; ++i) {
        centre[i] = c->orient[i][0] * c->vertex.x + c->orient[i][1] * c->vertex.y + c->orient[i][2] * c->vertex.z;
        x[i] = c->orient[i][0];
        y[i] = c->orient[i][1];
        n[i] = c->orient[i][2];
    }
}

// Gives the foot, the distance from the axis line and the height along it. The height is a length
// measured from the axis string's first point, so heights on two axis strings compare directly
// only if both start at the same point.
int project_point_on_axis(const double point[3], const gco_string* axis, double foot[3], double* param,
                          double* distance) {
    double ends[6], dir[3];
    if (!one_line(axis) || string_line_direction(axis, ends, dir) != 0) return -1;
    // t is a fraction of the segment; scaling by the segment's length turns it into a length, so t
    // = 0.5 on an axis of length 8 gives 4.
    double t = 0;
    if (point_line_projection(ends, ends + 3, point, 3, foot, &t, distance) != 0) return -1;
    *param = t * dist(ends, ends + 3);
    return 0;
}

// Grades two strings: 1 same points in the same order, 2 two segments on one line, 3 parallel
// segments, 0 otherwise. Strings that are not single segments can get only 1 or 0.
int compare_strings(const gco_string* s, const gco_string* t, double tol) {
    if (!s || !t || s->num_sections != t->num_sections || !s->sections || !t->sections) return 0;
    for (int i = 0; i < s->num_sections; ++i)
        if (s->sections[i].num_points != t->sections[i].num_points) return 0;
    if (one_line(s)) {
        const double* s0 = string_point(s, 0, 0);
        const double* s1 = string_point(s, 0, 1);
        const double* t0 = string_point(t, 0, 0);
        const double* t1 = string_point(t, 0, 1);
        // Grade 1 needs both ends to agree in order. A reversed segment fails here and reaches
        // grade 2 through the line test below.
        const int r = within(s0, t0, tol) ? 1 : 2;
        if (r == 1 && within(s1, t1, tol)) return 1;
        double ds[3], dt[3];
        sub(s1, s0, ds);
        sub(t1, t0, dt);
        if (normalise_vector(ds) != 0 || normalise_vector(dt) != 0) return 0;
        // The absolute value lets opposite directions count as parallel. The tolerance is on the
        // cosine, so it is loose as an angle: 1e-4 admits about 0.014 radians.
        if (std::fabs(1 - std::fabs(dot3(ds, dt))) > tol) return 0;
        double foot[3], param = 0, d = 0;
        if (point_line_projection(t0, t1, s0, 3, foot, &param, &d) == 0 && d < tol) return 2;
        return 3;
    }
    for (int i = 0; i < s->num_sections; ++i)
        for (int k = 0; k < s->sections[i].num_points; ++k)
            if (!within(string_point(s, i, k), string_point(t, i, k), tol)) return 0;
    return 1;
}

// Grades two conics of one type and size: 1 alike in frame and angles, 2 same centre but another
// frame, sense or angle range, and 3 or 4 for the same two cases when the centres differ. 0 means
// no match.
int compare_conics(const gco_conic* c, const gco_conic* d, double tol) {
    if (!c || !d || c->type != d->type || std::fabs(c->hmajor - d->hmajor) > tol) return 0;
    // Type 'a' is a circular arc with hmajor as its radius, so hminor is not compared for it.
    if (c->type != 'a' && std::fabs(c->hminor - d->hminor) > tol) return 0;
    double cc[3], xc[3], yc[3], nc[3], cd[3], xd[3], yd[3], nd[3];
    conic_frame(c, cc, xc, yc, nc);
    conic_frame(d, cd, xd, yd, nd);
    const double h = dot3(nc, nd);
    // Opposite normals pass here, but the signed test further down keeps them from grades 1 and 3.
    if (std::fabs(1 - std::fabs(h)) > tol) return 0;
    int l = 0;
    if (!within(cc, cd, tol)) {
        double delta[3], xy[3] = {xc[0] + yc[0], xc[1] + yc[1], xc[2] + yc[2]};
        sub(cc, cd, delta);
        if (std::fabs(dot3(delta, xy)) > tol) return 0;
        l = 2;
    }
    if (std::fabs(1 - h) > tol) return l + 2;
    if (!within(xc, xd, tol) || !within(yc, yd, tol)) return l + 2;
    // Angle differences are multiplied by hmajor to become arc lengths comparable with tol: at
    // hmajor 10 and tol 0.001, the angles may differ by 0.0001 radians.
    if (std::fabs(c->start_angle - d->start_angle) * c->hmajor > tol) return l + 2;
    return l + 1 + (std::fabs(c->end_angle - d->end_angle) * c->hmajor > tol ? 1 : 0);
}

// Returns 0 when the two pcurves sweep the same surface about the axis, else -1. Control points
// are compared by height and radius, so a curve turned about the axis still matches; the points
// must correspond one to one, so a reversed curve generally does not.
int pcurve_generators_match(const gco_pcurve* p, const gco_pcurve* q, const gco_string* axis, double tol) {
    if (!p || !q || p->degree != q->degree || p->npoints != q->npoints || !p->points || !q->points) return -1;
    for (int i = 0; i < p->npoints; ++i) {
        const double* a = p->points + 4 * i;
        const double* b = q->points + 4 * i;
        // Points are stored relative to the curve's origin, four values each; the origin has to be
        // added before curves with different origins can be compared.
        const double pa[3] = {a[0] + p->origin[0], a[1] + p->origin[1], a[2] + p->origin[2]};
        const double pb[3] = {b[0] + q->origin[0], b[1] + q->origin[1], b[2] + q->origin[2]};
        double fa[3], fb[3], ta = 0, tb = 0, da = 0, db = 0;
        // Both curves are measured on the one axis string, so their heights share a zero point.
        if (project_point_on_axis(pa, axis, fa, &ta, &da) != 0 || project_point_on_axis(pb, axis, fb, &tb, &db) != 0)
            return -1;
        if (std::fabs(ta - tb) > tol || std::fabs(da - db) > tol || std::fabs(a[3] - b[3]) > tol) return -1;
    }
    const int n = p->npoints + p->degree;
    if (n <= 2) return 0;
    if (!p->knots || !q->knots) return -1;
    // Knots are taken relative to the first one, so a shifted parameter range still matches: 0, 0,
    // 1 and 5, 5, 6 agree.
    for (int i = 1; i <= n - 2; ++i)
        if (std::fabs((p->knots[i] - p->knots[0]) - (q->knots[i] - q->knots[0])) > tol) return -1;
    return 0;
}

// Returns 0 if both generators sweep the same surface, whatever their position around the axis
// and, for lines, whatever their extent; else -1. Angle ranges are not compared.
int same_srev_surface(const gco_srevolution* a, const gco_srevolution* b, double tol) {
    if (!a || !b || compare_strings(a->axis, b->axis, tol) == 0) return -1;
    const int kind = gen_kind(a);
    if (kind != gen_kind(b)) return -1;
    if (kind == 2) {
        const auto* ca = static_cast<const gco_conic*>(a->generator->object);
        const auto* cb = static_cast<const gco_conic*>(b->generator->object);
        if (ca->type != 'a' || cb->type != 'a' || std::fabs(ca->hmajor - cb->hmajor) > tol) return -1;
        double centre_a[3], centre_b[3], x[3], y[3], n[3], fa[3], fb[3], ta = 0, tb = 0, da = 0, db = 0;
        conic_frame(ca, centre_a, x, y, n);
        conic_frame(cb, centre_b, x, y, n);
        if (project_point_on_axis(centre_a, a->axis, fa, &ta, &da) != 0 ||
            project_point_on_axis(centre_b, b->axis, fb, &tb, &db) != 0)
            return -1;
        // The feet are compared as points in space, not as heights, because the two axis strings
        // may start at different points or run in opposite directions.
        const double ff = dist(fa, fb);
        if (ff > tol || std::fabs(da - db) > tol || std::fabs((ca->hmajor + da) - (cb->hmajor + db)) > tol) return -1;
        return std::fabs(std::fabs(ca->hmajor - cb->hmajor) + ff) <= tol ? 0 : -1;
    }
    if (kind == 3) {
        const auto* ga = static_cast<const gco_string*>(a->generator->object);
        const auto* gb = static_cast<const gco_string*>(b->generator->object);
        if (!one_line(ga) || !one_line(gb)) return -1;
        double f0[3], f1[3], g0[3], g1[3], t0 = 0, t1 = 0, r0 = 0, r1 = 0, s0 = 0, s1 = 0, p0 = 0, p1 = 0;
        if (project_point_on_axis(string_point(ga, 0, 0), a->axis, f0, &t0, &r0) != 0 ||
            project_point_on_axis(string_point(ga, 0, 1), a->axis, f1, &t1, &r1) != 0 ||
            project_point_on_axis(string_point(gb, 0, 0), b->axis, g0, &s0, &p0) != 0 ||
            project_point_on_axis(string_point(gb, 0, 1), b->axis, g1, &s1, &p1) != 0)
            return -1;
        // A generator square to the axis has no height span, and the interpolation below would
        // divide by zero.
        if (std::fabs(t1 - t0) < tol) return -1;
        const double d0 = dist(f0, g0);
        // The other line's ends must have the radius that this line has at their height. With
        // heights 0 and 10 and radii 5 and 10, an end 4 along the axis needs radius 5 + 5 * 4 / 10
        // = 7.
        if (std::fabs(p0 - (r0 + (r1 - r0) * d0 / (t1 - t0))) > tol) return -1;
        const double d1 = dist(f0, g1);
        return std::fabs(p1 - (r0 + (r1 - r0) * d1 / (t1 - t0))) <= tol ? 0 : -1;
    }
    if (kind == 6)
        return pcurve_generators_match(static_cast<const gco_pcurve*>(a->generator->object),
                                       static_cast<const gco_pcurve*>(b->generator->object), a->axis, tol) == 0
                   ? 0
                   : -1;
    return -1;
}

// Succeeds when the string generator runs parallel to the axis, in either sense; the radius is
// then the same at both ends, so the start point alone gives it. *radius is written on success
// only.
int srev_cylinder_radius(const gco_srevolution* s, double tol, double* radius) {
    if (!s || gen_kind(s) != 3) return -1;
    const auto* g = static_cast<const gco_string*>(s->generator->object);
    double ae[6], a[3], ge[6], gd[3];
    if (string_line_direction(s->axis, ae, a) != 0 || string_line_direction(g, ge, gd) != 0) return -1;
    if (std::fabs(std::fabs(dot3(a, gd)) - 1) > tol) return -1;
    double foot[3], t = 0, d = 0;
    if (project_point_on_axis(ge, s->axis, foot, &t, &d) != 0) return -1;
    *radius = d;
    return 0;
}

// Returns 1 to 4 or 14 for parallel or shared axes, else the result of the crossed case. pA and pB
// are written only in the crossed case and must not be null there.
int match_srev_srev(gco_srevolution* a, gco_srevolution* b, double tol, double* pA, double* pB) {
    if (!a || !b) return 0;
    int g = 0;
    const int kind = gen_kind(a);
    if (kind == gen_kind(b)) {
        if (kind == 2)
            g = compare_conics(static_cast<const gco_conic*>(a->generator->object),
                               static_cast<const gco_conic*>(b->generator->object), tol);
        else if (kind == 3)
            g = compare_strings(static_cast<const gco_string*>(a->generator->object),
                                static_cast<const gco_string*>(b->generator->object), tol);
        else if (kind == 6)
            g = pcurves_match(static_cast<const gco_pcurve*>(a->generator->object),
                              static_cast<const gco_pcurve*>(b->generator->object), tol);
    }
    // Reads the axis grade: 1 same string, 2 same line, 3 parallel, 0 neither.
    const int axes = compare_strings(a->axis, b->axis, tol);
    if (axes == 0) return match_srev_srev_crossed(a, b, tol, pA, pB);
    if (axes == 1) {
        // Identical axis and generator leave the angle range as the one possible difference: 1 if
        // it agrees, 2 if not.
        if (g == 1)
            return std::fabs(a->start_angle - b->start_angle) < tol && std::fabs(a->end_angle - b->end_angle) < tol ? 1
                                                                                                                  : 2;
        if (g == 2) return 3;
        return same_srev_surface(a, b, tol) == 0 ? 14 : 4;
    }
    // The axis strings lie on one line but differ in ends or sense, so angles are not compared and
    // even an identical generator gives 3.
    if (axes == 2) {
        if (g > 0) return 3;
        return same_srev_surface(a, b, tol) == 0 ? 14 : 4;
    }
    return 4;
}

// Finds contact between an arc surface r and a line surface l, passed in either order: 5 for r a
// torus, 6 or 7 for r a sphere, 0 for none. l's parameter is a position along its generator, r's
// is an angle. They hold a result only when the return is not 0, since l's may be written before a
// later step fails.
int match_srev_srev_crossed(gco_srevolution* a, gco_srevolution* b, double tol, double* pA, double* pB) {
    gco_srevolution* r = nullptr;
    gco_srevolution* l = nullptr;
    bool a_is_r = false;
    if (gen_kind(a) == 2 && static_cast<gco_conic*>(a->generator->object)->type == 'a' && gen_kind(b) == 3) {
        r = a, l = b, a_is_r = true;
    } else if (gen_kind(b) == 2 && static_cast<gco_conic*>(b->generator->object)->type == 'a' && gen_kind(a) == 3) {
        r = b, l = a;
    } else {
        return 0;
    }
    double* p_r = a_is_r ? pA : pB;
    double* p_l = a_is_r ? pB : pA;
    const auto* arc = static_cast<const gco_conic*>(r->generator->object);
    const auto* gen = static_cast<const gco_string*>(l->generator->object);
    double le[6], dl[3], re[6], dr[3], ge[6], gd[3];
    if (string_line_direction(l->axis, le, dl) != 0 || string_line_direction(r->axis, re, dr) != 0 ||
        string_line_direction(gen, ge, gd) != 0)
        return 0;
    const double rad = arc->hmajor;
    double c[3], x[3], y[3], n[3];
    conic_frame(arc, c, x, y, n);
    const double d = dot3(dl, dr);
    double fc[3], tc = 0, e = 0;
    // e is the arc centre's distance from r's axis, which separates a torus (e above tol) from a
    // sphere.
    if (project_point_on_axis(c, r->axis, fc, &tc, &e) != 0) return 0;
    // A torus is accepted only with the axes at right angles.
    if (std::fabs(d) > tol && e > tol) return 0;
    double f[3], tp = 0, dp = 0;
    if (project_point_on_axis(le, r->axis, f, &tp, &dp) != 0) return 0;
    // Finds r's angle at the contact by evaluating l at generator position w, halfway through its
    // angle range so the point lies on the swept part, and inverting that point on r.
    auto project_on_r = [&](double w, double* out) {
        const double uv[2] = {w, (l->start_angle + l->end_angle) / 2};
        double pt[3], rec[9], ruv[2] = {0, 0};
        if (eval_srev_points(l, 1, uv, pt) != 0) return -1;
        if (project_point_to_srevolution(pt, r, tol, 0, 0, rec, ruv) != 0) return -1;
        *out = ruv[1];
        return 0;
    };
    if (e > tol || std::fabs(d) < tol) {
        // l's axis is square to r's, so all its points share one height; it must be the height of
        // the arc centre.
        if (std::fabs(tp - tc) > tol) return 0;
        double ff[3], sf = 0, delta = 0;
        if (project_point_on_axis(f, l->axis, ff, &sf, &delta) != 0) return 0;
        // l's axis must also pass r's axis at distance e, which makes it tangent to the circle
        // swept by the arc centre, or takes it through the centre of a sphere.
        if (std::fabs(e - delta) > tol) return 0;
        double h0[3], h1[3], s0 = 0, s1 = 0, r0 = 0, r1 = 0;
        if (project_point_on_axis(ge, l->axis, h0, &s0, &r0) != 0 ||
            project_point_on_axis(ge + 3, l->axis, h1, &s1, &r1) != 0)
            return 0;
        if (std::fabs(s1 - s0) < tol) return 0;
        // w is the fraction of l's generator at the contact height. For heights 0 and 10, radii 4
        // and 6 and contact at 5, w is 0.5 and the radius there is 5, which must equal the arc's.
        const double w = (sf - s0) / (s1 - s0);
        if (std::fabs(r0 + (r1 - r0) * w - rad) > tol) return 0;
        *p_l = w;
        if (project_on_r(w, p_r) != 0) return 0;
        return e > tol ? 5 : 6;
    }
    double h[3], sh = 0, dh = 0;
    if (project_point_on_axis(c, l->axis, h, &sh, &dh) != 0) return 0;
    double foot[3], w = 0, delta = 0;
    if (project_point_on_string(gen, h, foot, &w, &delta) != 0 || std::fabs(delta - rad) > tol) return 0;
    *p_l = w;
    *p_r = 0;
    // With oblique axes the shared circle is no meridian of r, so no single angle describes it and
    // r's parameter stays 0.
    if (std::fabs(std::fabs(d) - 1) >= tol) return 7;
    if (project_on_r(w, p_r) != 0) return 0;
    return 6;
}

// Tests whether the plane touches the surface: 1 along a generator line, with *parameter the
// angle, or 2 around a parallel circle, with *parameter the position on the generator. 0 leaves
// *parameter unset.
int match_srev_plane(gco_srevolution* s, const gco_plane* plane, double tol, double* parameter) {
    if (!s || !plane) return 0;
    double n[3];
    if (unit_cross_product(plane->uvec, plane->vvec, n, tol) != 0) return 0;
    const int kind = gen_kind(s);
    double ae[6], a[3];
    if (kind == 3) {
        const auto* g = static_cast<const gco_string*>(s->generator->object);
        if (!one_line(g) || string_line_direction(s->axis, ae, a) != 0) return 0;
        double d0v[3], d1v[3], foot[3], q[3], t = 0, d0 = 0, d1 = 0;
        // A plane touching a cylinder or cone along a line is as far from each axis point as that
        // line is. Both axis ends are tested; on a cylinder of radius 5 both distances must be 5.
        if (point_line_projection(string_point(g, 0, 0), string_point(g, 0, 1), ae, 3, foot, &t, &d0) != 0) return 0;
        sub(ae, plane->org, d0v);
        if (std::fabs(std::fabs(dot3(d0v, n)) - d0) > tol) return 0;
        if (point_line_projection(string_point(g, 0, 0), string_point(g, 0, 1), ae + 3, 3, q, &t, &d1) != 0) return 0;
        sub(ae + 3, plane->org, d1v);
        if (std::fabs(std::fabs(dot3(d1v, n)) - d1) > tol) return 0;
        // The meridian touching the plane lies on the generator line's side
        // facing the plane: the foot of the axis point on the plane.
        double touch[3];
        const double h = dot3(d1v, n);
        for (int i = 0; i < 3; ++i) touch[i] = ae[3 + i] - h * n[i];
        double rec[9], uv[2] = {0, 0};
        if (project_point_to_srevolution(touch, s, tol, 0, 0, rec, uv) != 0) return 0;
        *parameter = uv[1];
        return 1;
    }
    if (kind == 2) {
        if (string_line_direction(s->axis, ae, a) != 0) return 0;
        // Contact around a whole circle needs the plane square to the axis.
        if (std::fabs(std::fabs(dot3(n, a)) - 1) > tol) return 0;
        const auto* conic = static_cast<const gco_conic*>(s->generator->object);
        double c[3], x[3], y[3], nn[3], cv[3];
        conic_frame(conic, c, x, y, nn);
        sub(c, plane->org, cv);
        const double h = dot3(cv, n);
        if (std::fabs(std::fabs(h) - conic->hmajor) > tol) return 0;
        // Moves the arc centre by its signed distance h along the normal, onto the plane; as h
        // equals hmajor in size, this is the arc's extreme point.
        const double p[3] = {c[0] - h * n[0], c[1] - h * n[1], c[2] - h * n[2]};
        double rec[9], uv[2] = {0, 0};
        if (project_point_to_srevolution(p, s, tol, 0, 0, rec, uv) != 0) return 0;
        *parameter = uv[0];
        return 2;
    }
    return 0;
}
