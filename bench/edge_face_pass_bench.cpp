// The solid fix's edge and face passes beside Open CASCADE's wire and edge
// fixes, on generated fixture solids with 500 perturbed faces:
//   - the solids: 200 boxes of side 10 with one side plane tilted (by 0.0002
//     to 0.0008 rad, about its centre line, each box its own tilt), 200
//     plates with a cylinder boss whose foot circle is a rational B-spline
//     curve lifted off the plate (by 0.001 to 0.003), and 100 bilinear
//     psurface faces with a spike of two edges up an iso line;
//   - ours: on each solid the spike face pass, then the vertex and edge
//     check passes (fix_vertices_by_surface_count, fix_edges and the edge
//     and vertex checks, up to five passes), with the body builder's
//     default fine tolerance 2.5e-7;
//   - Open CASCADE: the same solids built as Open CASCADE shapes (the same
//     planes, B-spline surfaces and surfaces of revolution, the same edge
//     curves and vertices, shared edges, no parameter curves), each face's
//     wires fixed with ShapeFix_Wire and each of its edges then with
//     ShapeFix_Edge::FixSameParameter.
// Before timing both run once and are checked against each other: both
// sides describe the same solids (every edge curve sampled on both sides
// within 1e-12, the largest gap before the fixes measured on both within
// 1e-9); after the fixes every edge of ours lies within the edge tolerance
// (0.95 x 2.5e-7) of its surfaces and the topology check passes on every
// solid, and the edges whose gap Open CASCADE covers with a tolerance above
// 1e-6 are edges our passes refitted, Open CASCADE's tolerance agreeing
// with the gap we measured on them before (within a tenth of it).
// Printed: the edges fixed on both sides, the largest remaining gap of both
// (ours measured on the refitted curves; Open CASCADE's largest edge
// tolerance, its curves staying where they were). Items per second are the
// edges fixed (ours: refitted or removed with a spike; Open CASCADE's:
// those whose tolerance its fixes raised above 1e-6).
// Run pinned: taskset -c 3 edge_face_pass_bench --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeFix_Wire.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "geometry/curve_dispatch.h"
#include "repair/fixups/edge_pass.h"
#include "repair/gap_rows.h"
#include "repair/occt_fixture_surfaces.h"
#include "occt_gco_solid.h"
#include "support/brep_test_solids.h"
#include "support/edge_face_fix_solids.h"
#include "support/edge_face_passes.h"

