// Kernel bodies of a part made into tri-strip sets for the JT file (the
// facetting service, the appearance groups and the strips) beside Open
// CASCADE's mesher alone on the same shapes.
//
// Why: every kernel body of a part is tessellated at each export; the
// work around the mesher (copying the body's shape, reading normals from the
// surfaces, grouping faces by appearance, making strips and the shape) must
// cost little more than the meshing itself.
//
// The model: one part of 1,000 kernel bodies, 250 each of boxes, cylinders,
// spheres and tori of varied sizes on a grid (Open CASCADE primitives made
// kernel bodies), every fifth body with a material on its first face, so
// that the faces fall into two appearance groups. One timed run tessellates
// the whole part:
//   pipeline  jtkTessellatePartBodies of the part: pk_facet_body of each
//             body (a copy of its completed shape meshed to the default
//             chordal deviation, 5e-4 of the body's box diagonal, and 0.35
//             rad), the faces grouped, greedy strips, the tri-strip sets;
//   facets    pk_facet_body of each body alone (the service's share);
//   direct    for each body, BRepBuilderAPI_Copy of its completed shape and
//             BRepMesh_IncrementalMesh of the copy (one thread, the same
//             deflection, worked out before timing, and angle), the
//             triangles counted.
// Before timing both sides run once and must give the same number of
// triangles; a difference stops the benchmark with an error. Timing: CPU
// time per run, medians of 5 repetitions, pinned to one core (taskset -c N);
// items are triangles, so items per second is triangles per second; the
// pipeline also reports its mean strip length (triangles per strip).
// Target: pipeline at most 1.3 x direct.
#include <benchmark/benchmark.h>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench_sides.h"
#include "occt_bspline_support.h"
#include "platform/jtk/jtk_body_tessellation.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_facet.h"
#include "platform/pk/pk_topology.h"

