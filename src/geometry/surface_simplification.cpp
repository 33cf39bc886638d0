// Surface simplification (see surface_simplification.h).
//
// Sections: net access and curve classes; poles on the axis; collinear C0
// joints; psurface to surface of revolution; psurface to tabulated cylinder;
// tabulated cylinder to plane.
#include "geometry/surface_simplification.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "geometry/conic_eval.h"
#include "geometry/curve_simplification.h"
#include "geometry/lines_planes.h"
#include "geometry/pcurve_edit.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/string_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_ranges.h"
#include "math/bspline_basis.h"
#include "math/vector_math.h"

namespace {

// ---- Net access and curve classes ------------------------------------------------

// The control net can be read: form, degrees, counts and rows present.
bool usable_net(const gco_psurface* s) {
    if (!s || !s->rows || s->ncols < 2 || s->nrows < 2 || s->udegree < 1 || s->vdegree < 1) return false;
    if (s->type != 'n' && s->type != 's' && s->type != 'z') return false;
    if (s->type == 'n' && (!s->uknots || !s->vknots)) return false;
    for (int i = 0; i < s->nrows; ++i)
        if (!s->rows[i]) return false;
    return true;
}

// Control point of row i, column k, origin added.
void net_point(const gco_psurface* s, int i, int k, double out[3]) {
    const double* p = s->rows[i] + 4 * k;
    for (int c = 0; c < 3; ++c) out[c] = p[c] + s->origin[c];
}

double net_distance(const gco_psurface* s, int i0, int k0, int i1, int k1) {
    double a[3], b[3], d[3];
    net_point(s, i0, k0, a);
    net_point(s, i1, k1, b);
    vector_between_points(b, a, d);
    return std::sqrt(dot3(d, d));
}

// A curve taken as a circular arc, a straight line or neither.
struct CurveClass {
    enum Kind { kGeneral, kLine, kArc } kind = kGeneral;
    gco_conic* arc = nullptr;
    gco_string* line = nullptr;
};

void free_class(CurveClass* c) {
    if (c->arc) free_conic(&c->arc);
    if (c->line) free_string(&c->line);
    c->kind = CurveClass::kGeneral;
}

// Arc first, then line, as the surface of revolution needs them.
CurveClass classify_arc_first(const gco_pcurve* curve, double tol) {
    CurveClass c;
    if (pcurve_to_arc(curve, tol, &c.arc) == 0 && c.arc) {
        c.kind = CurveClass::kArc;
    } else if (pcurve_to_string(curve, tol, &c.line) == 0 && c.line) {
        c.kind = CurveClass::kLine;
    }
    return c;
}

struct ArcFrame {
    double centre[3], X[3], Y[3], N[3];
    double sweep;
};

ArcFrame arc_frame(const gco_conic* arc) {
    ArcFrame f{};
    const double local[3] = {arc->vertex.x, arc->vertex.y, arc->vertex.z};
    rotate_point_by_matrix(&arc->orient[0][0], local, f.centre);
    for (int i = 0; i < 3; ++i) {
        f.X[i] = arc->orient[i][0];
        f.Y[i] = arc->orient[i][1];
        f.N[i] = arc->orient[i][2];
    }
    f.sweep = arc->end_angle - arc->start_angle;
    return f;
}

// The stored knots of one direction (1 u, 2 v): the surface's own for form
// 'n', else the clamped integer knots the evaluators imply.
std::vector<double> direction_knots(const gco_psurface* s, int direction) {
    const int p = direction == 1 ? s->udegree : s->vdegree;
    const int n = direction == 1 ? s->ncols : s->nrows;
    std::vector<double> knots(static_cast<size_t>(n + p - 1));
    if (s->type == 'n') {
        const double* own = direction == 1 ? s->uknots : s->vknots;
        std::copy(own, own + knots.size(), knots.begin());
    } else if (make_clamped_knots(p, static_cast<int32_t>(knots.size()), knots.data()) != 0) {
        knots.clear();
    }
    return knots;
}

// A pcurve flagged rational whose weights all lie within 1e-8 of 1 is
// polynomial.
void clear_unit_weights(gco_pcurve* curve) {
    if (!curve || !curve->rational || !curve->points) return;
    for (int i = 0; i < curve->npoints; ++i)
        if (!(std::fabs(curve->points[4 * i + 3] - 1.0) <= 1e-8)) return;
    curve->rational = 0;
}

}  // namespace

