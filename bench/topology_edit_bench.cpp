// Topology edited in place, timed:
//   - every edge of a generated prism of 2,000 plane faces (1,998 sides, top
//     and bottom; 5,994 string edges) is split at the middle of its curve (the
//     curve split, the new edge and vertex, the new use in both faces) and
//     collapsed again (the new edge into the kept vertex): operations per
//     second, the topology checked sound after the first round (the old
//     edge keeps the first half of its string: the geometry is not the
//     point here);
//   - the split of a cubic NURBS edge curve of 40 control points at a
//     parameter into its own slot and a new one, beside Open CASCADE's
//     Geom_BSplineCurve::Segment making the same two pieces (two copies of the
//     curve, each cut with Segment, as our side copies the curve into its slot
//     and splits it). Both pieces of each side are checked against the other
//     side's before timing.
#include <benchmark/benchmark.h>

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "gco/entity_dispatch.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_entity_split.h"
#include "geometry/face_domains.h"
#include "geometry/topology_lists.h"
#include "support/brep_test_solids.h"
#include "support/polyhedron_test_solids.h"
#include "support/topology_invariants.h"

namespace {

constexpr int kSides = 1998;   // with top and bottom: 2,000 faces

// The prism: corner k (k < kSides) on the bottom circle of radius 100, corner
// kSides + k above it at height 10.
TestSolid append_prism(gco_block* block) {
    std::vector<PolyPoint> points;
    for (int level = 0; level < 2; ++level)
        for (int k = 0; k < kSides; ++k) {
            const double a = 2.0 * M_PI * k / kSides;
            points.push_back({100.0 * std::cos(a), 100.0 * std::sin(a), 10.0 * level});
        }
    std::vector<PolyEdge> edges;
    for (int k = 0; k < kSides; ++k) edges.push_back({k, (k + 1) % kSides, {}});                    // bottom
    for (int k = 0; k < kSides; ++k) edges.push_back({kSides + k, kSides + (k + 1) % kSides, {}});  // top
    for (int k = 0; k < kSides; ++k) edges.push_back({k, kSides + k, {}});                          // sides
    std::vector<std::vector<int>> loops;
    std::vector<int> bottom, top;
    for (int k = kSides - 1; k >= 0; --k) bottom.push_back(-(k + 1));
    for (int k = 0; k < kSides; ++k) top.push_back(kSides + k + 1);
    loops.push_back(bottom);
    loops.push_back(top);
    for (int k = 0; k < kSides; ++k) {
        const int next = (k + 1) % kSides;
        loops.push_back({k + 1, 2 * kSides + next + 1, -(kSides + k + 1), -(2 * kSides + k + 1)});
    }
    return append_test_polyhedron(block, points, edges, loops);
}

// The entry of edge e in face f (its first use) and that entry's loop.
bool entry_of(const gco_face* face, int32_t e, int32_t* loop, int32_t* entry) {
    int32_t position = 0;
    return loop_find_edge(face, e, loop, &position, entry) == 0;
}

// Splits edge e at the middle of its string into slots n (curve), n + 1
// (edge) and n + 2 (vertex), the new edge following the old one in both
// faces. The block has room. 0 or -1.
int split_edge_in_middle(gco_block* block, int32_t e, int32_t n) {
    gco_data* slots = block->gco_data;
    const gco_edge* edge = static_cast<const gco_edge*>(slots[e].entity);
    const int32_t curve = edge->curvid;
    double mid[3];
    const double half = 0.5;
    if (eval_gco_curve(slots, curve, 1, &half, 1, mid) != 0) return -1;
    block->num_ents = n + 3;
    if (split_string_entity_at(block, curve, n, 0.5) != 0) return -1;
    for (int k = 0; k < edge->nface; ++k) {
        const int32_t f = edge->faceid[k];
        gco_face* face = static_cast<gco_face*>(slots[f].entity);
        int32_t loop = 0, entry = 0;
        if (!entry_of(face, e, &loop, &entry) || insert_face_loop_edge(face, loop, entry, n + 1) != 0) return -1;
    }
    split_edge_at_point(slots, e, n, mid, n + 1, n + 2);
    return slot_entity_type(slots, n + 2) == GCO_VERTEX ? 0 : -1;
}

// One round over the prism's edges: split, then collapse the new edge into
// the old edge's far vertex. The number of operations, or -1.
long split_and_collapse_all(gco_block* block, const std::vector<int32_t>& edges) {
    long ops = 0;
    for (const int32_t e : edges) {
        const int32_t n = block->num_ents;
        if (n + 3 > block->max_ents && grow_gco_block(block, 3 * static_cast<int>(edges.size())) != 0) return -1;
        if (split_edge_in_middle(block, e, n) != 0) return -1;
        if (remove_face_domains(block->gco_data, block->num_ents, n + 1, n + 2) != 0) return -1;
        ops += 2;
    }
    return ops;
}

void BM_SplitAndCollapseEveryEdgeOf2000Faces(benchmark::State& state) {
    long ops = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gco_block block = make_test_block(static_cast<int32_t>(5 * 6 * kSides));
        const TestSolid prism = append_prism(&block);
        state.ResumeTiming();
        const long done = split_and_collapse_all(&block, prism.edges);
        state.PauseTiming();
        if (done < 0) {
            state.SkipWithError("split or collapse failed");
            free_gco_block(&block);
            break;
        }
        ops += done;
        if (ops == done) {   // the first round: the prism is sound again
            const std::vector<std::string> broken = solid_topology_violations(&block, prism.solid);
            if (!broken.empty()) {
                state.SkipWithError(broken.front().c_str());
                free_gco_block(&block);
                break;
            }
        }
        free_gco_block(&block);
        state.ResumeTiming();
    }
    state.counters["ops"] = benchmark::Counter(static_cast<double>(ops), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplitAndCollapseEveryEdgeOf2000Faces)->Unit(benchmark::kMillisecond);

// ---- Pcurve split beside Geom_BSplineCurve::Segment ---------------------------------

constexpr int kPoints = 40;
constexpr int kDegree = 3;

struct SplitCurve {
    std::vector<double> points;   // ours: x, y, z, w per point
    std::vector<double> knots;    // ours: stored knots (kPoints + kDegree - 1)
    Handle(Geom_BSplineCurve) occt;
    double split = 0.0;
};

const SplitCurve& split_curve() {
    static const SplitCurve curve = [] {
        SplitCurve c;
        std::mt19937 rng(77);
        std::uniform_real_distribution<double> coord(-50.0, 50.0), gap(0.5, 2.0);
        c.knots.assign(kDegree, 0.0);
        double x = 0.0;
        for (int i = 0; i < kPoints - kDegree - 1; ++i) c.knots.push_back(x += gap(rng));
        c.knots.insert(c.knots.end(), kDegree, x + gap(rng));
        TColgp_Array1OfPnt poles(1, kPoints);
        for (int i = 0; i < kPoints; ++i) {
            const double p[3] = {coord(rng), coord(rng), coord(rng)};
            c.points.insert(c.points.end(), {p[0], p[1], p[2], 1.0});
            poles.SetValue(i + 1, gp_Pnt(p[0], p[1], p[2]));
        }
        std::vector<double> distinct;
        std::vector<int> mults;
        for (double k : c.knots) {
            if (!distinct.empty() && distinct.back() == k) {
                ++mults.back();
            } else {
                distinct.push_back(k);
                mults.push_back(1);
            }
        }
        ++mults.front();
        ++mults.back();
        TColStd_Array1OfReal knots(1, static_cast<int>(distinct.size()));
        TColStd_Array1OfInteger m(1, static_cast<int>(mults.size()));
        for (size_t i = 0; i < distinct.size(); ++i) {
            knots.SetValue(static_cast<int>(i) + 1, distinct[i]);
            m.SetValue(static_cast<int>(i) + 1, mults[i]);
        }
        c.occt = new Geom_BSplineCurve(poles, knots, m, kDegree);
        c.split = 0.37 * c.knots.back();
        return c;
    }();
    return curve;
}

gco_pcurve* our_curve() {
    const SplitCurve& c = split_curve();
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, kDegree, kPoints, c.points.data(), c.knots.data(), origin, 0, nullptr, 0, 0, 0, 0, 0);
}

