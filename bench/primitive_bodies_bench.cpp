// Analytic primitive bodies (sphere, cylinder, cone and torus primitives
// made as kernel solids from their prot records) beside Open CASCADE's
// primitive makers on the same data.
//
// Why: every sphere, cylinder, cone and torus primitive of a model becomes a
// kernel body this way when exact bodies are written, and a CSG model holds
// thousands of them. Ours reads the psol's record, scales it into kernel
// lengths, checks the axis and makes the body through the kernel layer
// (CRSPSO, CRCYSO, CRCOSO, CRTOSO), which builds the Open CASCADE solid and
// imports it into its tag graph. The reference is the fastest way to the
// same solid: BRepPrimAPI_MakeSphere, _MakeCylinder, _MakeCone and
// _MakeTorus on the same frames and values in metres, the shape taken and
// kept; they build the analytic B-rep directly, with no intermediate form,
// and are what the kernel layer itself calls, so the ratio is the cost of
// our record handling and of the kernel's tag graph.
// Prisms (linear sweeps of one rectangle each) go through the linear sweep
// driver: the contour's curves checked, a planar face body made from the
// contour (method 2 first: scribed on a minimum body), moved to its start
// distance and swept by SWEENT, the monikers attached. The reference is the
// direct way to the same solid: the rectangle's wire
// (BRepBuilderAPI_MakePolygon), its planar face (BRepBuilderAPI_MakeFace)
// and BRepPrimAPI_MakePrism along the sweep vector.
//
// The model: 1,000 prisms of rectangles of sides 2 to 50 mm placed within
// +-200 mm on the plane z = 0, swept 2 to 100 mm along z from a start of 0
// to 20 mm; and 10,000 primitives of each analytic kind with varied sizes (radii 1 to
// 50 mm, heights 2 to 100 mm) and placements (centres within +-200 mm, axes
// in every direction), from a fixed seed; a millimetre model (kernel scale
// 1000). One timed run builds every body of one kind (a fresh kernel session
// before each run, outside the timing; the reference's shapes are released
// outside the timing too).
// Before timing, both sides build every primitive and must agree: the same
// number of faces (the kernel's face list, the shape's TopExp faces) and
// volumes equal within 1e-9 relative (the kernel's exact mass properties,
// BRepGProp); a difference stops the benchmark with an error. Timing: CPU
// time per run, medians of 5 repetitions, pinned to one core (taskset -c N);
// items are bodies. Target: ours at most 1.5 x the reference.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GProp_GProps.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_env_count.h"
#include "bench_sides.h"
#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"
#include "parasolid/ps_analytic_bodies.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_sweep_bodies.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "support/brep_test_solids.h"
#include "support/sweep_primitive_models.h"