// ---- Poles on the axis ----------------------------------------------------------------

int check_poles_on_axis(const gco_psurface* psurface, double tolerance, int32_t u_code, int32_t v_code,
                        double axis_point[3], double axis_direction[3], const double range[4]) {
    const bool start_pole = (u_code & 1) || (v_code & 1);
    const bool end_pole = (u_code & 2) || (v_code & 2);
    if (!start_pole && !end_pole) return 0;
    const double uv[4] = {range[0], range[1], range[2], range[3]};
    double corners[6];
    if (eval_psurface_points(psurface, 2, uv, corners) != 0) return 0;
    const double* start = corners;
    const double* end = corners + 3;
    if (start_pole && end_pole) {
        double d[3];
        vector_between_points(end, start, d);
        if (normalise_vector(d) != 0) return -1;
        if (dot3(d, axis_direction) < 0.0)
            for (double& c : d) c = -c;
        if (!(std::fabs(dot3(d, axis_direction) - 1.0) <= tolerance)) return -1;
        copy_vector3(d, axis_direction);
    }
    double B[3];
    for (int k = 0; k < 3; ++k) B[k] = axis_point[k] + axis_direction[k];
    const double* pole = start_pole ? start : end;
    double foot[3], t = 0.0, distance = 0.0;
    if (point_line_projection(axis_point, B, pole, 3, foot, &t, &distance) != 0) return -1;
    if (!(distance <= tolerance)) return -1;
    if (start_pole) {
        copy_vector3(pole, axis_point);
    } else {
        double offset[3];
        vector_between_points(pole, axis_point, offset);
        const double level = dot3(offset, axis_direction);
        for (int k = 0; k < 3; ++k) axis_point[k] = pole[k] - level * axis_direction[k];
    }
    return 0;
}

// ---- Collinear C0 joints ---------------------------------------------------------------

