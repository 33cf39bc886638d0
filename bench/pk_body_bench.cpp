// Bodies made through the kernel layer topology first, beside the same
// shapes built directly with Open CASCADE's BRep_Builder.
//
// Why: the body builder hands every B-rep solid to the kernel as a CRTOBY
// graph of integer lists, then attaches a surface to each face, a curve to
// each edge and a point to each vertex (ATTGEO), and the layer completes the
// graph into an Open CASCADE shape when a call first needs it. All of that
// must cost little more than building the shape directly.
//
// The model: 100 boxes and 134 cylinders (1,002 faces), of varied sizes and
// places. One timed run makes every body and lets it go.
//   kernel  per body: the three lists and a child list per entity (CRLIST,
//           PTINLI, PTTGLI), CRTOBY, the lists deleted again; the geometry
//           made (CRPLSU, CRCYSU, CRLICU, CRCICU, CRCAPO) and attached
//           (ATTGEO); the body completed (the layer's complete_body, what
//           the first call needing the shape runs). pk_layer_reset at the end
//           releases everything;
//   direct  per body: the same Geom surfaces, curves and points made
//           directly, vertices, edges (with their ranges known), wires,
//           faces, shell and solid by BRep_Builder, then the same fixes the
//           completion runs: pcurves (BRepLib::BuildPCurveForEdgesOnPlane,
//           ShapeFix_Edge::FixAddPCurve), ShapeFix_Face::FixMissingSeam with
//           one ShapeBuild_ReShape applied to the solid, BRepLib::
//           SameParameter and UpdateTolerances. The shapes are released at
//           the end.
// Before timing, every body is made both ways and each pair must be valid
// (BRepCheck_Analyzer) with volumes equal within 1e-9 relative (BRepGProp);
// a difference stops the benchmark with an error. Timing: CPU time per run,
// medians of 5 repetitions, pinned to one core (taskset -c N); items are
// faces. Target: kernel at most 1.5 x direct. Both sides allocate through
// the same malloc (Open CASCADE's MMGT_OPT unset or 0).
#include <benchmark/benchmark.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeFix_Face.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench_sides.h"
#include "occt_bspline_support.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_topology.h"

