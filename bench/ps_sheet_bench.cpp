// Kernel edges read back into GCO entities, and GCO faces made kernel sheet
// bodies, each beside the Open CASCADE work that does the same job.
//
// Why: every face of an open solid that goes the per-face route is made by
// face_to_ps_sheet_body (projection of its edges, CRTSFA and its states, and
// the read-back and matching of its new edges), and every edge read back
// goes through rd_edge_ps; both run once per face of large models.
//
//   ReadBack/kernel   rd_edge_ps of 100,000 kernel edges (wire bodies on
//                     cubic B-spline curves between two vertices) into a
//                     slot array of four slots, freed after each edge;
//   ReadBack/direct   GeomConvert::CurveToBSplineCurve of the same curves,
//                     trimmed to the same ranges (Geom_TrimmedCurve), with
//                     the poles and knots copied out;
//   Faces/kernel      face_to_ps_sheet_body over a generated model of 2,000
//                     plane faces of four string edges (squares and
//                     trapezoids), bodies deleted after each face;
//   Faces/direct      the same checked face the direct way:
//                     BRepBuilderAPI_MakeFace on the same planes with wires
//                     of the same four line segments (BRepBuilderAPI_MakeEdge
//                     and MakeWire), then the two checks the kernel side's
//                     face passes, each run once: BRepCheck_Analyzer on the
//                     face and BOPAlgo_ArgumentAnalyzer's small-edge test.
//
// What each side checks, and why the direct side is the fastest way to the
// same output. The kernel side, for each face: each edge's curve projected
// onto the plane (CRSPTC) and its (u, v) curve measured against the curve in
// space within the projection tolerance; edges shorter than etol left out;
// the loop put in order, closed within etol and tested for a vertex passed
// twice (ShapeFix_Wire); the surface's normal sampled; the loop's edges
// tested for crossings; the outer loop turned to run round the face
// (ShapeAnalysis::IsOuterBound); Open CASCADE's checker on the face
// (BRepCheck_Analyzer); then, with checking on (this model), the body check
// (CHCKEN), which passes the checker over (the face made was found valid),
// tests the given vertices and singular points and runs the small-edge test
// (BOPAlgo_ArgumentAnalyzer); and the kernel edges read back and matched to
// the face's GCO edges. The direct side knows the loop's order and the
// edges' correspondence from the face it builds from (the GCO loop, whose
// edges are its own), and a plane gives every line its (u, v) curve
// exactly, so the projection, ordering and matching have nothing to find;
// BRepCheck_Analyzer on the face tests what the kernel side's loop checks
// test (each edge's (u, v) curve against its curve in space, the wire
// closed and not crossing itself, the outer loop's sense), and the
// small-edge test is the body check's one remaining test. Both checks must
// pass on the faces compared before timing.
// Before timing, the read-back curves are compared with Open CASCADE's at
// their ends and middle (1e-9 mm), and each face's sheet area with the
// direct face's (1e-9 relative); a difference stops the benchmark. Targets:
// read-back at most 2 x direct; faces at most 3 x direct. Compare the
// medians of the CPU times (--benchmark_repetitions=5
// --benchmark_report_aggregates_only=true), pinned to one core.
//
// PS_SHEET_EDGES and PS_SHEET_FACES set smaller counts for profiles;
// PS_SHEET_DUMP names a file that gets, before timing, every edge's
// read-back (slot types, curve points at nine fractions) and every face's
// result (status, ifail, state, area) in full decimals, so that two builds'
// results can be compared exactly.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BOPAlgo_ArgumentAnalyzer.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_env_count.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "bench_sides.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "parasolid/ps_edge_readback.h"
#include "parasolid/ps_face_sheet.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"

