// Test faces for the face facetter (see facet_test_faces.h).
#include "support/facet_test_faces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/run_options.h"
#include "facet/face_from_surface.h"
#include "facet/face_preparation.h"
#include "geometry/face_topology.h"
#include "facet/facet_boundary_data.h"
#include "facet/facet_records.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_object.h"
#include "geometry/pcurve_eval.h"
#include "geometry/pcurve_trim.h"
#include "geometry/psurface_iso_curves.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_inversion.h"
#include "geometry/surface_normal.h"
#include "gco/objects/generator.h"
#include "support/test_constants.h"

namespace {


// ---- Curves and swept surfaces ----

// A generator holding the curve of the given kind, which it takes over.
gco_generator* generator_taking(int kind, void* curve) {
    gco_generator* g = create_generator(1200, kind, &curve);
    free_curve_object(kind, curve);
    return g;
}

gco_string* line(double x0, double y0, double z0, double x1, double y1, double z1) {
    return create_string(302, x0, y0, z0, x1, y1, z1, 304);
}

// Cubic Bezier curve from four (x, y, z) control points, parameter 0 to 1.
gco_pcurve* cubic_curve(const double xyz[12]) {
    double pts[16];
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) pts[4 * i + k] = xyz[3 * i + k];
        pts[4 * i + 3] = 1.0;
    }
    const double knots[6] = {0, 0, 0, 1, 1, 1}, origin[3] = {0, 0, 0};
    return create_pcurve(702, 3, 4, pts, knots, origin, 0, nullptr, 0, 0, 0, 0, 0);
}

// ---- Building faces from curves ----

// A curve object handed to the builder (the block takes it over) and how the
// loop runs along it.
struct LoopCurve {
    int type;
    void* curve;
    bool reversed = false;   // the loop runs from the curve's end to its start
    gco_pcurve* uv = nullptr;  // the use's (u, v) curve in loop direction, taken over; null: made by the preparation
    gco_pcurve* uv_back = nullptr;  // the same curve run the other way, for a face stored reversed; taken over
};

// Point of curve slot id at fraction t of its range.
bool curve_point_at(gco_data* slots, int32_t id, double t, double p[3]) {
    return eval_gco_curve(slots, id, 1, &t, 1, p) == 0;
}

// Appends a face on the given surface to block, as the only face of a new
// open solid, bounded by loops of curves given counter-clockwise about the
// face's outward normal (holes clockwise); consecutive entries of a loop meet
// at one vertex, a loop of one closed curve has a single vertex. When the
// surface's own normal points inward (dirn -1) the loops are stored reversed,
// so that they run counter-clockwise in (u, v) as the facetter expects.
TestSolid append_loop_face(gco_block* block, int surface_type, void* surface,
                           std::vector<std::vector<LoopCurve>> loops, int dirn) {
    TestSolid out;
    if (block->num_ents == 0) append_test_entity(block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    int total = 0;
    for (const auto& l : loops) total += static_cast<int>(l.size());
    // ids: curves, edges, vertices (the start of each entry), surface, face, solid
    const int32_t first = block->num_ents;
    const int32_t surf = first + 3 * total, face = surf + 1, solid = surf + 2;
    std::vector<int32_t> curve_ids;
    for (const auto& l : loops)
        for (const LoopCurve& c : l) curve_ids.push_back(append_test_entity(block, c.type, c.curve));
    // Start and end vertex of each entry (in loop direction).
    std::vector<int32_t> start(static_cast<size_t>(total)), end(static_cast<size_t>(total));
    int k = 0;
    for (const auto& l : loops) {
        const int n = static_cast<int>(l.size());
        for (int j = 0; j < n; ++j) {
            start[static_cast<size_t>(k + j)] = first + 2 * total + k + j;
            end[static_cast<size_t>(k + j)] = first + 2 * total + k + (j + 1) % n;
        }
        k += n;
    }
    k = 0;
    for (const auto& l : loops)
        for (const LoopCurve& c : l) {
            const int32_t faces[2] = {face, -1};
            const int32_t verts[2] = {c.reversed ? end[static_cast<size_t>(k)] : start[static_cast<size_t>(k)],
                                      c.reversed ? start[static_cast<size_t>(k)] : end[static_cast<size_t>(k)]};
            append_test_entity(block, GCO_EDGE, create_edge(2200, curve_ids[static_cast<size_t>(k)], 1, faces, verts));
            out.edges.push_back(first + total + k);
            out.curves.push_back(curve_ids[static_cast<size_t>(k)]);
            ++k;
        }
    k = 0;
    for (const auto& l : loops) {
        const int n = static_cast<int>(l.size());
        for (int j = 0; j < n; ++j) {
            const LoopCurve& c = l[static_cast<size_t>(j)];
            double p[3] = {0, 0, 0};
            curve_point_at(block->gco_data, curve_ids[static_cast<size_t>(k + j)], c.reversed ? 1.0 : 0.0, p);
            const int32_t edges[2] = {first + total + k + (j + n - 1) % n, first + total + k + j};
            append_test_entity(block, GCO_VERTEX, create_vertex(2300, p, static_cast<int>(solid), 2, edges));
            out.vertices.push_back(first + 2 * total + k + j);
        }
        k += n;
    }
    append_test_entity(block, surface_type, surface);
    gco_face* f = create_face(2100, static_cast<int>(solid), static_cast<int>(surf), static_cast<int>(loops.size()),
                              total, dirn);
    k = 0;
    for (size_t d = 0; d < loops.size(); ++d) {
        const int n = static_cast<int>(loops[d].size());
        f->nedges[d] = n;
        for (int j = 0; j < n; ++j) {
            // Reversed storage walks the loop backwards with each use turned round.
            const int src = dirn < 0 ? (n - 1 - j) : j;
            const bool rev = loops[d][static_cast<size_t>(src)].reversed;
            f->edgeptr[k + j] = first + total + k + src;
            f->direction[k + j] = (rev != (dirn < 0)) ? -1 : 1;
            // A given (u, v) curve is kept for a face stored as given, its
            // reverse for a face stored reversed; without the reverse,
            // reversed storage leaves the curves to the preparation.
            gco_pcurve*& uv = loops[d][static_cast<size_t>(src)].uv;
            gco_pcurve*& back = loops[d][static_cast<size_t>(src)].uv_back;
            gco_pcurve*& kept = dirn < 0 ? back : uv;
            gco_pcurve*& dropped = dirn < 0 ? uv : back;
            if (dropped != nullptr) free_pcurve(&dropped);
            f->curvelist[k + j] = kept;
        }
        k += n;
    }
    append_test_entity(block, GCO_FACE, f);
    const int32_t nfaces[1] = {1}, faceid[1] = {face};
    append_test_entity(block, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, nfaces, faceid), 'n');
    out.solid = solid;
    out.faces.push_back(face);
    out.surfaces.push_back(surf);
    return out;
}

