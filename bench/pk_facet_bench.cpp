// The facets of kernel bodies (pk_layer::pk_facet_body) beside Open
// CASCADE's mesher run directly on the same shapes.
//
// Why: the JT writer tessellates every body of every part through the
// kernel layer, which meshes a copy of the body's completed shape and reads
// back per face its nodes, its triangles turned the face's way and a normal
// from the surface at every node. That must cost little more than meshing
// the shapes themselves.
//
// The model: 1,000 kernel bodies, 250 each of boxes (imported from
// BRepPrimAPI_MakeBox), cylinders (CRCYSO), spheres (CRSPSO) and tori
// (CRTOSO), of sizes from a few millimetres to a few decimetres, each
// completed before anything is timed (a completed shape is kept with its
// body, so the writer meets it completed too). One timed run meshes every
// body once at the default deviation and angle:
//   kernel  pk_facet_body of each body (the deviation from the body's box,
//           a copy of the completed shape, the mesher, nodes, triangles and
//           normals read back in metres);
//   direct  BRepMesh_IncrementalMesh of a copy of each completed shape
//           (BRepBuilderAPI_Copy, geometry shared, made just before it is
//           meshed with the timing paused: a shape once meshed keeps its
//           triangles, so each run needs fresh copies) with the same
//           deviation and angle, one thread, its other parameters at their
//           defaults, each copy let go once meshed as the layer lets its own
//           go: the mesher alone, Open CASCADE's fastest path to the same
//           triangles.
// Before timing, both sides run once and must give the same number of
// triangles for every body (the same mesher on equal copies with the same
// parameters, so exactly the same, less the triangles with two corners at
// one point, which the layer leaves out); a difference stops the benchmark
// with an error. Timing: CPU time per run, medians of 5 repetitions, pinned to one
// core (taskset -c N), best with --benchmark_enable_random_interleaving=true
// so that the sides share a busy machine's slow spells; items are
// triangles, so items per second is triangles per second.
//
// The JT writer's whole tessellation of a part runs beside them:
//   pipeline  jtkTessellatePartBodies of one part holding every body, every
//             fifth with a material on its first face (two appearance
//             groups): pk_facet_body of each body, its faces' nodes placed
//             in the part's units, greedy strips made face by face, one
//             tri-strip set per group;
// checked first to give the model's triangles in two sets without a fault,
// and reporting its mean strip length (triangles per strip). Target:
// pipeline at most 1.3 x direct. Both sides allocate through Open CASCADE's memory
// manager, the same for both (MMGT_OPT unset or 0: plain malloc).
#include <benchmark/benchmark.h>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench_sides.h"
#include "occt_bspline_support.h"
#include "platform/jtk/jtk_body_tessellation.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_facet.h"
#include "platform/pk/pk_topology.h"

