// Surface of revolution, tabulated cylinder and plane face range as NURBS
// psurfaces.
#include "conditioning/surface_to_psurface.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/conic_conversion.h"
#include "geometry/curve_dispatch.h"
#include "geometry/finite_values.h"

namespace {

// A generator whose control points all lie within this distance of the axis
// sweeps no surface.
constexpr double kOnAxisRadius = 1e-7;
// Control points within the collapse distance of the axis are put on it; the
// smaller distance serves generators that are themselves within this bound.
constexpr double kCollapseSmallBound = 2e-4;
// Applies when the largest generator radius is at least 2e-4. A smaller generator gets the finer
// distance below, so that a point at 9e-5 of a 1.5e-4 wide generator keeps its radius.
constexpr double kCollapseDistance = 1e-4;
constexpr double kCollapseDistanceSmall = 1e-6;
// Weights farther than this from 1 make the tabulated cylinder rational.
constexpr double kUnitWeightTolerance = 1e-5;
// Shortest side of the box a plane face's psurface covers (model units).
constexpr double kMinPlaneSide = 0.01;
// Axis and directrix lengths at or below this are no direction.
constexpr double kMinDirectionLength = 1e-12;

// Frees the pcurve when the holder goes.
struct OwnedPcurve {
    // Starts null, so a holder whose conversion made nothing frees nothing. Holders are handed on
    // by address, because a copy would hold the same pointer and free it a second time.
    gco_pcurve* curve = nullptr;
    ~OwnedPcurve() {
        if (curve) free_pcurve(&curve);
    }
};

// Whether a NURBS pcurve's data can be read as a curve: counts that make a
// knot vector, present arrays, finite points and knots, knots that do not
// decrease and span a range, and positive weights when rational.
bool nurbs_pcurve_usable(const gco_pcurve* c) {
    if (!c || c->type != 'n' || !c->points || !c->knots) return false;
    if (c->degree < 1 || c->npoints < c->degree + 1) return false;
    // The knot vector leaves out the extra knot at each end: a cubic with 4 points has 4 + 3 - 1 =
    // 6 knots, and a line with 2 points has 2.
    const int32_t nknots = c->npoints + c->degree - 1;
    // Each point takes four doubles, the fourth being the weight, and all four must be finite even
    // when the curve is not rational. The finite tests come before the order test because a NaN
    // knot would pass a less-than comparison.
    if (!all_finite(c->points, 4 * static_cast<std::size_t>(c->npoints))) return false;
    if (!all_finite(c->knots, static_cast<std::size_t>(nknots))) return false;
    if (!all_finite(c->origin, 3)) return false;
    for (int32_t k = 1; k < nknots; ++k)
        if (c->knots[k] < c->knots[k - 1]) return false;
    // Equal neighbours are allowed above as multiple knots; this test turns away the vector whose
    // knots are all the same.
    if (!(c->knots[nknots - 1] > c->knots[0])) return false;
    if (c->rational)
        for (int32_t i = 0; i < c->npoints; ++i)
            if (!(c->points[4 * i + 3] > 0.0)) return false;
    return true;
}

// The generator as a checked NURBS pcurve; false (with a message naming the
// conversion) when it cannot be made or its data is not usable.
bool generator_nurbs(const gco_generator* generator, const char* what, OwnedPcurve* out) {
    // Whatever the conversion left in the holder is freed by the caller's holder, so neither error
    // path here has to free it.
    if (!generator || generator_to_pcurve(generator, &out->curve) != 0 || !out->curve) {
        log_error("ERROR : %s: the generator curve cannot be made a NURBS curve\n", what);
        return false;
    }
    if (!nurbs_pcurve_usable(out->curve)) {
        log_error("ERROR : %s: the generator curve has unusable control points or knots\n", what);
        return false;
    }
    return true;
}

// The fourth value of a curve that is not rational is ignored and counts as 1, whatever is stored
// there.
double weight_of(const gco_pcurve* c, int32_t i) { return c->rational ? c->points[4 * i + 3] : 1.0; }

// Control point i of the curve with its origin added.
void absolute_point(const gco_pcurve* c, int32_t i, double p[3]) {
    // The control points are stored relative to the curve's origin. The revolution and cylinder
    // conversions add it here and then give their psurface a zero origin, so the displacement is
    // counted exactly once.
    for (int k = 0; k < 3; ++k) p[k] = c->points[4 * i + k] + c->origin[k];
}

// The first section of a string when it holds at least two points and its
// points can be read; null otherwise.
const gco_string_section* usable_first_section(const gco_string* s) {
    if (!s || s->num_sections < 1 || !s->sections) return nullptr;
    const gco_string_section* first = &s->sections[0];
    if (first->num_points < 2 || !first->points) return nullptr;
    return first;
}

// The net runs row by row, four doubles a point: point i of row j starts at 4 * (j * ncols + i).
// Columns go with the u degree and knots, rows with the v ones. Each direction needs points +
// degree - 1 knots.
gco_psurface* make_nurbs_psurface(int udegree, int vdegree, int ncols, int nrows, const std::vector<double>& net,
                                  const double* uknots, const double* vknots, const double origin[3], int rational) {
    return create_psurface(802, udegree, vdegree, ncols, nrows, net.data(), 0.0, uknots, vknots, origin, 0, 0, rational,
                           0, 0, 0, 0);
}

}  // namespace