int merge_collinear_c0_joints(gco_pcurve* curve, double tol) {
    if (!curve || curve->type != 'n' || curve->degree <= 1 || !curve->points || !curve->knots) return 0;
    const int p = curve->degree;
    int n = curve->npoints;
    if (n < p + 1) return 0;
    std::vector<double> points(curve->points, curve->points + 4 * static_cast<size_t>(n));
    // Distinct stored knot values and their multiplicities.
    std::vector<double> values;
    std::vector<int> mult;
    for (int i = 0; i < n + p - 1; ++i) {
        const double k = curve->knots[i];
        if (!std::isfinite(k)) return 0;
        if (!values.empty() && k == values.back()) {
            ++mult.back();
        } else {
            if (!values.empty() && k < values.back()) return 0;   // not a knot vector
            values.push_back(k);
            mult.push_back(1);
        }
    }
    double extents[2] = {curve->extents[0], curve->extents[1]};
    bool changed = false;
    int first_index = mult.empty() ? 0 : mult[0];   // stored index of the current value's first knot
    for (size_t j = 1; j + 1 < values.size(); ++j) {
        if (mult[j] != p) {
            first_index += mult[j];
            continue;
        }
        const int s = first_index;   // the curve passes through control point s at this knot
        if (s < 1 || s + 1 >= n) {
            first_index += mult[j];
            continue;
        }
        const double* A = &points[4 * (s - 1)];
        const double* P = &points[4 * s];
        const double* B = &points[4 * (s + 1)];
        double a[3], b[3];
        vector_between_points(B, A, a);
        vector_between_points(P, A, b);
        const double aa = dot3(a, a), ab = dot3(a, b);
        bool merge = aa >= tol * tol && ab > tol && ab < aa;
        if (merge) {
            const double f = ab / aa;
            double off[3];
            for (int k = 0; k < 3; ++k) off[k] = b[k] - f * a[k];
            merge = dot3(off, off) < tol * tol;
        }
        if (merge && curve->rational && !(A[3] == P[3] && P[3] == B[3])) merge = false;
        if (!merge) {
            first_index += mult[j];
            continue;
        }
        // Stretch the knots after the joint so that the two sides meet with
        // one tangent: the curve through A and B with the joint inserted at
        // the ratio |P - A| : |B - P| is the old one.
        const double r = (aa - ab) / ab;
        const double joint = values[j];
        const double scale = r * (joint - values[j - 1]) / (values[j + 1] - joint);
        if (!std::isfinite(scale) || !(scale > 0.0)) {
            first_index += mult[j];
            continue;
        }
        for (size_t m = j + 1; m < values.size(); ++m) values[m] = joint + scale * (values[m] - joint);
        for (double& e : extents)
            if (e > joint) e = joint + scale * (e - joint);
        points.erase(points.begin() + 4 * s, points.begin() + 4 * (s + 1));
        --n;
        --mult[j];
        first_index += mult[j];
        changed = true;
    }
    if (!changed) return 0;
    std::vector<double> knots;
    for (size_t j = 0; j < values.size(); ++j) knots.insert(knots.end(), static_cast<size_t>(mult[j]), values[j]);
    auto* new_points = static_cast<double*>(std::malloc(points.size() * sizeof(double)));
    auto* new_knots = static_cast<double*>(std::malloc(knots.size() * sizeof(double)));
    if (!new_points || !new_knots) {
        std::free(new_points);
        std::free(new_knots);
        return 0;
    }
    std::memcpy(new_points, points.data(), points.size() * sizeof(double));
    std::memcpy(new_knots, knots.data(), knots.size() * sizeof(double));
    std::free(curve->points);
    std::free(curve->knots);
    curve->points = new_points;
    curve->knots = new_knots;
    curve->npoints = static_cast<int16_t>(n);
    if (curve->trim_flag == 1) {
        curve->extents[0] = extents[0];
        curve->extents[1] = extents[1];
    } else {
        curve->extents[0] = knots.front();
        curve->extents[1] = knots.back();
    }
    free_pcurve_data(&curve->samples);
    return 0;
}

// ---- Psurface to surface of revolution --------------------------------------------------