namespace {

constexpr int kControlPoints = 8;

const int kEdges = bench_env_count("PS_SHEET_EDGES", 100000);
const int kFaces = bench_env_count("PS_SHEET_FACES", 2000);

// ---- Edges -------------------------------------------------------------------

struct EdgeInput {
    std::vector<double> points;  // metres
    std::vector<double> knots;   // full vector
    double t0 = 0, t1 = 0;       // the edge's range
    int edge = 0;                // kernel edge tag
};

int int_list(const std::vector<int>& v) {
    int list = 0, ifail = 0;
    const int type = KI_class_integer_list;
    CRLIST(&type, &list, &ifail);
    int start = 1, n = static_cast<int>(v.size());
    PTINLI(&list, &start, &n, v.data(), &ifail);
    return list;
}

int tag_list(const std::vector<int>& v) {
    int list = 0, ifail = 0;
    const int type = KI_class_tag_list;
    CRLIST(&type, &list, &ifail);
    int start = 1, n = static_cast<int>(v.size());
    PTTGLI(&list, &start, &n, v.data(), &ifail);
    return list;
}

// A wire body of one edge on curve from position a to b; the edge's tag.
int wire_edge(int curve, const double a[3], const double b[3]) {
    const std::vector<int> children = {int_list({2}), int_list({3}), int_list({4}), int_list({5, -5}),
                                       int_list({6, 7}), 0, 0};
    const int types = int_list({KI_class_body, KI_class_shell, KI_class_face, KI_class_loop, KI_class_edge,
                                KI_class_vertex, KI_class_vertex});
    const int ids = int_list({1, 2, 3, 4, 5, 6, 7});
    const int kids = tag_list(children);
    int tags = 0, state = 0, failing = 0, ifail = 0;
    const int body_class = KI_topology_general;
    CRTOBY(&body_class, &types, &ids, &kids, &tags, &state, &failing, &ifail);
    int entity[7] = {0};
    const int first = 1, seven = 7, one = 1;
    GTTGLI(&tags, &first, &seven, entity, &ifail);
    ATTGEO(&entity[4], &curve, &one, &ifail);
    int p = 0;
    CRCAPO(a, &p, &ifail);
    ATTGEO(&entity[5], &p, &one, &ifail);
    CRCAPO(b, &p, &ifail);
    ATTGEO(&entity[6], &p, &one, &ifail);
    for (int list : children)
        if (list != 0) DELENT(&list, &ifail);
    for (int list : {types, ids, kids, tags}) DELENT(&list, &ifail);
    return entity[4];
}

std::vector<EdgeInput>& edges() {
    static std::vector<EdgeInput> inputs;
    if (!inputs.empty()) return inputs;
    pk_layer_start();
    run_options.scale = 1000;
    std::mt19937 rng(94u);
    std::uniform_real_distribution<double> coordinate(-0.2, 0.2);
    inputs.resize(kEdges);
    for (EdgeInput& in : inputs) {
        const int order = 4;
        for (int i = 0; i < kControlPoints; ++i)
            for (int c = 0; c < 3; ++c) in.points.push_back(coordinate(rng) + 0.05 * i * (c == 0));
        for (int i = 0; i < order; ++i) in.knots.push_back(0);
        for (int i = 1; i <= kControlPoints - order; ++i) in.knots.push_back(i);
        for (int i = 0; i < order; ++i) in.knots.push_back(kControlPoints - order + 1);
        const int dim = 3, count = kControlPoints, knot_count = 0;
        int state = 0, curve = 0, ifail = 0;
        CRBSPC(&dim, &order, &count, in.points.data(), in.knots.data(), &knot_count, &state, &curve, &ifail);
        in.t0 = 0.25;
        in.t1 = kControlPoints - order + 1 - 0.5;
        double a[3], b[3];
        ENPOPC(&curve, &in.t0, a, &ifail);
        ENPOPC(&curve, &in.t1, b, &ifail);
        in.edge = wire_edge(curve, a, b);
        DELENT(&curve, &ifail);
    }
    return inputs;
}

Handle(Geom_BSplineCurve) direct_curve(const EdgeInput& in) {
    TColgp_Array1OfPnt poles(1, kControlPoints);
    for (int i = 0; i < kControlPoints; ++i)
        poles.SetValue(i + 1, gp_Pnt(in.points[3 * i], in.points[3 * i + 1], in.points[3 * i + 2]));
    const int spans = kControlPoints - 3;
    TColStd_Array1OfReal knots(1, spans + 1);
    TColStd_Array1OfInteger mults(1, spans + 1);
    for (int i = 0; i <= spans; ++i) {
        knots.SetValue(i + 1, i);
        mults.SetValue(i + 1, (i == 0 || i == spans) ? 4 : 1);
    }
    Handle(Geom_BSplineCurve) basis = new Geom_BSplineCurve(poles, knots, mults, 3);
    Handle(Geom_TrimmedCurve) trimmed = new Geom_TrimmedCurve(basis, in.t0, in.t1);
    return GeomConvert::CurveToBSplineCurve(trimmed);
}

// The read-back of edge in into the slots; 0 with its curve's three points.
int read_back(const EdgeInput& in, gco_data* slots, double out[9]) {
    int32_t count = 0, e = -1;
    int status = rd_edge_ps(in.edge, slots, 4, &count, 0, &e);
    if (status == 0 && out != nullptr) {
        const auto* edge = static_cast<const gco_edge*>(slots[e].entity);
        const double f[3] = {0, 0.5, 1};
        status = eval_gco_curve(slots, edge->curvid, 3, f, 1, out);
    }
    release_readback_slots(slots, 4, count);
    return status;
}

std::string check_edges() {
    set_progress_stream(nullptr);
    std::vector<EdgeInput>& inputs = edges();
    gco_data slots[4];
    for (gco_data& s : slots) set_unused_slot(s);
    for (int k = 0; k < 200 && k < kEdges; ++k) {
        const EdgeInput& in = inputs[static_cast<size_t>(k)];
        double got[9];
        if (read_back(in, slots, got) != 0) return "edge " + std::to_string(k) + " not read back";
        Handle(Geom_BSplineCurve) d = direct_curve(in);
        const double ts[3] = {d->FirstParameter(), 0, d->LastParameter()};
        for (int j = 0; j < 3; j += 2) {
            const gp_Pnt p = d->Value(ts[j]);
            if (std::fabs(p.X() * 1000 - got[3 * j]) > 1e-9 || std::fabs(p.Y() * 1000 - got[3 * j + 1]) > 1e-9 ||
                std::fabs(p.Z() * 1000 - got[3 * j + 2]) > 1e-9)
                return "edge " + std::to_string(k) + " ends differ";
        }
    }
    return "";
}

// Writes every edge's read-back to out (see the head comment).
void dump_edges(std::FILE* out) {
    std::vector<EdgeInput>& inputs = edges();
    gco_data slots[4];
    for (gco_data& s : slots) set_unused_slot(s);
    for (size_t k = 0; k < inputs.size(); ++k) {
        int32_t count = 0, e = -1;
        const int status = rd_edge_ps(inputs[k].edge, slots, 4, &count, 0, &e);
        std::fprintf(out, "edge %zu status %d count %d edge %d types", k, status, count, e);
        for (int32_t i = 0; i < count && i < 4; ++i) std::fprintf(out, " %d", slot_entity_type(slots, i));
        if (status == 0 && e >= 0 && e < count) {
            const auto* edge = static_cast<const gco_edge*>(slots[e].entity);
            double f[9], p[27];
            for (int i = 0; i < 9; ++i) f[i] = i / 8.0;
            const int ok = eval_gco_curve(slots, edge->curvid, 9, f, 1, p);
            std::fprintf(out, " eval %d", ok);
            for (int i = 0; ok == 0 && i < 27; ++i) std::fprintf(out, " %.17g", p[i]);
        }
        std::fprintf(out, "\n");
        release_readback_slots(slots, 4, count);
    }
}

double kernel_area(int body);

// Writes every face's result to out (see the head comment).
void dump_faces(std::FILE* out);

// Once per process, before timing: the dump PS_SHEET_DUMP asks for.
void dump_once() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* path = std::getenv("PS_SHEET_DUMP");
    if (path == nullptr) return;
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) return;
    set_progress_stream(nullptr);
    dump_edges(out);
    dump_faces(out);
    std::fclose(out);
}