// The dirn that makes a face on surface slot surf point along outward at the
// surface point nearest p: +1 when the surface normal there does, else -1.
int outward_dirn(gco_data* slots, int32_t surf, const double p[3], const double outward[3]) {
    double record[9], uv[2] = {0, 0}, n[3];
    if (project_point_to_gco_surface(p, slots, surf, 1e-9, 0, 0, record, uv) != 0) return 1;
    if (eval_surface_normal_uv(slots, surf, uv, n) != 0) return 1;
    return n[0] * outward[0] + n[1] * outward[1] + n[2] * outward[2] >= 0 ? 1 : -1;
}

// Arc of radius r about centre in the plane of frame columns x and z (y = z x x)
// from angle a0 to a1. x and z are unit and orthogonal.
gco_conic* frame_arc(const double centre[3], double r, double a0, double a1, const double x[3], const double z[3]) {
    const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    // Rows of o: its columns are the local x, y, z axes.
    const double o[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
    // The conic's centre is a local point (the frame maps it into the model
    // like the rest of the arc), so the model centre is taken into the frame.
    const double local[3] = {x[0] * centre[0] + x[1] * centre[1] + x[2] * centre[2],
                             y[0] * centre[0] + y[1] * centre[1] + y[2] * centre[2],
                             z[0] * centre[0] + z[1] * centre[1] + z[2] * centre[2]};
    return create_conic(200, local, r, a0, a1, o);
}

// Replaces a surface that a case made (when the object is null) by a failure.
bool made(const void* object) { return object != nullptr; }

// A bare surface in the block becomes the one face of an open solid (face
// from surface). Fills out with the new ids.
bool face_from_bare_surface(gco_block* block, int type, void* surface, TestSolid* out) {
    if (!made(surface)) return false;
    if (block->num_ents == 0) append_test_entity(block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const int32_t surf = append_test_entity(block, type, surface);
    if (block->max_ents - block->num_ents < 16) grow_gco_block(block, 16);
    int32_t solid = -1, next = block->num_ents;
    if (make_face_from_surface(block, surf, &solid, &next) != 0) return false;
    block->num_ents = std::max(block->num_ents, next);
    out->solid = solid;
    out->faces = {solid + 1};
    out->surfaces = {surf};
    return true;
}

// Turns a one-face solid's face round: dirn negated, each loop walked
// backwards with its uses and straight (u, v) curves reversed.
bool reverse_face(gco_block* block, int32_t face_id) {
    gco_face* f = static_cast<gco_face*>(block->gco_data[face_id].entity);
    int k = 0;
    for (int d = 0; d < f->ndom; ++d) {
        const int n = f->nedges[d];
        std::reverse(f->edgeptr + k, f->edgeptr + k + n);
        std::reverse(f->direction + k, f->direction + k + n);
        std::reverse(f->curvelist + k, f->curvelist + k + n);
        for (int j = k; j < k + n; ++j) {
            f->direction[j] = f->direction[j] >= 1 ? -1 : 1;
            gco_pcurve* c = f->curvelist[j];
            if (c == nullptr) continue;
            double ends[6];
            const double t[2] = {0.0, 1.0};
            if (eval_pcurve(c, 2, t, 1, ends) != 0) return false;
            gco_pcurve* r = create_uv_line(ends[3], ends[4], ends[0], ends[1], nullptr);
            if (r == nullptr) return false;
            free_pcurve(&f->curvelist[j]);
            f->curvelist[j] = r;
        }
        k += n;
    }
    f->dirn = -f->dirn;
    return true;
}

// ---- The cases ----

bool planar_with_holes(FacetTestCase* c) {
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    gco_plane* plane = create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, v);
    if (!made(plane)) return false;
    const double centre[3] = {1, 1.5, 0}, x[3] = {1, 0, 0}, down[3] = {0, 0, -1};
    std::vector<std::vector<LoopCurve>> loops = {
        {{GCO_STRING, line(0, 0, 0, 4, 0, 0)}, {GCO_STRING, line(4, 0, 0, 4, 3, 0)},
         {GCO_STRING, line(4, 3, 0, 0, 3, 0)}, {GCO_STRING, line(0, 3, 0, 0, 0, 0)}},
        // A round hole (a full circle running clockwise about +z) ...
        {{GCO_CONIC, frame_arc(centre, 0.5, 0.0, 2 * kPi, x, down)}},
        // ... and a square one.
        {{GCO_STRING, line(2.5, 1, 0, 2.5, 2, 0)}, {GCO_STRING, line(2.5, 2, 0, 3.5, 2, 0)},
         {GCO_STRING, line(3.5, 2, 0, 3.5, 1, 0)}, {GCO_STRING, line(3.5, 1, 0, 2.5, 1, 0)}},
    };
    c->solid = append_loop_face(&c->block, GCO_PLANE, plane, loops, 1);
    c->exact_area = 12.0 - kPi * 0.25 - 1.0;
    return true;
}

// Cylinder of radius 2 about z; the patch spans the angles -60 to 60 degrees
// (across the seam at angle 0) and the heights 0 to 3.
bool cylinder_patch(FacetTestCase* c) {
    const double centre[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
    gco_cylinder* cyl = create_cylinder(3000, 2.0, centre, ref, axis);
    if (!made(cyl)) return false;
    const double a = kPi / 3, r = 2.0, h = 3.0;
    const double x[3] = {std::cos(-a), std::sin(-a), 0}, z[3] = {0, 0, 1};
    const double c0[3] = {0, 0, 0}, c1[3] = {0, 0, h};
    std::vector<std::vector<LoopCurve>> loops = {{
        {GCO_CONIC, frame_arc(c0, r, 0.0, 2 * a, x, z)},
        {GCO_STRING, line(r * std::cos(a), r * std::sin(a), 0, r * std::cos(a), r * std::sin(a), h)},
        {GCO_CONIC, frame_arc(c1, r, 0.0, 2 * a, x, z), true},
        {GCO_STRING, line(r * std::cos(a), -r * std::sin(a), h, r * std::cos(a), -r * std::sin(a), 0)},
    }};
    gco_block probe = make_test_block(4);
    const int32_t id = append_test_entity(&probe, GCO_CYLINDER, copy_cylinder(&cyl));
    const double p[3] = {r, 0, 1}, out[3] = {1, 0, 0};
    const int dirn = outward_dirn(probe.gco_data, id, p, out);
    free_gco_block(&probe);
    c->solid = append_loop_face(&c->block, GCO_CYLINDER, cyl, loops, dirn);
    c->exact_area = r * h * 2 * a;
    return true;
}

// Cone of half angle 30 degrees from its apex, u the slant distance from 0
// to 1 (the radius at u = 1 is 1/2, the area pi / 2). Its exact area is not
// given: at the table's tolerance the chords of a rim this small cost 1 % of
// it, within the chord tolerance; the cone's own test checks the area at a
// finer tolerance.
bool cone_with_apex(FacetTestCase* c) {
    const double apex[3] = {0, 0, 0};
    return face_from_bare_surface(&c->block, GCO_CONE, create_cone(3102, 0.0, kPi / 6, apex), &c->solid);
}

bool sphere_with_poles(FacetTestCase* c) {
    const double centre[3] = {1, 1, 1};
    c->exact_area = 4 * kPi * kSphereRadius * kSphereRadius;
    return face_from_bare_surface(&c->block, GCO_SPHERE, create_sphere(3202, kSphereRadius, centre), &c->solid);
}

bool torus(FacetTestCase* c) {
    const double centre[3] = {0, 0, 0};
    c->exact_area = 4 * kPi * kPi * kTorusRadii[0] * kTorusRadii[1];
    return face_from_bare_surface(&c->block, GCO_TORUS, create_torus(3302, kTorusRadii[0], kTorusRadii[1], centre),
                                  &c->solid);
}

// A half circle of radius 2 about (6, 0, 0) in the xz plane, bulging away
// from the z axis, turned three quarters of the way round the z axis.
bool surface_of_revolution(FacetTestCase* c) {
    const double centre[3] = {6, 0, 0}, x[3] = {0, 0, -1}, z[3] = {0, -1, 0};
    gco_conic* arc = frame_arc(centre, 2.0, 0.0, kPi, x, z);
    if (!made(arc)) return false;
    gco_string* axis = line(0, 0, 0, 0, 0, 1);
    gco_generator* g = generator_taking(GCO_CONIC, arc);
    gco_srevolution* s = create_srevolution(1300, 0.0, 1.5 * kPi, &axis, &g);
    free_string(&axis);
    free_generator(&g);
    // Pappus: the arc's length 2 pi times the path of its centroid, which
    // lies 6 + 4 / pi from the axis.
    c->exact_area = 1.5 * kPi * 2 * kPi * (6.0 + 4.0 / kPi);
    return face_from_bare_surface(&c->block, GCO_SREVOLUTION, s, &c->solid);
}

// An S-shaped cubic in the xy plane swept along z.
bool tabulated_cylinder(FacetTestCase* c) {
    gco_pcurve* curve = cubic_curve(kTcylCurve);
    if (!made(curve)) return false;
    gco_generator* g = generator_taking(GCO_PCURVE, curve);
    gco_string* d = line(0, 0, 0, 0, 0, 2);
    gco_tcylinder* t = create_tcylinder(1100, 0.0, 1.0, GCO_STRING, static_cast<void*>(&d), static_cast<int>(g->kind),
                                        static_cast<void*>(&g->object));
    free_string(&d);
    free_generator(&g);
    return face_from_bare_surface(&c->block, GCO_TCYLINDER, t, &c->solid);
}

// Ruled between a bent cubic in the plane z = 0 and a straight line at
// z = 2, joined at equal relative parameters.
bool ruled_surface(FacetTestCase* c) {
    gco_pcurve* cubic = cubic_curve(kRuledCurve);
    if (!made(cubic)) return false;
    gco_generator* g1 = generator_taking(GCO_PCURVE, cubic);
    gco_generator* g2 = generator_taking(GCO_STRING, line(kRuledLine[0], kRuledLine[1], kRuledLine[2], kRuledLine[3],
                                                          kRuledLine[4], kRuledLine[5]));
    gco_string* str = line(0, 0, 0, 1, 0, 0);
    gco_rsurface* r = create_rsurface(1400, 0, 0, 0.0, 1.0, &str, &g1, &g2);
    free_string(&str);
    free_generator(&g1);
    free_generator(&g2);
    return face_from_bare_surface(&c->block, GCO_RSURFACE, r, &c->solid);
}

// A bicubic Bezier patch over [0, 3] x [0, 3] with a bump in the middle.
gco_psurface* bicubic_patch() {
    std::vector<double> net;
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) {
            const bool inner = r > 0 && r < 3 && col > 0 && col < 3;
            net.insert(net.end(), {static_cast<double>(col), static_cast<double>(r), inner ? 1.2 : 0.1 * col, 1.0});
        }
    const double uk[6] = {0, 0, 0, 1, 1, 1}, vk[6] = {0, 0, 0, 1, 1, 1}, zero[3] = {0, 0, 0};
    return create_psurface(802, 3, 3, 4, 4, net.data(), 0.0, uk, vk, zero, 0, 0, 0, 0, 0, 0, 0);
}

bool bicubic_psurface(FacetTestCase* c) {
    return face_from_bare_surface(&c->block, GCO_PSURFACE, bicubic_patch(), &c->solid);
}

// A bicubic B-spline of 5 x 5 points over [0, 2] x [0, 2] in (u, v).
gco_psurface* wavy_bspline() {
    std::vector<double> net;
    for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 5; ++col)
            net.insert(net.end(), {static_cast<double>(col), static_cast<double>(r),
                                   0.6 * std::sin(1.3 * col) * std::cos(0.9 * r), 1.0});
    const double k[7] = {0, 0, 0, 1, 2, 2, 2}, zero[3] = {0, 0, 0};
    return create_psurface(802, 3, 3, 5, 5, net.data(), 0.0, k, k, zero, 0, 0, 0, 0, 0, 0, 0);
}

