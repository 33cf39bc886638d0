// The kernel layer's body check (CHCKEN) beside Open CASCADE's own checker
// (BRepCheck_Analyzer) on the same shapes.
//
// Why: the body builder checks every body it makes when kernel checking is
// on; the layer's check runs Open CASCADE's checker on each shell and adds
// its own look at volumes, given vertices, B-splines, apexes and poles, and
// maps what it finds to the kernel's faults and lists. All of that must cost
// little more than Open CASCADE's check of the whole shape.
//
// The model: 1,000 solids made by the layer's primitive calls, 250 each of
// spheres, cylinders, cones and tori of varied sizes and places (their
// completed shapes are made with them, so no timed run completes a body).
//   kernel  CHCKEN of every body with no options (no lists are made for a
//           body without faults);
//   direct  BRepCheck_Analyzer(shape).IsValid() of each body's completed
//           shape.
// Before timing both sides must agree on every body (all valid: CHCKEN 0
// faults, the analyzer valid); a difference stops the benchmark with an
// error. Timing: CPU time per run, medians of 5 repetitions, pinned to one
// core (taskset -c N); items are bodies. Target: kernel at most 1.1 x
// direct. Both sides allocate through the same malloc (Open CASCADE's
// MMGT_OPT unset or 0).
#include <benchmark/benchmark.h>

#include <BRepCheck_Analyzer.hxx>
#include <TopoDS_Shape.hxx>

#include <memory>
#include <string>
#include <vector>

#include "bench_sides.h"
#include "occt_bspline_support.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_topology.h"

namespace {

constexpr int kEach = 250;
constexpr int kBodies = 4 * kEach;

struct Model {
    std::vector<int> bodies;
    std::vector<TopoDS_Shape> shapes;
    std::string problem;
};

// Makes the bodies once (the session lives for the program).
const Model& model() {
    static const Model made = [] {
        Model m;
        for (int i = 0; i < kEach; ++i) {
            const double s = 0.01 * (1 + i % 17);
            const double at[3] = {0.3 * (i % 10), 0.3 * ((i / 10) % 10), 0.3 * (i / 100)};
            const double axis[3] = {0.1 * (i % 3), 0.1 * (i % 5), 1.0};
            const double r = 2 * s, r2 = s, h = 3 * s, major = 3 * s, minor = s;
            int body = 0, ifail = -1;
            CRSPSO(at, &r, &body, &ifail);
            if (ifail == 0) m.bodies.push_back(body);
            CRCYSO(at, axis, &r, &h, &body, &ifail);
            if (ifail == 0) m.bodies.push_back(body);
            CRCOSO(at, axis, &r, &r2, &h, &body, &ifail);
            if (ifail == 0) m.bodies.push_back(body);
            CRTOSO(at, axis, &major, &minor, &body, &ifail);
            if (ifail == 0) m.bodies.push_back(body);
        }
        if (static_cast<int>(m.bodies.size()) != kBodies) m.problem = "a primitive call failed";
        for (int body : m.bodies) {
            std::shared_ptr<const pk_layer::CompletedBody> completed;
            if (pk_layer::complete_body(body, &completed) != 0) {
                m.problem = "a body could not be completed";
                break;
            }
            m.shapes.push_back(completed->shape);
        }
        return m;
    }();
    return made;
}

// CHCKEN of a body: its fault count, -1 when the call fails.
int chcken(int body) {
    const int none = 0;
    int n = 0, lists[3] = {0, 0, 0}, ifail = -1;
    CHCKEN(&body, &none, nullptr, &n, &lists[0], &lists[1], &lists[2], &ifail);
    return ifail == 0 ? n : -1;
}

std::string check_both_sides() {
    if (!occt_allocator_is_malloc()) return "Open CASCADE's MMGT_OPT is set: the sides would allocate differently";
    const Model& m = model();
    if (!m.problem.empty()) return m.problem;
    for (std::size_t i = 0; i < m.bodies.size(); ++i) {
        const int faults = chcken(m.bodies[i]);
        if (faults != 0) return "body " + std::to_string(i) + ": CHCKEN gives " + std::to_string(faults);
        if (!BRepCheck_Analyzer(m.shapes[i]).IsValid()) return "body " + std::to_string(i) + " is not valid";
    }
    return "";
}

void BM_Check_kernel(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    const Model& m = model();
    for (auto _ : state) {
        int faults = 0;
        for (int body : m.bodies) faults += chcken(body);
        benchmark::DoNotOptimize(faults);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBodies);
}
BENCHMARK(BM_Check_kernel)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Check_direct(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    const Model& m = model();
    for (auto _ : state) {
        int valid = 0;
        for (const TopoDS_Shape& shape : m.shapes) valid += BRepCheck_Analyzer(shape).IsValid() ? 1 : 0;
        benchmark::DoNotOptimize(valid);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBodies);
}
BENCHMARK(BM_Check_direct)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
