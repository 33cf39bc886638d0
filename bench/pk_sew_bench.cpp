// Sewing through the kernel layer (PK_BODY_sew_bodies) beside Open CASCADE's
// sewing of the same faces.
//
// Why: when a solid cannot be built as one body, the body builder makes one
// sheet body per face and sews them; a model falls back that way solid after
// solid, so the layer's sewing (copies of the faces, passes, pieces made
// solids, tags followed into the new bodies) must cost little more than the
// sewing itself.
//
// The model: 1,000 solids, 500 boxes and 500 cylinders of varied sizes, on a
// grid so that none touches another (4,500 faces). Each face is copied on its
// own (no edge shared with another face), as the face-by-face route gives
// them. One timed run sews all faces at once:
//   kernel  PK_BODY_sew_bodies of the 4,500 sheet bodies (one face each),
//           gap 1e-4 m, the options the sewing stages fill (five
//           iterations), the three result arrays freed. Making the sheet
//           bodies (import_shape of the face copies) is not timed;
//   direct  BRepBuilderAPI_Sewing (tolerance 0.1 mm, its defaults) of a
//           compound of the same face copies, then each closed shell made a
//           solid (BRepBuilderAPI_MakeSolid, BRepLib::OrientClosedSolid), as
//           the layer does.
// Before timing, both sides run once and must give the same solids: 1,000
// each, valid (BRepCheck_Analyzer), with the same sorted volumes within
// 1e-9 relative (BRepGProp); a difference stops the benchmark with an
// error. Timing: CPU time per run, medians of 5 repetitions, pinned to one
// core (taskset -c N); items are faces. Target: kernel at most 1.2 x direct.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench_sides.h"
#include "occt_bspline_support.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_sew_options.h"
#include "platform/pk/pk_topology.h"