// The piece a0 .. a1 of the iso curve of s at value (direction 1 holds u).
gco_pcurve* iso_piece(const gco_psurface* s, int direction, double value, double a0, double a1) {
    gco_pcurve* c = nullptr;
    if (psurface_iso_curve(s, direction, value, 0, &c) != 0 || c == nullptr) return nullptr;
    c->trim_flag = 1;
    c->extents[0] = a0;
    c->extents[1] = a1;
    if (trim_pcurve(&c) != 0) {
        free_pcurve(&c);
        return nullptr;
    }
    return c;
}

// The B-spline above trimmed to an L: (u, v) from 0.2 to 1.8 less the corner
// beyond u = 1 and v = 1, bounded by pieces of its iso curves.
bool trimmed_psurface(FacetTestCase* c) {
    gco_psurface* s = wavy_bspline();
    if (!made(s)) return false;
    std::vector<LoopCurve> loop = {
        {GCO_PCURVE, iso_piece(s, 2, 0.2, 0.2, 1.8)},          // v = 0.2, u up
        {GCO_PCURVE, iso_piece(s, 1, 1.8, 0.2, 1.0)},          // u = 1.8, v up
        {GCO_PCURVE, iso_piece(s, 2, 1.0, 1.0, 1.8), true},    // v = 1, u down
        {GCO_PCURVE, iso_piece(s, 1, 1.0, 1.0, 1.8)},          // u = 1, v up
        {GCO_PCURVE, iso_piece(s, 2, 1.8, 0.2, 1.0), true},    // v = 1.8, u down
        {GCO_PCURVE, iso_piece(s, 1, 0.2, 0.2, 1.8), true},    // u = 0.2, v down
    };
    // The trimming curves in (u, v), as a trimmed surface carries them.
    for (int k = 0; k < 6; ++k) {
        const int n = (k + 1) % 6;
        loop[static_cast<size_t>(k)].uv =
            create_uv_line(kTrimmedL[2 * k], kTrimmedL[2 * k + 1], kTrimmedL[2 * n], kTrimmedL[2 * n + 1], nullptr);
    }
    bool ok = true;
    for (LoopCurve& l : loop) ok = ok && l.curve != nullptr && l.uv != nullptr;
    if (!ok) {
        for (LoopCurve& l : loop) {
            if (l.curve) free_pcurve(reinterpret_cast<gco_pcurve**>(&l.curve));
            if (l.uv) free_pcurve(&l.uv);
        }
        free_psurface(&s);
        return false;
    }
    c->solid = append_loop_face(&c->block, GCO_PSURFACE, s, {loop}, 1);
    return true;
}

