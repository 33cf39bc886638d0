// Surface and face transforms and surface reversal. Every surface type,
// transformed, evaluates to the transformed points of the original at random
// parameters (at the parameters the transform maps them to: planes scale u and
// v, cylinders and cones u; the mirror turns the angle v of quadrics and
// surfaces of revolution). A face on every surface type, under the entry
// operations and the rigid solid transform, keeps its uv curves on the
// transformed edges and its outward sense; a reversed face keeps its edges in
// place, traversed the other way; a second reversal restores it; the
// reversals that cannot be made leave everything as it was.
#include "transform/surface_transforms.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gco/entity_dispatch.h"
#include "gco/gco_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "transform/entity_transforms.h"
#include "geometry/curve_object.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "geometry/surface_normal.h"
#include "geometry/surface_test_support.h"
#include "support/mixed_block.h"
#include "transform_test_support.h"

using namespace surftest;
using namespace transformtest;

namespace {

// How a transform moves the parameters of a surface type.
enum ParameterRule : unsigned {
    kSameParameters = 0,
    kScalesU = 1,          // u times s
    kScalesV = 2,          // v times s
    kMirrorTurnsV = 4,     // v -> -v when the transform mirrors
};

struct SurfaceCase {
    const char* name;
    std::function<std::pair<int, void*>()> make;   // type and new object
    std::array<double, 4> box;                      // u0, v0, u1, v1 inside the range, off the poles
    unsigned rule;
};

const double kTilt[3] = {0.36, 0.48, 0.8};     // unit
const double kTiltRef[3] = {0.8, -0.6, 0.0};   // unit, perpendicular to kTilt
const double kCentre[3] = {1, -2, 0.5};

std::pair<int, void*> typed(int type, void* object) { return {type, object}; }

// Generators holding a new curve (the maker's curve is freed).
template <typename Curve>
gco_generator* generator_taking(int kind, Curve* curve) {
    gco_generator* g = generator_of(kind, &curve);
    free_curve_object(kind, curve);
    return g;
}

gco_generator* rational_cubic(double a, double b) {
    return generator_taking(GCO_PCURVE, cubic_pcurve({0, 0, 1, 1, 1, 2, 0, 0.5, 2, 1, 1, 2, 3, 0.5, 2, 1}, a, b, true));
}

gco_generator* arc_from(double start, double end) { return generator_taking(GCO_CONIC, arc(1, 2, 3, 2.5, start, end)); }

gco_generator* string_of(const std::vector<double>& xyz) { return generator_taking(GCO_STRING, string_through(xyz)); }

std::pair<int, void*> tcylinder(gco_generator* g, double low, double high) {
    gco_string* d = string_through({1, 0, -1, 2, 1, 3});
    gco_tcylinder* t = create_tcylinder(1100, low, high, GCO_STRING, static_cast<void*>(&d), static_cast<int>(g->kind),
                                        static_cast<void*>(&g->object));
    free_string(&d);
    free_generator(&g);
    return {GCO_TCYLINDER, t};
}

std::pair<int, void*> srevolution(gco_generator* g, const std::vector<double>& axis) {
    gco_string* a = string_through(axis);
    gco_srevolution* s = create_srevolution(1300, 0.0, 2 * kPi, &a, &g);
    free_string(&a);
    free_generator(&g);
    return {GCO_SREVOLUTION, s};
}

std::pair<int, void*> rsurface(int jdir, gco_generator* g1, gco_generator* g2) {
    gco_string* s = string_through({0, 0, 0, 1, 0, 0});
    gco_rsurface* r = create_rsurface(1400, jdir, 0, 0.0, 1.0, &s, &g1, &g2);
    free_string(&s);
    free_generator(&g1);
    free_generator(&g2);
    return {GCO_RSURFACE, r};
}

std::pair<int, void*> plane() {
    const double org[3] = {1, 2, 3}, u[3] = {1, 1, 0}, v[3] = {0, 1, 1};
    const double* po = org;
    const double* pu = u;
    const double* pv = v;
    return {GCO_PLANE, create_plane(2500, 1.0, -1.0, 1.0, 2.0, po, pu, pv)};
}

// A psurface whose column 0 (the side u = u_min) is one point, a pole.
std::pair<int, void*> psurface_with_pole() {
    gco_psurface* s = random_psurface(3, 2, 6, 5, true, 8, 0.5, 2.5, 0, 1);
    for (int r = 1; r < s->nrows; ++r)
        for (int k = 0; k < 3; ++k) s->rows[r][k] = s->rows[0][k];
    return {GCO_PSURFACE, s};
}

const double kOrigin[3] = {10, 20, 30};

std::pair<int, void*> psurface() { return typed(GCO_PSURFACE, random_psurface(3, 3, 7, 6, false, 5, 0, 4, -1, 1, kOrigin)); }

std::vector<SurfaceCase> transform_cases() {
    return {
        {"plane", plane, {-3, -3, 3, 3}, kScalesU | kScalesV},
        {"psurface", psurface,
         {0.2, -0.8, 3.7, 0.9}, kSameParameters},
        {"psurface rational", [] { return typed(GCO_PSURFACE, random_psurface(3, 2, 6, 5, true, 6, 0, 1, 0, 2)); },
         {0.1, 0.1, 0.9, 1.9}, kSameParameters},
        {"tcylinder arc", [] { return tcylinder(arc_from(0.3, 2.0), 0, 1); }, {0.4, 0.1, 1.9, 0.9}, kSameParameters},
        {"tcylinder pcurve", [] { return tcylinder(rational_cubic(0, 2), -1, 3); }, {0.1, -0.5, 1.9, 2.5}, kSameParameters},
        {"srevolution arc", [] { return srevolution(arc_from(0.3, 2.0), {1, 1, 1, 1.36, 1.48, 1.8}); },
         {0.4, 0.3, 1.9, 5.5}, kMirrorTurnsV},
        {"srevolution string", [] { return srevolution(string_of({2, 0, 0, 3, 1, 2, 1, 4, 5}), {0, 0, 0, 0, 0, 2}); },
         {0.05, 0.3, 0.95, 5.5}, kMirrorTurnsV},
        {"rsurface jdir 0", [] { return rsurface(0, arc_from(0, 1), rational_cubic(0, 1)); }, {0.1, 0.1, 0.9, 0.9},
         kSameParameters},
        {"rsurface jdir 1", [] { return rsurface(1, string_of({0, 0, 0, 1, 2, 3}), rational_cubic(0, 1)); },
         {0.1, 0.1, 0.9, 0.9}, kSameParameters},
        {"cylinder", [] { return typed(GCO_CYLINDER, create_cylinder(3000, 2.5, kCentre, kTiltRef, kTilt)); },
         {-3, 0.3, 3, 5.5}, kScalesU | kMirrorTurnsV},
        {"cone", [] { return typed(GCO_CONE, create_cone(3100, 2.0, 0.4, kCentre, kTiltRef, kTilt)); },
         {-3, 0.3, 3, 5.5}, kScalesU | kMirrorTurnsV},
        {"sphere", [] { return typed(GCO_SPHERE, create_sphere(3200, 3.0, kCentre, kTiltRef, kTilt)); },
         {-1.2, 0.3, 1.2, 5.5}, kMirrorTurnsV},
        {"torus", [] { return typed(GCO_TORUS, create_torus(3300, 4.0, 1.5, kCentre, kTiltRef, kTilt)); },
         {0.3, 0.3, 5.9, 5.5}, kMirrorTurnsV},
    };
}

void transformed_parameters(unsigned rule, const transform_factors& f, double uv[2]) {
    if (rule & kScalesU) uv[0] *= f.scale;
    if (rule & kScalesV) uv[1] *= f.scale;
    if ((rule & kMirrorTurnsV) && f.determinant < 0.0) uv[1] = -uv[1];
}

// Runs body (case, transform, its factors) for every surface case under the
// first count general transforms.
template <typename Body>
void for_each_case(int count, Body body) {
    for (const SurfaceCase& c : transform_cases()) {
        for (int n = 0; n < count; ++n) {
            SCOPED_TRACE(std::string(c.name) + ", " + kGeneralNames[n]);
            transform_factors f;
            ASSERT_EQ(derive_transform_factors(kGeneral[n], &f), 0);
            body(c, kGeneral[n], f);
        }
    }
}

TEST(SurfaceTransformProperty, EveryTypeEvaluatesToTheTransformedPoints) {
    Random rnd(1706);
    for_each_case(4, [&](const SurfaceCase& c, const gco_transform& t, const transform_factors& f) {
        auto made = c.make();
        ASSERT_NE(made.second, nullptr);
        OneSlot original(made.first, made.second);
        OneSlot moved(made.first, nullptr);
        ASSERT_EQ(copy_gco_object(original.slot, moved.slots(), 0), 0);
        gco_data record = moved.slot;
        ASSERT_EQ(transform_entity(&record, &t), 0);
        moved.slot.entity = record.entity;

        constexpr int kPairs = 8;
        double uv[2 * kPairs], mapped[2 * kPairs], before[3 * kPairs], after[3 * kPairs];
        for (int i = 0; i < kPairs; ++i) {
            uv[2 * i] = mapped[2 * i] = rnd(c.box[0], c.box[2]);
            uv[2 * i + 1] = mapped[2 * i + 1] = rnd(c.box[1], c.box[3]);
            transformed_parameters(c.rule, f, mapped + 2 * i);
        }
        ASSERT_EQ(eval_gco_surface(original.slots(), 0, kPairs, uv, before), 0);
        ASSERT_EQ(eval_gco_surface(moved.slots(), 0, kPairs, mapped, after), 0);
        map_points(t, before, kPairs);
        expect_same_points(before, after, kPairs, 1e-8);
    });
}

TEST(SurfaceTransforms, MirroredPlaneNormalStaysWithItsParameterDirections) {
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(kGeneralNames[n]);
        transform_factors f;
        ASSERT_EQ(derive_transform_factors(kGeneral[n], &f), 0);
        gco_plane* p = static_cast<gco_plane*>(plane().second);
        ASSERT_EQ(transform_plane_with_scale(&p, &kGeneral[n], &f.unit, f.scale, f.determinant), 0);
        const double cross[3] = {p->uvec[1] * p->vvec[2] - p->uvec[2] * p->vvec[1],
                                 p->uvec[2] * p->vvec[0] - p->uvec[0] * p->vvec[2],
                                 p->uvec[0] * p->vvec[1] - p->uvec[1] * p->vvec[0]};
        // Made with the normal (1, -1, 1) along uvec x vvec; so it stays.
        EXPECT_GT(p->a * cross[0] + p->b * cross[1] + p->c * cross[2], 0.0);
        EXPECT_NEAR(p->a * p->org[0] + p->b * p->org[1] + p->c * p->org[2], -p->d, 1e-12);
        free_plain_object(reinterpret_cast<void**>(&p));
    }
}