namespace {

constexpr double kScale = 1000.0;   // millimetres per kernel unit

// Bodies per kind: 10,000, or PRIMITIVE_BODIES (1 to 10,000) for profiles.
int body_count() {
    static const int count = bench_env_count("PRIMITIVE_BODIES", 10000, 10000);
    return count;
}

const int kKinds[4] = {PSOL_SPHERE, PSOL_CYLINDER, PSOL_CONE, PSOL_TORUS};

// One primitive as the reference sees it: frame and values in metres.
struct Reference {
    double origin[3];
    double axis[3];    // unit
    double value1;     // cylinder, cone: radius (at the base); torus: major radius
    double value2;     // cone: end radius; torus: minor radius
    double height;
};

// The model: per kind, the psol slots and the same data for the reference.
struct Model {
    gco_block block{};
    std::vector<int32_t> ids[4];
    std::vector<Reference> references[4];
};

const Model& model() {
    static const Model m = [] {
        Model out;
        out.block = make_test_block(4 * body_count() + 8);
        uint32_t seed = 20261220;
        auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / 16777216.0;   // [0, 1)
        };
        for (int k = 0; k < 4; ++k) {
            for (int n = 0; n < body_count(); ++n) {
                double p1[3], dir[3];
                for (int c = 0; c < 3; ++c) p1[c] = -200.0 + 400.0 * next();
                double len = 0.0;
                do {
                    for (int c = 0; c < 3; ++c) dir[c] = -1.0 + 2.0 * next();
                    len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
                } while (len < 0.1 || len > 1.0);
                for (int c = 0; c < 3; ++c) dir[c] /= len;
                const double height = 2.0 + 98.0 * next();
                const double r1 = 1.0 + 49.0 * next();
                double r2 = 1.0 + 49.0 * next();
                double v1 = 0.0, v2 = r1;   // sphere, cylinder: no inner radius
                if (kKinds[k] == PSOL_CONE) {
                    if (std::fabs(r2 - r1) < 0.5) r2 = r1 + 1.0;
                    v1 = r1;
                    v2 = r2;
                } else if (kKinds[k] == PSOL_TORUS) {
                    v1 = r1 + 1.0;                          // major
                    v2 = r1 * (0.1 + 0.8 * next()) / 1.0;   // minor, below the major
                    if (v2 >= v1) v2 = 0.5 * v1;
                }
                double p2[3];
                for (int c = 0; c < 3; ++c) p2[c] = p1[c] + height * dir[c];
                feature_info* info = create_feature_info(0);
                prot* record = create_prot(2600, info, p1, p2, v1, "v1", v2, "v2", 1.0, "v3");
                free_feature_info(&info);
                psol* solid = create_psol(2600, kKinds[k]);
                solid->prim.record = record;
                out.ids[k].push_back(append_test_entity(&out.block, GCO_PSOL, solid, 'n'));
                Reference r;
                for (int c = 0; c < 3; ++c) {
                    r.origin[c] = p1[c] / kScale;
                    r.axis[c] = dir[c];
                }
                r.value1 = (kKinds[k] == PSOL_CYLINDER || kKinds[k] == PSOL_SPHERE ? v2 : v1) / kScale;
                r.value2 = v2 / kScale;
                r.height = height / kScale;
                out.references[k].push_back(r);
            }
        }
        return out;
    }();
    return m;
}

// Prisms per run: 1,000, or PRIMITIVE_PRISMS (1 to 1,000).
int prism_count() {
    static const int count = bench_env_count("PRIMITIVE_PRISMS", 1000, 1000);
    return count;
}

// One prism as the reference sees it: the rectangle's corners at z0 and
// the sweep vector, metres.
struct PrismReference {
    double x0, y0, x1, y1;   // rectangle
    double z0;               // start distance along z
    double length;           // sweep length
};

struct PrismModel {
    SweepModel sweeps;
    std::vector<int32_t> ids;
    std::vector<PrismReference> references;
};

PrismModel& prisms() {
    static PrismModel* m = [] {
        auto* out = new PrismModel;
        uint32_t seed = 977;
        auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / 16777216.0;
        };
        const double z[3] = {0, 0, 1};
        for (int n = 0; n < prism_count(); ++n) {
            const double x0 = -200.0 + 400.0 * next(), y0 = -200.0 + 400.0 * next();
            const double x1 = x0 + 2.0 + 48.0 * next(), y1 = y0 + 2.0 + 48.0 * next();
            const double start = 20.0 * next(), length = 2.0 + 98.0 * next();
            out->ids.push_back(out->sweeps.prism({{out->sweeps.rectangle(x0, y0, x1, y1)}}, kSweepPlaneXY, z, start,
                                                 start + length));
            out->references.push_back(
                {x0 / kScale, y0 / kScale, x1 / kScale, y1 / kScale, start / kScale, length / kScale});
        }
        return out;
    }();
    return *m;
}

int our_prism(int32_t id) {
    PrismModel& m = prisms();
    std::vector<int> bodies;
    if (linear_sweep_to_ps_bodies(m.sweeps.slot(id), m.sweeps.block(), &bodies) != 0 || bodies.size() != 1) return 0;
    return bodies.front();
}

