// The open-solid route on a large flat open solid, beside Open CASCADE's
// sewing of the same faces made directly.
//
// Why: a skin of many faces goes through open_solid_to_ps_bodies face by
// face (separation, preparation, one sheet body per face with its
// read-back and attributes) and is then sewn in one batch; its cost grows
// with the face count, and very large skins (100,000 faces) must still end
// in a time a user accepts.
//
//   Route/kernel   open_solid_to_ps_bodies of a grid of n x n unit squares
//                  (append_test_square_grid), the bodies deleted after each
//                  run;
//   Route/direct   BRepBuilderAPI_MakeFace of the same squares (polygon
//                  wires) and BRepBuilderAPI_Sewing of them at 0.1 mm.
// Before timing, both results are checked to be one sheet of n x n faces;
// a difference stops the benchmark. OPEN_SOLID_GRID sets n (default 40;
// 317 gives the 100,000-face open solid, timed once with
// --benchmark_min_time=0.001); OPEN_SOLID_GRID_ROUTE_ONLY leaves the direct
// side out (its check and its timing), for sizes where it alone takes
// minutes.
// Compare the medians of the CPU times (--benchmark_repetitions=5
// --benchmark_report_aggregates_only=true), pinned to one core.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pln.hxx>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_env_count.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/gco_block.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_routes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "support/brep_test_solids.h"
#include "support/open_solid_grids.h"

namespace {

bool route_only() { return std::getenv("OPEN_SOLID_GRID_ROUTE_ONLY") != nullptr; }

int grid_side() { return bench_env_count("OPEN_SOLID_GRID", 40); }

void start_session() {
    static bool started = false;
    if (started) return;
    started = true;
    set_progress_stream(nullptr);
    reset_run_options(run_options);
    run_options.scale = 1000;
    run_options.screenprint = 0;
    pk_layer_start();
}

int route_faces(gco_block* block, int32_t solid, std::vector<int>* bodies) {
    ps_attribute_defs() = PsAttributeDefs{};
    int made = 0, failed = 0;
    open_solid_to_ps_bodies(block, solid, bodies, &made, &failed);
    int faces = 0;
    for (int body : *bodies) {
        int n = 0;
        PK_FACE_t* list = nullptr;
        if (PK_BODY_ask_faces(body, &n, &list) == 0) faces += n;
        PK_MEMORY_free(list);
    }
    return failed == 0 ? faces : -1;
}

void delete_bodies(std::vector<int>* bodies) {
    for (int body : *bodies) {
        int ifail = 0;
        DELENT(&body, &ifail);
    }
    bodies->clear();
}

TopoDS_Shape direct_sewing(int n) {
    BRepBuilderAPI_Sewing sewing(0.1);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            BRepBuilderAPI_MakePolygon polygon(gp_Pnt(i, j, 0), gp_Pnt(i + 1, j, 0), gp_Pnt(i + 1, j + 1, 0),
                                               gp_Pnt(i, j + 1, 0), true);
            sewing.Add(BRepBuilderAPI_MakeFace(gp_Pln(), polygon.Wire(), true).Face());
        }
    sewing.Perform();
    return sewing.SewedShape();
}

int shape_faces(const TopoDS_Shape& shape) {
    int n = 0;
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) ++n;
    return n;
}

struct Grid {
    gco_block block{};
    int32_t solid = -1;
};

Grid& grid() {
    static Grid g;
    if (g.solid < 0) {
        g.block = make_test_block(64);
        g.solid = append_test_square_grid(&g.block, grid_side(), grid_side());
    }
    return g;
}

bool checked() {
    static int result = -1;
    if (result >= 0) return result == 1;
    start_session();
    const int n = grid_side();
    std::vector<int> bodies;
    const int faces = route_faces(&grid().block, grid().solid, &bodies);
    const size_t count = bodies.size();
    delete_bodies(&bodies);
    const int direct_faces = route_only() ? n * n : shape_faces(direct_sewing(n));
    result = faces == n * n && count == 1 && direct_faces == n * n ? 1 : 0;
    if (result != 1)
        std::fprintf(stderr, "open solid grid: route %d faces in %zu bodies, direct %d faces; %d expected\n", faces,
                     count, direct_faces, n * n);
    return result == 1;
}

void BM_Route_kernel(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("results differ");
        return;
    }
    std::vector<int> bodies;
    for (auto _ : state) {
        route_faces(&grid().block, grid().solid, &bodies);
        state.PauseTiming();
        delete_bodies(&bodies);
        state.ResumeTiming();
    }
    state.counters["faces"] = grid_side() * grid_side();
}
BENCHMARK(BM_Route_kernel)->Name("Route/kernel")->Unit(benchmark::kMillisecond);

void BM_Route_direct(benchmark::State& state) {
    if (route_only()) {
        state.SkipWithError("left out (OPEN_SOLID_GRID_ROUTE_ONLY)");
        return;
    }
    if (!checked()) {
        state.SkipWithError("results differ");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(direct_sewing(grid_side()));
    state.counters["faces"] = grid_side() * grid_side();
}
BENCHMARK(BM_Route_direct)->Name("Route/direct")->Unit(benchmark::kMillisecond);

}  // namespace