TEST(SurfaceTransforms, RefusedSweptSurfacesAreLeftAsTheyWere) {
    const gco_transform& t = kGeneral[2];
    transform_factors f;
    ASSERT_EQ(derive_transform_factors(t, &f), 0);
    // A directrix that is not a string: refused before anything moves.
    gco_pcurve* line = cubic_pcurve({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 2, 1, 0, 0, 3, 1});
    gco_generator* g = arc_from(0.0, 1.0);
    gco_tcylinder* tcyl = create_tcylinder(1100, 0.0, 1.0, GCO_PCURVE, static_cast<void*>(&line), GCO_CONIC,
                                           static_cast<void*>(&g->object));
    ASSERT_NE(tcyl, nullptr);
    const double hmajor = static_cast<gco_conic*>(tcyl->generator->object)->hmajor;
    EXPECT_EQ(transform_tcylinder(&tcyl, &t, &f.unit, f.scale, f.determinant), -1);
    EXPECT_EQ(transform_tcylinder_rigid(&t, &tcyl), -1);
    EXPECT_EQ(static_cast<gco_conic*>(tcyl->generator->object)->hmajor, hmajor);
    free_pcurve(&line);
    free_generator(&g);
    OneSlot tcyl_slot(GCO_TCYLINDER, tcyl);

    // Objects whose type code is not their own.
    auto revolution = srevolution(arc_from(0.0, 1.0), {0, 0, 0, 0, 0, 1});
    OneSlot revolution_slot(revolution.first, revolution.second);
    auto s = static_cast<gco_srevolution*>(revolution.second);
    s->gco_type = GCO_TCYLINDER;
    EXPECT_EQ(transform_srevolution(&s, &t, &f.unit, f.scale, f.determinant), -1);
    EXPECT_EQ(s->axis->sections[0].points[5], 1.0);
    s->gco_type = GCO_SREVOLUTION;
    auto ruled = rsurface(0, arc_from(0, 1), rational_cubic(0, 1));
    OneSlot ruled_slot(ruled.first, ruled.second);
    auto r = static_cast<gco_rsurface*>(ruled.second);
    r->gco_type = GCO_SREVOLUTION;
    EXPECT_EQ(transform_rsurface(&r, &t, &f.unit, f.scale, f.determinant), -1);
    r->gco_type = GCO_RSURFACE;

    gco_tcylinder* no_tcyl = nullptr;
    gco_srevolution* no_srev = nullptr;
    gco_rsurface* no_rsurf = nullptr;
    EXPECT_EQ(transform_tcylinder(&no_tcyl, &t, &f.unit, f.scale, f.determinant), -1);
    EXPECT_EQ(transform_srevolution_rigid(&t, &no_srev), -1);
    EXPECT_EQ(transform_rsurface_rigid(&t, &no_rsurf), -1);
}