TopoDS_Shape reference_prism(const PrismReference& r) {
    BRepBuilderAPI_MakePolygon wire(gp_Pnt(r.x0, r.y0, r.z0), gp_Pnt(r.x1, r.y0, r.z0), gp_Pnt(r.x1, r.y1, r.z0),
                                    gp_Pnt(r.x0, r.y1, r.z0), true);
    BRepBuilderAPI_MakeFace face(wire.Wire(), true);
    BRepPrimAPI_MakePrism prism(face.Face(), gp_Vec(0, 0, r.length));
    return prism.Shape();
}

// Ours: the builder of the kind on the psol's slot.
int our_body(int kind, int32_t id) {
    const gco_data slot = model().block.gco_data[id];
    int body = 0;
    int status = -1;
    switch (kind) {
        case PSOL_SPHERE: status = sphere_to_ps_body(slot, &body); break;
        case PSOL_CYLINDER: status = cylinder_to_ps_body(slot, &body); break;
        case PSOL_CONE: status = cone_to_ps_body(slot, &body); break;
        default: status = torus_to_ps_body(slot, &body); break;
    }
    return status == 0 ? body : 0;
}

// The reference: Open CASCADE's maker of the kind on the same frame. The
// sphere takes the world frame at its centre, as the kernel's does.
TopoDS_Shape reference_shape(int kind, const Reference& r) {
    const gp_Pnt origin(r.origin[0], r.origin[1], r.origin[2]);
    if (kind == PSOL_SPHERE) {
        BRepPrimAPI_MakeSphere maker(gp_Ax2(origin, gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), r.value1);
        return maker.Shape();
    }
    const gp_Ax2 frame(origin, gp_Dir(r.axis[0], r.axis[1], r.axis[2]));
    if (kind == PSOL_CYLINDER) {
        BRepPrimAPI_MakeCylinder maker(frame, r.value1, r.height);
        return maker.Shape();
    }
    if (kind == PSOL_CONE) {
        BRepPrimAPI_MakeCone maker(frame, r.value1, r.value2, r.height);
        return maker.Shape();
    }
    BRepPrimAPI_MakeTorus maker(frame, r.value1, r.value2);
    return maker.Shape();
}

int kernel_faces(int body) {
    int list = 0, count = 0, ifail = 0;
    const int faces = 5004;
    IDCOEN(&body, &faces, &list, &count, &ifail);
    DELENT(&list, &ifail);
    return count;
}

double kernel_volume(int body) {
    double amount = 0, mass = 0, c[3], inertia[9], periphery = 0;
    if (PK_TOPOL_eval_mass_props(1, &body, 0.99, nullptr, &amount, &mass, c, inertia, &periphery) != 0) return -1;
    return amount;
}

int shape_faces(const TopoDS_Shape& shape) {
    int n = 0;
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) ++n;
    return n;
}

double shape_volume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

void fresh_session() {
    pk_layer_reset();
    run_options.scale = kScale;
    // The definitions of the session before are gone with it; the sweeps
    // attach their monikers as the program does.
    ps_attribute_defs() = PsAttributeDefs{};
    define_ps_attributes();
}