// Builds a tensor product: each generator control point gets its own frame about the axis, and the
// control points of one unit arc are placed in that frame, scaled by the point's radius. One arc
// therefore serves every column, and all columns share its v knots.
int srevolution_to_psurface(const gco_srevolution* srevolution, gco_psurface** result) {
    if (!result) return -1;
    *result = nullptr;
    static const char* const what = "Surface of revolution to psurface";
    if (!srevolution) {
        log_error("ERROR : %s: no surface\n", what);
        return -1;
    }
    const gco_string_section* axis = usable_first_section(srevolution->axis);
    // Six values are the first two points; further points of the section are not read.
    if (!axis || !all_finite(axis->points, 6)) {
        log_error("ERROR : %s: the axis has no two usable points\n", what);
        return -1;
    }
    const double* O = axis->points;
    // The direction runs from the first axis point to the second. Swapping them would reverse the
    // sense of rotation, since the second frame vector below is the cross product of this
    // direction with the radial one.
    double d[3] = {axis->points[3] - O[0], axis->points[4] - O[1], axis->points[5] - O[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Written as a negated greater-than so that a length that is NaN is refused as well.
    if (!(length > kMinDirectionLength)) {
        log_error("ERROR : %s: the axis has zero length\n", what);
        return -1;
    }
    for (double& x : d) x /= length;

    OwnedPcurve G;
    if (!generator_nurbs(srevolution->generator, what, &G)) return -1;

    // The rotation as an exact rational arc of radius 1 about the z axis.
    const double centre[3] = {0.0, 0.0, 0.0};
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    OwnedPcurve A;
    if (!std::isfinite(srevolution->start_angle) || !std::isfinite(srevolution->end_angle)) {
        log_error("ERROR : %s: the angles are not finite numbers\n", what);
        return -1;
    }
    gco_conic* arc = create_conic(200, centre, 1.0, srevolution->start_angle, srevolution->end_angle, identity);
    if (!arc) {
        log_error("ERROR : %s: the unit arc cannot be made\n", what);
        return -1;
    }
    const int made = conic_to_nurbs_pcurve(arc, &A.curve);
    // The conic is freed before the outcome is tested, so the failure return below does not leak
    // it.
    free_conic(&arc);
    if (made != 0 || !nurbs_pcurve_usable(A.curve)) {
        log_error("ERROR : %s: the unit arc cannot be made for angles %g to %g\n", what, srevolution->start_angle,
                  srevolution->end_angle);
        return -1;
    }

    const int32_t ncols = G.curve->npoints;
    const int32_t nrows = A.curve->npoints;
    // Foot point on the axis, radial vector and radius depend on the generator point alone, so
    // they are worked out once and reused for every row.
    std::vector<double> foot(3 * static_cast<std::size_t>(ncols));
    std::vector<double> radial(3 * static_cast<std::size_t>(ncols));
    std::vector<double> radius(ncols);
    double rmax = 0.0;
    for (int32_t i = 0; i < ncols; ++i) {
        double P[3];
        absolute_point(G.curve, i, P);
        // Signed distance along the axis from its first point. With the z axis through the origin,
        // P = (3, 4, 5) gives along = 5, foot (0, 0, 5), radial (3, 4, 0) and radius 5.
        const double along = d[0] * (P[0] - O[0]) + d[1] * (P[1] - O[1]) + d[2] * (P[2] - O[2]);
        double r2 = 0.0;
        for (int k = 0; k < 3; ++k) {
            foot[3 * i + k] = O[k] + along * d[k];
            radial[3 * i + k] = P[k] - foot[3 * i + k];
            r2 += radial[3 * i + k] * radial[3 * i + k];
        }
        radius[i] = std::sqrt(r2);
        if (radius[i] > rmax) rmax = radius[i];
    }
    if (rmax < kOnAxisRadius) {
        log_error("ERROR : %s: the generator lies on the axis\n", what);
        return -1;
    }
    // The choice rests on the farthest control point, so it can only be made once the loop has
    // seen them all.
    const double collapse = rmax >= kCollapseSmallBound ? kCollapseDistance : kCollapseDistanceSmall;

    std::vector<double> net(4 * static_cast<std::size_t>(ncols) * nrows);
    for (int32_t j = 0; j < nrows; ++j) {
        double a[3];
        absolute_point(A.curve, j, a);
        const double wa = weight_of(A.curve, j);
        for (int32_t i = 0; i < ncols; ++i) {
            double* q = &net[4 * (static_cast<std::size_t>(j) * ncols + i)];
            const double* F = &foot[3 * i];
            const double r = radius[i];
            // Taking the axis point here also keeps a zero radius away from the division below.
            // Every row gets the identical point, so the column closes exactly into a pole.
            if (r <= collapse) {
                for (int k = 0; k < 3; ++k) q[k] = F[k];
            } else {
                const double e1[3] = {radial[3 * i] / r, radial[3 * i + 1] / r, radial[3 * i + 2] / r};
                // The axis direction crossed with e1, a unit vector a quarter turn ahead of it.
                // Continuing the example, e1 = (0.6, 0.8, 0) gives e2 = (-0.8, 0.6, 0).
                const double e2[3] = {d[1] * e1[2] - d[2] * e1[1], d[2] * e1[0] - d[0] * e1[2],
                                      d[0] * e1[1] - d[1] * e1[0]};
                // An arc control point (1, 1, 0), the corner of a quarter turn, takes the example
                // to (0, 0, 5) + 5 * (-0.2, 1.4, 0) = (-1, 7, 5), where the tangents at (3, 4) and
                // (-4, 3) meet.
                for (int k = 0; k < 3; ++k) q[k] = F[k] + r * (a[0] * e1[k] + a[1] * e2[k] + a[2] * d[k]);
            }
            // The weight is the product of the two curves' weights, which makes the rational
            // product surface exact. It is stored beside the coordinates, which are not multiplied
            // by it, and it is set for collapsed points too.
            q[3] = weight_of(G.curve, i) * wa;
        }
    }
    const double origin[3] = {0.0, 0.0, 0.0};
    const int rational = (G.curve->rational || A.curve->rational) ? 1 : 0;
    *result = make_nurbs_psurface(G.curve->degree, A.curve->degree, ncols, nrows, net, G.curve->knots, A.curve->knots,
                                  origin, rational);
    if (!*result) {
        log_error("ERROR : %s: the psurface cannot be made\n", what);
        return -1;
    }
    return 0;
}

// Sweeps the generator in a straight line: its control points are written twice, once for each
// directrix point, and degree 1 in v joins the two rows. The bounds only set the v parameters and
// do not move the rows.
int tcylinder_to_psurface(const gco_tcylinder* tcylinder, gco_psurface** result) {
    if (!result) return -1;
    *result = nullptr;
    static const char* const what = "Tabulated cylinder to psurface";
    if (!tcylinder) {
        log_error("ERROR : %s: no surface\n", what);
        return -1;
    }
    OwnedPcurve G;
    if (!generator_nurbs(tcylinder->generator, what, &G)) return -1;

    const gco_generator* directrix = tcylinder->directrix;
    // The object pointer is untyped and is read as a string below, so the kind must be tested
    // before the cast.
    if (!directrix || directrix->kind != 3 || !directrix->object) {
        log_error("ERROR : %s: the directrix is not a string\n", what);
        return -1;
    }
    const gco_string* s = static_cast<const gco_string*>(directrix->object);
    const int nsegs = s->num_sections;
    // Stays 0 when there is no section array, so the count test below also keeps sections[0] from
    // being read through a null pointer.
    const int nlocs = nsegs > 0 && s->sections ? s->sections[0].num_points : 0;
    if (nsegs != 1 || nlocs != 2) {
        screen_print("Tcyl unsupported directrix definition nsegs %d nlocs %d\n", nsegs, nlocs);
        return -1;
    }
    const double* D = s->sections[0].points;
    if (!D || !all_finite(D, 6)) {
        log_error("ERROR : %s: the directrix points are not usable\n", what);
        return -1;
    }
    const double step[3] = {D[3] - D[0], D[4] - D[1], D[5] - D[2]};
    if (!(std::sqrt(step[0] * step[0] + step[1] * step[1] + step[2] * step[2]) > kMinDirectionLength)) {
        log_error("ERROR : %s: the directrix has zero length\n", what);
        return -1;
    }
    const double low = tcylinder->low_bound;
    const double high = tcylinder->high_bound;
    // Equal bounds are refused too, because they would give a v knot vector without a range.
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) {
        log_error("ERROR : %s: the bounds %g to %g are not an increasing range\n", what, low, high);
        return -1;
    }

    const int32_t ncols = G.curve->npoints;
    std::vector<double> net(8 * static_cast<std::size_t>(ncols));
    int rational = 0;
    for (int32_t row = 0; row < 2; ++row) {
        for (int32_t i = 0; i < ncols; ++i) {
            double P[3];
            absolute_point(G.curve, i, P);
            double* q = &net[4 * (static_cast<std::size_t>(row) * ncols + i)];
            // The directrix points are added as they stand, not as differences from the first. P =
            // (1, 2, 3) with directrix (0, 0, 1) to (0, 0, 10) gives (1, 2, 4) and (1, 2, 13).
            for (int k = 0; k < 3; ++k) q[k] = P[k] + D[3 * row + k];
            q[3] = weight_of(G.curve, i);
            // The flag follows the weights, not the generator's own rational mark, so a rational
            // curve with unit weights gives a plain surface. Weights this close to 1 still go into
            // the net unchanged.
            if (std::fabs(q[3] - 1.0) > kUnitWeightTolerance) rational = 1;
        }
    }
    const double vknots[2] = {low, high};
    const double origin[3] = {0.0, 0.0, 0.0};
    *result = make_nurbs_psurface(G.curve->degree, 1, ncols, 2, net, G.curve->knots, vknots, origin, rational);
    if (!*result) {
        log_error("ERROR : %s: the psurface cannot be made\n", what);
        return -1;
    }
    return 0;
}

int plane_to_face_psurface(const gco_plane* plane, const gco_face* face, int32_t* nuknots, double** urange,
                           double** new_urange, int32_t* nvknots, double** vrange, double** new_vrange,
                           gco_psurface** result) {
    // All outputs are cleared before the input is looked at, so each later failure leaves them
    // null or 0.
    if (!nuknots || !urange || !new_urange || !nvknots || !vrange || !new_vrange || !result) return -1;
    *nuknots = *nvknots = 0;
    *urange = *new_urange = *vrange = *new_vrange = nullptr;
    *result = nullptr;
    static const char* const what = "Plane face to psurface";
    if (!plane || !all_finite(plane->org, 3) || !all_finite(plane->uvec, 3) || !all_finite(plane->vvec, 3)) {
        log_error("ERROR : %s: the plane is missing or not finite\n", what);
        return -1;
    }
    if (!face || face->ndom < 0 || (face->ndom > 0 && !face->nedges)) {
        log_error("ERROR : %s: the face has no domain list\n", what);
        return -1;
    }
    // Summed in 64 bits, since the edge counts of many domains together can exceed 32 bits. The
    // curve list is one flat array over all domains, indexed by this running count.
    int64_t total = 0;
    for (int32_t dom = 0; dom < face->ndom; ++dom) {
        if (face->nedges[dom] < 0) {
            log_error("ERROR : %s: domain %d has a negative edge count\n", what, dom);
            return -1;
        }
        total += face->nedges[dom];
    }
    if (total > 0 && !face->curvelist) {
        log_error("ERROR : %s: the face has no edge curves\n", what);
        return -1;
    }

    // The (u, v) box of every control point of every edge curve.
    bool started = false;
    double umin = 0.0, umax = 0.0, vmin = 0.0, vmax = 0.0;
    for (int64_t e = 0; e < total; ++e) {
        const gco_pcurve* c = face->curvelist[e];
        // A missing edge curve adds nothing to the box and is no error, unless every one is
        // missing.
        if (!c) continue;
        // These curves lie in the plane's parameter space, so only the u and v parts of the origin
        // and of the points are used.
        if (c->npoints < 1 || !c->points || !all_finite(c->origin, 2)) {
            log_error("ERROR : %s: edge curve %d has no usable control points\n", what, static_cast<int>(e));
            return -1;
        }
        for (int32_t i = 0; i < c->npoints; ++i) {
            const double u = c->points[4 * i] + c->origin[0];
            const double v = c->points[4 * i + 1] + c->origin[1];
            // Tested after the addition, which can overflow even when both terms are finite.
            if (!std::isfinite(u) || !std::isfinite(v)) {
                log_error("ERROR : %s: edge curve %d has a control point that is not finite\n", what,
                          static_cast<int>(e));
                return -1;
            }
            // The first point sets both ends of both ranges. From then on low never exceeds high,
            // so one point can move only one end and the else branches lose nothing.
            if (!started) {
                umin = umax = u;
                vmin = vmax = v;
                started = true;
            }
            if (u < umin)
                umin = u;
            else if (u > umax)
                umax = u;
            if (v < vmin)
                vmin = v;
            else if (v > vmax)
                vmax = v;
        }
    }
    if (!started) {
        log_error("ERROR : %s: the face has no edge curve to give its range\n", what);
        return -1;
    }
    // Only the high ends move, so the low corner stays the origin of the new parameters. A range
    // from 2 to 2.004 becomes 2 to 2.01. An edge along a line of constant u would otherwise give a
    // box without width.
    umax = std::fmax(umax, umin + kMinPlaneSide);
    vmax = std::fmax(vmax, vmin + kMinPlaneSide);
    const double du = umax - umin;
    const double dv = vmax - vmin;

    double origin[3];
    // The surface's origin is the low corner of the box, and the net below is relative to it. The
    // plane's vectors are used at their given length, so they need not be unit vectors.
    for (int k = 0; k < 3; ++k) origin[k] = plane->org[k] + umin * plane->uvec[k] + vmin * plane->vvec[k];
    std::vector<double> net(16, 0.0);
    for (int k = 0; k < 3; ++k) {
        // Point 0 stays at zero, and u runs fastest. A box of u 2 to 5 and v 1 to 3 on the xy
        // plane has origin (2, 1, 0) and net (0, 0), (3, 0), (0, 2), (3, 2).
        net[4 + k] = du * plane->uvec[k];
        net[8 + k] = dv * plane->vvec[k];
        net[12 + k] = du * plane->uvec[k] + dv * plane->vvec[k];
    }
    for (int p = 0; p < 4; ++p) net[4 * p + 3] = 1.0;
    if (!all_finite(net.data(), net.size()) || !all_finite(origin, 3)) {
        log_error("ERROR : %s: the face range gives points that are not finite\n", what);
        return -1;
    }
    // The knot ranges equal the box sides, so parameters are shifted but not scaled: in that box
    // the plane's (4, 2) becomes (2, 1).
    const double uknots[2] = {0.0, du};
    const double vknots[2] = {0.0, dv};
    gco_psurface* made = make_nurbs_psurface(1, 1, 2, 2, net, uknots, vknots, origin, 0);
    double* ranges[4];
    // All four are requested before any is tested, so one cleanup covers every mix of failures;
    // freeing a null pointer does nothing.
    for (double*& r : ranges) r = static_cast<double*>(std::malloc(2 * sizeof(double)));
    if (!made || !ranges[0] || !ranges[1] || !ranges[2] || !ranges[3]) {
        if (made) free_psurface(&made);
        for (double* r : ranges) std::free(r);
        log_error("ERROR : %s: the psurface cannot be made\n", what);
        return -1;
    }
    // The outputs are handed over only after everything has been made, so the caller never holds
    // part of a result.
    ranges[0][0] = umin;
    ranges[0][1] = umax;
    ranges[1][0] = 0.0;
    ranges[1][1] = du;
    ranges[2][0] = vmin;
    ranges[2][1] = vmax;
    ranges[3][0] = 0.0;
    ranges[3][1] = dv;
    *nuknots = 2;
    *nvknots = 2;
    *urange = ranges[0];
    *new_urange = ranges[1];
    *vrange = ranges[2];
    *new_vrange = ranges[3];
    *result = made;
    return 0;
}