namespace {

constexpr int kBoxes = 500, kCylinders = 500;
constexpr int kFaces = 6 * kBoxes + 3 * kCylinders;
constexpr double kGap = 1e-4;  // metres

// The faces of the model (millimetres), each a copy of its own.
const std::vector<TopoDS_Shape>& faces() {
    static const std::vector<TopoDS_Shape> all = [] {
        std::vector<TopoDS_Shape> list;
        for (int i = 0; i < kBoxes + kCylinders; ++i) {
            const gp_Pnt at(100.0 * (i % 10), 100.0 * ((i / 10) % 10), 100.0 * (i / 100));
            const double a = 10.0 + 0.7 * (i % 23), b = 12.0 + 0.9 * (i % 19), c = 15.0 + 1.1 * (i % 13);
            TopoDS_Shape solid;
            if (i < kBoxes)
                solid = BRepPrimAPI_MakeBox(at, a, b, c).Shape();
            else
                solid = BRepPrimAPI_MakeCylinder(gp_Ax2(at, gp_Dir(0, 0, 1)), a, c).Shape();
            TopTools_IndexedMapOfShape solid_faces;
            TopExp::MapShapes(solid, TopAbs_FACE, solid_faces);
            for (int f = 1; f <= solid_faces.Extent(); ++f)
                list.push_back(BRepBuilderAPI_Copy(solid_faces(f), true, false).Shape());
        }
        return list;
    }();
    return all;
}

// --- The layer -------------------------------------------------------------------------

// A fresh session holding one sheet body per face: their tags.
std::vector<int> sheet_bodies() {
    pk_layer_reset();
    std::vector<int> bodies;
    for (const TopoDS_Shape& face : faces()) {
        int body = 0;
        if (pk_layer::import_shape(face, KI_body_sheet, nullptr, &body) != 0) return {};
        bodies.push_back(body);
    }
    return bodies;
}

// Sews the bodies; the sewn bodies' tags in *sewn when given. False on a
// failure.
bool layer_sew(const std::vector<int>& bodies, std::vector<int>* sewn) {
    const PK_BODY_sew_bodies_o_t options = pk_test::callers_sew_options(5);
    int n_sewn = 0, n_unsewn = 0, n_groups = 0;
    PK_BODY_t* sewn_bodies = nullptr;
    PK_BODY_t* unsewn_bodies = nullptr;
    PK_BODY_problem_group_t* groups = nullptr;
    const int code = PK_BODY_sew_bodies(static_cast<int>(bodies.size()), bodies.data(), kGap, &options, &n_sewn,
                                        &sewn_bodies, &n_unsewn, &unsewn_bodies, &n_groups, &groups);
    if (code != 0) return false;
    if (sewn) sewn->assign(sewn_bodies, sewn_bodies + n_sewn);
    PK_MEMORY_free(sewn_bodies);
    PK_MEMORY_free(unsewn_bodies);
    PK_MEMORY_free(groups);
    return n_unsewn == 0 && n_groups == 0;
}

// --- Directly -----------------------------------------------------------------------------

std::vector<TopoDS_Shape> direct_sew() {
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (const TopoDS_Shape& face : faces()) builder.Add(all, face);
    BRepBuilderAPI_Sewing sewing(kGap * 1000.0);
    sewing.Add(all);
    sewing.Perform();
    std::vector<TopoDS_Shape> solids;
    for (TopExp_Explorer x(sewing.SewedShape(), TopAbs_SHELL); x.More(); x.Next()) {
        TopoDS_Shell shell = TopoDS::Shell(x.Current());
        shell.Closed(BRep_Tool::IsClosed(shell));
        if (!shell.Closed()) continue;
        BRepBuilderAPI_MakeSolid solid(shell);
        if (!solid.IsDone()) continue;
        TopoDS_Solid made = solid.Solid();
        if (BRepLib::OrientClosedSolid(made)) solids.push_back(made);
    }
    return solids;
}

// --- Both sides compared ------------------------------------------------------------------

std::vector<double> sorted_volumes(const std::vector<TopoDS_Shape>& solids, std::string* problem) {
    std::vector<double> volumes;
    for (const TopoDS_Shape& solid : solids) {
        if (!BRepCheck_Analyzer(solid).IsValid()) *problem = "a solid is not valid";
        GProp_GProps properties;
        BRepGProp::VolumeProperties(solid, properties);
        volumes.push_back(properties.Mass());
    }
    std::sort(volumes.begin(), volumes.end());
    return volumes;
}

std::string check_both_sides() {
    if (!occt_allocator_is_malloc()) return "Open CASCADE's MMGT_OPT is set: the sides would allocate differently";
    const std::vector<int> bodies = sheet_bodies();
    if (bodies.size() != faces().size()) return "a sheet body could not be made";
    std::vector<int> sewn;
    if (!layer_sew(bodies, &sewn)) return "the kernel's sewing failed or left bodies unsewn";
    std::vector<TopoDS_Shape> layer_solids;
    for (int body : sewn) {
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        PK_BODY_type_t type = 0;
        if (PK_BODY_ask_type(body, &type) != 0 || type != KI_body_solid) return "a sewn body is not a solid";
        if (pk_layer::complete_body(body, &completed) != 0) return "a sewn body cannot be completed";
        layer_solids.push_back(completed->shape);
    }
    const std::vector<TopoDS_Shape> direct_solids = direct_sew();
    if (layer_solids.size() != static_cast<std::size_t>(kBoxes + kCylinders) ||
        direct_solids.size() != layer_solids.size())
        return "the sides give " + std::to_string(layer_solids.size()) + " and " +
               std::to_string(direct_solids.size()) + " solids";
    std::string problem;
    const std::vector<double> a = sorted_volumes(layer_solids, &problem), b = sorted_volumes(direct_solids, &problem);
    if (!problem.empty()) return problem;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] > 0.0) || !(std::fabs(a[i] - b[i]) <= 1e-9 * b[i]))
            return "volumes differ: " + std::to_string(a[i]) + " " + std::to_string(b[i]);
    pk_layer_reset();
    return "";
}

void BM_Sew_kernel(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<int> bodies = sheet_bodies();
        state.ResumeTiming();
        benchmark::DoNotOptimize(layer_sew(bodies, nullptr));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFaces);
    pk_layer_stop();
}
BENCHMARK(BM_Sew_kernel)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Sew_direct(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(direct_sew());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFaces);
}
BENCHMARK(BM_Sew_direct)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