// ---- Faces -------------------------------------------------------------------------------

constexpr int kUses = 4;
const double kFractions[] = {0.0, 0.3, 0.5, 0.7, 1.0};
constexpr int kSamples = 5;
constexpr int kMiddle = 2;   // kFractions[kMiddle] is 0.5

// Appends a face on surface whose one loop runs round the box: (u0, v0),
// (u1, v0), (u1, v1), (u0, v1) by straight uv curves (the second and fourth
// stored against an origin of their own), with the four corner vertices and
// four edges on strings through the corners' surface points. The use
// zero_use, when 0 .. 3, has no edge (edgeptr 0). Returns the face id.
int32_t append_box_face(gco_block* block, int32_t surface, const std::array<double, 4>& box, int32_t solid,
                        int zero_use = -1) {
    const double corners[kUses][2] = {{box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]}, {box[0], box[3]}};
    double xyz[3 * kUses];
    EXPECT_EQ(eval_gco_surface(block->gco_data, surface, kUses, &corners[0][0], xyz), 0);
    const int32_t base = block->num_ents;
    const int32_t vertex0 = base + kUses, edge0 = base + 2 * kUses, face_id = base + 3 * kUses;
    for (int k = 0; k < kUses; ++k) {
        const int next = (k + 1) % kUses;
        append_entity(block, GCO_STRING, create_string(300, 2, xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2],
                                                       xyz[3 * next], xyz[3 * next + 1], xyz[3 * next + 2], 304), 'g');
    }
    for (int k = 0; k < kUses; ++k) {
        const int32_t edges[2] = {edge0 + (k + kUses - 1) % kUses, edge0 + k};
        const double* org = xyz + 3 * k;
        append_entity(block, GCO_VERTEX, create_vertex(2300, org, solid, 2, edges), 'g');
    }
    for (int k = 0; k < kUses; ++k) {
        const int32_t faces[1] = {face_id};
        const int32_t vertices[2] = {vertex0 + k, vertex0 + (k + 1) % kUses};
        const int32_t* pf = faces;
        const int32_t* pv = vertices;
        append_entity(block, GCO_EDGE, create_edge(2200, base + k, 1, pf, pv), 'g');
    }
    gco_face* face = create_face(2100, solid, surface, 1, kUses, 1);
    face->nedges[0] = kUses;
    for (int k = 0; k < kUses; ++k) {
        const int next = (k + 1) % kUses;
        face->edgeptr[k] = k == zero_use ? 0 : edge0 + k;
        face->direction[k] = 1;
        gco_pcurve* line = create_uv_line(corners[k][0], corners[k][1], corners[next][0], corners[next][1], nullptr);
        if (k % 2 == 1) {
            const double origin[2] = {0.25, -0.5};
            for (int i = 0; i < line->npoints; ++i)
                for (int j = 0; j < 2; ++j) line->points[4 * i + j] -= origin[j];
            line->origin[0] = origin[0];
            line->origin[1] = origin[1];
        }
        face->curvelist[k] = line;
    }
    EXPECT_EQ(append_entity(block, GCO_FACE, face, 'g'), face_id);
    return face_id;
}