namespace {

constexpr int kEach = 250;
constexpr int kBodies = 4 * kEach;

// A fresh session holding the model's bodies, each completed: their tags
// (empty when one could not be made).
std::vector<int> model_bodies() {
    pk_layer_reset();
    std::vector<int> bodies;
    for (int i = 0; i < kBodies; ++i) {
        const int kind = i % 4, n = i / 4;
        const double at[3] = {0.5 * (n % 10), 0.5 * ((n / 10) % 10), 0.5 * (n / 100)};
        const double size = 0.004 + 0.0015 * (n % 97);  // 4 mm to 15 cm
        const double axis[3] = {0.1 * (n % 3), 0.1 * (n % 5), 1.0};
        int body = 0, ifail = 0;
        switch (kind) {
        case 0:
            ifail = pk_layer::import_shape(BRepPrimAPI_MakeBox(gp_Pnt(at[0] * 1000, at[1] * 1000, at[2] * 1000),
                                                               size * 1000, 0.7 * size * 1000, 1.3 * size * 1000)
                                               .Shape(),
                                           KI_body_solid, nullptr, &body);
            break;
        case 1: {
            const double radius = 0.5 * size, height = 1.5 * size;
            CRCYSO(at, axis, &radius, &height, &body, &ifail);
            break;
        }
        case 2:
            CRSPSO(at, &size, &body, &ifail);
            break;
        default: {
            const double minor = 0.3 * size;
            CRTOSO(at, axis, &size, &minor, &body, &ifail);
            break;
        }
        }
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        if (ifail != 0 || pk_layer::complete_body(body, &completed) != 0) return {};
        bodies.push_back(body);
    }
    return bodies;
}

// --- The layer -------------------------------------------------------------------------

// Meshes every body: the triangles of each (-1 for a body that failed).
std::vector<long> layer_facets(const std::vector<int>& bodies) {
    std::vector<long> triangles;
    triangles.reserve(bodies.size());
    const pk_layer::FacetOptions options;
    pk_layer::FacetBody mesh;
    for (int body : bodies) {
        if (pk_layer::pk_facet_body(body, options, &mesh) != 0) {
            triangles.push_back(-1);
            continue;
        }
        long count = 0;
        for (const pk_layer::FacetFace& face : mesh.faces) count += static_cast<long>(face.triangles.size() / 3);
        triangles.push_back(count);
    }
    return triangles;
}

// --- Directly -----------------------------------------------------------------------------

// What the direct side meshes: a body's completed shape and the deviation
// the layer takes for it (millimetres), worked out here the way the layer
// does: 5e-4 of the diagonal of the shape's box (BRepBndLib::Add), at least
// 1e-3 mm. (A different deviation would show in the check as different
// triangle counts.)
struct DirectInput {
    TopoDS_Shape shape;
    double deviation = 0.0;
};

std::vector<DirectInput> direct_inputs(const std::vector<int>& bodies) {
    std::vector<DirectInput> inputs;
    for (int body : bodies) {
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        if (pk_layer::complete_body(body, &completed) != 0) return {};
        Bnd_Box box;
        BRepBndLib::Add(completed->shape, box, Standard_False);
        inputs.push_back({completed->shape, std::max(1e-3, 5e-4 * std::sqrt(box.SquareExtent()))});
    }
    return inputs;
}

// Meshes a fresh copy of each shape (made with the timing paused when a
// state is given: a shape once meshed keeps its triangles), counts its
// triangles when asked, and lets the copy go, as the layer lets its own go
// once it has read the mesh back.
void direct_mesh(const std::vector<DirectInput>& inputs, benchmark::State* state,
                 std::vector<long>* triangles = nullptr) {
    for (const DirectInput& input : inputs) {
        if (state) state->PauseTiming();
        TopoDS_Shape copy = BRepBuilderAPI_Copy(input.shape, Standard_False, Standard_False).Shape();
        if (state) state->ResumeTiming();
        IMeshTools_Parameters parameters;
        parameters.Deflection = input.deviation;
        parameters.Angle = 0.35;
        parameters.InParallel = Standard_False;
        BRepMesh_IncrementalMesh mesher(copy, parameters);
        benchmark::DoNotOptimize(mesher.IsDone());
        if (triangles) {
            long count = 0;
            for (TopExp_Explorer faces(copy, TopAbs_FACE); faces.More(); faces.Next()) {
                TopLoc_Location location;
                const Handle(Poly_Triangulation)& mesh =
                    BRep_Tool::Triangulation(TopoDS::Face(faces.Current()), location);
                if (mesh.IsNull()) continue;
                // The layer leaves out a triangle with two corners at one
                // point (at a pole or an apex): it has no area.
                for (int t = 1; t <= mesh->NbTriangles(); ++t) {
                    int a = 0, b = 0, c = 0;
                    mesh->Triangle(t).Get(a, b, c);
                    const gp_Pnt pa = mesh->Node(a), pb = mesh->Node(b), pc = mesh->Node(c);
                    if (!pa.IsEqual(pb, 0.0) && !pb.IsEqual(pc, 0.0) && !pc.IsEqual(pa, 0.0)) ++count;
                }
            }
            triangles->push_back(count);
        }
        copy.Nullify();
    }
}

// --- The JT writer's tessellation of a part --------------------------------------------

// A part holding the bodies, every fifth with a material on its first face.
struct ModelPart {
    JtkPart part{JtkString("bodies"), 0};
    JtkMaterial marked;
    bool made = false;
};

void fill_part(const std::vector<int>& bodies, ModelPart& out) {
    out.part.setUnits(JtkMILLIMETERS);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        out.part.addXTBody(bodies[i]);
        if (i % 5 != 0) continue;
        int n = 0;
        PK_FACE_t* faces = nullptr;
        if (PK_BODY_ask_faces(bodies[i], &n, &faces) != 0 || n == 0) return;
        out.part.attachXTFaceMaterial(faces[0], &out.marked);
        PK_MEMORY_free(faces);
    }
    out.made = true;
}