bool box(FacetTestCase* c) {
    c->solid = append_test_cube(&c->block, 2.0, GCO_BREP);
    c->exact_area = 24.0;
    c->exact_volume = 8.0;
    c->closed = true;
    return true;
}

// Cylinder of radius r about z from z = 0 to z = h with plane caps: a seam
// edge S from V0 (r, 0, 0) to V1 (r, 0, h), the circles C0 at V0 and C1 at
// V1, the side face and the two caps, all pointing outward.
bool capped_cylinder(FacetTestCase* c) {
    gco_block* b = &c->block;
    if (b->num_ents == 0) append_test_entity(b, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const int32_t base = b->num_ents;
    const int32_t V0 = base, V1 = base + 1, cS = base + 2, cC0 = base + 3, cC1 = base + 4, S = base + 5,
                  C0 = base + 6, C1 = base + 7, sSide = base + 8, sBottom = base + 9, sTop = base + 10,
                  fSide = base + 11, fBottom = base + 12, fTop = base + 13, solid = base + 14;
    const double r = kCappedCylinder[0], h = kCappedCylinder[1];
    const double p0[3] = {r, 0, 0}, p1[3] = {r, 0, h};
    const int32_t l0[3] = {S, C0, C0}, l1[3] = {S, C1, C1};
    append_test_entity(b, GCO_VERTEX, create_vertex(2300, p0, solid, 3, l0));
    append_test_entity(b, GCO_VERTEX, create_vertex(2300, p1, solid, 3, l1));
    const double o0[3] = {0, 0, 0}, o1[3] = {0, 0, h}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1}, y[3] = {0, 1, 0};
    append_test_entity(b, GCO_STRING, line(r, 0, 0, r, 0, h));
    append_test_entity(b, GCO_CONIC, frame_arc(o0, r, 0.0, 2 * kPi, x, z));
    append_test_entity(b, GCO_CONIC, frame_arc(o1, r, 0.0, 2 * kPi, x, z));
    const int32_t side2[2] = {fSide, fSide}, e0f[2] = {fSide, fBottom}, e1f[2] = {fSide, fTop};
    const int32_t vs[2] = {V0, V1}, v00[2] = {V0, V0}, v11[2] = {V1, V1};
    append_test_entity(b, GCO_EDGE, create_edge(2200, cS, 2, side2, vs));
    append_test_entity(b, GCO_EDGE, create_edge(2200, cC0, 2, e0f, v00));
    append_test_entity(b, GCO_EDGE, create_edge(2200, cC1, 2, e1f, v11));
    gco_cylinder* cyl = create_cylinder(3000, r, o0, x, z);
    append_test_entity(b, GCO_CYLINDER, cyl);
    append_test_entity(b, GCO_PLANE, create_plane(2500, 0.0, 0.0, -1.0, 0.0, o0, y, x));
    append_test_entity(b, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, h, o1, x, y));
    // The side's loop counter-clockwise about the outward normal: C0 along,
    // S up, C1 back, S down; stored reversed when the cylinder's normal points in.
    const double probe[3] = {r, 0, 0.5 * h}, radial[3] = {1, 0, 0};
    const int dirn = outward_dirn(b->gco_data, sSide, probe, radial);
    int32_t entries[4] = {C0, S, C1, S}, dirs[4] = {1, 1, -1, -1};
    if (dirn < 0) {
        std::reverse(entries, entries + 4);
        std::reverse(dirs, dirs + 4);
        for (int32_t& d : dirs) d = -d;
    }
    gco_face* side = create_face(2100, solid, sSide, 1, 4, dirn);
    side->nedges[0] = 4;
    for (int k = 0; k < 4; ++k) {
        side->edgeptr[k] = entries[k];
        side->direction[k] = dirs[k];
    }
    append_test_entity(b, GCO_FACE, side);
    gco_face* bottom = create_face(2100, solid, sBottom, 1, 1, 1);
    bottom->nedges[0] = 1;
    bottom->edgeptr[0] = C0;
    bottom->direction[0] = -1;
    append_test_entity(b, GCO_FACE, bottom);
    gco_face* top = create_face(2100, solid, sTop, 1, 1, 1);
    top->nedges[0] = 1;
    top->edgeptr[0] = C1;
    top->direction[0] = 1;
    append_test_entity(b, GCO_FACE, top);
    const int32_t nf[1] = {3}, fid[3] = {fSide, fBottom, fTop};
    append_test_entity(b, GCO_BREP, create_bsolid(2400, 1, 1, nf, fid), 'n');
    c->solid.solid = solid;
    c->solid.faces = {fSide, fBottom, fTop};
    c->solid.surfaces = {sSide, sBottom, sTop};
    c->solid.edges = {S, C0, C1};
    c->solid.curves = {cS, cC0, cC1};
    c->solid.vertices = {V0, V1};
    c->exact_area = 2 * kPi * r * h + 2 * kPi * r * r;
    c->exact_volume = kPi * r * r * h;
    c->closed = true;
    return true;
}

