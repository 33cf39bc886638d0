// Test fixtures of the projection converter and its face builders: a planar
// polygon face of the model block with its plane, edges, edge curves (two-point
// strings or degree-1 pcurves) and vertices, and a projection primitive of a
// face onto a plane.
#ifndef KW_TESTS_PRIMITIVES_PROJECTION_TEST_FACES_H
#define KW_TESTS_PRIMITIVES_PROJECTION_TEST_FACES_H

#include <array>
#include <cstdint>
#include <vector>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/uv_boundary_curves.h"
#include "primitives/primitive_test_support.h"
#include "support/brep_test_solids.h"

using ProjectionCorner = std::array<double, 3>;

// The ids of a polygon face made by add_projection_polygon_face.
struct ProjectionPolygon {
    int32_t face = 0;
    int32_t plane = 0;
    std::vector<int32_t> edges, curves, vertices;
};

// A planar face of one loop through the corners (in loop order, counter-
// clockwise about u x v) on the plane through the first corner with unit axes
// u and v. Side k joins corner k to corner k + 1 (the last to the first); its
// edge's curve runs that way when senses[k] > 0 (or senses is empty) and the
// other way otherwise. pcurves: the curves are degree-1 NURBS pcurves written
// relative to an origin at their start, else two-point strings.
inline ProjectionPolygon add_projection_polygon_face(gco_block* block, const std::vector<ProjectionCorner>& corners,
                                                     const double u[3], const double v[3], bool pcurves,
                                                     const std::vector<int>& senses = {}) {
    ProjectionPolygon out;
    const int32_t n = static_cast<int32_t>(corners.size());
    double N[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double* O = corners[0].data();
    out.plane = append_test_entity(
        block, GCO_PLANE, create_plane(2500, N[0], N[1], N[2], -(N[0] * O[0] + N[1] * O[1] + N[2] * O[2]), O, u, v));
    out.face = append_test_entity(block, GCO_FACE, nullptr);
    for (int32_t k = 0; k < n; ++k) out.vertices.push_back(append_test_entity(block, GCO_VERTEX, nullptr));
    for (int32_t k = 0; k < n; ++k) {
        const int sense = senses.empty() || senses[k] > 0 ? 1 : -1;
        const double* a = corners[k].data();
        const double* b = corners[(k + 1) % n].data();
        const double* from = sense > 0 ? a : b;
        const double* to = sense > 0 ? b : a;
        int32_t curve = 0;
        if (pcurves) {
            const double poles[8] = {0, 0, 0, 1, to[0] - from[0], to[1] - from[1], to[2] - from[2], 1};
            const double knots[2] = {0.0, 1.0};
            curve = append_test_entity(block, GCO_PCURVE,
                                       create_pcurve(702, 1, 2, poles, knots, from, 0, nullptr, 0, 0, 0, 1, 0));
        } else {
            const double points[6] = {from[0], from[1], from[2], to[0], to[1], to[2]};
            curve = append_test_entity(block, GCO_STRING, create_string(303, points, 304));
        }
        out.curves.push_back(curve);
        const int32_t faces[1] = {out.face};
        const int32_t va = out.vertices[k], vb = out.vertices[(k + 1) % n];
        const int32_t verts[2] = {sense > 0 ? va : vb, sense > 0 ? vb : va};
        out.edges.push_back(
            append_test_entity(block, GCO_EDGE, create_edge(2200, static_cast<int>(curve), 1, faces, verts)));
    }
    for (int32_t k = 0; k < n; ++k) {
        const int32_t list[2] = {out.edges[(k + n - 1) % n], out.edges[k]};
        block->gco_data[out.vertices[k]].entity = create_vertex(2300, corners[k].data(), 0, 2, list);
    }
    gco_face* face = create_face(2100, 0, static_cast<int>(out.plane), 1, static_cast<int>(n), 1);
    face->nedges[0] = n;
    auto uv_of = [&](const ProjectionCorner& c, double* at) {
        const double d[3] = {c[0] - O[0], c[1] - O[1], c[2] - O[2]};
        at[0] = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
        at[1] = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
    };
    for (int32_t k = 0; k < n; ++k) {
        double a[2], b[2];
        uv_of(corners[k], a);
        uv_of(corners[(k + 1) % n], b);
        face->edgeptr[k] = out.edges[k];
        face->direction[k] = senses.empty() || senses[k] > 0 ? 1 : -1;
        face->curvelist[k] = make_uv_segment(a[0], a[1], b[0], b[1], 1);
    }
    block->gco_data[out.face].entity = face;
    return out;
}

// The axis-aligned rectangle x0..x1 by y0..y1 at height z, counter-clockwise
// seen from +z.
inline std::vector<ProjectionCorner> projection_rectangle(double x0, double y0, double x1, double y1, double z) {
    return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

// A projection primitive of entity along direction onto the plane (origin,
// u, v); its id.
inline int32_t add_projection_primitive(PrimitiveModel& model, int32_t entity, const double direction[3],
                                        const double origin[3], const double u[3], const double v[3]) {
    feature_info* info = create_feature_info(0);
    const double plane[9] = {origin[0], origin[1], origin[2], u[0], u[1], u[2], v[0], v[1], v[2]};
    pproj* record = create_pproj(2600, info, static_cast<int>(entity), direction, plane);
    free_feature_info(&info);
    return model.add_psol(PSOL_PROJECTION, record);
}

inline pproj* projection_record(PrimitiveModel& model, int32_t id) {
    return static_cast<pproj*>(static_cast<psol*>(model.block.gco_data[id].entity)->prim.record);
}

#endif
