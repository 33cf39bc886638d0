// The whole kernel road of B-rep solids (brep_to_ps_body) with tolerant
// modelling and with the body check, beside the same road without them.
//
// Why: tolerant modelling (option pstolmodel, SETLEN of every edge and
// vertex from its EDGE_TOL and VERTEX_TOL, short-edge deletion before) and
// the check mode (CHCKEN, the retries and the fault analysis) run on every
// solid of a model, beside the kernel's edge, face and shell repairs, which
// every setting runs. Target: together they add at most 50% to the time per
// solid.
//
// The model: 1,000 cubes of sides 5 to 50 mm, each with small gaps: every
// vertex moved by up to 0.002 mm off the corner its edges meet at, every
// edge with an EDGE_TOL row of 0.003 mm and every vertex with a VERTEX_TOL
// row of 0.004 mm (what the gap analysis would write). One timed run builds
// the kernel body of every solid (a fresh kernel session, the definitions
// made anew) in one of three settings:
//   plain       nopstolmodel, nocheck (the reference)
//   tolerant    pstolmodel 3, nocheck: beside plain
//   both        pstolmodel 3, check: beside tolerant (check without
//               tolerant modelling refuses these solids, whose vertices lie
//               off their edges: they go to the sewing fallbacks instead)
// Before timing, every setting builds every solid and the bodies must agree:
// each solid a body in every setting, with the same faces, edges and
// vertices and volumes equal within 1e-6 relative; a difference stops the
// benchmark with an error. Timing: CPU time per run, medians of 5
// repetitions, pinned to one core (taskset -c N); items are solids.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_env_count.h"
#include "bench_sides.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/objects/topology.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "support/brep_test_solids.h"

namespace {

// The number of solids: 1,000, or the value of the environment variable
// KERNEL_ROAD_SOLIDS (1 to 1,000), so that a profile under valgrind can
// take fewer.
int solid_count() {
    static const int count = bench_env_count("KERNEL_ROAD_SOLIDS", 1000, 1000);
    return count;
}

struct Setting {
    int pstolmodel;
    int nocheck;
};
constexpr Setting kPlain{0, 1}, kTolerant{3, 1}, kBoth{3, 0};

// The model, made once.
struct Model {
    gco_block block{};
    std::vector<int32_t> solids;
};

const Model& model() {
    static const Model m = [] {
        Model out;
        out.block = make_test_block(solid_count() * 40);
        uint32_t seed = 12345;
        auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / 16777216.0;   // [0, 1)
        };
        for (int k = 0; k < solid_count(); ++k) {
            const TestSolid cube = append_test_cube(&out.block, 5.0 + 45.0 * next());
            for (int32_t v : cube.vertices) {
                auto* vertex = static_cast<gco_vertex*>(out.block.gco_data[v].entity);
                for (double& c : vertex->org) c += 0.002 * (2 * next() - 1) / std::sqrt(3.0);
                add_double_attribute_k_u(out.block.gco_data, v, 5002, "VERTEX_TOL", 0.004, 'u');
            }
            for (int32_t e : cube.edges) add_double_attribute_k_u(out.block.gco_data, e, 5001, "EDGE_TOL", 0.003, 'u');
            out.solids.push_back(cube.solid);
        }
        return out;
    }();
    return m;
}

struct BodyFacts {
    int faces = -1, edges = -1, vertices = -1;
    double volume = 0;
};

BodyFacts facts_of(int body) {
    BodyFacts f;
    int* tags = nullptr;
    if (PK_BODY_ask_faces(body, &f.faces, &tags) == 0) PK_MEMORY_free(tags);
    tags = nullptr;
    if (PK_BODY_ask_edges(body, &f.edges, &tags) == 0) PK_MEMORY_free(tags);
    int list = 0, ifail = 0;
    const int vertex = 5001;
    IDCOEN(&body, &vertex, &list, &f.vertices, &ifail);
    if (ifail == 0) DELENT(&list, &ifail);
    const int one = 1, token = KI_mass_amount;
    const double accuracy = 0.95;
    int lists[5] = {0, 0, 0, 0, 0};
    MASSPR(&body, &one, &token, &accuracy, &lists[0], &lists[1], &lists[2], &lists[3], &lists[4], &ifail);
    if (ifail == 0) {
        const int start = 1, count = 1;
        GTRLLI(&lists[1], &start, &count, &f.volume, &ifail);
        for (int& l : lists)
            if (l != 0) DELENT(&l, &ifail);
    }
    return f;
}

// Builds every solid in a fresh session; the facts of each body when asked
// for. The number of solids made.
int road(const Setting& s, std::vector<BodyFacts>* facts) {
    reset_run_options(run_options);
    run_options.info = 0;
    run_options.errors = 0;
    run_options.screenprint = 0;
    run_options.pstolmodel = s.pstolmodel;
    run_options.nocheck = s.nocheck;
    pk_layer_reset();
    ps_attribute_defs() = PsAttributeDefs{};
    ps_output_state() = body_builder_output{};
    ps_output_state().xt_output = 1;
    Model& m = const_cast<Model&>(model());
    int made = 0;
    for (int32_t solid : m.solids) {
        int body = 0;
        if (brep_to_ps_body(&m.block, solid, &body) == 0 && body > 0) {
            ++made;
            if (facts) facts->push_back(facts_of(body));
        } else if (facts) {
            facts->push_back(BodyFacts{});
        }
    }
    return made;
}

std::string check_settings() {
    std::vector<BodyFacts> reference;
    if (road(kPlain, &reference) != solid_count()) return "the plain road did not make every body";
    const Setting others[] = {kTolerant, kBoth};
    const char* names[] = {"tolerant", "both"};
    for (int k = 0; k < 2; ++k) {
        std::vector<BodyFacts> facts;
        const int made = road(others[k], &facts);
        if (made != solid_count()) return std::string("the ") + names[k] + " road made " + std::to_string(made) + " bodies";
        for (int i = 0; i < solid_count(); ++i) {
            const BodyFacts& a = reference[i];
            const BodyFacts& b = facts[i];
            if (a.faces != b.faces || a.edges != b.edges || a.vertices != b.vertices ||
                !(std::fabs(a.volume - b.volume) <= 1e-6 * std::fabs(a.volume)))
                return std::string("solid ") + std::to_string(i) + " differs on the " + names[k] + " road";
        }
    }
    pk_layer_reset();
    return "";
}

void run_setting(benchmark::State& state, const Setting& s) {
    if (!sides_agree<check_settings>(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(road(s, nullptr));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * solid_count());
    pk_layer_reset();
}

void BM_KernelRoad_plain(benchmark::State& state) { run_setting(state, kPlain); }
void BM_KernelRoad_tolerant(benchmark::State& state) { run_setting(state, kTolerant); }
void BM_KernelRoad_both(benchmark::State& state) { run_setting(state, kBoth); }
BENCHMARK(BM_KernelRoad_plain)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_KernelRoad_tolerant)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_KernelRoad_both)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