namespace {

constexpr int kBoxes = 200, kPlates = 200, kSpikes = 100;
constexpr int kPerturbedFaces = kBoxes + kPlates + kSpikes;  // one each: 500
constexpr double kEps = 2.5e-7;                              // the default fine tolerance
constexpr double kPrecision = 1e-7;                          // Open CASCADE's working precision
constexpr int kSamples = 50;                                 // gap samples per edge and surface
constexpr double kCovered = 1e-6;                            // an Open CASCADE tolerance covering a gap

// One fixture solid in its own block.
struct Solid {
    gco_block block{};
    TestSolid solid;
};

void build_solids(std::vector<Solid>* out) {
    for (Solid& s : *out) free_gco_block(&s.block);
    out->assign(kBoxes + kPlates + kSpikes, Solid{});
    int i = 0;
    for (int k = 0; k < kBoxes; ++k, ++i) {
        Solid& s = (*out)[i];
        s.block = make_test_block(64);
        const double tilt = (k % 2 ? -1 : 1) * (0.0002 + 0.0006 * (k % 13) / 12.0);
        s.solid = append_tilted_side_box(&s.block, 10, tilt).solid;
    }
    for (int k = 0; k < kPlates; ++k, ++i) {
        Solid& s = (*out)[i];
        s.block = make_test_block(64);
        s.solid = append_pcurve_boss_plate(&s.block, 20, 4, 5, 10, 0.001 + 0.002 * (k % 11) / 10.0).solid;
    }
    for (int k = 0; k < kSpikes; ++k, ++i) {
        Solid& s = (*out)[i];
        s.block = make_test_block(64);
        s.solid = append_spike_psurface_face(&s.block, 10, 1 + 0.02 * (k % 7), 0.2 + 0.01 * (k % 5)).solid;
    }
}

// Our passes over every solid: the edges fixed (refitted, or removed with
// a spike), and the solids whose passes failed in *failed.
int fix_all(std::vector<Solid>& solids, int* failed, std::vector<std::vector<int32_t>>* fixed = nullptr) {
    const double tol = edge_pass_tolerance(kEps);
    int edges = 0;
    *failed = 0;
    if (fixed) fixed->assign(solids.size(), {});
    for (size_t i = 0; i < solids.size(); ++i) {
        Solid& s = solids[i];
        const SpikePassRun spikes = run_spike_face_pass(&s.block, s.solid.solid, tol);
        const EdgePassRun run = run_edge_check_passes(&s.block, s.solid.solid, kEps);
        if (spikes.status != 0 || run.status != 0) ++*failed;
        edges += 2 * spikes.removed + static_cast<int>(run.fixed_edges.size());
        if (fixed) (*fixed)[i] = run.fixed_edges;
    }
    return edges;
}

// The largest distance of edge `edge`'s curve (kSamples samples) from the
// surfaces of its faces, projected with Open CASCADE on our surfaces
// rebuilt as Open CASCADE ones.
double our_edge_gap(const gco_block& b, int32_t edge) {
    const gco_edge* e = slot_object<gco_edge>(b.gco_data, edge, GCO_EDGE);
    if (!e) return 1e9;
    double worst = 0;
    for (int f = 0; f < e->nface; ++f) {
        const gco_face* face = slot_object<gco_face>(b.gco_data, e->faceid[f], GCO_FACE);
        const Handle(Geom_Surface) surface = face ? occt_fixture::face_surface(b, face->surfid) : nullptr;
        if (surface.IsNull()) return 1e9;
        for (int i = 0; i < kSamples; ++i) {
            const double t = i / (kSamples - 1.0);
            double p[3];
            if (eval_gco_curve(b.gco_data, e->curvid, 1, &t, 1, p) != 0) return 1e9;
            GeomAPI_ProjectPointOnSurf projection(gp_Pnt(p[0], p[1], p[2]), surface);
            if (projection.NbPoints() == 0) return 1e9;
            worst = std::max(worst, projection.LowerDistance());
        }
    }
    return worst;
}

// The edges of a solid as its faces list them now.
std::vector<int32_t> solid_edges(gco_block& b, int32_t solid) {
    gap_tables t;
    std::vector<int32_t> out;
    if (build_gap_tables(&b, solid, &t) >= -2) out.assign(t.edge_ids, t.edge_ids + t.edge_count);
    free_gap_tables(&t);
    return out;
}

// --- Open CASCADE's side -----------------------------------------------

// A pcurve as an Open CASCADE B-spline curve: the stored knots with each
// end once more, the points with the origin added.
Handle(Geom_Curve) occt_bspline_curve(const gco_pcurve* c) {
    const int n = c->npoints, p = c->degree;
    if (!c->knots || n < 2 || p < 1) return Handle(Geom_Curve)();
    std::vector<double> values;
    std::vector<int> mults;
    for (int i = 0; i < n + p - 1; ++i) {
        if (!values.empty() && std::fabs(c->knots[i] - values.back()) < 1e-12) {
            ++mults.back();
        } else {
            values.push_back(c->knots[i]);
            mults.push_back(1);
        }
    }
    ++mults.front();
    ++mults.back();
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i) {
        const double* P = c->points + 4 * i;
        poles.SetValue(i + 1, gp_Pnt(P[0] + c->origin[0], P[1] + c->origin[1], P[2] + c->origin[2]));
        weights.SetValue(i + 1, c->rational > 0 ? P[3] : 1.0);
    }
    TColStd_Array1OfReal K(1, static_cast<int>(values.size()));
    TColStd_Array1OfInteger M(1, static_cast<int>(mults.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        K.SetValue(static_cast<int>(i) + 1, values[i]);
        M.SetValue(static_cast<int>(i) + 1, mults[i]);
    }
    return new Geom_BSplineCurve(poles, weights, K, M, p);
}

// An edge curve with its parameter range: an arc over its angles, a
// two-point string as a line from its first point, a pcurve over its
// extents.
bool occt_curve(const gco_block& b, int32_t id, Handle(Geom_Curve)* curve, double* t0, double* t1) {
    const int32_t type = slot_entity_type(b.gco_data, id);
    if (type == GCO_CONIC) {
        const gco_conic* c = static_cast<const gco_conic*>(b.gco_data[id].entity);
        if (c->type != 'a') return false;
        // orient's columns are the frame's X axis, Y axis and normal.
        double C[3], X[3], N[3];
        for (int i = 0; i < 3; ++i) {
            C[i] = c->orient[i][0] * c->vertex.x + c->orient[i][1] * c->vertex.y + c->orient[i][2] * c->vertex.z;
            X[i] = c->orient[i][0];
            N[i] = c->orient[i][2];
        }
        *curve = new Geom_Circle(gp_Ax2(gp_Pnt(C[0], C[1], C[2]), gp_Dir(N[0], N[1], N[2]), gp_Dir(X[0], X[1], X[2])),
                                 c->hmajor);
        *t0 = c->start_angle;
        *t1 = c->end_angle;
        return true;
    }
    if (type == GCO_STRING)
        return occt_string_line(static_cast<const gco_string*>(b.gco_data[id].entity), curve, t0, t1);
    if (type == GCO_PCURVE) {
        const gco_pcurve* c = static_cast<const gco_pcurve*>(b.gco_data[id].entity);
        *curve = occt_bspline_curve(c);
        *t0 = c->extents[0];
        *t1 = c->extents[1];
        return !curve->IsNull();
    }
    return false;
}

// One solid on Open CASCADE's side: its faces, and its edges by our edge id.
struct OcctSolid {
    std::vector<TopoDS_Face> faces;
    std::map<int32_t, TopoDS_Edge> edges;
};

// The solid's faces as Open CASCADE faces (occt_gco_solid.h) on our edge
// curves and surfaces rebuilt. No parameter curves: the wire fix adds them.
bool occt_solid(const Solid& s, OcctSolid* out, double* curve_mismatch) {
    return occt_gco_faces(s.block, s.solid.vertices, s.solid.edges, s.solid.faces, occt_curve,
                          occt_fixture::face_surface, &out->faces, &out->edges, curve_mismatch);
}

// The wire and edge fixes of one solid's faces: the edges whose tolerance
// the fixes raised above kCovered to cover their gap.
int occt_fix(const OcctSolid& s) {
    ShapeFix_Edge fix_edge;
    for (const TopoDS_Face& face : s.faces) {
        for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next()) {
            ShapeFix_Wire fix(TopoDS::Wire(w.Current()), face, kPrecision);
            fix.Perform();
            for (TopExp_Explorer e(fix.Wire(), TopAbs_EDGE); e.More(); e.Next())
                fix_edge.FixSameParameter(TopoDS::Edge(e.Current()), face, kPrecision);
        }
    }
    int fixed = 0;
    for (const auto& [id, e] : s.edges)
        if (BRep_Tool::Tolerance(e) > kCovered) ++fixed;
    return fixed;
}