// The sphere as a closed solid of one face pointing outward.
bool closed_sphere(FacetTestCase* c) {
    const double centre[3] = {0, 0, 0}, r = kSphereRadius;
    if (!face_from_bare_surface(&c->block, GCO_SPHERE, create_sphere(3202, r, centre), &c->solid)) return false;
    gco_data* slots = c->block.gco_data;
    const double p[3] = {r, 0, 0}, out[3] = {1, 0, 0};
    const int32_t face_id = c->solid.faces[0];
    if (outward_dirn(slots, c->solid.surfaces[0], p, out) < 0 && !reverse_face(&c->block, face_id)) return false;
    slots[c->solid.solid].header->entity_type = GCO_BREP;
    static_cast<gco_brep*>(slots[c->solid.solid].entity)->complet = 1;
    c->exact_area = 4 * kPi * r * r;
    c->exact_volume = 4.0 / 3.0 * kPi * r * r * r;
    c->closed = true;
    return true;
}

struct CaseBuilder {
    const char* name;
    bool (*build)(FacetTestCase*);
};

const CaseBuilder kCases[] = {
    {"planar_with_holes", planar_with_holes},
    {"cylinder_patch_across_seam", cylinder_patch},
    {"cone_with_apex", cone_with_apex},
    {"sphere_with_poles", sphere_with_poles},
    {"torus", torus},
    {"surface_of_revolution", surface_of_revolution},
    {"tabulated_cylinder", tabulated_cylinder},
    {"ruled_surface", ruled_surface},
    {"bicubic_psurface", bicubic_psurface},
    {"trimmed_psurface", trimmed_psurface},
    {"box", box},
    {"capped_cylinder", capped_cylinder},
    {"closed_sphere", closed_sphere},
};