// Where a face's uses lie: the surface points of each use's uv curve at the
// fractions, its direction, and the outward normal (dirn times the surface
// normal) at the middle of each use that has an edge.
struct FaceSnapshot {
    std::vector<std::array<double, 3 * kSamples>> points;
    std::vector<std::array<double, 3>> outward;
    std::vector<int32_t> direction;
    std::vector<int32_t> edge;
    int32_t dirn = 0;
};

FaceSnapshot snapshot(gco_data* slots, int32_t face_id) {
    FaceSnapshot s;
    auto face = static_cast<gco_face*>(slots[face_id].entity);
    s.dirn = face->dirn;
    for (int k = 0; k < face->nedges[0]; ++k) {
        double uvz[3 * kSamples], uv[2 * kSamples];
        EXPECT_EQ(eval_pcurve(face->curvelist[k], kSamples, kFractions, 1, uvz), 0);
        for (int i = 0; i < kSamples; ++i) {
            uv[2 * i] = uvz[3 * i];
            uv[2 * i + 1] = uvz[3 * i + 1];
        }
        std::array<double, 3 * kSamples> points{};
        EXPECT_EQ(eval_gco_surface(slots, face->surfid, kSamples, uv, points.data()), 0);
        std::array<double, 3> normal{};
        if (face->edgeptr[k] > 0) {
            EXPECT_EQ(eval_surface_normal_uv(slots, face->surfid, uv + 2 * kMiddle, normal.data()), 0);
            for (double& x : normal) x *= face->dirn;
        }
        s.points.push_back(points);
        s.outward.push_back(normal);
        s.direction.push_back(face->direction[k]);
        s.edge.push_back(face->edgeptr[k]);
    }
    return s;
}