// Deep copies of the solids' faces and edges, so that every run fixes
// shapes it has not seen.
OcctSolid occt_copy(const OcctSolid& s) {
    OcctSolid out;
    TopoDS_Shell shell;
    BRep_Builder builder;
    builder.MakeShell(shell);
    for (const TopoDS_Face& f : s.faces) builder.Add(shell, f);
    BRepBuilderAPI_Copy copy(shell);
    for (const TopoDS_Face& f : s.faces) out.faces.push_back(TopoDS::Face(copy.ModifiedShape(f)));
    for (const auto& [id, e] : s.edges) out.edges[id] = TopoDS::Edge(copy.ModifiedShape(e));
    return out;
}

const std::vector<OcctSolid>& occt_originals() {
    static const std::vector<OcctSolid> shapes = [] {
        std::vector<OcctSolid> out;
        std::vector<Solid> solids;
        build_solids(&solids);
        double mismatch = 0;
        for (const Solid& s : solids) {
            OcctSolid shape;
            if (!occt_solid(s, &shape, &mismatch)) {
                out.clear();
                break;
            }
            out.push_back(shape);
        }
        for (Solid& s : solids) free_gco_block(&s.block);
        if (mismatch > 1e-12) {
            std::fprintf(stderr, "edge curves differ between the sides by %.3g\n", mismatch);
            out.clear();
        }
        return out;
    }();
    return shapes;
}

