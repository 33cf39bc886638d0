// Linear and rotational sweep primitives built in code (see the header).
#include "support/sweep_primitive_models.h"

#include <cmath>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "support/brep_test_solids.h"

// The entry without an object takes id 0, so no curve or solid added later gets that id.
SweepModel::SweepModel() : block_(make_test_block(32)) { add(GCO_POINT, nullptr, 'n'); }

SweepModel::~SweepModel() { free_gco_block(&block_); }

int32_t SweepModel::add(int type, void* object, char usage) { return append_test_entity(&block_, type, object, usage); }

int32_t SweepModel::line(const double p[3], const double q[3]) {
    const double points[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
    return add(GCO_STRING, create_string(303, points, 304));
}

int32_t SweepModel::pcurve_line(const double p[3], const double q[3]) {
    return pcurve(1, {p[0], p[1], p[2], q[0], q[1], q[2]});
}

int32_t SweepModel::arc(const double centre[3], const double x[3], const double y[3], double radius, double start,
                        double end) {
    // The third axis is x cross y, so x and y must be perpendicular unit vectors for orient to be
    // a rotation.
    const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    // orient row by row: its columns are x, y, z; the vertex is given in the
    // conic's own frame (orient applied to it gives the centre).
    const double orient[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
    double local[3];
    // Multiplies by the transpose of orient, which is its inverse. With x = (0, 1, 0), y = (-1, 0,
    // 0) and centre (5, 0, 0), local is (0, -5, 0), and orient takes that back to the centre.
    for (int c = 0; c < 3; ++c) local[c] = orient[c] * centre[0] + orient[3 + c] * centre[1] + orient[6 + c] * centre[2];
    return add(GCO_CONIC, create_conic(200, local, radius, start, end, orient));
}

int32_t SweepModel::pcurve_arc(const double centre[3], const double x[3], const double y[3], double radius,
                               double start, double end) {
    const double sweep = end - start;
    // A full turn is cut into four quarter spans, which gives half = 45 degrees and w = 0.7071.
    // The absolute value lets a sweep run backwards, with a negative step.
    const int spans = std::fabs(sweep) > 3.2 ? 4 : 1;
    const double step = sweep / spans, half = step / 2;
    const double w = std::cos(half);
    std::vector<double> poles;
    auto at = [&](double t, double r, double weight) {
        for (int i = 0; i < 3; ++i) poles.push_back(centre[i] + r * (std::cos(t) * x[i] + std::sin(t) * y[i]));
        poles.push_back(weight);
    };
    for (int s = 0; s < spans; ++s) {
        const double a = start + s * step;
        // Neighbouring spans share their end pole, so only the first span writes its start. Four
        // spans give 9 poles instead of 12.
        if (s == 0) at(a, radius, 1.0);
        // The middle pole is where the tangents at the span's two ends meet, at radius / cos(half)
        // from the centre.
        at(a + half, radius / w, w);
        at(a + step, radius, 1.0);
    }
    const int npoints = static_cast<int>(poles.size() / 4);
    // Interior knots doubled between spans, end knots (left out) implied.
    std::vector<double> knots = {0, 0};
    for (int s = 1; s < spans; ++s) {
        knots.push_back(s);
        knots.push_back(s);
    }
    knots.push_back(spans);
    knots.push_back(spans);
    const double origin[3] = {0, 0, 0};
    const double extents[2] = {0, static_cast<double>(spans)};
    return add(GCO_PCURVE,
               create_pcurve(702, 2, npoints, poles.data(), knots.data(), origin, 0, extents, 0, 1, 0, 0, 0));
}

// Takes x, y, z triples and gives every pole weight 1. There must be more points than the degree,
// so that at least one span is left.
int32_t SweepModel::pcurve(int degree, const std::vector<double>& points) {
    const int n = static_cast<int>(points.size() / 3);
    std::vector<double> poles;
    for (int k = 0; k < n; ++k) {
        poles.insert(poles.end(), points.begin() + 3 * k, points.begin() + 3 * k + 3);
        poles.push_back(1.0);
    }
    // npoints + degree - 1 knots: the clamped vector without its two ends.
    std::vector<double> knots;
    const int spans = n - degree;
    // Degree 2 with 4 points has 2 spans and the knots 0 0 1 2 2, which is 4 + 2 - 1 = 5 values.
    // The curve's extents are then 0 to 2.
    for (int i = 0; i < degree; ++i) knots.push_back(0);
    for (int s = 1; s < spans; ++s) knots.push_back(s);
    for (int i = 0; i < degree; ++i) knots.push_back(spans);
    const double origin[3] = {0, 0, 0};
    const double extents[2] = {0, static_cast<double>(spans)};
    return add(GCO_PCURVE,
               create_pcurve(702, degree, n, poles.data(), knots.data(), origin, 0, extents, 0, 0, 0, 0, 0));
}

SweepLoop SweepModel::polygon(const std::vector<double>& corners, bool as_pcurves) {
    SweepLoop loop;
    const std::size_t n = corners.size() / 3;
    for (std::size_t k = 0; k < n; ++k) {
        const double* p = &corners[3 * k];
        // The modulo joins the last corner to the first, so the corners must not repeat the first
        // point at the end.
        const double* q = &corners[3 * ((k + 1) % n)];
        loop.push_back(as_pcurves ? pcurve_line(p, q) : line(p, q));
    }
    return loop;
}

SweepLoop SweepModel::rectangle(double x0, double y0, double x1, double y1, double z, bool clockwise) {
    // Both orders start at (x0, y0). This one goes along y first, which is clockwise seen from +z
    // when x0 < x1 and y0 < y1.
    if (clockwise) return polygon({x0, y0, z, x0, y1, z, x1, y1, z, x1, y0, z});
    return polygon({x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z});
}

// Builds from the inside out: a cont_dom for each loop, a cont_sol for each region, and one
// cont_def over them on the plane. The parts are freed as soon as the level above has been made.
// The cont_def returned belongs to the caller, and prism and vase free it once their record
// exists.
cont_def* SweepModel::contour(const std::vector<SweepRegion>& regions, const SweepPlane& plane, int flag) {
    std::vector<cont_sol*> sols;
    for (const SweepRegion& region : regions) {
        std::vector<cont_dom*> doms;
        for (const SweepLoop& loop : region) {
            // Every curve of the loop needs its own value and expression, so both lists are as
            // long as the loop.
            const std::vector<double> values(loop.size(), 0.0);
            const std::vector<const char*> exprs(loop.size(), "0.0");
            doms.push_back(
                create_cont_dom(2600, static_cast<int>(loop.size()), loop.data(), values.data(), exprs.data()));
        }
        sols.push_back(create_cont_sol(2600, static_cast<int>(doms.size()), doms.data(), flag));
        for (cont_dom*& d : doms) free_cont_dom(&d);
    }
    cont_def* made = create_cont_def(2600, static_cast<int>(sols.size()), sols.data(), plane.data());
    for (cont_sol*& s : sols) free_cont_sol(&s);
    return made;
}

// Wraps a linear sweep record in a psol and returns its id. The contour and the feature info serve
// only to create the record and are freed before the psol is made.
int32_t SweepModel::prism(const std::vector<SweepRegion>& regions, const SweepPlane& plane, const double direction[3],
                          double length1, double length2, int mode, const double* plane1, const double* plane2,
                          int flag) {
    cont_def* c = contour(regions, plane, flag);
    feature_info* info = create_feature_info(0);
    double p1[9], p2[9];
    for (int i = 0; i < 9; ++i) {
        // Without a plane of its own, an end gets the sketch plane with just its first three
        // values, the origin, moved along direction. Origin (0, 0, 0), direction (0, 0, 1) and
        // length1 = 5 give (0, 0, 5). The lengths are true distances only for a unit direction. A
        // given plane is taken whole, and the length does not move it.
        p1[i] = plane1 ? plane1[i] : plane[i] + (i < 3 ? length1 * direction[i] : 0.0);
        p2[i] = plane2 ? plane2[i] : plane[i] + (i < 3 ? length2 * direction[i] : 0.0);
    }
    plswp* record = create_plswp(2600, info, c, direction, mode, length1, "l1", length2, "l2", p1, p2, 0.0, "0.0",
                                 0.0, "0.0", 0.0, "0.0", 0);
    free_feature_info(&info);
    free_cont_def(&c);
    psol* solid = create_psol(2600, PSOL_LINEAR_SWEEP);
    // From here the record is reached only through the psol, which add puts in the block, so it
    // must not be freed separately.
    solid->prim.record = record;
    return add(GCO_PSOL, solid, 'n');
}

// Follows the same steps as prism, but needs no end planes: the two angles about the axis bound
// the sweep, and they are passed on as given, without conversion.
int32_t SweepModel::vase(const std::vector<SweepRegion>& regions, const SweepPlane& plane, const double axis_point[3],
                         const double axis_dir[3], double angle1, double angle2, int flag) {
    cont_def* c = contour(regions, plane, flag);
    feature_info* info = create_feature_info(0);
    prswp* record =
        create_prswp(2600, info, c, axis_point, axis_dir, angle1, "a1", angle2, "a2", 0.0, "0.0", 0.0, "0.0");
    free_feature_info(&info);
    free_cont_def(&c);
    psol* solid = create_psol(2600, PSOL_ROTATIONAL_SWEEP);
    solid->prim.record = record;
    return add(GCO_PSOL, solid, 'n');
}

// The id must be one that prism returned, since the casts do not check the type. The pointer leads
// to the stored record itself, so a change through it changes the solid, and it is good only as
// long as the model lives.
plswp* SweepModel::prism_record(int32_t id) const {
    return static_cast<plswp*>(static_cast<psol*>(block_.gco_data[id].entity)->prim.record);
}

// The same holds here for ids returned by vase; a prism's id would be read as the wrong record
// type.
prswp* SweepModel::vase_record(int32_t id) const {
    return static_cast<prswp*>(static_cast<psol*>(block_.gco_data[id].entity)->prim.record);
}