// The face now lies on the transformed places of its former uses, in the
// reverse order and each traversed backwards when reversed, with its outward
// normal transformed as a direction (R). A face whose (u, v) curves were
// generated again from its edges has them in the edges' own parametrisation,
// so only the ends of each use are compared then (and not the normal at the
// middle sample).
void expect_face_follows(const FaceSnapshot& before, gco_data* slots, int32_t face_id, const gco_transform& t,
                         bool reversed, bool regenerated = false) {
    transform_factors f;
    ASSERT_EQ(derive_transform_factors(t, &f), 0);
    const FaceSnapshot after = snapshot(slots, face_id);
    ASSERT_EQ(after.points.size(), before.points.size());
    const int n = static_cast<int>(before.points.size());
    for (int j = 0; j < n; ++j) {
        SCOPED_TRACE("use " + std::to_string(j));
        const int i = reversed ? n - 1 - j : j;
        EXPECT_EQ(after.edge[j], before.edge[i]);
        EXPECT_EQ(after.direction[j], reversed ? -before.direction[i] : before.direction[i]);
        for (int k = 0; k < kSamples; ++k) {
            if (regenerated && k != 0 && k != kSamples - 1) continue;
            double expected[3];
            const int from = reversed ? kSamples - 1 - k : k;
            for (int x = 0; x < 3; ++x) expected[x] = before.points[i][3 * from + x];
            transform_position(t, expected);
            expect_same_points(expected, after.points[j].data() + 3 * k, 1, 1e-8);
        }
        // The outward normal is taken at the middle sample, which is another
        // point of the use when the curves were generated again.
        if (before.edge[i] <= 0 || regenerated) continue;
        std::array<double, 3> outward = before.outward[i];
        transform_direction(f.unit, outward.data());
        expect_same_points(outward.data(), after.outward[j].data(), 1, 1e-7);
    }
}

