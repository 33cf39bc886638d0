// One primitive of every kind the converters build (box, sphere, solid and
// hollow cylinder, frustum, full cone, torus, prism, pyramid, projection,
// rotational sweep, pipe, close of a tube psurface), placed off the axes,
// scalable, with its exact volume and area: the cases that the closed-mesh
// checks of the converters and of the JT output share.
#ifndef KW_TESTS_PRIMITIVES_PRIMITIVE_KINDS_H
#define KW_TESTS_PRIMITIVES_PRIMITIVE_KINDS_H

#include <cmath>
#include <cstdint>
#include <vector>

#include "primitives/primitive_test_support.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "gco/objects/psurface.h"
#include "geometry/arc_construction.h"
#include "primitives/projection_test_faces.h"
#include "support/test_constants.h"

namespace primitive_kinds {

using ::kPi;

// One kind of primitive at unit size, placed off the axes, with its exact
// volume and area; the sizes scale it.
struct Kind {
    const char* name;
    int32_t (*make)(PrimitiveModel& model, double size);
    double volume;   // at unit size
    double area;     // at unit size
};

inline double frustum_area(double r1, double r2, double h) {
    return kPi * (r1 * r1 + r2 * r2) + kPi * (r1 + r2) * std::hypot(h, r1 - r2);
}

// The axis of the rotational kinds: from an off-axis point along a slanted
// unit direction, length l at unit size.
inline int32_t rotation(PrimitiveModel& model, int subtype, double size, double l, double v1, double v2) {
    const double p1[3] = {3.0 * size, -2.0 * size, 1.5 * size};
    const double d[3] = {0.48, -0.6, 0.64};
    const double p2[3] = {p1[0] + l * size * d[0], p1[1] + l * size * d[1], p1[2] + l * size * d[2]};
    return model.add_rotation(subtype, p1, p2, v1 * size, v2 * size);
}

// The slanted orthonormal frame of the kinds built on a planar contour: the
// origin off the axes, unit axes u and v and the normal n = u x v.
struct ContourFrame {
    double o[3], u[3] = {0.6, 0.8, 0.0}, v[3] = {-0.48, 0.36, 0.8}, n[3] = {0.64, -0.48, 0.6};
    explicit ContourFrame(double size) : o{3.0 * size, -2.0 * size, 1.5 * size} {}
    // The point at contour coordinates (x, y) and height h along n.
    ProjectionCorner at(double x, double y, double h = 0.0) const {
        return {o[0] + x * u[0] + y * v[0] + h * n[0], o[1] + x * u[1] + y * v[1] + h * n[1],
                o[2] + x * u[2] + y * v[2] + h * n[2]};
    }
};

// The closed contour of one loop of the four curves ids on the frame's plane
// (origin, u, v); the caller's, freed with free_cont_def.
inline cont_def* square_loop_contour(const int32_t ids[4], const ContourFrame& f) {
    const double values[4] = {0, 0, 0, 0};
    const char* exprs[4] = {"0.0", "0.0", "0.0", "0.0"};
    cont_dom* dom = create_cont_dom(2600, 4, ids, values, exprs);
    cont_sol* sol = create_cont_sol(2600, 1, &dom, 1);
    const double frame[9] = {f.o[0], f.o[1], f.o[2], f.u[0], f.u[1], f.u[2], f.v[0], f.v[1], f.v[2]};
    cont_def* contour = create_cont_def(2600, 1, &sol, frame);
    free_cont_sol(&sol);
    free_cont_dom(&dom);
    return contour;
}

// A linear sweep of the 1 x 2 rectangle (degree-1 pcurves) along the normal
// from 0 to 1.5.
inline int32_t prism(PrimitiveModel& m, double size) {
    const ContourFrame f(size);
    const double xy[4][2] = {{0, 0}, {1, 0}, {1, 2}, {0, 2}};
    int32_t ids[4];
    for (int k = 0; k < 4; ++k) {
        const ProjectionCorner a = f.at(xy[k][0] * size, xy[k][1] * size);
        const ProjectionCorner b = f.at(xy[(k + 1) % 4][0] * size, xy[(k + 1) % 4][1] * size);
        const double poles[8] = {0, 0, 0, 1, b[0] - a[0], b[1] - a[1], b[2] - a[2], 1};
        const double knots[2] = {0.0, 1.0};
        ids[k] = append_test_entity(&m.block, GCO_PCURVE,
                                    create_pcurve(702, 1, 2, poles, knots, a.data(), 0, nullptr, 0, 0, 0, 1, 0));
    }
    cont_def* contour = square_loop_contour(ids, f);
    double frame[9], top[9];
    for (int i = 0; i < 3; ++i) {
        frame[i] = f.o[i];
        frame[3 + i] = top[3 + i] = f.u[i];
        frame[6 + i] = top[6 + i] = f.v[i];
        top[i] = f.o[i] + 1.5 * size * f.n[i];
    }
    feature_info* info = create_feature_info(0);
    plswp* record = create_plswp(2600, info, contour, f.n, 1, 0.0, "0", 1.5 * size, "1.5", frame, top);
    free_feature_info(&info);
    free_cont_def(&contour);
    return m.add_psol(PSOL_LINEAR_SWEEP, record);
}

// The four sides of the loop through the corners xy (contour coordinates at
// unit size, scaled) as two-point strings of the model, their ids in ids.
inline void add_loop_strings(PrimitiveModel& m, const ContourFrame& f, const double xy[4][2], double size,
                             int32_t ids[4]) {
    for (int k = 0; k < 4; ++k) {
        const ProjectionCorner a = f.at(xy[k][0] * size, xy[k][1] * size);
        const ProjectionCorner b = f.at(xy[(k + 1) % 4][0] * size, xy[(k + 1) % 4][1] * size);
        const double points[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
        ids[k] = append_test_entity(&m.block, GCO_STRING, create_string(303, points, 304));
    }
}

// A pyramid over the 2 x 2 square (two-point strings) with its apex 3 above
// the square's centre.
inline int32_t pyramid(PrimitiveModel& m, double size) {
    const ContourFrame f(size);
    const double xy[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    int32_t ids[4];
    add_loop_strings(m, f, xy, size, ids);
    const ProjectionCorner apex = f.at(size, size, 3.0 * size);
    const double frame[9] = {f.o[0], f.o[1], f.o[2], f.u[0], f.u[1], f.u[2], f.v[0], f.v[1], f.v[2]};
    feature_info* info = create_feature_info(0);
    pprmd* record = create_prmd(2600, info, 4, ids, apex.data(), frame);
    free_feature_info(&info);
    return m.add_psol(PSOL_PYRAMID, record);
}

// The 2 x 2 square face (string edges) projected along its normal onto the
// parallel plane 1.5 above it.
inline int32_t projection(PrimitiveModel& m, double size) {
    const ContourFrame f(size);
    const std::vector<ProjectionCorner> corners = {f.at(0, 0), f.at(2 * size, 0), f.at(2 * size, 2 * size),
                                                   f.at(0, 2 * size)};
    const ProjectionPolygon face = add_projection_polygon_face(&m.block, corners, f.u, f.v, false);
    const ProjectionCorner target = f.at(0, 0, 1.5 * size);
    return add_projection_primitive(m, face.face, f.n, target.data(), f.u, f.v);
}

// A rotational sweep of the 1 x 2 rectangle (strings) from 2 to 3 beside the
// axis through the contour origin along v, over three quarters of a turn.
inline int32_t rotational_sweep(PrimitiveModel& m, double size) {
    const ContourFrame f(size);
    const double xy[4][2] = {{2, 0}, {3, 0}, {3, 2}, {2, 2}};
    int32_t ids[4];
    add_loop_strings(m, f, xy, size, ids);
    cont_def* contour = square_loop_contour(ids, f);
    feature_info* info = create_feature_info(0);
    prswp* record = create_prswp(2600, info, contour, f.o, f.v, 0.25, "0.25", 0.25 + 1.5 * kPi, "a2", 0.0, "0", 0.0,
                                 "0");
    free_feature_info(&info);
    free_cont_def(&contour);
    return m.add_psol(PSOL_ROTATIONAL_SWEEP, record);
}

// A pipe of radius 1 bent along a quarter circle of radius 3 in the slanted
// contour frame.
inline int32_t pipe_bend(PrimitiveModel& m, double size) {
    const ContourFrame f(size);
    gco_conic* arc = nullptr;
    if (arc_in_frame(f.o, f.u, f.v, 3.0 * size, 0.2, 0.2 + kPi / 2, &arc) != 0) return -1;
    const int32_t curve = append_test_entity(&m.block, GCO_CONIC, arc);
    feature_info* info = create_feature_info(0);
    ppipe* record = create_ppipe(2600, info, 1, &curve, 1.0 * size, "1", 0.0, "0", 0.01);
    free_feature_info(&info);
    return m.add_psol(PSOL_PIPE, record);
}


// An offset primitive of the psurface base between the two distances.
inline int32_t offset_of(PrimitiveModel& m, gco_psurface* base, double d1, double d2) {
    if (!base) return -1;
    const int32_t surface = append_test_entity(&m.block, GCO_PSURFACE, base);
    feature_info* info = create_feature_info(0);
    pofst* record = create_pofst(2600, info, surface, d1, "d1", d2, "d2");
    free_feature_info(&info);
    return m.add_psol(PSOL_OFFSET, record);
}

// A flat bicubic square patch of the given side in the slanted contour frame,
// its normal along the frame's normal.
inline gco_psurface* flat_square_patch(const ContourFrame& f, double side) {
    double net[4 * 4 * 4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const ProjectionCorner p = f.at(side * c / 3.0, side * r / 3.0);
            double* pole = &net[4 * (4 * r + c)];
            for (int i = 0; i < 3; ++i) pole[i] = p[i];
            pole[3] = 1.0;
        }
    return create_psurface(801, 3, 3, 4, 4, net, 0.0);
}

// A cylindrical patch of radius R over the angle theta (a rational cubic in
// u, the arc turning from the frame's u towards its v about the centre) and
// length L along the frame's normal (linear in v): its normal points away
// from the axis.
inline gco_psurface* cylinder_patch(const ContourFrame& f, double R, double theta, double L) {
    // The rational quadratic arc, raised to degree 3.
    const double c = std::cos(theta / 2);
    const double q[3][2] = {{R, 0.0}, {R, R * std::tan(theta / 2)}, {R * std::cos(theta), R * std::sin(theta)}};
    const double w2[3] = {1.0, c, 1.0};
    double h[4][3];   // homogeneous x, y, w of the cubic
    for (int k = 0; k < 3; ++k) {
        const double a[3] = {q[0][0] * w2[0], q[0][1] * w2[0], w2[0]};
        const double b[3] = {q[1][0] * w2[1], q[1][1] * w2[1], w2[1]};
        const double e[3] = {q[2][0] * w2[2], q[2][1] * w2[2], w2[2]};
        h[0][k] = a[k];
        h[1][k] = (a[k] + 2 * b[k]) / 3;
        h[2][k] = (2 * b[k] + e[k]) / 3;
        h[3][k] = e[k];
    }
    double net[2 * 4 * 4];
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 4; ++col) {
            const double w = h[col][2];
            const ProjectionCorner p = f.at(h[col][0] / w, h[col][1] / w, r * L);
            double* pole = &net[4 * (4 * r + col)];
            for (int i = 0; i < 3; ++i) pole[i] = p[i];
            pole[3] = w;
        }
    const double uknots[6] = {0, 0, 0, 1, 1, 1}, vknots[2] = {0, 1}, origin[3] = {0, 0, 0};
    return create_psurface(802, 3, 1, 4, 2, net, 0.0, uknots, vknots, origin, 0, 0, 1, 0, 0, 0, 0);
}

// A tube psurface: the cylinder of radius r and length l about the frame's
// normal through its origin, as bicubic patches (13 x 4 control points, four
// quarter-circle Bezier arcs round, closed in u; u runs anticlockwise about
// the normal and v along it), relative to the frame's origin.
inline gco_psurface* close_tube_surface(const ContourFrame& f, double r, double l) {
    const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
    const double quarter[4][2] = {{1, 0}, {1, k}, {k, 1}, {0, 1}};
    std::vector<double> points;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 13; ++col) {
            // Point j of the quarter arc turned by q quarter turns.
            const int q = col == 12 ? 3 : col / 3, j = col == 12 ? 3 : col % 3;
            const double a = quarter[j][0], b = quarter[j][1];
            const double c[4] = {1, 0, -1, 0}, s[4] = {0, 1, 0, -1};
            const double x = r * (c[q] * a - s[q] * b), y = r * (s[q] * a + c[q] * b);
            const double h = l * row / 3.0;
            for (int i = 0; i < 3; ++i) points.push_back(x * f.u[i] + y * f.v[i] + h * f.n[i]);
            points.push_back(1.0);
        }
    const double uknots[15] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    const double vknots[6] = {0, 0, 0, 1, 1, 1};
    return create_psurface(802, 3, 3, 13, 4, points.data(), 0.0, uknots, vknots, f.o, 0, 0, 0, 0, 0, 0, 0);
}

// A close primitive on a tube psurface of radius 1.5 and length 4 (its
// surface subordinate to the primitive, usage 'g').
inline int32_t close_tube(PrimitiveModel& m, double size) {
    const ContourFrame f(size);
    const int32_t surface = append_test_entity(&m.block, GCO_PSURFACE, close_tube_surface(f, 1.5 * size, 4.0 * size));
    feature_info* info = create_feature_info(0);
    pclos* record = create_pclos(2600, info, surface);
    free_feature_info(&info);
    return m.add_psol(PSOL_CLOSED_SURFACE, record);
}

inline const Kind kKinds[] = {
    {"Box",
     [](PrimitiveModel& m, double size) {
         // Edges along a rotated frame, lengths 1, 2 and 3.
         const double o[3] = {2.0 * size, 1.0 * size, -3.0 * size};
         const double a[3] = {0.48, -0.6, 0.64}, b[3] = {0.8, 0.6, 0.0}, c[3] = {-0.36, 0.48, 0.8};
         const double l[3] = {1.0 * size, 2.0 * size, 3.0 * size};
         return m.add_box(o, a, b, c, l);
     },
     6.0, 22.0},
    {"Sphere", [](PrimitiveModel& m, double size) { return rotation(m, PSOL_SPHERE, size, 1.0, 0.0, 1.5); },
     4.0 / 3.0 * kPi * 1.5 * 1.5 * 1.5, 4.0 * kPi * 1.5 * 1.5},
    {"SolidCylinder", [](PrimitiveModel& m, double size) { return rotation(m, PSOL_CYLINDER, size, 4.0, 0.0, 1.5); },
     kPi * 1.5 * 1.5 * 4.0, frustum_area(1.5, 1.5, 4.0)},
    {"HollowCylinder",
     [](PrimitiveModel& m, double size) { return rotation(m, PSOL_CYLINDER, size, 3.0, 1.0, 2.0); },
     kPi * (4.0 - 1.0) * 3.0, 2 * kPi * (4.0 - 1.0) + 2 * kPi * (2.0 + 1.0) * 3.0},
    {"Frustum", [](PrimitiveModel& m, double size) { return rotation(m, PSOL_CONE, size, 3.0, 2.0, 1.0); },
     kPi * 3.0 * (4.0 + 2.0 + 1.0) / 3.0, frustum_area(2.0, 1.0, 3.0)},
    {"FullCone", [](PrimitiveModel& m, double size) { return rotation(m, PSOL_CONE, size, 3.0, 2.0, 0.0); },
     kPi * 3.0 * 4.0 / 3.0, frustum_area(2.0, 0.0, 3.0)},
    {"ConeWithItsApexFirst",
     [](PrimitiveModel& m, double size) { return rotation(m, PSOL_CONE, size, 3.0, 0.0, 2.0); },
     kPi * 3.0 * 4.0 / 3.0, frustum_area(2.0, 0.0, 3.0)},
    {"Torus", [](PrimitiveModel& m, double size) { return rotation(m, PSOL_TORUS, size, 1.0, 2.5, 0.75); },
     2 * kPi * kPi * 2.5 * 0.75 * 0.75, 4 * kPi * kPi * 2.5 * 0.75},
    {"Prism", prism, 3.0, 4.0 + 9.0},
    {"Pyramid", pyramid, 4.0, 4.0 + 4.0 * std::sqrt(10.0)},
    {"Projection", projection, 6.0, 8.0 + 12.0},
    {"RotationalSweep", rotational_sweep, 7.5 * kPi, 22.5 * kPi + 4.0},
    {"PipeBend", pipe_bend, 1.5 * kPi * kPi, 3.0 * kPi * kPi + 2.0 * kPi},
    // The shell between the offsets -1 and 2 of a unit square patch.
    {"OffsetSquarePatch",
     [](PrimitiveModel& m, double size) {
         const ContourFrame f(size);
         return offset_of(m, flat_square_patch(f, size), -1.0 * size, 2.0 * size);
     },
     3.0, 2.0 + 12.0},
    // The shell between the offsets -0.5 and 1 of a cylindrical patch of
    // radius 2, angle pi / 3 and length 3.
    {"OffsetCylinderPatch",
     [](PrimitiveModel& m, double size) {
         const ContourFrame f(size);
         return offset_of(m, cylinder_patch(f, 2.0 * size, kPi / 3, 3.0 * size), -0.5 * size, 1.0 * size);
     },
     kPi / 6 * (9.0 - 2.25) * 3.0, kPi / 3 * (1.5 + 3.0) * 3.0 + kPi / 3 * (9.0 - 2.25) + 2 * 1.5 * 3.0},
    // The close of a bicubic tube of radius 1.5 and length 4 (its net lies
    // within 0.03 % of the radius of the circle).
    {"CloseTube", close_tube, kPi * 1.5 * 1.5 * 4.0, 2 * kPi * 1.5 * 4.0 + 2 * kPi * 1.5 * 1.5},
};

}  // namespace primitive_kinds

#endif