namespace {

struct RevolutionSetup {
    const gco_psurface* surface;
    double tol;
    int32_t u_code, v_code;
    double range[4];
    double du0, du1, dv0, dv1;   // offsets from the sides, fractions of the range
};

// The offset from a collapsed side: 2 tol over the first step's length and
// the degree, at least 1e-5.
double pole_offset(double step, int degree, double tol) {
    if (!(step > 1e-6)) return 1e-5;
    return std::fmax(2.0 * tol / (step * degree), 1e-5);
}

// Makes the surface of revolution whose circles are the iso curves holding
// direction `held` (1 u, 2 v); `circle` is the class of the iso curve near
// that direction's start (an arc), `across` the class of the iso curve near
// the start of the other direction. 0 with *out, -1.
int revolution_from(const RevolutionSetup& st, int held, const CurveClass& circle, const CurveClass& across,
                    gco_srevolution** out) {
    const gco_psurface* s = st.surface;
    const double x = st.tol;
    ArcFrame first = arc_frame(circle.arc);
    double C[3], N[3];
    copy_vector3(first.centre, C);
    copy_vector3(first.N, N);
    if ((st.u_code || st.v_code) && check_poles_on_axis(s, x, st.u_code, st.v_code, C, N, st.range) != 0)
        return -1;
    // Every iso curve across the held direction's knot spans is a circle of
    // the same axis and sweep.
    const std::vector<double> knots = direction_knots(s, held);
    if (knots.size() < 2) return -1;
    const int degree = held == 1 ? s->udegree : s->vdegree;
    const double span = knots.back() - knots.front();
    if (!(span > 0.0)) return -1;
    const double eps = 1e-7 * span;
    const int steps = degree + 2;
    const double back = (held == 1 ? st.du1 : st.dv1) * span;
    double XY[3];
    add_vectors3(first.X, first.Y, XY);
    for (size_t j = 0; j + 1 < knots.size(); ++j) {
        const double interval = knots[j + 1] - knots[j];
        if (!(interval > eps * steps)) continue;
        for (int i = 1; i <= steps; ++i) {
            double t = knots[j] + i * interval / steps;
            // The end of the range is taken just inside it, off a pole there
            // (the stored knots end with the last value repeated).
            if (i == steps && knots[j + 1] == knots.back()) t = knots.back() - back;
            gco_pcurve* iso = nullptr;
            if (surface_iso_curve(s, held, t, 0, &iso) != 0 || !iso) return -1;
            gco_conic* arc = nullptr;
            const int made = pcurve_to_arc(iso, x, &arc);
            free_pcurve(&iso);
            if (made != 0 || !arc) return -1;
            const ArcFrame f = arc_frame(arc);
            free_conic(&arc);
            double shift[3];
            vector_between_points(f.centre, C, shift);
            if (!(std::fabs(dot3(shift, XY)) <= x)) return -1;
            if (!(std::fabs(dot3(N, f.N) - 1.0) <= x)) return -1;
            if (!(std::fabs(f.sweep - first.sweep) <= 1e-6)) return -1;
        }
    }
    // The generator: the iso curve at the other direction's start, as the
    // line or arc the first look found, or as the pcurve itself.
    const int across_held = held == 1 ? 2 : 1;
    gco_pcurve* iso = nullptr;
    if (surface_iso_curve(s, across_held, 0.0, 1, &iso) != 0 || !iso) return -1;
    int kind = GCO_PCURVE;
    void* object = nullptr;
    if (across.kind == CurveClass::kLine) {
        gco_string* line = nullptr;
        if (pcurve_to_string(iso, x, &line) != 0 || !line) line = copy_string(const_cast<gco_string**>(&across.line));
        free_pcurve(&iso);
        kind = GCO_STRING;
        object = line;
    } else if (across.kind == CurveClass::kArc) {
        gco_conic* arc = nullptr;
        if (pcurve_to_arc(iso, x, &arc) != 0 || !arc) arc = copy_conic(const_cast<gco_conic**>(&across.arc));
        free_pcurve(&iso);
        kind = GCO_CONIC;
        object = arc;
    } else {
        merge_collinear_c0_joints(iso, 0.1 * x);
        object = iso;
    }
    if (!object) return -1;
    auto release = [&]() {
        if (kind == GCO_STRING) {
            auto* p = static_cast<gco_string*>(object);
            free_string(&p);
        } else if (kind == GCO_CONIC) {
            auto* p = static_cast<gco_conic*>(object);
            free_conic(&p);
        } else {
            auto* p = static_cast<gco_pcurve*>(object);
            free_pcurve(&p);
        }
    };
    if (kind == GCO_STRING) {
        double ends[6], direction[3];
        if (string_line_direction(static_cast<gco_string*>(object), ends, direction) != 0 ||
            !(std::fabs(dot3(direction, N)) >= 0.001)) {
            release();   // a flat annulus, or no line at all
            return -1;
        }
    }
    if (held == 2) {
        if (kind == GCO_STRING) {
            auto* p = static_cast<gco_string*>(object);
            reverse_string(&p);
            object = p;
        } else if (kind == GCO_CONIC) {
            auto* p = static_cast<gco_conic*>(object);
            reverse_conic(&p);
            object = p;
        } else {
            auto* p = static_cast<gco_pcurve*>(object);
            reverse_pcurve(&p);
            object = p;
        }
    }
    if (kind == GCO_PCURVE) clear_unit_weights(static_cast<gco_pcurve*>(object));
    gco_string* axis = create_string(302, C[0], C[1], C[2], C[0] + N[0], C[1] + N[1], C[2] + N[2], 304);
    gco_generator* generator = create_generator(1200, kind, &object);
    gco_srevolution* revolution = nullptr;
    if (axis && generator && generator->object) {
        revolution = create_srevolution(1300, 0.0, first.sweep, &axis, &generator);
    }
    if (axis) free_string(&axis);
    if (generator) free_generator(&generator);
    release();
    if (!revolution || !revolution->axis || !revolution->generator || !revolution->generator->object) {
        if (revolution) free_srevolution(&revolution);
        return -1;
    }
    *out = revolution;
    return 0;
}

}  // namespace