bool turns_over_under_mirror(int type) {
    return type == GCO_SREVOLUTION || (type >= GCO_CYLINDER && type <= GCO_TORUS);
}

TEST(FaceTransformProperty, UvCurvesFollowTheSurfaceAndTheOutwardSenseIsKept) {
    for_each_case(4, [&](const SurfaceCase& c, const gco_transform& t, const transform_factors& f) {
        gco_block block{nullptr, 0, 0, 1};
        auto made = c.make();
        const int32_t surface = append_entity(&block, made.first, made.second, 'g');
        const int32_t face = append_box_face(&block, surface, c.box, 0);
        const FaceSnapshot before = snapshot(block.gco_data, face);
        // Surfaces before the faces on them, as the solid transforms go.
        EXPECT_EQ(transform_gco_entity(block.gco_data, block.num_ents, surface, &t, &f.unit, f.scale, f.determinant), 0);
        EXPECT_EQ(transform_gco_entity(block.gco_data, block.num_ents, face, &t, &f.unit, f.scale, f.determinant), 0);
        const bool reversed = f.determinant < 0.0 && turns_over_under_mirror(made.first);
        expect_face_follows(before, block.gco_data, face, t, reversed);
        const int32_t dirn = static_cast<gco_face*>(block.gco_data[face].entity)->dirn;
        EXPECT_EQ(dirn, f.determinant < 0.0 && !reversed ? -before.dirn : before.dirn);
        free_gco_block(&block);
    });
}

// ---- Reversal ----------------------------------------------------------------------------

struct ReversalCase {
    const char* name;
    std::function<std::pair<int, void*>()> make;
    std::array<double, 4> box;
    int zero_use;   // the use without an edge, or -1
};

TEST(FaceReversal, EdgesStayInPlaceTraversedBackwardsAndASecondReversalRestores) {
    const std::vector<ReversalCase> cases = {
        {"plane", plane, {-3, -3, 3, 3}, -1},
        // The use without an edge runs along the pole and must stay there.
        {"psurface with a pole", psurface_with_pole, {0.5, 0.2, 2.1, 0.8}, 3},
        {"psurface", psurface,
         {0.2, -0.8, 3.7, 0.9}, -1},
        {"tcylinder arc", [] { return tcylinder(arc_from(0.3, 2.0), 0, 1); }, {0.4, 0.1, 1.9, 0.9}, -1},
        {"tcylinder pcurve", [] { return tcylinder(rational_cubic(0.5, 2), -1, 3); }, {0.6, -0.5, 1.9, 2.5}, -1},
        // Evaluated at the point index 0 .. 2, beyond the reported range 0 .. 1.
        {"tcylinder string of three points", [] { return tcylinder(string_of({0, 0, 0, 1, 2, 0, 3, 1, 1}), 0, 1); },
         {0.1, 0.2, 1.8, 0.9}, -1},
    };
    const gco_transform identity = identity_transform();
    for (const ReversalCase& c : cases) {
        SCOPED_TRACE(c.name);
        gco_block block{nullptr, 0, 0, 1};
        auto made = c.make();
        const int32_t surface = append_entity(&block, made.first, made.second, 'g');
        const int32_t face = append_box_face(&block, surface, c.box, 0, c.zero_use);
        const FaceSnapshot before = snapshot(block.gco_data, face);
        ASSERT_EQ(reverse_face_surface(block.gco_data, block.num_ents, face), 0);
        expect_face_follows(before, block.gco_data, face, identity, true);
        EXPECT_EQ(static_cast<gco_face*>(block.gco_data[face].entity)->dirn, -before.dirn);
        ASSERT_EQ(reverse_face_surface(block.gco_data, block.num_ents, face), 0);
        expect_face_follows(before, block.gco_data, face, identity, false);
        free_gco_block(&block);
    }
}