namespace {

constexpr int kBodies = 1000;

// The shapes of the model (millimetres, as the kernel layer keeps them).
TopoDS_Shape model_shape(int i) {
  const gp_Pnt at(100.0 * (i % 10), 100.0 * ((i / 10) % 10), 100.0 * (i / 100));
  const double a = 10.0 + 0.7 * (i % 23), b = 12.0 + 0.9 * (i % 19), c = 15.0 + 1.1 * (i % 13);
  switch (i % 4) {
    case 0: return BRepPrimAPI_MakeBox(at, a, b, c).Shape();
    case 1: return BRepPrimAPI_MakeCylinder(gp_Ax2(at, gp_Dir(0, 0, 1)), a, c).Shape();
    case 2: return BRepPrimAPI_MakeSphere(at, b).Shape();
    default: return BRepPrimAPI_MakeTorus(gp_Ax2(at, gp_Dir(0, 0, 1)), c, 0.3 * a).Shape();
  }
}

// The session's bodies and the part holding them (made once).
struct Model {
  std::vector<int> bodies;
  JtkPart* part = nullptr;
};

const Model& model() {
  static const Model made = [] {
    Model m;
    pk_layer_reset();
    JtkEntityFactory::init(1, 0, nullptr);
    m.part = JtkEntityFactory::createPart("bodies");
    m.part->setUnits(JtkMILLIMETERS);
    JtkMaterial* marked = JtkEntityFactory::createMaterial();
    for (int i = 0; i < kBodies; ++i) {
      int body = 0;
      if (pk_layer::import_shape(model_shape(i), KI_body_solid, nullptr, &body) != 0) return Model();
      m.bodies.push_back(body);
      m.part->addXTBody(body);
      if (i % 5 == 0) {
        int n = 0;
        PK_FACE_t* faces = nullptr;
        if (PK_BODY_ask_faces(body, &n, &faces) != 0 || n == 0) return Model();
        m.part->attachXTFaceMaterial(faces[0], marked);
        PK_MEMORY_free(faces);
      }
    }
    return m;
  }();
  return made;
}

// --- The pipeline ------------------------------------------------------------------------

// Triangles and strips of one tessellation of the part.
struct Counts {
  size_t triangles = 0, strips = 0, shapes = 0, faults = 0;
};

Counts pipeline() {
  JtkBodyTessellation out;
  jtkTessellatePartBodies(*model().part, JtkBodyTessellationOptions(), out);
  return Counts{out.triangles, out.strips, out.shapes.size(), out.faults.size()};
}

// The facetting service alone on every body: its triangles.
size_t facets() {
  size_t triangles = 0;
  pk_layer::FacetBody out;
  for (int body : model().bodies) {
    if (pk_layer::pk_facet_body(body, pk_layer::FacetOptions(), &out) != 0) return 0;
    for (const pk_layer::FacetFace& f : out.faces) triangles += f.triangles.size() / 3;
  }
  return triangles;
}

// --- Directly ----------------------------------------------------------------------------

// Each body's completed shape and the deflection the facetting service
// takes for it (millimetres).
struct DirectBody {
  TopoDS_Shape shape;
  double deflection;
};

const std::vector<DirectBody>& direct_bodies() {
  static const std::vector<DirectBody> all = [] {
    std::vector<DirectBody> list;
    for (int body : model().bodies) {
      std::shared_ptr<const pk_layer::CompletedBody> completed;
      if (pk_layer::complete_body(body, &completed) != 0) return std::vector<DirectBody>();
      Bnd_Box box;
      BRepBndLib::AddOptimal(completed->shape, box, Standard_False, Standard_False);
      const double diagonal_mm = std::sqrt(box.SquareExtent());
      list.push_back(DirectBody{completed->shape, std::max(1e-3, 5e-4 * diagonal_mm)});
    }
    return list;
  }();
  return all;
}

size_t direct() {
  size_t triangles = 0;
  for (const DirectBody& b : direct_bodies()) {
    const TopoDS_Shape copy = BRepBuilderAPI_Copy(b.shape, Standard_False, Standard_False).Shape();
    IMeshTools_Parameters parameters;
    parameters.Deflection = b.deflection;
    parameters.Angle = 0.35;
    parameters.InParallel = Standard_False;
    parameters.Relative = Standard_False;
    BRepMesh_IncrementalMesh mesher(copy, parameters);
    for (TopExp_Explorer x(copy, TopAbs_FACE); x.More(); x.Next()) {
      TopLoc_Location location;
      const Handle(Poly_Triangulation)& mesh = BRep_Tool::Triangulation(TopoDS::Face(x.Current()), location);
      if (!mesh.IsNull()) triangles += static_cast<size_t>(mesh->NbTriangles());
    }
  }
  return triangles;
}

// --- Both sides compared -----------------------------------------------------------------

std::string check_both_sides() {
  if (!occt_allocator_is_malloc()) return "Open CASCADE's MMGT_OPT is set: the sides would allocate differently";
  if (model().bodies.size() != static_cast<size_t>(kBodies)) return "the model's bodies could not be made";
  if (direct_bodies().size() != static_cast<size_t>(kBodies)) return "a body could not be completed";
  const Counts ours = pipeline();
  const size_t theirs = direct();
  if (ours.faults != 0) return "the pipeline reported faults";
  if (ours.shapes != 2) return "the pipeline gave " + std::to_string(ours.shapes) + " sets, not 2";
  if (ours.triangles != theirs || theirs == 0)
    return "the sides give " + std::to_string(ours.triangles) + " and " + std::to_string(theirs) + " triangles";
  return "";
}

void BM_BodyTessellation_pipeline(benchmark::State& state) {
  if (!sides_agree<check_both_sides>(state)) return;
  Counts last;
  for (auto _ : state) {
    last = pipeline();
    benchmark::DoNotOptimize(last.triangles);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * last.triangles));
  state.counters["triangles"] = static_cast<double>(last.triangles);
  state.counters["mean_strip"] = last.strips ? static_cast<double>(last.triangles) / last.strips : 0.0;
}
BENCHMARK(BM_BodyTessellation_pipeline)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

// The facetting service's share of the pipeline.
void BM_BodyTessellation_facets(benchmark::State& state) {
  if (!sides_agree<check_both_sides>(state)) return;
  size_t triangles = 0;
  for (auto _ : state) {
    triangles = facets();
    benchmark::DoNotOptimize(triangles);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * triangles));
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_BodyTessellation_facets)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

void BM_BodyTessellation_direct(benchmark::State& state) {
  if (!sides_agree<check_both_sides>(state)) return;
  size_t triangles = 0;
  for (auto _ : state) {
    triangles = direct();
    benchmark::DoNotOptimize(triangles);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * triangles));
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_BodyTessellation_direct)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

}  // namespace