// ---- Point in a polygon set ----

double segment_distance(const double* a, const double* b, const double p[2]) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a[0] + t * dx - p[0], ey = a[1] + t * dy - p[1];
    return std::sqrt(ex * ex + ey * ey);
}

// Appends the points of the (u, v) curve from its start up to (not
// including) its end, so finely that the polygon strays from the curve by
// less than 1e-7 of the curve's extent (a tenth of what the face checks
// allow): a point on the boundary is never taken for one outside it because
// the polygon cuts a corner. Each of 64 even pieces is halved while its
// midpoint lies off its chord (at most 2^20 parts each). 0, or -1 when the curve cannot be evaluated.
int sample_uv_curve(const gco_pcurve* c, std::vector<double>* poly) {
    constexpr int kPieces = 64;
    double t[kPieces + 1], p[3 * (kPieces + 1)];
    for (int i = 0; i <= kPieces; ++i) t[i] = static_cast<double>(i) / kPieces;
    if (eval_pcurve(c, kPieces + 1, t, 1, p) != 0) return -1;
    double extent = 0.0;
    for (int i = 1; i <= kPieces; ++i)
        extent = std::max({extent, std::fabs(p[3 * i] - p[0]), std::fabs(p[3 * i + 1] - p[1])});
    const double eps = 1e-7 * std::max(extent, 1e-3);
    struct Piece {
        double t0, t1;
        std::array<double, 2> a, b;
        int depth;
    };
    for (int i = 0; i < kPieces; ++i) {
        std::vector<Piece> stack = {{t[i], t[i + 1], {p[3 * i], p[3 * i + 1]}, {p[3 * i + 3], p[3 * i + 4]}, 0}};
        while (!stack.empty()) {
            const Piece q = stack.back();
            stack.pop_back();
            const double tm = 0.5 * (q.t0 + q.t1);
            double m[3];
            if (eval_pcurve(c, 1, &tm, 1, m) != 0) return -1;
            if (q.depth < 20 && segment_distance(q.a.data(), q.b.data(), m) > eps) {
                // The second half goes first so that the first is sampled first.
                stack.push_back({tm, q.t1, {m[0], m[1]}, q.b, q.depth + 1});
                stack.push_back({q.t0, tm, q.a, {m[0], m[1]}, q.depth + 1});
            } else {
                poly->insert(poly->end(), {q.a[0], q.a[1]});
            }
        }
    }
    return 0;
}

}  // namespace

