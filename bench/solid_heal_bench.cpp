// The solid fix (the heal option) beside Open CASCADE's shape healing, on a
// generated CATIA V4 model of perturbed solids scaled up:
//   - the solids: 125 each of the split-top box (a top of two faces on
//     planes up to 0.0005 apart), the plate with a boss tilted by up to
//     0.0005 rad, the filleted block with its fillet moved off its planes
//     and the blend block (a plane running into a cylinder through a
//     polynomial blend, both moved), each perturbed by its own factor
//     (0.6 to 1): 500 solids (support/catia_perturbed_solids.h), read from
//     the written model file into one block;
//   - ours: fix_solid on each solid's own copy (copy_brep_block, as the body
//     builder does), with the body builder's tolerances (healing 0.001,
//     fine 2.5e-10 times the kernel scale);
//   - Open CASCADE: the same solids built as Open CASCADE solids (planes,
//     the polynomial surfaces as B-spline surfaces, the same edge curves as
//     B-spline curves, the same vertices, one edge shared by its two faces,
//     no parameter curves) healed with ShapeFix_Shape at precision 1e-7 and
//     largest tolerance 0.001.
// Before timing both run once and are checked: both sides describe the same
// solids (every edge curve sampled on both sides within 1e-12, the largest
// gap before healing measured on both within 1e-9); after our fix no solid
// failed and the largest edge and vertex gaps the tolerance analysis
// measures are within the healing tolerance on every solid. Printed: the
// largest gap before and after on both sides (ours: the tolerance
// analysis's edge and vertex gaps, and the edge curves' distance from their
// surfaces as Open CASCADE projects it where our healed surface can be
// rebuilt; Open CASCADE: the same projection and its largest edge
// tolerance), and the number of solids BRepCheck_Analyzer accepts: Open
// CASCADE's healed shapes, and our kernel bodies built with heal (at their
// own tolerances, and with every tolerance raised to the fix's fine
// tolerance: the kernel layer gives edges 1e-7, below the fine tolerance
// 2.5e-7 the fix works to, and tolerant modelling attaches none below 5e-6).
// Items per second are solids on both sides.
// Run pinned: taskset -c 3 solid_heal_bench --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Line.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeFix_ShapeTolerance.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/selection_masks.h"
#include "gco/attribute_list.h"
#include "blockops/solid_blocks.h"
#include "gco/gco_block.h"
#include "gco/objects/brep_solid.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "math/bspline_basis.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_kernel.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_topology.h"
#include "repair/solid_fix.h"
#include "repair/gap_rows.h"
#include "repair/occt_fixture_surfaces.h"
#include "repair/solid_tolerances.h"
#include "bench_model_files.h"
#include "occt_gco_solid.h"
#include "support/catia_perturbed_solids.h"