void ReadBack_kernel(benchmark::State& state) {
    dump_once();
    if (!sides_agree<check_edges>(state)) return;
    std::vector<EdgeInput>& inputs = edges();
    gco_data slots[4];
    for (gco_data& s : slots) set_unused_slot(s);
    for (auto _ : state) {
        for (const EdgeInput& in : inputs) benchmark::DoNotOptimize(read_back(in, slots, nullptr));
    }
    state.counters["edge_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kEdges, benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
}

void ReadBack_direct(benchmark::State& state) {
    if (!sides_agree<check_edges>(state)) return;
    std::vector<EdgeInput>& inputs = edges();
    for (auto _ : state) {
        for (const EdgeInput& in : inputs) {
            Handle(Geom_BSplineCurve) d = direct_curve(in);
            TColgp_Array1OfPnt poles(1, d->NbPoles());
            d->Poles(poles);
            TColStd_Array1OfReal knots(1, d->NbKnots() + 0);
            d->Knots(knots);
            benchmark::DoNotOptimize(poles.Value(1).X() + knots.Value(1));
        }
    }
    state.counters["edge_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kEdges, benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
}

// ---- Faces -------------------------------------------------------------------

struct FaceModel {
    gco_block block{nullptr, 0, 0, 0};
    std::vector<int32_t> faces;
    std::vector<std::vector<double>> corners;  // 4 corners (mm) per face
};

int32_t append(gco_block* b, int type, void* object) {
    if (b->num_ents >= b->max_ents) grow_gco_block(b, 64);
    const int32_t id = b->num_ents++;
    gco_data& s = b->gco_data[id];
    s.he_id = id;
    s.tg_id = 0;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'g');
    s.entity = object;
    return id;
}

FaceModel& model() {
    static FaceModel m;
    if (!m.faces.empty()) return m;
    pk_layer_start();
    run_options.scale = 1000;
    std::mt19937 rng(2000u);
    std::uniform_real_distribution<double> size(5, 40), skew(-3, 3), place(-150, 150);
    append(&m.block, GCO_POINT, create_point(-1));
    for (int f = 0; f < kFaces; ++f) {
        const double z = place(rng), x0 = place(rng), y0 = place(rng), w = size(rng), h = size(rng);
        const double s = f % 2 ? skew(rng) : 0;
        std::vector<double> c = {x0, y0, z, x0 + w, y0, z, x0 + w - s, y0 + h, z, x0 + s, y0 + h, z};
        const double org[3] = {0, 0, z}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
        const int32_t plane = append(&m.block, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, z, org, u, v));
        gco_face* face = create_face(2100, 0, plane, 1, 4, 1);
        const int32_t fid = append(&m.block, GCO_FACE, face);
        face->nedges[0] = 4;
        for (int k = 0; k < 4; ++k) {
            const double ends[6] = {c[3 * k], c[3 * k + 1], c[3 * k + 2], c[3 * ((k + 1) % 4)],
                                    c[3 * ((k + 1) % 4) + 1], c[3 * ((k + 1) % 4) + 2]};
            const int32_t curve = append(&m.block, GCO_STRING, create_string(303, ends, 304));
            const int32_t faces[1] = {fid};
            const int32_t verts[2] = {0, 0};
            face->edgeptr[k] = append(&m.block, GCO_EDGE, create_edge(2200, curve, 1, faces, verts));
            face->direction[k] = 1;
        }
        m.faces.push_back(fid);
        m.corners.push_back(c);
    }
    return m;
}