FacetTestCase::~FacetTestCase() { free_gco_block(&block); }

const std::vector<std::string>& facet_test_case_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const CaseBuilder& c : kCases) n.emplace_back(c.name);
        return n;
    }();
    return names;
}

bool make_facet_test_case(const std::string& name, FacetTestCase* out) {
    for (const CaseBuilder& c : kCases) {
        if (name != c.name) continue;
        out->name = name;
        if (out->block.gco_data == nullptr) out->block = make_test_block(64);
        return c.build(out);
    }
    return false;
}

bool append_uv_polygon_face(gco_block* block, int surface_type, void* surface,
                            const std::vector<std::vector<double>>& loops, int samples, int dirn, TestSolid* out) {
    curve_object_slot view;
    make_curve_object_slot(surface_type, surface, &view);
    std::vector<std::vector<LoopCurve>> curves;
    bool ok = samples >= 1 && !loops.empty();
    for (const std::vector<double>& loop : loops) {
        const size_t n = loop.size() / 2;
        ok = ok && n >= 3;
        curves.emplace_back();
        for (size_t k = 0; ok && k < n; ++k) {
            const double* a = &loop[2 * k];
            const double* b = &loop[2 * ((k + 1) % n)];
            std::vector<double> uv, xyz(3 * static_cast<size_t>(samples + 1));
            for (int j = 0; j <= samples; ++j) {
                const double t = static_cast<double>(j) / samples;
                uv.insert(uv.end(), {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t});
            }
            ok = eval_gco_surface(&view.slot, 0, samples + 1, uv.data(), xyz.data()) == 0 &&
                 std::all_of(xyz.begin(), xyz.end(), [](double x) { return std::isfinite(x); });
            gco_string* side = ok ? create_string(301, samples + 1, xyz.data(), 304) : nullptr;
            gco_pcurve* uv_side = ok ? create_uv_line(a[0], a[1], b[0], b[1], nullptr) : nullptr;
            gco_pcurve* uv_back = ok ? create_uv_line(b[0], b[1], a[0], a[1], nullptr) : nullptr;
            ok = side && uv_side && uv_back;
            if (side) {
                curves.back().push_back({GCO_STRING, side, false, uv_side, uv_back});
            } else {
                if (uv_side) free_pcurve(&uv_side);
                if (uv_back) free_pcurve(&uv_back);
            }
        }
    }
    if (!ok) {
        for (auto& loop : curves)
            for (LoopCurve& c : loop) {
                free_curve_object(c.type, c.curve);
                if (c.uv) free_pcurve(&c.uv);
                if (c.uv_back) free_pcurve(&c.uv_back);
            }
        free_curve_object(surface_type, surface);
        return false;
    }
    *out = append_loop_face(block, surface_type, surface, curves, dirn);
    return true;
}

std::vector<MeshTriangle> facet_set_triangles(const facet_set& set) {
    std::vector<MeshTriangle> mesh;
    for (int32_t k = 0; k < set.num_facets; ++k) {
        const int32_t* v = set.facets[k].vertices;
        if (v == nullptr || set.facets[k].npoly != 1 || v[0] != 3) continue;
        if (std::any_of(v + 1, v + 4, [&](int32_t i) { return i < 0 || i >= set.num_points; })) continue;
        MeshTriangle t;
        for (int c = 0; c < 3; ++c)
            for (int a = 0; a < 3; ++a) t.corner[c][a] = set.points[3 * static_cast<size_t>(v[1 + c]) + a];
        mesh.push_back(t);
    }
    return mesh;
}

