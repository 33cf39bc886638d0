// Solids for the tolerance analysis tests (see gap_test_solids.h).
#include "support/gap_test_solids.h"

#include <cmath>

#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"

namespace {

void ensure_slot_zero(gco_block* block) {
    if (block->num_ents == 0) append_test_entity(block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
}

int32_t add_vertex(gco_block* block, const double* p, const std::vector<int32_t>& edges) {
    return append_test_entity(block, GCO_VERTEX,
                              create_vertex(2300, p, 0, static_cast<int>(edges.size()), edges.data()));
}

// A face of one loop on the surface; entries and senses as given.
int32_t add_face(gco_block* block, int32_t surface, const std::vector<int32_t>& entries, const std::vector<int32_t>& senses) {
    gco_face* face = create_face(2100, 0, static_cast<int>(surface), 1, static_cast<int>(entries.size()), 1);
    face->nedges[0] = static_cast<int32_t>(entries.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        face->edgeptr[k] = entries[k];
        face->direction[k] = senses[k];
    }
    return append_test_entity(block, GCO_FACE, face);
}

// The solid of the faces; faces and vertices name it.
int32_t add_solid(gco_block* block, TestSolid* out, int solid_type) {
    const int32_t nfaces[1] = {static_cast<int32_t>(out->faces.size())};
    out->solid = append_test_entity(block, solid_type, create_bsolid(2400, 1, 1, nfaces, out->faces.data()), 'n');
    for (int32_t f : out->faces) object<gco_face>(*block, f)->solid = out->solid;
    for (int32_t v : out->vertices) object<gco_vertex>(*block, v)->solid = out->solid;
    return out->solid;
}

}  // namespace

int32_t append_gap_psurface(gco_block* block, int udegree, int vdegree, int ncols, int nrows,
                            const std::vector<GapPoint>& points) {
    ensure_slot_zero(block);
    std::vector<double> xyzw;
    for (const GapPoint& p : points) xyzw.insert(xyzw.end(), {p[0], p[1], p[2], 1.0});
    return append_test_entity(block, GCO_PSURFACE,
                              create_psurface(800, udegree, vdegree, ncols, nrows, xyzw.data(), 0.0));
}

int32_t append_gap_plane(gco_block* block, const GapPoint& org, const GapPoint& u, const GapPoint& v) {
    ensure_slot_zero(block);
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double d = n[0] * org[0] + n[1] * org[1] + n[2] * org[2];
    return append_test_entity(block, GCO_PLANE, create_plane(2500, n[0], n[1], n[2], d, org.data(), u.data(), v.data()));
}

int32_t append_gap_line(gco_block* block, const GapPoint& a, const GapPoint& b) {
    ensure_slot_zero(block);
    const double p[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    return append_test_entity(block, GCO_STRING, create_string(303, p, 304));
}

TestSolid append_edge_solid(gco_block* block, int32_t surface_a, int32_t surface_b, int32_t curve, int solid_type) {
    ensure_slot_zero(block);
    TestSolid out;
    double ends[6] = {0, 0, 0, 0, 0, 0};
    gco_curve_end_points(block->gco_data, curve, ends);
    // Each vertex lists the edge once per face, so that it has as many
    // curves as surfaces meet there.
    const int32_t edge_id = block->num_ents + 2;   // after the two vertices
    const std::vector<int32_t> list(surface_b >= 0 ? 2 : 1, edge_id);
    out.vertices.push_back(add_vertex(block, ends, list));
    out.vertices.push_back(add_vertex(block, ends + 3, list));
    const int32_t faces[2] = {-1, -1}, verts[2] = {out.vertices[0], out.vertices[1]};
    const int32_t edge = append_test_entity(block, GCO_EDGE,
                                            create_edge(2200, static_cast<int>(curve), surface_b >= 0 ? 2 : 1, faces, verts));
    out.edges.push_back(edge);
    out.curves.push_back(curve);
    auto* e = object<gco_edge>(*block, edge);
    out.faces.push_back(add_face(block, surface_a, {edge}, {1}));
    out.surfaces.push_back(surface_a);
    e->faceid[0] = out.faces[0];
    if (surface_b >= 0) {
        out.faces.push_back(add_face(block, surface_b, {edge}, {-1}));
        out.surfaces.push_back(surface_b);
        e->faceid[1] = out.faces[1];
    }
    add_solid(block, &out, solid_type);
    return out;
}

void move_cube_corner(gco_block* block, const TestSolid& cube, int k, const GapPoint& offset) {
    auto* vertex = object<gco_vertex>(*block, cube.vertices[k]);
    for (int c = 0; c < 3; ++c) vertex->org[c] += offset[c];
    for (size_t e = 0; e < cube.edges.size(); ++e) {
        const auto* edge = object<gco_edge>(*block, cube.edges[e]);
        auto* s = object<gco_string>(*block, cube.curves[e]);
        for (int end = 0; end < 2; ++end)
            if (edge->vertid[end] == cube.vertices[k]) {
                double* p = s->sections[0].points + 3 * (end == 0 ? 0 : s->sections[0].num_points - 1);
                for (int c = 0; c < 3; ++c) p[c] = vertex->org[c];
            }
    }
}

TestSolid append_psurface_cylinder(gco_block* block, double r, double h) {
    ensure_slot_zero(block);
    TestSolid out;
    const double w = std::sqrt(0.5);
    const double ring[9][3] = {{r, 0, 1}, {r, r, w}, {0, r, 1}, {-r, r, w}, {-r, 0, 1},
                               {-r, -r, w}, {0, -r, 1}, {r, -r, w}, {r, 0, 1}};
    std::vector<double> points;
    for (int row = 0; row < 2; ++row)
        for (const auto& p : ring) points.insert(points.end(), {p[0], p[1], row * h, p[2]});
    const double uknots[10] = {0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1}, vknots[2] = {0, 1};
    const double origin[3] = {0, 0, 0};
    const int32_t side = append_test_entity(
        block, GCO_PSURFACE, create_psurface(802, 2, 1, 9, 2, points.data(), 0.0, uknots, vknots, origin, 0, 1, 1, 1, 0, 0, 0));
    const int32_t bottom = append_gap_plane(block, {0, 0, 0}, {1, 0, 0}, {0, -1, 0});   // normal -z
    const int32_t top = append_gap_plane(block, {0, 0, h}, {1, 0, 0}, {0, 1, 0});       // normal +z
    const double pi = std::acos(-1.0), frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double c0[3] = {0, 0, 0}, c1[3] = {0, 0, h};
    const int32_t low = append_test_entity(block, GCO_CONIC, create_conic(200, c0, r, 0.0, 2 * pi, frame));
    const int32_t high = append_test_entity(block, GCO_CONIC, create_conic(200, c1, r, 0.0, 2 * pi, frame));
    const int32_t seam = append_gap_line(block, {r, 0, 0}, {r, 0, h});
    const int32_t e_low = block->num_ents + 2, e_seam = e_low + 1, e_high = e_low + 2;
    const double p0[3] = {r, 0, 0}, p1[3] = {r, 0, h};
    const int32_t v0 = add_vertex(block, p0, {e_low, e_low, e_seam});
    const int32_t v1 = add_vertex(block, p1, {e_seam, e_high, e_high});
    const int32_t f_side = e_high + 1, f_bottom = e_high + 2, f_top = e_high + 3;
    const int32_t fl[2] = {f_side, f_bottom}, fs[2] = {f_side, f_side}, fh[2] = {f_side, f_top};
    const int32_t vl[2] = {v0, v0}, vs[2] = {v0, v1}, vh[2] = {v1, v1};
    append_test_entity(block, GCO_EDGE, create_edge(2200, static_cast<int>(low), 2, fl, vl));
    append_test_entity(block, GCO_EDGE, create_edge(2200, static_cast<int>(seam), 2, fs, vs));
    append_test_entity(block, GCO_EDGE, create_edge(2200, static_cast<int>(high), 2, fh, vh));
    add_face(block, side, {e_low, e_seam, e_high, e_seam}, {1, 1, -1, -1});
    add_face(block, bottom, {e_low}, {-1});
    add_face(block, top, {e_high}, {1});
    out.faces = {f_side, f_bottom, f_top};
    out.surfaces = {side, bottom, top};
    out.edges = {e_low, e_seam, e_high};
    out.curves = {low, seam, high};
    out.vertices = {v0, v1};
    add_solid(block, &out, GCO_BREP);
    return out;
}