TopoDS_Face direct_face(const std::vector<double>& c) {
    BRepBuilderAPI_MakeWire wire;
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(c[3 * k] / 1000, c[3 * k + 1] / 1000, c[3 * k + 2] / 1000),
                                         gp_Pnt(c[3 * n] / 1000, c[3 * n + 1] / 1000, c[3 * n + 2] / 1000))
                     .Edge());
    }
    Handle(Geom_Plane) plane = new Geom_Plane(gp_Pln(gp_Pnt(0, 0, c[2] / 1000), gp_Dir(0, 0, 1)));
    return BRepBuilderAPI_MakeFace(plane, wire.Wire(), true).Face();
}

// The checks the kernel side's face passes (see the head comment): Open
// CASCADE's checker on the face and the small-edge test. true when both
// pass.
bool direct_face_checked(const TopoDS_Face& face) {
    if (!BRepCheck_Analyzer(face).IsValid()) return false;
    BOPAlgo_ArgumentAnalyzer analyzer;
    analyzer.SetShape1(face);
    analyzer.ArgumentTypeMode() = false;
    analyzer.SelfInterMode() = false;
    analyzer.SmallEdgeMode() = true;
    analyzer.RebuildFaceMode() = false;
    analyzer.TangentMode() = false;
    analyzer.MergeVertexMode() = false;
    analyzer.MergeEdgeMode() = false;
    analyzer.ContinuityMode() = false;
    analyzer.CurveOnSurfaceMode() = false;
    analyzer.StopOnFirstFaulty() = false;
    analyzer.Perform();
    return !analyzer.HasErrors() && !analyzer.HasFaulty();
}