TEST(FaceReversal, RevolutionFaceMapsUOverTheGeneratorRange) {
    // Generator range 0 .. 2 before and after: u = 0.5 becomes 1.5; v stays.
    gco_block block{nullptr, 0, 0, 1};
    auto made = srevolution(rational_cubic(0, 2), {0, 0, 0, 0, 0, 1});
    const int32_t surface = append_entity(&block, made.first, made.second, 'g');
    gco_face* face = create_face(2100, 0, surface, 1, 1, 1);
    face->nedges[0] = 1;
    face->edgeptr[0] = 7;
    create_uv_line(0.5, 1.0, 0.5, 2.0, &face->curvelist[0]);
    face->curvelist[0]->samples = static_cast<pcurve_sample_table*>(std::calloc(1, sizeof(pcurve_sample_table)));
    const int32_t face_id = append_entity(&block, GCO_FACE, face, 'g');
    ASSERT_EQ(reverse_face_surface(block.gco_data, block.num_ents, face_id), 0);
    const gco_pcurve* curve = face->curvelist[0];
    EXPECT_DOUBLE_EQ(curve->origin[0] + curve->points[0], 1.5);
    EXPECT_DOUBLE_EQ(curve->origin[0] + curve->points[4], 1.5);
    EXPECT_DOUBLE_EQ(curve->origin[1] + curve->points[1], 2.0);   // reversed: starts where it ended
    EXPECT_EQ(curve->samples, nullptr);                           // dropped with the change
    EXPECT_EQ(face->direction[0], -1);
    EXPECT_EQ(face->dirn, -1);
    free_gco_block(&block);
}

TEST(FaceReversal, UvScalingDropsSampleTables) {
    gco_face* face = create_face(2100, 0, 0, 1, 1, 1);
    face->nedges[0] = 1;
    create_uv_line(1.0, 2.0, 3.0, 4.0, &face->curvelist[0]);
    face->curvelist[0]->samples = static_cast<pcurve_sample_table*>(std::calloc(1, sizeof(pcurve_sample_table)));
    EXPECT_EQ(scale_face_uv_curves(face, 3.0, 1.0), 0);
    EXPECT_EQ(face->curvelist[0]->samples, nullptr);
    EXPECT_DOUBLE_EQ(face->curvelist[0]->points[4], 9.0);
    EXPECT_DOUBLE_EQ(face->curvelist[0]->points[5], 4.0);
    free_face(&face);
}