bool checked() {
    static const bool ok = [] {
        run_options.units = 1.0;
        const double tol = edge_pass_tolerance(kEps);
        std::vector<Solid> solids;
        build_solids(&solids);
        // The gaps before, per solid and edge, on our side.
        std::vector<std::map<int32_t, double>> before(solids.size());
        double our_before = 0;
        for (size_t i = 0; i < solids.size(); ++i)
            for (int32_t id : solids[i].solid.edges) {
                before[i][id] = our_edge_gap(solids[i].block, id);
                our_before = std::max(our_before, before[i][id]);
            }
        int failed = 0;
        std::vector<std::vector<int32_t>> fixed;
        const int our_fixed = fix_all(solids, &failed, &fixed);
        double our_after = 0;
        int bad_topology = 0;
        for (Solid& s : solids) {
            for (int32_t id : solid_edges(s.block, s.solid.solid)) our_after = std::max(our_after, our_edge_gap(s.block, id));
            if (check_brep_solid(&s.block, s.solid.solid) != 0) ++bad_topology;
        }

        const std::vector<OcctSolid>& shapes = occt_originals();
        if (shapes.size() != solids.size()) {
            std::fprintf(stderr, "the solids could not be built for Open CASCADE\n");
            for (Solid& s : solids) free_gco_block(&s.block);
            return false;
        }
        double occt_before = 0, occt_after = 0, disagreement = 0;
        int occt_fixed = 0, unmatched = 0;
        for (size_t i = 0; i < shapes.size(); ++i) {
            const OcctSolid copy = occt_copy(shapes[i]);
            for (const auto& [id, e] : copy.edges) {
                double t0 = 0, t1 = 0;
                const Handle(Geom_Curve) c = BRep_Tool::Curve(e, t0, t1);
                for (const TopoDS_Face& f : copy.faces) {
                    bool on = false;
                    for (TopExp_Explorer x(f, TopAbs_EDGE); x.More() && !on; x.Next()) on = x.Current().IsSame(e);
                    if (!on) continue;
                    for (int k = 0; k < kSamples; ++k) {
                        GeomAPI_ProjectPointOnSurf projection(c->Value(t0 + (t1 - t0) * k / (kSamples - 1.0)),
                                                              BRep_Tool::Surface(f));
                        if (projection.NbPoints() > 0) occt_before = std::max(occt_before, projection.LowerDistance());
                    }
                }
            }
            occt_fixed += occt_fix(copy);
            const std::set<int32_t> ours(fixed[i].begin(), fixed[i].end());
            for (const auto& [id, e] : copy.edges) {
                const double t = BRep_Tool::Tolerance(e);
                occt_after = std::max(occt_after, t);
                // Open CASCADE covers a gap the size of the one we measured
                // with its tolerance, on the edges we refitted.
                if (t > kCovered && !ours.count(id)) ++unmatched;
                if (ours.count(id) && before[i][id] > 1e-5)
                    disagreement = std::max(disagreement, std::fabs(t - before[i][id]) / before[i][id]);
            }
        }
        for (Solid& s : solids) free_gco_block(&s.block);
        std::printf("solids %zu, perturbed faces %d\n", shapes.size(), kPerturbedFaces);
        std::printf("largest edge gap before: ours %.3g, Open CASCADE %.3g\n", our_before, occt_before);
        size_t refitted = 0;
        for (const auto& f : fixed) refitted += f.size();
        std::printf("edges fixed: ours %d (%zu refitted, %zu removed with spikes; %d solids failed, %d failing the "
                    "topology check), Open CASCADE %d (tolerance raised above 1e-6)\n",
                    our_fixed, refitted, static_cast<size_t>(our_fixed) - refitted, failed, bad_topology, occt_fixed);
        std::printf("largest remaining edge gap: ours %.3g (edge tolerance %.3g); Open CASCADE's largest edge "
                    "tolerance %.3g (its curves unmoved)\n",
                    our_after, tol, occt_after);
        std::printf("Open CASCADE edges above 1e-6 that we did not refit: %d; largest relative difference of its "
                    "tolerance from our gap before, on the edges we refitted: %.3g\n",
                    unmatched, disagreement);
        if (std::fabs(our_before - occt_before) > 1e-9) {
            std::fprintf(stderr, "the two sides measure different solids\n");
            return false;
        }
        if (failed != 0 || bad_topology != 0 || our_after > tol || unmatched != 0 || disagreement > 0.1) {
            std::fprintf(stderr, "a side failed its check\n");
            return false;
        }
        return true;
    }();
    return ok;
}

void BM_OurEdgeAndFacePasses(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("results disagree");
        return;
    }
    std::vector<Solid> solids;
    int64_t edges = 0;
    for (auto _ : state) {
        state.PauseTiming();
        build_solids(&solids);
        state.ResumeTiming();
        int failed = 0;
        edges += fix_all(solids, &failed);
        benchmark::DoNotOptimize(failed);
    }
    for (Solid& s : solids) free_gco_block(&s.block);
    state.SetItemsProcessed(edges);
}
BENCHMARK(BM_OurEdgeAndFacePasses)->Unit(benchmark::kMillisecond);

void BM_OcctShapeFixWireAndSameParameter(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("results disagree");
        return;
    }
    int64_t edges = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<OcctSolid> copies;
        for (const OcctSolid& s : occt_originals()) copies.push_back(occt_copy(s));
        state.ResumeTiming();
        for (const OcctSolid& s : copies) edges += occt_fix(s);
    }
    state.SetItemsProcessed(edges);
}
BENCHMARK(BM_OcctShapeFixWireAndSameParameter)->Unit(benchmark::kMillisecond);

}  // namespace