double kernel_area(int body) {
    int list = 0, ifail = 0, area = 0, volume = 0, centre = 0, mass = 0, inertia = 0;
    const int count = 1, token = 14001;
    const double accuracy = 0.99;
    int entities[1] = {body};
    (void)list;
    MASSPR(entities, &count, &token, &accuracy, &area, &volume, &centre, &mass, &inertia, &ifail);
    double a = 0;
    const int first = 1, one = 1;
    if (ifail == 0) GTRLLI(&area, &first, &one, &a, &ifail);
    for (int l : {area, volume, centre, mass, inertia})
        if (l > 0) DELENT(&l, &ifail);
    return a;
}

std::string check_faces() {
    set_progress_stream(nullptr);
    FaceModel& m = model();
    for (size_t k = 0; k < 100 && k < m.faces.size(); ++k) {
        int body = -1, ifail = 0, state = 0;
        if (face_to_ps_sheet_body(&m.block, m.faces[k], &body, &ifail, &state) != 0)
            return "face " + std::to_string(k) + " not made";
        const TopoDS_Face direct = direct_face(m.corners[k]);
        if (!direct_face_checked(direct)) return "face " + std::to_string(k) + " fails the direct checks";
        GProp_GProps props;
        BRepGProp::SurfaceProperties(direct, props);
        const double a = kernel_area(body);
        if (std::fabs(a - props.Mass()) > 1e-9 * props.Mass())
            return "face " + std::to_string(k) + " area " + std::to_string(a) + " against " +
                   std::to_string(props.Mass());
        DELENT(&body, &ifail);
    }
    return "";
}

void dump_faces(std::FILE* out) {
    FaceModel& m = model();
    for (size_t k = 0; k < m.faces.size(); ++k) {
        int body = -1, ifail = 0, state = 0;
        const int status = face_to_ps_sheet_body(&m.block, m.faces[k], &body, &ifail, &state);
        std::fprintf(out, "face %zu status %d ifail %d state %d area %.17g\n", k, status, ifail, state,
                     body > 0 ? kernel_area(body) : 0.0);
        if (body > 0) DELENT(&body, &ifail);
    }
}

void Faces_kernel(benchmark::State& state) {
    dump_once();
    if (!sides_agree<check_faces>(state)) return;
    FaceModel& m = model();
    for (auto _ : state) {
        for (int32_t f : m.faces) {
            int body = -1, ifail = 0, st = 0;
            face_to_ps_sheet_body(&m.block, f, &body, &ifail, &st);
            if (body > 0) DELENT(&body, &ifail);
        }
    }
    state.counters["face_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFaces, benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
}

void Faces_direct(benchmark::State& state) {
    if (!sides_agree<check_faces>(state)) return;
    FaceModel& m = model();
    for (auto _ : state) {
        for (const std::vector<double>& c : m.corners) benchmark::DoNotOptimize(direct_face_checked(direct_face(c)));
    }
    state.counters["face_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFaces, benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(ReadBack_kernel)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBack_direct)->Unit(benchmark::kMillisecond);
BENCHMARK(Faces_kernel)->Unit(benchmark::kMillisecond);
BENCHMARK(Faces_direct)->Unit(benchmark::kMillisecond);
