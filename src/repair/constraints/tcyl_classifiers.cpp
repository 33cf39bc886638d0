/*
 * Decides how a tabulated cylinder touches a neighbouring surface and returns a small integer
 * code, with contact parameters where that code has them. The surface of revolution case starts in
 * match_tcyl_srev, which picks a test by the kinds of the two generators; tests hand a case on
 * when its directions do not suit them. Directions are generally compared before distances, and
 * parameters mostly come from projecting a contact point onto the surfaces. A result argument may
 * already be written when a later step returns 0, so it means nothing beside that code.
 */
#include "repair/constraints/tcyl_classifiers.h"

#include <cmath>

#include "base/message_log.h"
#include "gco/live_entities.h"
#include "gco/objects/generator.h"
#include "gco/objects/topology.h"
#include "geometry/conic_eval.h"
#include "geometry/conic_inversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/face_topology.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_edit.h"
#include "geometry/pcurve_trim.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/srevolution_inversion.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/tcylinder_inversion.h"
#include "math/vector_math.h"
#include "repair/constraints/srev_classifiers.h"

namespace {

void sub(const double a[3], const double b[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

double norm(const double v[3]) { return std::sqrt(dot3(v, v)); }

// Zero stands for a missing generator or one without an object, so a kind test doubles as the null
// check before a cast. The casts in this code tie 2 to a conic, 3 to a string and 6 to a pcurve.
int kind_of(const gco_generator* g) { return g && g->object ? g->kind : 0; }

const gco_conic* arc_of(const gco_generator* g) {
    if (kind_of(g) != 2) return nullptr;
    const auto* c = static_cast<const gco_conic*>(g->object);
    return c->type == 'a' ? c : nullptr;
}

const gco_string* string_of(const gco_generator* g) {
    return kind_of(g) == 3 ? static_cast<const gco_string*>(g->object) : nullptr;
}

void trace(const char* text) {
    if (fix_solid_debug == 1) log_debug("%s", text);
}

// Point and direction of the line through a one-section two-point string.
int line_of(const gco_string* s, double ends[6], double dir[3]) {
    return s ? string_line_direction(s, ends, dir) : -1;
}

int proj_srev(gco_srevolution* s, const double p[3], double tol, double uv[2], double foot[3]) {
    double rec[9];
    uv[0] = uv[1] = 0;
    if (project_point_to_srevolution(p, s, tol, 0, 0, rec, uv) != 0) return -1;
    if (foot)
        for (int i = 0; i < 3; ++i) foot[i] = rec[i];
    return 0;
}

int proj_tcyl(gco_tcylinder* t, const double p[3], double tol, double uv[2], double foot[3]) {
    double rec[9];
    uv[0] = uv[1] = 0;
    if (project_point_to_tcylinder(p, t, tol, 0, 0, rec, uv) != 0) return -1;
    if (foot)
        for (int i = 0; i < 3; ++i) foot[i] = rec[i];
    return 0;
}

}  // namespace

// A directrix from (0, 0, 2) to (0, 0, 10) gives d = (0, 0, 1), s0 = 2 and s1 = 10, so s1 - s0 is
// its length. The outputs are left alone on failure.
int get_line_direction(const gco_tcylinder* t, double d[3], double* s0, double* s1) {
    if (!t || kind_of(t->directrix) != 3) return -1;
    const auto* s = static_cast<const gco_string*>(t->directrix->object);
    if (s->num_sections != 1 || !s->sections || s->sections[0].num_points != 2 || !s->sections[0].points) return -1;
    const double* p = s->sections[0].points;
    double v[3];
    sub(p + 3, p, v);
    const double len = norm(v);
    // Written as a negated comparison so that a NaN length is turned away too, before the
    // division.
    if (!(len >= 1e-8)) return -1;
    for (int i = 0; i < 3; ++i) d[i] = v[i] / len;
    *s0 = dot3(d, p);
    *s1 = dot3(d, p + 3);
    return 0;
}

// What stays here is a circular T against a straight generator of S. The same cylinder gives 1
// without writing pT or pS; otherwise match_tcyl_srev_line looks for contact along a ruling.
int match_tcyl_srev(gco_tcylinder* t, gco_srevolution* s, double tol, double* pT, double* pS) {
    if (!t || !s || !s->generator) return 0;
    const gco_conic* arc = arc_of(t->generator);
    if (!arc) return match_tcyl_srev_line(t, s, tol, pT, pS);
    if (kind_of(s->generator) != 3) return match_tcyl_arc_srev(t, s, tol, pT, pS);
    double ae[6], a[3], ge[6], g[3], td[3], s0 = 0, s1 = 0;
    if (line_of(s->axis, ae, a) != 0 || line_of(string_of(s->generator), ge, g) != 0 ||
        get_line_direction(t, td, &s0, &s1) != 0)
        return 0;
    if (std::fabs(std::fabs(dot3(td, g)) - 1) > tol) return 0;
    double c[3], x[3], y[3], n[3], pc[3];
    conic_frame(arc, c, x, y, n);
    sub(ae, c, pc);
    if (std::fabs(std::fabs(dot3(a, n)) - 1) <= tol && std::fabs(std::fabs(dot3(g, n)) - 1) <= tol &&
        std::fabs(dot3(pc, x) + dot3(pc, y)) <= tol) {
        double foot[3], param = 0, d = 0;
        if (project_point_on_axis(ge, s->axis, foot, &param, &d) != 0) return 0;
        // Two coaxial cylinders coincide or stay apart, so a radius mismatch ends with 0 and the
        // ruling test is not tried: radii 10 and 10.5 with tol 0.01 give 0.
        return std::fabs(d - arc->hmajor) < tol ? 1 : 0;
    }
    return match_tcyl_srev_line(t, s, tol, pT, pS);
}

int match_tcyl_srev_line(gco_tcylinder* t, gco_srevolution* s, double tol, double* pT, double* pS) {
    if (!t || !s) return 0;
    if (kind_of(s->generator) == 2) {
        if (kind_of(t->generator) == 3) return match_tcyl_line_srev_arc(t, s, tol, pS);
        return 0;
    }
    double ae[6], d[3], ge[6], g[3], td[3], s0 = 0, s1 = 0;
    if (line_of(string_of(s->generator), ge, g) != 0 || line_of(s->axis, ae, d) != 0 ||
        get_line_direction(t, td, &s0, &s1) != 0)
        return 0;
    // e is 1 when S's generator is parallel to its axis, that is when S is a cylinder, and less
    // for a cone. T's directrix must make the same angle with the axis, whichever way the vectors
    // point. A straight T that does not may still have its generator along the axis, hence the
    // hand-over.
    const double e = std::fabs(dot3(g, d));
    if (std::fabs(std::fabs(dot3(td, d)) - e) > tol) {
        if (kind_of(t->generator) == 3) return match_tcyl_line_srev_line(t, s, tol, pT, pS);
        return 0;
    }
    if (std::fabs(e - 1) >= tol) {
        trace("tcyl srev type 3 cone check required\n");
        return 0;
    }
    double foot[3], param = 0, radius = 0;
    if (point_line_projection(ae, ae + 3, ge, 3, foot, &param, &radius) != 0) return 0;
    const int tk = kind_of(t->generator);
    if (tk == 2) {
        const auto* conic = static_cast<const gco_conic*>(t->generator->object);
        double c[3], x[3], y[3], n[3], cf[3], delta = 0, uv[2], sf[3];
        conic_frame(conic, c, x, y, n);
        if (point_line_projection(ae, ae + 3, c, 3, cf, &param, &delta) != 0) return 0;
        if (!(std::fabs(delta - radius) < conic->hmajor + tol)) return 0;
        // The centre of T's circle is dropped onto S, whose v there is reported, and that foot is
        // then dropped onto T for its u, so the order is fixed. The tenfold finer tolerance keeps
        // projection error below that of the comparisons.
        if (proj_srev(s, c, tol / 10, uv, sf) != 0) return 0;
        *pS = uv[1];
        if (proj_tcyl(t, sf, tol / 10, uv, nullptr) != 0) return 0;
        *pT = uv[0];
        return 3;
    }
    if (tk == 3) {
        double te[6], h[3], t1 = 0, t2 = 0, q[3];
        if (line_of(string_of(t->generator), te, h) != 0) return 0;
        if (line_intersection_3d(te, h, ae, d, &t1, &t2, q) != 1) return 0;
        // The plane swept from T's generator along the axis direction keeps one distance from the
        // axis, the gap between the generator line and the axis. That gap must be S's radius: with
        // radius 8 a gap of 8 touches, while 6 would cut into S.
        const double qa[3] = {ae[0] + t2 * d[0], ae[1] + t2 * d[1], ae[2] + t2 * d[2]};
        double dq[3];
        sub(q, qa, dq);
        if (std::fabs(norm(dq) - radius) >= tol) return 0;
        double uv[2];
        if (proj_srev(s, q, tol / 10, uv, nullptr) != 0) return 0;
        *pT = t1;
        *pS = uv[1];
        return 3;
    }
    if (tk == 6) trace("tcyl srev type 3 pcurve check required\n");
    return 0;
}

// The contact sought is a circle where S's normal is parallel to its axis, as at the top of a
// torus under a flat T. The arc's centre must be one radius from T, and its foot f on T, read as
// an angle on the arc, is the u of the circle.
int match_tcyl_line_srev_arc(gco_tcylinder* t, gco_srevolution* s, double tol, double* pS) {
    const gco_conic* arc = s ? arc_of(s->generator) : nullptr;
    if (!t || !arc) return 0;
    double c[3], x[3], y[3], n[3], f[3], uv[2], cf[3];
    conic_frame(arc, c, x, y, n);
    if (proj_tcyl(t, c, 1e-8, uv, f) != 0) return 0;
    sub(c, f, cf);
    const double r = arc->hmajor;
    if (std::fabs(norm(cf) - r) > tol) return 0;
    double foot[3], angle = 0, dd = 0;
    if (conic_parameter_of_point(arc, f, foot, &angle, &dd) != 0) return 0;
    *pS = angle;
    double ae[6], d[3];
    if (line_of(s->axis, ae, d) != 0) return 0;
    // cf has length r to within tol, so its part along the axis can come out slightly above r, and
    // b > r is accepted. Otherwise sqrt(1 - b/r) * r gauges how far f sits sideways: with r = 100
    // and b = 99.9999 it is 100 * 0.001 = 0.1, too much for tol = 0.01.
    const double b = std::fabs(dot3(cf, d));
    if (b > r) return 5;
    if (r > 0 && std::sqrt(std::fabs(1 - b / r)) * r < tol) return 5;
    return 0;
}

int match_tcyl_line_srev_line(gco_tcylinder* t, gco_srevolution* s, double tol, double* pT, double* pS) {
    double ae[6], d[3], ge[6], g[3], td[3], s0 = 0, s1 = 0, te[6], h[3];
    if (!t || !s || line_of(s->axis, ae, d) != 0 || line_of(string_of(s->generator), ge, g) != 0 ||
        get_line_direction(t, td, &s0, &s1) != 0 || line_of(string_of(t->generator), te, h) != 0)
        return 0;
    const double dd = std::fabs(dot3(g, d));
    const double c = std::fabs(std::fabs(dot3(h, d)) - dd);
    if (std::fabs(dd - 1) >= tol) {
        trace("tcyl srev type 4 cone check required\n");
        return 0;
    }
    double foot[3], param = 0, radius = 0;
    if (point_line_projection(ae, ae + 3, ge, 3, foot, &param, &radius) != 0) return 0;
    double n[3];
    if (unit_cross_product(td, h, n, tol) != 0) return 0;
    double v0[3], v1[3];
    sub(ae, te, v0);
    sub(ae + 3, te, v1);
    const double A = dot3(v0, n);
    if (std::fabs(std::fabs(A) - radius) > tol || std::fabs(std::fabs(dot3(v1, n)) - radius) > tol) return 0;
    // A keeps its sign so that stepping back along n lands in T's plane from either side: A = -8
    // gives q = ae + 8n. As q is one radius from the axis it is the touching point, and its v on S
    // is the angle of the contact line.
    const double q[3] = {ae[0] - A * n[0], ae[1] - A * n[1], ae[2] - A * n[2]};
    double uv[2];
    if (proj_srev(s, q, tol, uv, nullptr) != 0) return 0;
    *pS = uv[1];
    // For 4 the contact line is a copy of T's generator and has one v on T. When the generator
    // runs at an angle to the axis, u and v both change along the line, so pT has nothing to
    // report and is set to 0.
    if (c > tol) {
        *pT = 0;
        return 6;
    }
    if (proj_tcyl(t, q, tol, uv, nullptr) != 0) return 0;
    *pT = uv[1];
    return 4;
}

int match_tcyl_arc_srev(gco_tcylinder* t, gco_srevolution* s, double tol, double* pT, double* pS) {
    const gco_conic* arc = t ? arc_of(t->generator) : nullptr;
    if (!arc) return match_tcyl_srev_line(t, s, tol, pT, pS);
    double ae[6], d[3], td[3], s0 = 0, s1 = 0;
    if (line_of(s->axis, ae, d) != 0 || get_line_direction(t, td, &s0, &s1) != 0) return 0;
    double c[3], x[3], y[3], n[3];
    conic_frame(arc, c, x, y, n);
    const double rt = arc->hmajor;
    const double a = dot3(td, d);
    if (std::fabs(std::fabs(dot3(n, d)) - 1) > tol || std::fabs(std::fabs(a) - 1) > tol) {
        const gco_conic* sarc = arc_of(s->generator);
        if (std::fabs(std::fabs(dot3(td, n)) - 1) > tol || !sarc || std::fabs(sarc->hmajor - rt) > tol) return 0;
        double c2[3], x2[3], y2[3], n2[3], w1[3], w2[3];
        conic_frame(sarc, c2, x2, y2, n2);
        if (unit_cross_product(d, x2, w1, 1e-9) != 0 && unit_cross_product(d, y2, w1, 1e-9) != 0) return 0;
        if (unit_cross_product(d, w1, w2, 1e-9) != 0) return 0;
        double pc2[3], cc2[3];
        sub(ae, c2, pc2);
        sub(c, c2, cc2);
        // J is how far the arc's centre is from S's axis, K how far T's axis passes from that
        // centre. Both near zero mean a sphere of T's radius centred on T's axis; a larger J makes
        // S a torus with J as its major radius.
        const double J = std::sqrt(dot3(pc2, w2) * dot3(pc2, w2) + dot3(pc2, w1) * dot3(pc2, w1));
        const double K = std::sqrt(dot3(cc2, x) * dot3(cc2, x) + dot3(cc2, y) * dot3(cc2, y));
        if (J < tol && K < tol) return 5;
        if (std::fabs(a) <= tol && J > tol) {
            double delta[3], v[3];
            sub(c, ae, delta);
            const double dt = dot3(delta, td), dd = dot3(delta, d);
            // With the two axes at right angles, taking both components out of delta leaves their
            // common perpendicular. A torus with tube centres at 50 fits when T's axis passes 50
            // from the torus axis.
            for (int i = 0; i < 3; ++i) v[i] = delta[i] - td[i] * dt - d[i] * dd;
            return std::fabs(norm(v) - J) < tol ? 7 : 0;
        }
        return 0;
    }
    double pc[3];
    sub(ae, c, pc);
    if (std::fabs(dot3(pc, x) + dot3(pc, y)) > tol) return 0;
    const int sk = kind_of(s->generator);
    double uv[2], foot[3], param = 0;
    if (sk == 2) {
        const auto* sc = static_cast<const gco_conic*>(s->generator->object);
        double c2[3], x2[3], y2[3], n2[3], f[3], delta = 0;
        conic_frame(sc, c2, x2, y2, n2);
        if (point_line_projection(ae, ae + 3, c2, 3, f, &param, &delta) != 0) return 0;
        // T's radius has to be the tube centre's distance from the axis plus or minus the tube
        // radius. With delta = 50 and hmajor = 5, rt = 45 and rt = 55 pass, while rt = 48 gives |2
        // - 5| = 3 and fails.
        if (std::fabs(std::fabs(delta - rt) - sc->hmajor) >= tol) return 0;
        if (proj_tcyl(t, c2, tol / 10, uv, foot) != 0) return 0;
        *pT = uv[1];
        if (proj_srev(s, foot, tol / 10, uv, nullptr) != 0) return 0;
        *pS = uv[0];
        return 2;
    }
    if (sk == 3) {
        const gco_string* g = string_of(s->generator);
        double ge[6], gd[3], f[3], d0 = 0, d1 = 0;
        if (line_of(g, ge, gd) != 0) return 0;
        if (point_line_projection(ae, ae + 3, ge, 3, f, &param, &d0) != 0 ||
            point_line_projection(ae, ae + 3, ge + 3, 3, f, &param, &d1) != 0)
            return 0;
        // The generator must reach T's radius: one end there within tol, or the ends on either
        // side of it. Ends at 10 and 20 pass for rt = 15, where 5 * -5 < 0, and fail for rt = 25,
        // where -5 * -15 > 0.
        if (std::fabs(d0 - rt) >= tol && std::fabs(d1 - rt) >= tol && (d1 - rt) * (d0 - rt) >= 0) return 0;
        if (proj_tcyl(t, ge, tol / 10, uv, foot) != 0) return 0;
        *pT = uv[1];
        if (proj_srev(s, foot, tol / 10, uv, nullptr) != 0) return 0;
        *pS = uv[0];
        return 2;
    }
    if (sk == 6) trace("tcyl srev type 2 pcurve check required\n");
    return 0;
}

int match_tcyl_tcyl(const gco_tcylinder* a, const gco_tcylinder* b, double tol) {
    if (!a || !b) return 0;
    const int kind = kind_of(a->generator);
    if (kind != kind_of(b->generator)) return 0;
    // g takes the verdict of the generator comparison: 1 is the same curve, 2 to 4 a partial
    // match. A kind outside the three compared leaves it at 0, which can lead to 4 but not to a
    // closer match.
    int g = 0;
    if (kind == 2)
        g = compare_conics(static_cast<const gco_conic*>(a->generator->object),
                           static_cast<const gco_conic*>(b->generator->object), tol);
    else if (kind == 3)
        g = compare_strings(static_cast<const gco_string*>(a->generator->object),
                            static_cast<const gco_string*>(b->generator->object), tol);
    else if (kind == 6)
        g = pcurves_match(static_cast<const gco_pcurve*>(a->generator->object),
                          static_cast<const gco_pcurve*>(b->generator->object), tol);
    double ta[3], tb[3], sa = 0, ea = 0, sb = 0, eb = 0;
    if (get_line_direction(a, ta, &sa, &ea) != 0 || get_line_direction(b, tb, &sb, &eb) != 0) return 0;
    // The sign of c matters. Opposite directrices are settled before the bounds are looked at,
    // because s0 and s1 measured along opposite directions cannot be compared.
    const double c = dot3(ta, tb);
    if (std::fabs(1 - c) >= tol) {
        if (std::fabs(c + 1) < tol) return g <= 0 ? 4 : 3;
        return 0;
    }
    if (g != 1) return (g >= 2 && g <= 4) ? 3 : 4;
    return std::fabs(sa - sb) < tol && std::fabs(ea - eb) < tol ? 1 : 2;
}

int match_tcyl_tcyl_crossed(gco_tcylinder* a, gco_tcylinder* b, double tol, double* pA, double* pB) {
    if (!a || !b) return 0;
    double ta[3], tb[3], s0 = 0, s1 = 0;
    // For parallel directrices the generator kinds choose between a ruling tangent to a flat tcyl
    // (5) and coinciding end rulings (4). A miss there, like a pair that is not parallel, goes on
    // to the last test: an end ruling of the curved tcyl lying in the plane of the flat one (6 or
    // 7).
    if (get_line_direction(a, ta, &s0, &s1) != 0 || get_line_direction(b, tb, &s0, &s1) != 0) return 0;
    const double c = dot3(ta, tb);
    const bool parallel = std::fabs(std::fabs(c) - 1) < tol;
    const int ka = kind_of(a->generator), kb = kind_of(b->generator);
    bool to_step4 = false;
    if (parallel) {
        if (ka == 2 && kb == 2) return 0;
        if ((ka == 2 && kb == 3) || (ka == 3 && kb == 2)) {
            const bool a_is_c = ka == 2;
            gco_tcylinder* tc = a_is_c ? a : b;
            gco_tcylinder* tl = a_is_c ? b : a;
            const double* tcd = a_is_c ? ta : tb;
            const double* tld = a_is_c ? tb : ta;
            (void)tcd;
            double le[6], g[3], n[3];
            if (line_of(string_of(tl->generator), le, g) != 0) return 0;
            if (unit_cross_product(tld, g, n, 1e-9) != 0) return 0;
            const auto* conic = static_cast<const gco_conic*>(tc->generator->object);
            double cc[3], x[3], y[3], nn[3], w1[3], w2[3], cl[3];
            conic_frame(conic, cc, x, y, nn);
            const double aa = std::fabs(dot3(nn, tcd));
            sub(cc, le, cl);
            const double s = dot3(cl, n);
            if (unit_cross_product(nn, n, w1, 1e-9) != 0 || unit_cross_product(w1, nn, w2, 1e-9) != 0) return -1;
            const double r = conic->hmajor;
            if (std::fabs(std::fabs(s) - aa * r) < tol && aa > 0) {
                double v[3], m[3];
                // Stepping from the centre by -v reaches the touching point. With the centre 5
                // above the plane along y, v = (0, 5) and the angle is atan2(-5, 0) = -pi/2, the
                // bottom of the circle. atan2 answers in -pi to pi whatever the arc's own range
                // is.
                for (int i = 0; i < 3; ++i) v[i] = w2[i] * s / aa;
                const double angle = std::atan2(-dot3(v, y), -dot3(v, x));
                if (unit_cross_product(tld, n, m, 1e-9) != 0) return 0;
                double d10[3];
                sub(le + 3, le, d10);
                const double k = dot3(d10, m);
                if (std::fabs(k) < tol) return 0;
                double q[3];
                for (int i = 0; i < 3; ++i) q[i] = (cc[i] - v[i]) - le[i];
                // Position of the touching point across the rulings, as a fraction of the
                // generator's reach in that direction: 4 out of 10 gives 0.4.
                const double pl = dot3(q, m) / k;
                *(a_is_c ? pA : pB) = angle;
                *(a_is_c ? pB : pA) = pl;
                return 5;
            }
            to_step4 = true;
        } else {
            const double params[2] = {0, 1};
            double ea[6], eb[6];
            if (generator_eval(a->generator, 2, params, 1, ea) != 0 || generator_eval(b->generator, 2, params, 1, eb) != 0)
                return 0;
            double xa0 = 0, xa1 = 0, xb0 = 0, xb1 = 0;
            get_generator_extents(a->generator, &xa0, &xa1);
            get_generator_extents(b->generator, &xb0, &xb1);
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const double q[3] = {eb[3 * j] + tb[0], eb[3 * j + 1] + tb[1], eb[3 * j + 2] + tb[2]};
                    double foot[3], t = 0, d = 0;
                    if (point_line_projection(eb + 3 * j, q, ea + 3 * i, 3, foot, &t, &d) == 0 && d < tol) {
                        *pA = i == 0 ? xa0 : xa1;
                        *pB = j == 0 ? xb0 : xb1;
                        return 4;
                    }
                }
            to_step4 = true;
        }
    } else {
        to_step4 = true;
    }
    if (!to_step4) return 0;
    gco_tcylinder* tl = ka == 3 ? a : (kb == 3 ? b : nullptr);
    if (!tl) return 0;
    gco_tcylinder* tg = tl == a ? b : a;
    const double* tld = tl == a ? ta : tb;
    const double* tgd = tl == a ? tb : ta;
    double le[6], g[3], n[3];
    if (line_of(string_of(tl->generator), le, g) != 0 || unit_cross_product(tld, g, n, 1e-9) != 0) return 0;
    // The curved tcyl's rulings must run in the flat one's plane. The limit 1e-4 is the sine of
    // the angle between them, so a ruling 100 long strays from the plane by less than 0.01.
    if (std::fabs(dot3(n, tgd)) >= 1e-4) return 0;
    double ends[6], ext[2];
    const int kg = kind_of(tg->generator);
    if (kg == 6) {
        const auto* pc = static_cast<const gco_pcurve*>(tg->generator->object);
        if (pcurve_end_points(pc, ends) != 0 || get_pcurve_extents(pc, &ext[0], &ext[1]) != 0) return 0;
    } else if (kg == 2) {
        const auto* conic = static_cast<const gco_conic*>(tg->generator->object);
        ext[0] = conic->start_angle;
        ext[1] = conic->end_angle;
        if (eval_conic(conic, 2, ext, 0, ends) != 0) return 0;
    } else {
        return 0;
    }
    int chosen = -1;
    for (int i = 0; i < 2 && chosen < 0; ++i) {
        double v[3];
        sub(le, ends + 3 * i, v);
        if (std::fabs(dot3(v, n)) < tol) chosen = i;
    }
    if (chosen < 0) return 0;
    double e = 0;
    // Parallel directrices make the contact a ruling of the flat tcyl as well, with one u to
    // report. Otherwise the line crosses its rulings and e stays 0.
    if (parallel) {
        double uv[2];
        if (proj_tcyl(tl, ends + 3 * chosen, tol * 0.01, uv, nullptr) == 0) e = uv[0];
    }
    if (tl == a) {
        *pA = e;
        *pB = ext[chosen];
        return 7;
    }
    *pA = ext[chosen];
    *pB = e;
    return 6;
}

int match_tcyl_tcyl_ruling(const gco_tcylinder* a, const gco_tcylinder* b, double tol, double uA, double uB) {
    double ta[3], tb[3], s0 = 0, s1 = 0;
    if (!a || !b || get_line_direction(a, ta, &s0, &s1) != 0 || get_line_direction(b, tb, &s0, &s1) != 0) return 0;
    if (std::fabs(std::fabs(dot3(ta, tb)) - 1) >= tol) return 0;
    double pa[3], pb[3];
    if (generator_eval(a->generator, 1, &uA, 0, pa) != 0 || generator_eval(b->generator, 1, &uB, 0, pb) != 0) return 0;
    const double q[3] = {pb[0] + tb[0], pb[1] + tb[1], pb[2] + tb[2]};
    double foot[3], t = 0, d = 0;
    if (point_line_projection(pb, q, pa, 3, foot, &t, &d) != 0) return 0;
    return d < tol ? 5 : 0;
}

int match_tcyl_plane(gco_tcylinder* t, const gco_plane* plane, double tol, const gco_block* block, int32_t v1,
                     int32_t v2, double* u) {
    double td[3], n[3], s0 = 0, s1 = 0;
    if (!t || !plane || get_line_direction(t, td, &s0, &s1) != 0 ||
        unit_cross_product(plane->uvec, plane->vvec, n, tol) != 0)
        return -1;
    const auto* a = live_block_object<gco_vertex>(block, v1, 23);
    const auto* b = live_block_object<gco_vertex>(block, v2, 23);
    if (!a || !b) return -1;
    // dot is the sine of the angle between T's rulings and the plane. From 0.005 up there is no
    // contact, below 0.001 the ruling is taken as it is, and in between both its ends at the mean
    // u are measured against tol. At 0.003 an edge 10 long has ends 0.03 apart in height, so one
    // of them misses by at least 0.015.
    const double dot = std::fabs(dot3(td, n));
    if (dot >= 0.005) return 0;
    double uva[2], uvb[2];
    if (proj_tcyl(t, a->org, tol, uva, nullptr) != 0 || proj_tcyl(t, b->org, tol, uvb, nullptr) != 0) return 0;
    const double mean = (uva[0] + uvb[0]) / 2;
    if (dot < 0.001) {
        *u = mean;
        return 1;
    }
    const double q[4] = {mean, uva[1], mean, uvb[1]};
    double pts[6];
    if (eval_tcyl_points(t, 2, q, pts) != 0) return 0;
    for (int i = 0; i < 2; ++i) {
        double rec[9], uv[2];
        project_point_to_plane(pts + 3 * i, plane, rec, uv);
        double dv[3];
        sub(pts + 3 * i, rec, dv);
        if (!(dot3(dv, dv) < tol * tol)) return 0;
    }
    *u = mean;
    return 1;
}