namespace {

constexpr int kBoxes = 100, kCylinders = 134;
constexpr int kFaces = 6 * kBoxes + 3 * kCylinders;

// A body of the model, in metres.
struct BodyInput {
    bool box;
    double origin[3];
    double size[3];  // a box's sides; a cylinder's radius and height in [0], [1]
};

const std::vector<BodyInput>& inputs() {
    static const std::vector<BodyInput> all = [] {
        std::vector<BodyInput> v;
        for (int i = 0; i < kBoxes + kCylinders; ++i) {
            BodyInput b;
            b.box = i < kBoxes;
            b.origin[0] = 0.01 * (i % 17);
            b.origin[1] = 0.013 * (i % 11);
            b.origin[2] = 0.007 * (i % 5);
            b.size[0] = 0.002 + 0.0001 * (i % 23);
            b.size[1] = 0.003 + 0.0001 * (i % 19);
            b.size[2] = 0.004 + 0.0001 * (i % 13);
            v.push_back(b);
        }
        return v;
    }();
    return all;
}

// --- The box's and the cylinder's topology ----------------------------------------

// Box vertex i at origin + (bits of i: x + 2y + 4z) x size; edges along the
// axes from the lower vertex; faces with their outward normals and their
// vertices counterclockwise seen from outside.
const int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                              {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
const int kBoxCycles[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
const double kBoxNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};

void box_corner(const BodyInput& b, int i, double* p) {
    for (int k = 0; k < 3; ++k) p[k] = b.origin[k] + (((i >> k) & 1) ? b.size[k] : 0.0);
}

// The signed edges (0-based, +1 offset, sign the direction) of face f's loop.
std::vector<int> box_loop(int f) {
    std::vector<int> out;
    for (int k = 0; k < 4; ++k) {
        const int from = kBoxCycles[f][k], to = kBoxCycles[f][(k + 1) % 4];
        for (int e = 0; e < 12; ++e) {
            if (kBoxEdges[e][0] == from && kBoxEdges[e][1] == to) out.push_back(e + 1);
            if (kBoxEdges[e][0] == to && kBoxEdges[e][1] == from) out.push_back(-(e + 1));
        }
    }
    return out;
}

// A CRTOBY graph: class, identifier and children per entity.
struct Graph {
    std::vector<int> types, ids;
    std::vector<std::vector<int>> children;
    void add(int type, std::vector<int> kids) {
        types.push_back(type);
        ids.push_back(static_cast<int>(ids.size()) + 1);
        children.push_back(std::move(kids));
    }
};

// Box identifiers: body 1, shell 2, faces 3..8, loops 9..14, edges 15..26,
// vertices 27..34.
const Graph& box_graph() {
    static const Graph graph = [] {
        Graph g;
        g.add(KI_class_body, {2});
        g.add(KI_class_shell, {3, 4, 5, 6, 7, 8});
        for (int f = 0; f < 6; ++f) g.add(KI_class_face, {9 + f});
        for (int f = 0; f < 6; ++f) {
            std::vector<int> uses;
            for (int e : box_loop(f)) uses.push_back(e > 0 ? 14 + e : -(14 - e));
            g.add(KI_class_loop, uses);
        }
        for (int e = 0; e < 12; ++e) g.add(KI_class_edge, {27 + kBoxEdges[e][0], 27 + kBoxEdges[e][1]});
        for (int v = 0; v < 8; ++v) g.add(KI_class_vertex, {});
        return g;
    }();
    return graph;
}

// Cylinder identifiers: body 1, shell 2, faces 3 bottom, 4 top, 5 side;
// loops 6 (bottom: -e10), 7 (top: +e11), 8 and 9 (side: +e10, -e11); edges
// 10 (the bottom circle, vertex 12), 11 (the top circle, vertex 13).
const Graph& cylinder_graph() {
    static const Graph graph = [] {
        Graph g;
        g.add(KI_class_body, {2});
        g.add(KI_class_shell, {3, 4, 5});
        g.add(KI_class_face, {6});
        g.add(KI_class_face, {7});
        g.add(KI_class_face, {8, 9});
        g.add(KI_class_loop, {-10});
        g.add(KI_class_loop, {11});
        g.add(KI_class_loop, {10});
        g.add(KI_class_loop, {-11});
        g.add(KI_class_edge, {12});
        g.add(KI_class_edge, {13});
        g.add(KI_class_vertex, {});
        g.add(KI_class_vertex, {});
        return g;
    }();
    return graph;
}

// --- The layer ------------------------------------------------------------------------

int make_list(int type, const std::vector<int>& values) {
    int list = 0, ifail = 0, start = 1, count = static_cast<int>(values.size());
    CRLIST(&type, &list, &ifail);
    if (count > 0) {
        if (type == KI_class_tag_list)
            PTTGLI(&list, &start, &count, values.data(), &ifail);
        else
            PTINLI(&list, &start, &count, values.data(), &ifail);
    }
    return ifail == 0 ? list : 0;
}

void delete_entity(int tag) {
    int ifail = 0;
    DELENT(&tag, &ifail);
}

// CRTOBY of a graph: the entities' tags (empty on a failure).
std::vector<int> crtoby(const Graph& graph, int body_class) {
    std::vector<int> child_lists;
    for (const std::vector<int>& kids : graph.children)
        child_lists.push_back(kids.empty() ? 0 : make_list(KI_class_integer_list, kids));
    const int types = make_list(KI_class_integer_list, graph.types), ids = make_list(KI_class_integer_list, graph.ids),
              children = make_list(KI_class_tag_list, child_lists);
    int tags = 0, state = 0, failing = 0, ifail = 0;
    CRTOBY(&body_class, &types, &ids, &children, &tags, &state, &failing, &ifail);
    std::vector<int> out;
    if (ifail == 0 && state == KI_topology_ok) {
        out.resize(graph.ids.size());
        int start = 1, count = static_cast<int>(out.size());
        GTTGLI(&tags, &start, &count, out.data(), &ifail);
        delete_entity(tags);
    }
    for (int list : child_lists)
        if (list != 0) delete_entity(list);
    delete_entity(types);
    delete_entity(ids);
    delete_entity(children);
    return out;
}

bool attach(int entity, int geometry, int sense = 1) {
    int ifail = 0;
    ATTGEO(&entity, &geometry, &sense, &ifail);
    return ifail == 0;
}

int point_at(const double* p) {
    int tag = 0, ifail = 0;
    CRCAPO(p, &tag, &ifail);
    return tag;
}

// One body through the layer: its tag, 0 on a failure.
int layer_body(const BodyInput& b) {
    if (b.box) {
        const std::vector<int> tags = crtoby(box_graph(), KI_topology_solid);
        if (tags.empty()) return 0;
        bool ok = true;
        for (int f = 0; f < 6; ++f) {
            double origin[3];
            box_corner(b, kBoxCycles[f][0], origin);
            int plane = 0, ifail = 0;
            CRPLSU(origin, kBoxNormals[f], &plane, &ifail);
            ok = ok && attach(tags[2 + f], plane);
        }
        for (int e = 0; e < 12; ++e) {
            double from[3], to[3];
            box_corner(b, kBoxEdges[e][0], from);
            box_corner(b, kBoxEdges[e][1], to);
            const double d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
            int line = 0, ifail = 0;
            CRLICU(from, d, &line, &ifail);
            ok = ok && attach(tags[14 + e], line);
        }
        for (int v = 0; v < 8; ++v) {
            double p[3];
            box_corner(b, v, p);
            ok = ok && attach(tags[26 + v], point_at(p));
        }
        return ok ? tags[0] : 0;
    }
    const std::vector<int> tags = crtoby(cylinder_graph(), KI_topology_solid);
    if (tags.empty()) return 0;
    const double r = b.size[0], h = b.size[1];
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    const double top[3] = {b.origin[0], b.origin[1], b.origin[2] + h};
    int bottom_plane = 0, top_plane = 0, side = 0, bottom_circle = 0, top_circle = 0, ifail = 0;
    CRPLSU(b.origin, down, &bottom_plane, &ifail);
    CRPLSU(top, up, &top_plane, &ifail);
    CRCYSU(b.origin, up, &r, &side, &ifail);
    CRCICU(b.origin, up, &r, &bottom_circle, &ifail);
    CRCICU(top, up, &r, &top_circle, &ifail);
    const double v0[3] = {b.origin[0] + r, b.origin[1], b.origin[2]}, v1[3] = {top[0] + r, top[1], top[2]};
    const bool ok = attach(tags[2], bottom_plane) && attach(tags[3], top_plane) && attach(tags[4], side) &&
                    attach(tags[9], bottom_circle) && attach(tags[10], top_circle) &&
                    attach(tags[11], point_at(v0)) && attach(tags[12], point_at(v1));
    return ok ? tags[0] : 0;
}

// Makes and completes every body; each completed shape in *shapes when
// given. False on a failure.
bool layer_run(std::vector<TopoDS_Shape>* shapes) {
    for (const BodyInput& b : inputs()) {
        const int body = layer_body(b);
        std::shared_ptr<const pk_layer::CompletedBody> completed;
        if (body == 0 || pk_layer::complete_body(body, &completed) != 0) return false;
        if (shapes) shapes->push_back(completed->shape);
    }
    pk_layer_reset();
    return true;
}

// --- Directly -----------------------------------------------------------------------------

constexpr double kTolerance = 1e-7, kVertexTolerance = 1e-5;

// The fixes the completion runs, on a solid whose faces are given.
TopoDS_Shape fixed(const TopoDS_Shape& solid, const std::vector<TopoDS_Face>& faces) {
    ShapeAnalysis_Edge analysis;
    ShapeFix_Edge fix_edge;
    for (const TopoDS_Face& face : faces) {
        if (BRep_Tool::Surface(face)->IsKind(STANDARD_TYPE(Geom_Plane))) {
            TopTools_ListOfShape edges;
            for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) edges.Append(it.Current());
            BRepLib::BuildPCurveForEdgesOnPlane(edges, face);
        }
        for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
            if (!analysis.HasPCurve(edge, face)) fix_edge.FixAddPCurve(edge, face, Standard_False, kTolerance);
        }
    }
    Handle(ShapeBuild_ReShape) context = new ShapeBuild_ReShape;
    for (const TopoDS_Face& face : faces) {
        ShapeFix_Face fix;
        fix.SetContext(context);
        fix.Init(face);
        fix.SetPrecision(kTolerance);
        fix.FixMissingSeam();
    }
    TopoDS_Shape result = context->Apply(solid);
    BRepLib::SameParameter(result, kTolerance);
    BRepLib::UpdateTolerances(result, Standard_False);
    return result;
}