FacetRunOptions::FacetRunOptions(double chord_tol)
    : errors_(run_options.errors),
      warnings_(run_options.warnings),
      soldiags_(run_options.soldiags),
      units_(run_options.units),
      soltol_(run_options.soltol),
      edgetol_(run_options.edgetol) {
    run_options.errors = 1;
    run_options.warnings = 1;
    run_options.soldiags = 0;
    run_options.units = 1.0;
    run_options.soltol = chord_tol;
    run_options.edgetol = -1.0;
}

FacetRunOptions::~FacetRunOptions() {
    run_options.errors = errors_;
    run_options.warnings = warnings_;
    run_options.soldiags = soldiags_;
    run_options.units = units_;
    run_options.soltol = soltol_;
    run_options.edgetol = edgetol_;
}

PreparedTestFace::~PreparedTestFace() { free_gco_block(&scratch_); }

int PreparedTestFace::prepare(const gco_block& source, int32_t face_id, std::string* why) {
    scratch_ = make_test_block(16);
    scratch_.source_system = 6;
    if (rebuild_face_topology(source.gco_data, face_id, 0, &scratch_, &solid_) != 0) {
        *why = "one-face copy";
        return -1;
    }
    if (prepare_face_for_ogl(&scratch_, solid_) != 0) {
        *why = "face preparation";
        return -1;
    }
    const gco_brep* s = static_cast<const gco_brep*>(scratch_.gco_data[solid_].entity);
    face_ = s->faceid[0];
    const gco_face* f = static_cast<const gco_face*>(scratch_.gco_data[face_].entity);
    surface_ = f->surfid;
    loops_.clear();
    int k = 0;
    for (int d = 0; d < f->ndom; ++d) {
        std::vector<double> poly;
        for (int j = 0; j < f->nedges[d]; ++j, ++k) {
            const gco_pcurve* c = f->curvelist[k];
            if (c == nullptr) {
                *why = "loop entry without (u, v) curve";
                return -1;
            }
            if (sample_uv_curve(c, &poly) != 0) {
                *why = "(u, v) curve evaluation";
                return -1;
            }
        }
        if (!poly.empty()) poly.insert(poly.end(), {poly[0], poly[1]});
        loops_.push_back(std::move(poly));
    }
    return 0;
}

int PreparedTestFace::eval(const double uv[2], double point[3]) {
    return eval_gco_surface(scratch_.gco_data, surface_, 1, uv, point);
}

int PreparedTestFace::outward_normal(const double uv[2], double normal[3]) {
    if (eval_surface_normal_uv(scratch_.gco_data, surface_, uv, normal) != 0) return -1;
    const int dirn = static_cast<const gco_face*>(scratch_.gco_data[face_].entity)->dirn;
    for (int i = 0; i < 3; ++i) normal[i] *= dirn;
    return 0;
}

double PreparedTestFace::distance(const double p[3], const double uv_start[2], double tol) {
    auto dist = [](const double* a, const double* b) {
        return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    };
    double on[3], foot[2] = {uv_start[0], uv_start[1]}, record[9];
    double best = eval(foot, on) == 0 ? dist(on, p) : 1e300;
    if (project_point_to_gco_surface(p, scratch_.gco_data, surface_, 1e-10, 1, 0, record, foot) == 0 && eval(foot, on) == 0)
        best = std::min(best, dist(on, p));
    if (best > tol && project_point_to_gco_surface(p, scratch_.gco_data, surface_, 1e-10, 0, 1, record, foot) == 0 &&
        eval(foot, on) == 0)
        best = std::min(best, dist(on, p));
    return best;
}

bool PreparedTestFace::contains(const double uv[2], double tol) const {
    bool inside = false;
    for (const std::vector<double>& poly : loops_) {
        const size_t n = poly.size() / 2;
        for (size_t i = 0; i + 1 < n; ++i) {
            const double* a = &poly[2 * i];
            const double* b = &poly[2 * i + 2];
            if (segment_distance(a, b, uv) <= tol) return true;
            if ((a[1] > uv[1]) != (b[1] > uv[1])) {
                const double x = a[0] + (uv[1] - a[1]) / (b[1] - a[1]) * (b[0] - a[0]);
                if (uv[0] < x) inside = !inside;
            }
        }
    }
    return inside;
}

int run_facet_setup(const gco_block& source, int32_t face_id, std::string* why) {
    PreparedTestFace prepared;
    if (prepared.prepare(source, face_id, why) != 0) return -1;
    if (facet_face_grid(&prepared.scratch(), prepared.solid()) != 0) {
        *why = "facet boundary data";
        return -1;
    }
    facet_surface_block* blocks = nullptr;
    facet_edge_record* edges = nullptr;
    int nb = 0, ne = 0;
    if (init_ogl_fsurfs(prepared.scratch().gco_data, prepared.solid(), &blocks, &edges, &nb, &ne) != 0) {
        *why = "surface-block and edge records";
        return -1;
    }
    free_ogl_fsurfs(blocks, edges, nb, ne);
    return 0;
}