// "" when both sides give every primitive with the same faces and volume.
std::string compare_sides() {
    static const char* const names[4] = {"sphere", "cylinder", "cone", "torus"};
    for (int k = 0; k < 4; ++k) {
        fresh_session();
        const Model& m = model();
        for (size_t n = 0; n < m.ids[k].size(); ++n) {
            const int body = our_body(kKinds[k], m.ids[k][n]);
            if (body <= 0) return std::string("no body for ") + names[k] + " " + std::to_string(n);
            const TopoDS_Shape shape = reference_shape(kKinds[k], m.references[k][n]);
            const int ours_f = kernel_faces(body), theirs_f = shape_faces(shape);
            if (ours_f != theirs_f) {
                return std::string(names[k]) + " " + std::to_string(n) + ": " + std::to_string(ours_f) +
                       " faces against " + std::to_string(theirs_f);
            }
            const double ours_v = kernel_volume(body), theirs_v = shape_volume(shape);
            if (!(std::fabs(ours_v - theirs_v) <= 1e-9 * std::fabs(theirs_v))) {
                char text[160];
                std::snprintf(text, sizeof text, "%s %zu: volume %.17g against %.17g", names[k], n, ours_v, theirs_v);
                return text;
            }
        }
    }
    fresh_session();
    PrismModel& p = prisms();
    for (size_t n = 0; n < p.ids.size(); ++n) {
        const int body = our_prism(p.ids[n]);
        if (body <= 0) return "no body for prism " + std::to_string(n);
        const TopoDS_Shape shape = reference_prism(p.references[n]);
        const int ours_f = kernel_faces(body), theirs_f = shape_faces(shape);
        if (ours_f != theirs_f)
            return "prism " + std::to_string(n) + ": " + std::to_string(ours_f) + " faces against " +
                   std::to_string(theirs_f);
        const double ours_v = kernel_volume(body), theirs_v = shape_volume(shape);
        if (!(std::fabs(ours_v - theirs_v) <= 1e-9 * std::fabs(theirs_v))) {
            char text[160];
            std::snprintf(text, sizeof text, "prism %zu: volume %.17g against %.17g", n, ours_v, theirs_v);
            return text;
        }
    }
    fresh_session();
    return "";
}

void BM_OurBodies(benchmark::State& state) {
    if (!sides_agree<compare_sides>(state)) return;
    const int k = static_cast<int>(state.range(0));
    const Model& m = model();
    for (auto _ : state) {
        state.PauseTiming();
        fresh_session();
        state.ResumeTiming();
        int made = 0;
        for (int32_t id : m.ids[k]) made += our_body(kKinds[k], id) > 0;
        benchmark::DoNotOptimize(made);
    }
    fresh_session();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.ids[k].size()));
}

void BM_OcctMakers(benchmark::State& state) {
    if (!sides_agree<compare_sides>(state)) return;
    const int k = static_cast<int>(state.range(0));
    const Model& m = model();
    std::vector<TopoDS_Shape> shapes;
    shapes.reserve(m.references[k].size());
    for (auto _ : state) {
        state.PauseTiming();
        shapes.clear();
        state.ResumeTiming();
        for (const Reference& r : m.references[k]) shapes.push_back(reference_shape(kKinds[k], r));
        benchmark::DoNotOptimize(shapes.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.references[k].size()));
}

void BM_OurPrisms(benchmark::State& state) {
    if (!sides_agree<compare_sides>(state)) return;
    PrismModel& m = prisms();
    for (auto _ : state) {
        state.PauseTiming();
        fresh_session();
        state.ResumeTiming();
        int made = 0;
        for (int32_t id : m.ids) made += our_prism(id) > 0;
        benchmark::DoNotOptimize(made);
    }
    fresh_session();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.ids.size()));
}

void BM_OcctPrisms(benchmark::State& state) {
    if (!sides_agree<compare_sides>(state)) return;
    PrismModel& m = prisms();
    std::vector<TopoDS_Shape> shapes;
    shapes.reserve(m.references.size());
    for (auto _ : state) {
        state.PauseTiming();
        shapes.clear();
        state.ResumeTiming();
        for (const PrismReference& r : m.references) shapes.push_back(reference_prism(r));
        benchmark::DoNotOptimize(shapes.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.references.size()));
}

BENCHMARK(BM_OurPrisms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OcctPrisms)->Unit(benchmark::kMillisecond);

// Arguments 0 to 3: sphere, cylinder, cone, torus.
BENCHMARK(BM_OurBodies)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OcctMakers)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