gp_Pnt pnt(const double* metres) { return gp_Pnt(metres[0] * 1000.0, metres[1] * 1000.0, metres[2] * 1000.0); }

TopoDS_Shape direct_body(const BodyInput& b) {
    BRep_Builder builder;
    std::vector<TopoDS_Face> faces;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    if (b.box) {
        TopoDS_Vertex vertices[8];
        for (int v = 0; v < 8; ++v) {
            double p[3];
            box_corner(b, v, p);
            builder.MakeVertex(vertices[v], pnt(p), kVertexTolerance);
        }
        TopoDS_Edge edges[12];
        for (int e = 0; e < 12; ++e) {
            double from[3], to[3];
            box_corner(b, kBoxEdges[e][0], from);
            box_corner(b, kBoxEdges[e][1], to);
            const gp_Pnt a = pnt(from), z = pnt(to);
            builder.MakeEdge(edges[e], new Geom_Line(a, gp_Dir(gp_Vec(a, z))), kTolerance);
            builder.Add(edges[e], vertices[kBoxEdges[e][0]].Oriented(TopAbs_FORWARD));
            builder.Add(edges[e], vertices[kBoxEdges[e][1]].Oriented(TopAbs_REVERSED));
            builder.Range(edges[e], 0.0, a.Distance(z));
        }
        for (int f = 0; f < 6; ++f) {
            double origin[3];
            box_corner(b, kBoxCycles[f][0], origin);
            TopoDS_Face face;
            builder.MakeFace(face, new Geom_Plane(pnt(origin), gp_Dir(kBoxNormals[f][0], kBoxNormals[f][1],
                                                                     kBoxNormals[f][2])),
                             kTolerance);
            TopoDS_Wire wire;
            builder.MakeWire(wire);
            for (int e : box_loop(f))
                builder.Add(wire, edges[std::abs(e) - 1].Oriented(e > 0 ? TopAbs_FORWARD : TopAbs_REVERSED));
            wire.Closed(Standard_True);
            builder.Add(face, wire);
            builder.Add(shell, face);
            faces.push_back(face);
        }
    } else {
        const double r = b.size[0] * 1000.0, h = b.size[1] * 1000.0;
        const gp_Pnt base = pnt(b.origin), top(base.X(), base.Y(), base.Z() + h);
        const gp_Ax2 bottom_axis(base, gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), top_axis(top, gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
        TopoDS_Vertex v0, v1;
        builder.MakeVertex(v0, gp_Pnt(base.X() + r, base.Y(), base.Z()), kVertexTolerance);
        builder.MakeVertex(v1, gp_Pnt(top.X() + r, top.Y(), top.Z()), kVertexTolerance);
        TopoDS_Edge e0, e1;
        builder.MakeEdge(e0, new Geom_Circle(bottom_axis, r), kTolerance);
        builder.MakeEdge(e1, new Geom_Circle(top_axis, r), kTolerance);
        for (auto [edge, vertex] : {std::make_pair(&e0, &v0), std::make_pair(&e1, &v1)}) {
            builder.Add(*edge, vertex->Oriented(TopAbs_FORWARD));
            builder.Add(*edge, vertex->Oriented(TopAbs_REVERSED));
            builder.Range(*edge, 0.0, 2 * M_PI);
        }
        auto face_of = [&](const Handle(Geom_Surface)& surface, std::vector<TopoDS_Shape> wires, bool reversed) {
            TopoDS_Face face;
            builder.MakeFace(face, surface, kTolerance);
            for (const TopoDS_Shape& wire : wires) builder.Add(face, wire);
            builder.Add(shell, reversed ? face.Reversed() : face);
            faces.push_back(face);
        };
        auto wire_of = [&](const TopoDS_Edge& edge, TopAbs_Orientation orientation) {
            TopoDS_Wire wire;
            builder.MakeWire(wire);
            builder.Add(wire, edge.Oriented(orientation));
            wire.Closed(Standard_True);
            return TopoDS_Shape(wire);
        };
        face_of(new Geom_Plane(gp_Ax3(base, gp_Dir(0, 0, -1), gp_Dir(1, 0, 0))), {wire_of(e0, TopAbs_REVERSED)},
                false);
        face_of(new Geom_Plane(gp_Ax3(top_axis)), {wire_of(e1, TopAbs_FORWARD)}, false);
        face_of(new Geom_CylindricalSurface(gp_Ax3(bottom_axis), r),
                {wire_of(e0, TopAbs_FORWARD), wire_of(e1, TopAbs_REVERSED)}, false);
    }
    shell.Closed(Standard_True);
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return fixed(solid, faces);
}

void direct_run(std::vector<TopoDS_Shape>* shapes) {
    std::vector<TopoDS_Shape> made;
    made.reserve(inputs().size());
    for (const BodyInput& b : inputs()) made.push_back(direct_body(b));
    if (shapes) *shapes = std::move(made);
}

// --- Both sides compared ------------------------------------------------------------------

double volume_of(const TopoDS_Shape& shape) {
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    return properties.Mass();
}

std::string check_both_sides() {
    if (!occt_allocator_is_malloc()) return "Open CASCADE's MMGT_OPT is set: the sides would allocate differently";
    std::vector<TopoDS_Shape> a, b;
    if (!layer_run(&a)) return "a kernel call failed";
    direct_run(&b);
    if (a.size() != b.size()) return "the sides give different numbers of bodies";
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!BRepCheck_Analyzer(a[i]).IsValid()) return "kernel body " + std::to_string(i) + " is not valid";
        if (!BRepCheck_Analyzer(b[i]).IsValid()) return "direct body " + std::to_string(i) + " is not valid";
        const double va = volume_of(a[i]), vb = volume_of(b[i]);
        if (!(va > 0.0) || !(std::fabs(va - vb) <= 1e-9 * std::fabs(vb)))
            return "body " + std::to_string(i) + " volumes differ: " + std::to_string(va) + " " + std::to_string(vb);
    }
    return "";
}

void BM_Bodies_kernel(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(layer_run(nullptr));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFaces);
    pk_layer_stop();
}
BENCHMARK(BM_Bodies_kernel)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Bodies_direct(benchmark::State& state) {
    if (!sides_agree<check_both_sides>(state)) return;
    for (auto _ : state) direct_run(nullptr);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFaces);
}
BENCHMARK(BM_Bodies_direct)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