namespace {

constexpr int kCopies = 125;           // of each kind
constexpr int kSolids = 4 * kCopies;   // 500
constexpr double kHealTol = 0.001;     // the body builder's healing tolerance (mm, unit 1)

double fine_tolerance() { return 2.5e-10 * ps_kernel_scale(); }

// Our fix of one solid in its own block (slot 0).
int heal_solid(gco_block* block) { return fix_solid(block, 0, kHealTol, fine_tolerance()); }

// The model's block and its solids' slots, read once.
struct Model {
    gco_block block{nullptr, 0, 0, 1};
    std::vector<int32_t> solids;
    bool read = false;
};

Model& model() {
    static Model m = [] {
        Model out;
        reset_run_options(run_options);
        run_options.screenprint = 0;
        run_options.units = 1.0;
        run_options.readents = 1;
        select_all_entity_types();
        const std::string path = bench_models::model_path("solid_heal_bench");
        if (bench_models::write_model(path, [] { return catia_perturbed_solids_model(kCopies, 1.0); }) <= 0) return out;
        if (!bench_models::read_model(path, &out.block)) return out;
        for (int32_t i = 0; i < out.block.num_ents; ++i)
            if (slot_entity_type(out.block.gco_data, i) == GCO_BREP) out.solids.push_back(i);
        out.read = static_cast<int>(out.solids.size()) == kSolids;
        return out;
    }();
    return m;
}

// Each solid copied into a block of its own.
void copy_solids(std::vector<gco_block>* out) {
    for (gco_block& b : *out) free_gco_block(&b);
    const Model& m = model();
    out->assign(m.solids.size(), gco_block{nullptr, 0, 0, 1});
    for (size_t i = 0; i < m.solids.size(); ++i)
        copy_brep_block(m.block.gco_data, m.block.num_ents, m.solids[i], &(*out)[i]);
}

void free_solids(std::vector<gco_block>* blocks) {
    for (gco_block& b : *blocks) free_gco_block(&b);
    blocks->clear();
}

int heal_all(std::vector<gco_block>& blocks) {
    int failed = 0;
    for (gco_block& b : blocks)
        if (heal_solid(&b) != 0) ++failed;
    return failed;
}

// The solid's topology (face, edge and vertex ids) from the gap tables.
struct Topology {
    std::vector<int32_t> faces, edges, vertices;
};

bool solid_topology(gco_block* b, Topology* t) {
    gap_tables tables{};
    const int r = build_gap_tables(b, 0, &tables);
    t->edges.assign(tables.edge_ids, tables.edge_ids + tables.edge_count);
    t->vertices.assign(tables.vertex_ids, tables.vertex_ids + tables.vertex_count);
    free_gap_tables(&tables);
    const gco_brep* solid = slot_object<gco_brep>(b->gco_data, 0, GCO_BREP);
    if (r < -2 || solid == nullptr) return false;
    t->faces.clear();
    for (int32_t i = 0; i < b->num_ents; ++i)
        if (slot_entity_type(b->gco_data, i) == GCO_FACE) t->faces.push_back(i);
    return true;
}

// The first double of the attribute row with the key, or -1.
double attribute_double(gco_block* b, int32_t id, int key) {
    int index = -1;
    if (find_attribute_by_key(b->gco_data, id, key, &index) != 0) return -1;
    double v[4];
    int count = 4;
    if (get_attribute_doubles(b->gco_data, id, index, &count, v) != 0 || count < 1) return -1;
    return v[0];
}

// The largest edge and vertex gaps the tolerance analysis measures (its
// attributes divided by its factor 1.02); false when an edge or vertex was
// not measured.
bool analysed_gaps(gco_block* b, double* edge, double* vertex) {
    *edge = *vertex = 0;
    if (check_viewer_tols(b, 0, 0, 0, 0) != 0) return false;
    Topology t;
    if (!solid_topology(b, &t)) return false;
    bool all = true;
    for (int32_t id : t.edges) {
        const double v = attribute_double(b, id, kEdgeTolAttr);
        if (v < 0) all = false;
        *edge = std::max(*edge, v / 1.02);
    }
    for (int32_t id : t.vertices) {
        const double v = attribute_double(b, id, kVertexTolAttr);
        if (v < 0) all = false;
        *vertex = std::max(*vertex, v / 1.02);
    }
    delete_solid_tolerance_attributes(b, 0);
    return all;
}

// --- Open CASCADE's side -----------------------------------------------

// An edge curve as an Open CASCADE curve with the parameters of its ends:
// a pcurve as the B-spline curve of the same control points, weights and
// knots over the range it is evaluated on (pcurve_eval.h: form 'n' with its
// knots and its origin added, 's' on make_clamped_knots, 'z' one Bezier span
// on 0..1 with homogeneous points when rational; the extents when trimmed),
// a string of two points as a line.
bool occt_curve(const gco_block& b, int32_t id, Handle(Geom_Curve)* curve, double* t0, double* t1) {
    const int32_t type = slot_entity_type(b.gco_data, id);
    if (type == GCO_PCURVE) {
        const gco_pcurve* c = static_cast<const gco_pcurve*>(b.gco_data[id].entity);
        if (c->points == nullptr || c->degree < 1 || c->npoints < c->degree + 1) return false;
        if (c->type != 'n' && c->type != 's' && c->type != 'z') return false;
        if (c->type == 'n' && c->knots == nullptr) return false;
        const int p = c->degree, n = c->type == 'z' ? p + 1 : c->npoints;
        const bool rational = c->rational != 0 && c->type != 's';
        const double* o = c->type == 'n' ? c->origin : nullptr;
        TColgp_Array1OfPnt poles(1, n);
        TColStd_Array1OfReal weights(1, n);
        for (int i = 0; i < n; ++i) {
            const double* P = c->points + 4 * i;
            const double w = rational ? P[3] : 1.0;
            if (!(w > 0)) return false;
            const double h = c->type == 'z' && rational ? w : 1.0;   // Bezier points are homogeneous
            poles.SetValue(i + 1, gp_Pnt(P[0] / h + (o ? o[0] : 0), P[1] / h + (o ? o[1] : 0), P[2] / h + (o ? o[2] : 0)));
            weights.SetValue(i + 1, w);
        }
        std::vector<double> k(static_cast<size_t>(n + p - 1));
        if (c->type == 'n')
            k.assign(c->knots, c->knots + k.size());
        else if (c->type == 's')
            make_clamped_knots(p, static_cast<int32_t>(k.size()), k.data());
        else
            for (size_t i = 0; i < k.size(); ++i) k[i] = i < static_cast<size_t>(p) ? 0.0 : 1.0;
        std::vector<double> values;
        std::vector<int> mults;
        for (double x : k) {
            if (!values.empty() && std::fabs(x - values.back()) < 1e-12) {
                ++mults.back();
            } else {
                values.push_back(x);
                mults.push_back(1);
            }
        }
        ++mults.front();
        ++mults.back();
        TColStd_Array1OfReal K(1, static_cast<int>(values.size()));
        TColStd_Array1OfInteger M(1, static_cast<int>(mults.size()));
        for (size_t i = 0; i < values.size(); ++i) {
            K.SetValue(static_cast<int>(i) + 1, values[i]);
            M.SetValue(static_cast<int>(i) + 1, mults[i]);
        }
        *curve = new Geom_BSplineCurve(poles, weights, K, M, p);
        if (c->trim_flag == 1) {
            *t0 = c->extents[0];
            *t1 = c->extents[1];
        } else {
            *t0 = values.front();
            *t1 = values.back();
        }
        return true;
    }
    if (type == GCO_STRING)
        return occt_string_line(static_cast<const gco_string*>(b.gco_data[id].entity), curve, t0, t1);
    return false;
}

// The solid of block b (slot 0) as an Open CASCADE solid (occt_gco_solid.h)
// on our edge curves and surfaces rebuilt.
bool occt_solid(gco_block* b, TopoDS_Shape* out, double* mismatch) {
    Topology t;
    if (!solid_topology(b, &t)) return false;
    return occt_gco_solid(*b, t.vertices, t.edges, t.faces, occt_curve, occt_fixture::face_surface, out, mismatch);
}

// The same measure on our solid, sampled with our evaluator, on its
// surfaces rebuilt for Open CASCADE: -1 when a surface of the solid cannot
// be rebuilt (a tabulated cylinder the fix made) or a point not evaluated
// or projected.
double our_projected_gap(gco_block* b) {
    Topology t;
    if (!solid_topology(b, &t)) return -1;
    return our_edges_projected_gap(*b, t.edges, occt_fixture::face_surface);
}

const std::vector<TopoDS_Shape>& occt_originals() {
    static const std::vector<TopoDS_Shape> shapes = [] {
        std::vector<TopoDS_Shape> out;
        std::vector<gco_block> blocks;
        copy_solids(&blocks);
        double mismatch = 0;
        for (gco_block& b : blocks) {
            TopoDS_Shape shape;
            if (!occt_solid(&b, &shape, &mismatch)) {
                free_solids(&blocks);
                return std::vector<TopoDS_Shape>();
            }
            out.push_back(shape);
        }
        free_solids(&blocks);
        if (mismatch > 1e-12) {
            std::fprintf(stderr, "edge curves differ between the sides by %.3g\n", mismatch);
            return std::vector<TopoDS_Shape>();
        }
        return out;
    }();
    return shapes;
}

// Our kernel bodies of the model's solids built with heal: how many
// BRepCheck_Analyzer accepts at their own tolerances, and how many once a
// copy's tolerances are raised to at least the fix's fine tolerance.
int our_valid_bodies(int* valid_at_fine) {
    Model& m = model();
    pk_layer_reset();
    ps_attribute_defs() = PsAttributeDefs{};
    run_options.heal = 1;
    int valid = 0;
    *valid_at_fine = 0;
    for (const int32_t& s : m.solids) {
        int body = -1;
        if (brep_to_ps_body(&m.block, s, &body) != 0 || body <= 0) continue;
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        if (pk_layer::complete_body(body, &completed) != 0 || !completed) continue;
        if (BRepCheck_Analyzer(completed->shape).IsValid()) ++valid;
        const TopoDS_Shape raised = BRepBuilderAPI_Copy(completed->shape).Shape();
        ShapeFix_ShapeTolerance().LimitTolerance(raised, fine_tolerance(), 1e9, TopAbs_SHAPE);
        if (BRepCheck_Analyzer(raised).IsValid()) {
            ++*valid_at_fine;
        } else {
            const int i = static_cast<int>(&s - m.solids.data());
            std::printf("solid %d (kind %d, perturbation %.4f): not valid at the fine tolerance\n", i,
                        static_cast<int>(perturbed_solid_kind_of(i)), perturbed_solid_factor_of(i));
        }
    }
    run_options.heal = 0;
    pk_layer_reset();
    return valid;
}

bool checked() {
    static const bool ok = [] {
        if (!model().read) {
            std::fprintf(stderr, "the model could not be written or read\n");
            return false;
        }
        const std::vector<TopoDS_Shape>& shapes = occt_originals();
        if (shapes.empty()) {
            std::fprintf(stderr, "the solids could not be built for Open CASCADE\n");
            return false;
        }
        std::vector<gco_block> blocks;
        copy_solids(&blocks);
        double before = 0, edge_before = 0, vertex_before = 0;
        for (gco_block& b : blocks) {
            before = std::max(before, our_projected_gap(&b));
            double e = 0, v = 0;
            analysed_gaps(&b, &e, &v);
            edge_before = std::max(edge_before, e);
            vertex_before = std::max(vertex_before, v);
        }
        const int failed = heal_all(blocks);
        double edge_after = 0, vertex_after = 0, projected_after = 0;
        int unmeasured = 0, not_rebuilt = 0, over = 0;
        for (size_t i = 0; i < blocks.size(); ++i) {
            gco_block& b = blocks[i];
            double e = 0, v = 0;
            if (!analysed_gaps(&b, &e, &v)) ++unmeasured;
            if (e > kHealTol || v > kHealTol) {
                ++over;
                std::printf("solid %zu (kind %d, perturbation %.4f): edge gap %.3g, vertex gap %.3g after the fix\n", i,
                            static_cast<int>(perturbed_solid_kind_of(static_cast<int>(i))),
                            perturbed_solid_factor_of(static_cast<int>(i)), e, v);
            }
            edge_after = std::max(edge_after, e);
            vertex_after = std::max(vertex_after, v);
            const double p = our_projected_gap(&b);
            if (p < 0) ++not_rebuilt;
            projected_after = std::max(projected_after, p);
        }
        free_solids(&blocks);

        double occt_before = 0, occt_after = 0, tol_before = 0, tol_after = 0;
        int occt_valid = 0;
        for (const TopoDS_Shape& s : shapes) {
            occt_before = std::max(occt_before, occt_largest_gap(s, &tol_before));
            const TopoDS_Shape healed = occt_shape_fix(s, kHealTol);
            if (BRepCheck_Analyzer(healed).IsValid()) ++occt_valid;
            occt_after = std::max(occt_after, occt_largest_gap(healed, &tol_after));
        }
        int ours_valid_at_fine = 0;
        const int ours_valid = our_valid_bodies(&ours_valid_at_fine);
        std::printf("solids %zu\n", shapes.size());
        std::printf("largest gap before: ours %.3g (tolerance analysis: edges %.3g, vertices %.3g), "
                    "Open CASCADE %.3g\n",
                    before, edge_before, vertex_before, occt_before);
        std::printf("largest gap after: ours edges %.3g, vertices %.3g by the tolerance analysis, %.3g projected "
                    "(%d solids with a surface Open CASCADE cannot rebuild); %d solids failed, %d over the healing "
                    "tolerance, %d unmeasured\n",
                    edge_after, vertex_after, projected_after, not_rebuilt, failed, over, unmeasured);
        std::printf("largest gap after ShapeFix_Shape: %.3g (largest edge tolerance %.3g)\n", occt_after, tol_after);
        std::printf("valid by BRepCheck_Analyzer: ours (kernel bodies with heal) %d of %d (%d with every tolerance "
                    "raised to the fine tolerance), Open CASCADE %d of %d\n",
                    ours_valid, kSolids, ours_valid_at_fine, occt_valid, kSolids);
        if (std::fabs(before - occt_before) > 1e-9) {
            std::fprintf(stderr, "the two sides measure different solids\n");
            return false;
        }
        if (failed != 0 || over != 0 || unmeasured != 0) {
            std::fprintf(stderr, "our side failed its check\n");
            return false;
        }
        return true;
    }();
    return ok;
}

void BM_FixSolid(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("results disagree");
        return;
    }
    std::vector<gco_block> blocks;
    for (auto _ : state) {
        state.PauseTiming();
        copy_solids(&blocks);
        state.ResumeTiming();
        benchmark::DoNotOptimize(heal_all(blocks));
    }
    free_solids(&blocks);
    state.SetItemsProcessed(state.iterations() * kSolids);
}
BENCHMARK(BM_FixSolid)->Unit(benchmark::kMillisecond);

void BM_OcctShapeFixShape(benchmark::State& state) {
    if (!checked()) {
        state.SkipWithError("results disagree");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TopoDS_Shape> copies;
        for (const TopoDS_Shape& s : occt_originals()) copies.push_back(BRepBuilderAPI_Copy(s).Shape());
        state.ResumeTiming();
        for (const TopoDS_Shape& s : copies) benchmark::DoNotOptimize(occt_shape_fix(s, kHealTol));
    }
    state.SetItemsProcessed(state.iterations() * kSolids);
}
BENCHMARK(BM_OcctShapeFixShape)->Unit(benchmark::kMillisecond);

}  // namespace