// Our split: the curve copied into slot 1, split into slots 1 and 2.
struct OurSplit {
    gco_block block = make_test_block(4);
    gco_pcurve* original = our_curve();
    OurSplit() {
        const double zero[3] = {0, 0, 0};
        append_test_entity(&block, GCO_POINT, create_point(101, zero));   // id 0 means none
        append_test_entity(&block, GCO_PCURVE, copy_pcurve(&original));
        block.num_ents = 3;
    }
    ~OurSplit() {
        free_pcurve(&original);
        free_gco_block(&block);
    }
    int run() {
        free_entity_slots3(&block, 2);
        gco_pcurve* old = static_cast<gco_pcurve*>(block.gco_data[1].entity);
        free_pcurve(&old);
        block.gco_data[1].entity = copy_pcurve(&original);
        return split_pcurve_entity_at(&block, 1, 2, split_curve().split);
    }
};

// Both sides' pieces agree at points along them.
bool pieces_agree(OurSplit& ours) {
    const SplitCurve& c = split_curve();
    if (ours.run() != 0) return false;
    Handle(Geom_BSplineCurve) a = Handle(Geom_BSplineCurve)::DownCast(c.occt->Copy());
    Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(c.occt->Copy());
    a->Segment(c.knots.front(), c.split);
    b->Segment(c.split, c.knots.back());
    for (int k = 0; k <= 10; ++k) {
        const double f = k / 10.0;
        double p[3], q[3];
        if (eval_gco_curve(ours.block.gco_data, 1, 1, &f, 1, p) != 0 ||
            eval_gco_curve(ours.block.gco_data, 2, 1, &f, 1, q) != 0)
            return false;
        const gp_Pnt pa = a->Value(a->FirstParameter() + f * (a->LastParameter() - a->FirstParameter()));
        const gp_Pnt pb = b->Value(b->FirstParameter() + f * (b->LastParameter() - b->FirstParameter()));
        if (std::fabs(pa.X() - p[0]) + std::fabs(pa.Y() - p[1]) + std::fabs(pa.Z() - p[2]) > 1e-9) return false;
        if (std::fabs(pb.X() - q[0]) + std::fabs(pb.Y() - q[1]) + std::fabs(pb.Z() - q[2]) > 1e-9) return false;
    }
    return true;
}

void BM_PcurveSplit_Ours(benchmark::State& state) {
    OurSplit ours;
    if (!pieces_agree(ours)) {
        state.SkipWithError("our pieces differ from Open CASCADE's");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ours.run());
}
BENCHMARK(BM_PcurveSplit_Ours);

void BM_PcurveSplit_OcctSegment(benchmark::State& state) {
    const SplitCurve& c = split_curve();
    OurSplit check;
    if (!pieces_agree(check)) {
        state.SkipWithError("our pieces differ from Open CASCADE's");
        return;
    }
    for (auto _ : state) {
        Handle(Geom_BSplineCurve) a = Handle(Geom_BSplineCurve)::DownCast(c.occt->Copy());
        Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(c.occt->Copy());
        a->Segment(c.knots.front(), c.split);
        b->Segment(c.split, c.knots.back());
        benchmark::DoNotOptimize(a->NbPoles() + b->NbPoles());
    }
}
BENCHMARK(BM_PcurveSplit_OcctSegment);

}  // namespace