TEST(FaceReversal, WhatCannotBeReversedIsLeftAlone) {
    ProgressCapture log;
    gco_block block{nullptr, 0, 0, 1};
    const int32_t ruled = append_entity(&block, GCO_RSURFACE, create_rsurface(-1), 'g');
    const int32_t cylinder = append_entity(&block, GCO_CYLINDER, create_cylinder(-1), 'g');
    const int32_t no_axis = append_entity(&block, GCO_SREVOLUTION, create_srevolution(0), 'g');
    const int32_t flat = append_entity(&block, GCO_PLANE, create_plane(-1), 'g');
    for (int32_t id : {ruled, cylinder, no_axis}) EXPECT_EQ(reverse_surface(&block.gco_data[id]), -1) << id;
    gco_data empty{};
    EXPECT_EQ(reverse_surface(&empty), -1);
    EXPECT_EQ(reverse_surface(nullptr), -1);

    auto face_on = [&](int32_t surface) {
        const std::array<double, 4> box = {0.1, 0.1, 0.9, 0.9};
        return append_box_face(&block, surface, box, 0);
    };
    const int32_t on_ruled = face_on(ruled);
    auto face = static_cast<gco_face*>(block.gco_data[on_ruled].entity);
    EXPECT_EQ(reverse_face_surface(block.gco_data, block.num_ents, on_ruled), -1);
    EXPECT_EQ(face->dirn, 1);
    EXPECT_EQ(face->direction[0], 1);
    EXPECT_NE(log.text().find("cannot be reversed"), std::string::npos);

    // Loops that cannot be walked: neither the face nor its plane change.
    const int32_t on_plane = face_on(flat);
    face = static_cast<gco_face*>(block.gco_data[on_plane].entity);
    face->nedges[0] = -1;
    EXPECT_EQ(reverse_face_surface(block.gco_data, block.num_ents, on_plane), -1);
    EXPECT_EQ(static_cast<gco_plane*>(block.gco_data[flat].entity)->vvec[1], 1.0);
    EXPECT_EQ(face->dirn, 1);
    face->nedges[0] = kUses;

    // The same for a mirrored face on a cylinder: dirn as it was, so the face
    // keeps the outward sense its surface kept.
    const int32_t on_cylinder = face_on(cylinder);
    face = static_cast<gco_face*>(block.gco_data[on_cylinder].entity);
    face->nedges[0] = -1;
    EXPECT_EQ(mirror_face(block.gco_data, block.num_ents, on_cylinder), -1);
    EXPECT_EQ(face->dirn, 1);
    face->nedges[0] = kUses;

    for (int32_t id : {-1, ruled, block.num_ents}) EXPECT_EQ(reverse_face_surface(block.gco_data, block.num_ents, id), -1);
    free_gco_block(&block);
}

// The rigid solid transform (rotation and mirror, no scale): every face of
// the solid follows its surface as under the entry operations.
TEST(FaceTransformProperty, RigidSolidTransformMovesEveryFaceWithItsSurface) {
    for_each_case(2, [&](const SurfaceCase& c, const gco_transform& t, const transform_factors& f) {
        gco_block block{nullptr, 0, 0, 1};
        auto made = c.make();
        const int32_t surface = append_entity(&block, made.first, made.second, 'g');
        const int32_t solid_id = 1 + 3 * kUses + 1;   // after the surface and the face with its topology
        const int32_t face = append_box_face(&block, surface, c.box, solid_id);
        const int32_t nfaces[1] = {1};
        const int32_t* pn = nfaces;
        const int32_t* pf = &face;
        ASSERT_EQ(append_entity(&block, GCO_BREP, create_bsolid(2400, 1, 1, pn, pf)), solid_id);
        const FaceSnapshot before = snapshot(block.gco_data, face);
        const bool mirror = f.determinant < 0.0;
        const bool quadric = made.first >= GCO_CYLINDER && made.first <= GCO_TORUS;
        const int status = transform_brep_solid(block.gco_data, block.num_ents, 0, &t, solid_id);
        // A mirrored face on a quadric also has its topology generated
        // again, which answers for itself.
        if (!(mirror && quadric)) {
            EXPECT_EQ(status, 0);
        }
        const bool reversed = mirror && turns_over_under_mirror(made.first);
        expect_face_follows(before, block.gco_data, face, t, reversed, mirror && quadric && status == 0);
        const int32_t dirn = static_cast<gco_face*>(block.gco_data[face].entity)->dirn;
        EXPECT_EQ(dirn, mirror && !reversed ? -before.dirn : before.dirn);
        free_gco_block(&block);
    });
}

}  // namespace