// --- Both sides compared ------------------------------------------------------------------

long model_triangles = 0;

std::string check_both_sides() {
    if (!occt_allocator_is_malloc()) return "Open CASCADE's MMGT_OPT is set: the sides would allocate differently";
    const std::vector<int> bodies = model_bodies();
    if (bodies.size() != static_cast<std::size_t>(kBodies)) return "a body could not be made";
    const std::vector<long> ours = layer_facets(bodies);
    const std::vector<DirectInput> inputs = direct_inputs(bodies);
    if (inputs.size() != bodies.size()) return "a body could not be completed";
    std::vector<long> theirs;
    direct_mesh(inputs, nullptr, &theirs);
    model_triangles = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (ours[i] <= 0) return "body " + std::to_string(i) + " gave no triangles";
        if (ours[i] != theirs[i])
            return "body " + std::to_string(i) + ": " + std::to_string(ours[i]) + " triangles against " +
                   std::to_string(theirs[i]);
        model_triangles += ours[i];
    }
    ModelPart part;
    fill_part(bodies, part);
    if (!part.made) return "the part's face materials could not be attached";
    JtkBodyTessellation sets;
    jtkTessellatePartBodies(part.part, JtkBodyTessellationOptions(), sets);
    if (!sets.faults.empty()) return "the pipeline reported: " + sets.faults.front().message;
    if (sets.shapes.size() != 2) return "the pipeline gave " + std::to_string(sets.shapes.size()) + " sets, not 2";
    if (static_cast<long>(sets.triangles) != model_triangles)
        return "the pipeline gave " + std::to_string(sets.triangles) + " triangles against " +
               std::to_string(model_triangles);
    pk_layer_reset();
    return "";
}

void BM_Facet_kernel(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    const std::vector<int> bodies = model_bodies();
    for (auto _ : state) benchmark::DoNotOptimize(layer_facets(bodies));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * model_triangles);
    state.counters["triangles"] = static_cast<double>(model_triangles);
    pk_layer_stop();
}
BENCHMARK(BM_Facet_kernel)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Facet_pipeline(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    const std::vector<int> bodies = model_bodies();
    ModelPart part;
    fill_part(bodies, part);
    std::size_t triangles = 0, strips = 0;
    for (auto _ : state) {
        JtkBodyTessellation sets;
        jtkTessellatePartBodies(part.part, JtkBodyTessellationOptions(), sets);
        triangles = sets.triangles;
        strips = sets.strips;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * model_triangles);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["mean_strip"] = strips ? static_cast<double>(triangles) / static_cast<double>(strips) : 0.0;
    pk_layer_stop();
}
BENCHMARK(BM_Facet_pipeline)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Facet_direct(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    const std::vector<int> bodies = model_bodies();
    const std::vector<DirectInput> inputs = direct_inputs(bodies);
    for (auto _ : state) direct_mesh(inputs, &state);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * model_triangles);
    state.counters["triangles"] = static_cast<double>(model_triangles);
    pk_layer_stop();
}
BENCHMARK(BM_Facet_direct)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
