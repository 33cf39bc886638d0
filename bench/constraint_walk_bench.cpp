// The constraint step's cluster walk and ordering, timed beside the
// tolerance analysis of the same solids in the same run:
//   - walk and order: on the gap tables of a staircase strip of 50, 200 and
//     800 faces (plane strips and quarter-cylinder fillets alternating, every
//     long edge tangent), one constraint set per face, the cluster walk from
//     each face not yet reached, and the ordering of each cluster into its
//     solution order; sets per second are reported;
//   - tolerance analysis: check_viewer_tols on the same strip (the edge and
//     vertex gaps, continuity classes and forms measured into rows and
//     stored as attributes), the step that builds the tables the walk reads.
// Before timing, the walk's clusters are checked against a reference: the
// connected groups of faces joined by tangent edge rows (a union-find over
// the rows), which must be exactly the clusters; and every cluster must be
// ordered. The target: walk and ordering at most a quarter of the analysis.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <set>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_block.h"
#include "gco/objects/topology.h"
#include "repair/constraints/constraint_order.h"
#include "repair/constraints/constraint_walk.h"
#include "repair/gap_rows.h"
#include "repair/solid_tolerances.h"
#include "support/brep_test_solids.h"
#include "support/fillet_strip_solids.h"

namespace {

struct Strip {
    gco_block block{};
    TestSolid solid;
    gap_tables tables{};
};

Strip& strip(int faces) {
    static std::map<int, Strip*> strips;
    Strip*& s = strips[faces];
    if (!s) {
        run_options.units = 1.0;
        s = new Strip;
        s->block = make_test_block(16 * faces + 64);
        s->solid = append_fillet_strip(&s->block, faces);
        if (build_gap_tables(&s->block, s->solid.solid, &s->tables) != 0 || s->tables.face_count != faces) {
            std::fprintf(stderr, "gap tables of the %d-face strip could not be built\n", faces);
            std::exit(1);
        }
    }
    return *s;
}

int find(std::vector<int>& parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

// The walk and the ordering of every cluster; the number of sets ordered.
int walk_and_order(Strip& s, std::vector<std::vector<int32_t>>* clusters) {
    constraint_walk walk;
    if (begin_constraint_walk(&walk, &s.block, &s.tables, 1e-4) != 0) return -1;
    constraint_order order;
    begin_constraint_order(&order, &s.block, walk.sets, s.tables.face_count);
    order.tables = &s.tables;
    std::vector<int32_t> solution;
    int ordered = 0;
    for (int32_t i = 0; i < s.tables.face_count; ++i) {
        if (walk.reached[i]) continue;
        const int n = walk_constraint_cluster(&walk, i);
        if (clusters) clusters->push_back(walk.cluster);
        if (order_constraint_cluster(&order, walk.cluster.data(), n, 0.01, solution) == 0) ordered += n;
    }
    end_constraint_walk(&walk);
    return ordered;
}

void check_against_reference(int faces) {
    Strip& s = strip(faces);
    std::vector<int> parent(static_cast<size_t>(faces));
    std::iota(parent.begin(), parent.end(), 0);
    std::map<int32_t, int> face_of_surface;
    for (int i = 0; i < faces; ++i) {
        const auto* f = static_cast<const gco_face*>(s.block.gco_data[s.tables.faces[i].face].entity);
        face_of_surface[f->surfid] = i;
    }
    for (int i = 0; i < faces; ++i)
        for (int32_t k = 0; k < s.tables.faces[i].count; ++k) {
            const int32_t r = s.tables.faces[i].rows[k];
            if (r < 0 || s.tables.edges[r].continuity != 0 || s.tables.edges[r].surface_b < 0) continue;
            const int a = face_of_surface[s.tables.edges[r].surface_a], b = face_of_surface[s.tables.edges[r].surface_b];
            parent[find(parent, a)] = find(parent, b);
        }
    std::set<std::set<int>> reference;
    std::map<int, std::set<int>> groups;
    for (int i = 0; i < faces; ++i) groups[find(parent, i)].insert(i);
    for (auto& g : groups) reference.insert(g.second);
    std::vector<std::vector<int32_t>> clusters;
    const int ordered = walk_and_order(s, &clusters);
    std::set<std::set<int>> walked;
    for (auto& c : clusters) walked.insert(std::set<int>(c.begin(), c.end()));
    if (walked != reference || ordered != faces) {
        std::fprintf(stderr, "strip of %d faces: %zu clusters against %zu reference groups, %d sets ordered\n", faces,
                     walked.size(), reference.size(), ordered);
        std::exit(1);
    }
}

void BM_WalkAndOrder(benchmark::State& state) {
    const int faces = static_cast<int>(state.range(0));
    check_against_reference(faces);
    Strip& s = strip(faces);
    for (auto _ : state) benchmark::DoNotOptimize(walk_and_order(s, nullptr));
    state.counters["sets"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ToleranceAnalysis(benchmark::State& state) {
    const int faces = static_cast<int>(state.range(0));
    Strip& s = strip(faces);
    if (check_viewer_tols(&s.block, s.solid.solid, 0, 0, 0) < -2) {
        std::fprintf(stderr, "tolerance analysis of the %d-face strip failed\n", faces);
        std::exit(1);
    }
    for (auto _ : state) benchmark::DoNotOptimize(check_viewer_tols(&s.block, s.solid.solid, 0, 0, 0));
    state.counters["sets"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_WalkAndOrder)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToleranceAnalysis)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