int psurface_to_srevolution(const gco_psurface* psurface, gco_srevolution** revolution, double tol) {
    if (!revolution || !usable_net(psurface) || !(tol > 0.0)) return -1;
    RevolutionSetup st{};
    st.surface = psurface;
    st.tol = tol;
    // The side codes are found at this tolerance and then cached in the
    // surface; the cache is put back as it was, so that later callers find
    // the sides at their own tolerance.
    auto* sides_cache = const_cast<gco_psurface*>(psurface);
    const int16_t cached_sides = sides_cache->degenerate_sides;
    get_psurface_degenerate_sides(sides_cache, tol, &st.u_code, &st.v_code, st.range);
    sides_cache->degenerate_sides = cached_sides;
    st.du0 = st.du1 = st.dv0 = st.dv1 = 1e-5;
    const gco_psurface* s = psurface;
    const int last_col = s->ncols - 1, last_row = s->nrows - 1;
    if (st.u_code & 1) st.du0 = pole_offset(net_distance(s, 0, 0, 0, 1), s->udegree, tol);
    if (st.u_code & 2) st.du1 = pole_offset(net_distance(s, 0, last_col - 1, 0, last_col), s->udegree, tol);
    if (st.v_code & 1) st.dv0 = pole_offset(net_distance(s, 0, 0, 1, 0), s->vdegree, tol);
    if (st.v_code & 2) st.dv1 = pole_offset(net_distance(s, last_row - 1, 0, last_row, 0), s->vdegree, tol);
    gco_pcurve* u_iso = nullptr;
    gco_pcurve* v_iso = nullptr;
    if (surface_iso_curve(s, 1, st.du0, 1, &u_iso) != 0 || !u_iso) return -1;
    if (surface_iso_curve(s, 2, st.dv0, 1, &v_iso) != 0 || !v_iso) {
        free_pcurve(&u_iso);
        return -1;
    }
    CurveClass u_class = classify_arc_first(u_iso, tol);
    CurveClass v_class = classify_arc_first(v_iso, tol);
    free_pcurve(&u_iso);
    free_pcurve(&v_iso);
    int status = -1;
    gco_srevolution* made = nullptr;
    if (u_class.kind == CurveClass::kArc) status = revolution_from(st, 1, u_class, v_class, &made);
    if (status != 0 && v_class.kind == CurveClass::kArc) status = revolution_from(st, 2, v_class, u_class, &made);
    free_class(&u_class);
    free_class(&v_class);
    if (status != 0 || !made) return -1;
    *revolution = made;
    return 0;
}

// ---- Psurface to tabulated cylinder ----------------------------------------------------

namespace {

// Whether every line of the net across `sweep_rows` (true: the rows are
// moved copies of row 0; false: the columns of column 0) is the first one
// moved along D within limit: *height the move of the last line and
// *deviation the largest coordinate deviation.
bool translated_lines(const gco_psurface* s, bool sweep_rows, double limit, double D[3], double* height,
                      double* deviation) {
    const int lines = sweep_rows ? s->nrows : s->ncols;    // lines that are copies
    const int along = sweep_rows ? s->ncols : s->nrows;    // points along each line
    auto at = [&](int line, int k, double out[3]) {
        if (sweep_rows) {
            net_point(s, line, k, out);
        } else {
            net_point(s, k, line, out);
        }
    };
    double first[3], last[3];
    at(0, 0, first);
    at(lines - 1, 0, last);
    vector_between_points(last, first, D);
    if (normalise_vector(D) != 0) return false;
    std::vector<double> h(static_cast<size_t>(lines), 0.0);
    double worst = 0.0;
    for (int k = 0; k < along; ++k) {
        double base[3];
        at(0, k, base);
        for (int i = 1; i < lines; ++i) {
            double q[3], d[3];
            at(i, k, q);
            vector_between_points(q, base, d);
            const double hk = dot3(d, D);
            for (int c = 0; c < 3; ++c) {
                const double off = std::fabs(d[c] - hk * D[c]);
                if (!(off <= limit)) return false;
                worst = std::fmax(worst, off);
            }
            if (k == 0) {
                h[i] = hk;
            } else if (!(std::fabs(hk - h[i]) <= limit)) {
                return false;
            }
        }
    }
    *height = h[lines - 1];
    *deviation = worst;
    return true;
}

}  // namespace

int psurface_to_tcylinder(const gco_psurface* psurface, gco_tcylinder** tcylinder, double tol) {
    if (!tcylinder || !usable_net(psurface) || !(tol > 0.0)) return -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool rows = attempt == 0;
        double D[3], height = 0.0, deviation = 0.0;
        if (!translated_lines(psurface, rows, 0.9 * tol, D, &height, &deviation)) continue;
        // The profile: the first row (v = 0) or, exchanged, the first column
        // (u = 0) run the other way so that the surface keeps its sides.
        gco_pcurve* profile = nullptr;
        if (surface_iso_curve(psurface, rows ? 2 : 1, 0.0, 1, &profile) != 0 || !profile) return -1;
        if (!rows) reverse_pcurve(&profile);
        if (!profile) return -1;
        int kind = GCO_PCURVE;
        void* object = profile;
        gco_string* line = nullptr;
        gco_conic* arc = nullptr;
        if (pcurve_to_string(profile, 0.1 * tol, &line) == 0 && line) {
            kind = GCO_STRING;
            object = line;
        } else if (pcurve_to_arc(profile, 0.1 * tol, &arc) == 0 && arc) {
            kind = GCO_CONIC;
            object = arc;
        } else {
            merge_collinear_c0_joints(profile, std::fmax(0.1 * tol, tol - deviation));
        }
        gco_string* directrix = create_string(302, 0.0, 0.0, 0.0, height * D[0], height * D[1], height * D[2], 304);
        gco_tcylinder* made = nullptr;
        if (directrix) {
            void* holder = directrix;
            made = create_tcylinder(1100, 0.0, height, GCO_STRING, &holder, kind, &object);
            free_string(&directrix);
        }
        if (line) free_string(&line);
        if (arc) free_conic(&arc);
        free_pcurve(&profile);
        if (!made || !made->directrix || !made->generator || !made->generator->object) {
            if (made) free_tcylinder(&made);
            return -1;
        }
        *tcylinder = made;
        return 0;
    }
    return -1;
}

// ---- Tabulated cylinder to plane --------------------------------------------------------

int tcylinder_to_plane(const gco_tcylinder* tcylinder, gco_plane** plane) {
    if (!plane || !tcylinder || !tcylinder->generator || !tcylinder->directrix) return -1;
    if (tcylinder->generator->kind != GCO_STRING || tcylinder->directrix->kind != GCO_STRING) return -1;
    const auto* profile = static_cast<const gco_string*>(tcylinder->generator->object);
    const auto* sweep = static_cast<const gco_string*>(tcylinder->directrix->object);
    if (!profile || !sweep) return -1;
    double P[6], G[3], Q[6], E[3];
    if (string_line_direction(profile, P, G) != 0 || string_line_direction(sweep, Q, E) != 0) return -1;
    double N[3], V[3];
    if (unit_cross_product(G, E, N, 1e-4) != 0) return -1;
    if (unit_cross_product(N, G, V, 1e-4) != 0) return -1;
    gco_plane* made = create_plane(2500, N[0], N[1], N[2], -dot3(N, P), P, G, V);
    if (!made) return -1;
    *plane = made;
    return 0;
}
