// The program's default route for B-rep solids beside Open CASCADE's own
// direct path to the same triangles in a JT file.
//
// Our side: `catia4jt model out.jt` with the default options, run as a child
// process: the model is read, each B-rep volume is prepared and built as a
// kernel body on Open CASCADE (completion: ShapeFix_Edge::FixAddPCurve,
// ShapeFix_Wire::FixShifted, ShapeFix_Face::FixMissingSeam,
// BRepLib::SameParameter and UpdateTolerances, ShapeAnalysis_Edge::
// CheckSameParameter, whose distances the edge repair reads), checked by the
// kernel's edge, face and shell repairs (the vertex analyses of each edge,
// its same-parameter distance against its tolerance, BRepCheck_Analyzer of
// each shell, the self-intersection test of each face, BRepCheck_Shell's
// closed and orientation checks and BRepGProp::VolumeProperties of each
// solid; the ShapeFix repairs (ShapeFix_Edge, ShapeFix_Face, ShapeFix_Solid;
// ShapeFix_Shape in the mend) run only on what those checks refuse; CHCKEN is
// off by default), and tessellated by the
// JT writer (BRepMesh_IncrementalMesh on a copy of each body's shape at 5e-4
// of its box diagonal and 0.35 rad, greedy strips, one tri-strip set).
//
// The reference side, in a process of its own: the same solids made by Open
// CASCADE's makers at the same places (BRepPrimAPI_MakeBox, MakeCylinder,
// MakeSphere, MakeTorus; the filleted block filleted once by
// BRepFilletAPI_MakeFillet and copied with its geometry to each place by
// BRepBuilderAPI_Transform; the holed plate its face of holes swept by
// BRepPrimAPI_MakePrism), each checked as the route checks a sound body
// (BRepCheck_Analyzer of each shell, BRepGProp::VolumeProperties, and
// ShapeFix_Shape only for a solid the analyser refuses), meshed by
// BRepMesh_IncrementalMesh on one thread at the deflection that gives our
// triangle count (the route's 5e-4 of each solid's box diagonal times a
// factor searched before timing) and the route's 0.35 rad, and the same
// triangles written as one tri-strip set of the project's JT writer (the
// faces' nodes as shared vertices, the surface normal at each node, greedy
// strips). This is Open CASCADE's fastest path to the same output: its makers
// build each solid with its (u, v) curves, same-parameter edges and
// tolerances already right, so nothing is rebuilt, converted or healed; its
// mesher meshes the solids themselves, no copy; and nothing but the JT file
// is written.
//
// The models, written by the test-only model writer, one solid to a grid cell:
//   mixed/N   N solids (10 to 10,000; the largest DEFAULT_ROUTE_SOLIDS) of
//             five kinds in turn: a box of side 10 (6 faces), a cylinder
//             of radius 5 and height 10 (4 faces: two caps, two half
//             cylinders on polynomial surfaces), a sphere of radius 5 (4
//             faces on polynomial surfaces), a ring torus of radii 6 and 2
//             (one face on a 4 x 4 patch surface across both seams), and an
//             8 x 6 x 4 block whose edge along y at x = 8, z = 4 is rounded
//             by a fillet of radius 1.5 on a polynomial surface (7 faces);
//   K/100     100 solids of one of those kinds (K box, cylinder, sphere,
//             torus, fillet);
//   plate/F   10 plates of 5 mm with square holes of 1.5 mm, F faces each
//             (6 + 4 per hole: 6, 62, 250, 1,002, 4,002).
// Two growth families, each step four times the work of the one before
// (target: at most 4.4 times the time, ours_us_per_face steady): the faces
// a solid, plate/62, plate/250, plate/1002, plate/4002; the solids,
// mixed/250, mixed/1000, mixed/4000.
//
// BM_HeIdTable/S/F: the lookups of the solid he_id table the route makes
// when a model holds annotations (the table is built only then): S solids
// of F faces and F edges each, every solid's row found by its he_id
// (find_he_id_table_row, and the part mapping's row), every face's and
// edge's he_id given once (unique_he_id_for_entity) and a second time (a
// copy from the counter). Two growth families, each step four times the
// lookups of the one before (target: at most 4.4 times the time,
// time_per_lookup steady): faces a solid, 1/6250, 1/25000, 1/100000; solids, 625/10,
// 2500/10, 10000/10. In-process, no Open CASCADE.
//
// Checked before timing, both sides, on their JT files read back by the
// in-tree reader: a meshed solid in every cell (the same number of solids),
// every solid's mesh closed (every edge used by two triangles, once each
// way), the triangle counts within 10 % and each solid's enclosed volume
// within 2 % of the other side's. The deflection factor is searched on the
// first 20 solids (each solid's deflection follows its own size, so the
// factor does not depend on their number); the whole models are compared
// after. The check runs in a process of its own; a failing check stops the
// benchmark with its reason, also written to the log.
//
// Counters: ours_cpu_s and ref_cpu_s (each side's user and system time, from
// wait4), ours_per_ref (target at most 1.5), ours_us_per_face (our CPU time
// over all the model's faces, in microseconds), ours_triangles and
// ref_triangles, ours_peak_MB and ref_peak_MB (each process's peak resident
// size, from wait4), ours_jt_bytes and ref_jt_bytes, solids, faces (our
// faces a solid), deflection_factor (the reference's deflection over the
// route's), launcher_peak_MB (the benchmark process's own peak: it does no
// heavy work itself, the models being written, checked and read back in
// processes of their own, and what it holds when it starts a side counts in
// that side's peak as a floor). Run pinned to one core (taskset -c N) with
// Open CASCADE's MMGT_OPT unset or 0, which both sides inherit; smaller
// sizes first: --benchmark_filter='mixed/(10|100)/'. Each benchmark runs
// once (both sides in one iteration); --benchmark_repetitions=5 for medians.
#include <benchmark/benchmark.h>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Surface.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench_child_program.h"
#include "bench_env_count.h"
#include "bench_memory.h"
#include "bench_model_files.h"
#include "occt_mixed_solids.h"
#include "occt_bspline_support.h"
#include "gco/gco_types.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_he_id_table.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_exporter.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "platform/jtk/jtk_shape.h"
#include "platform/jtk/jtk_tri_strips.h"
#include "support/catia_model_writer.h"
#include "support/catia_perturbed_solids.h"
#include "support/catia_seam_volumes.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/triangle_mesh_check.h"

extern char** environ;

namespace {

// ---- The models -------------------------------------------------------------------------

enum class RouteKind { box, cylinder, sphere, torus, filleted_block, holed_plate };
constexpr RouteKind kMixedKinds[5] = {RouteKind::box, RouteKind::cylinder, RouteKind::sphere, RouteKind::torus,
                                      RouteKind::filleted_block};
constexpr int kMixedFaces[5] = {6, 4, 4, 1, 7};

struct RouteCase {
    std::string name;
    int solids = 0;
    int holes = -1;      // plates: holes a plate; -1 for the other kinds
    int kind = -1;       // one of kMixedKinds for every solid; -1: the five in turn
    double cell = 30;    // grid spacing: each solid lies inside its own cell
    int columns = 100;
};

RouteKind kind_of(const RouteCase& c, int k) {
    if (c.holes >= 0) return RouteKind::holed_plate;
    return kMixedKinds[c.kind >= 0 ? c.kind : k % 5];
}

// The corner of solid k's cell.
std::array<double, 3> cell_corner(const RouteCase& c, int k) {
    return {c.cell * (k % c.columns), c.cell * (k / c.columns), 0.0};
}

constexpr double kPlateThickness = 5.0, kHolePitch = 3.0, kHoleSide = 1.5;

int hole_columns(int holes) { return holes > 0 ? static_cast<int>(std::ceil(std::sqrt(static_cast<double>(holes)))) : 0; }
double plate_side(int holes) { return std::max(10.0, kHolePitch * hole_columns(holes) + kHoleSide); }

// Hole h of a plate: its corner in the plate (x, y).
std::array<double, 2> hole_corner(int holes, int h) {
    const int c = hole_columns(holes);
    return {kHoleSide + kHolePitch * (h % c), kHoleSide + kHolePitch * (h / c)};
}

// The sides of the plate [0, W]^2 x [0, T] at o with its square holes, each
// plane's u x v pointing out of the material, outer loops counter-clockwise
// and hole loops clockwise about it, as catia_holed_box_sides lays out one
// hole.
std::vector<CatiaWriterPlanarSide> plate_sides(int holes, const std::array<double, 3>& o) {
    const double W = plate_side(holes), T = kPlateThickness;
    auto sq = [](double u0, double v0, double u1, double v1) {
        return std::vector<std::array<double, 2>>{{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    };
    std::vector<CatiaWriterPlanarSide> s = {
        {{o[0], o[1], o[2]}, {0, 1, 0}, {1, 0, 0}, {sq(0, 0, W, W)}},
        {{o[0], o[1], o[2] + T}, {1, 0, 0}, {0, 1, 0}, {sq(0, 0, W, W)}},
        {{o[0], o[1], o[2]}, {1, 0, 0}, {0, 0, 1}, {sq(0, 0, W, T)}},
        {{o[0], o[1] + W, o[2]}, {0, 0, 1}, {1, 0, 0}, {sq(0, 0, T, W)}},
        {{o[0], o[1], o[2]}, {0, 0, 1}, {0, 1, 0}, {sq(0, 0, T, W)}},
        {{o[0] + W, o[1], o[2]}, {0, 1, 0}, {0, 0, 1}, {sq(0, 0, W, T)}},
    };
    for (int h = 0; h < holes; ++h) {
        const auto [x0, y0] = hole_corner(holes, h);
        const double x1 = x0 + kHoleSide, y1 = y0 + kHoleSide;
        s[0].loops.push_back({{y0, x0}, {y0, x1}, {y1, x1}, {y1, x0}});
        s[1].loops.push_back({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
        s.push_back({{o[0] + x0, o[1], o[2]}, {0, 1, 0}, {0, 0, 1}, {sq(y0, 0, y1, T)}});
        s.push_back({{o[0] + x1, o[1], o[2]}, {0, 0, 1}, {0, 1, 0}, {sq(0, y0, T, y1)}});
        s.push_back({{o[0], o[1] + y0, o[2]}, {0, 0, 1}, {1, 0, 0}, {sq(0, x0, T, x1)}});
        s.push_back({{o[0], o[1] + y1, o[2]}, {1, 0, 0}, {0, 0, 1}, {sq(x0, 0, x1, T)}});
    }
    return s;
}

void add_our_solid(CatiaWriterModel& m, const RouteCase& c, int k) {
    const auto [x, y, z] = cell_corner(c, k);
    switch (kind_of(c, k)) {
    case RouteKind::box:
        catia_add_planar_volume(m, catia_box_sides(10.0, {x, y, z}), std::vector<int>(6, 1));
        break;
    case RouteKind::cylinder:
        catia_add_cylinder_volume(m, 5.0, 10.0, {x + 10, y + 10, z});
        break;
    case RouteKind::sphere:
        catia_add_sphere_volume(m, 5.0, {x + 10, y + 10, z + 10});
        break;
    case RouteKind::torus:
        catia_add_seam_torus_volume(m, 6.0, 2.0, {x + 12, y + 12, z + 5});
        break;
    case RouteKind::filleted_block:
        catia_add_perturbed_solid(m, PerturbedSolidKind::filleted_block, {x, y, z}, 0.0);
        break;
    case RouteKind::holed_plate: {
        const std::vector<CatiaWriterPlanarSide> sides = plate_sides(c.holes, {x, y, z});
        catia_add_planar_volume(m, sides, std::vector<int>(sides.size(), 1));
        break;
    }
    }
}

// The faces of all the model's solids.
long model_faces(const RouteCase& c) {
    if (c.holes >= 0) return static_cast<long>(c.solids) * (6 + 4 * c.holes);
    long faces = 0;
    for (int k = 0; k < c.solids; ++k) faces += kMixedFaces[c.kind >= 0 ? c.kind : k % 5];
    return faces;
}

int faces_per_solid(const RouteCase& c) {
    if (c.holes >= 0) return 6 + 4 * c.holes;
    int faces = 0;
    for (int k = 0; k < c.solids; ++k) faces += kMixedFaces[c.kind >= 0 ? c.kind : k % 5];
    return c.solids > 0 ? faces / c.solids : 0;
}

// ---- Processes --------------------------------------------------------------------------

struct ProcessRun {
    bool ok = false;
    std::string error;
    double cpu_seconds = 0;
    double peak_mb = 0;
};

// The program on the model, default options, its console into console.
ProcessRun run_program(const std::string& model, const std::string& jt, const std::string& console) {
    const ChildProgramRun child = run_child_program({KW_CATIA4JT_PATH, model, jt}, console);
    ProcessRun run;
    if (!child.started) {
        run.error = "the program could not be started";
        return run;
    }
    if (!child.waited) {
        run.error = "the program could not be waited for";
        return run;
    }
    run.cpu_seconds = child.cpu_seconds;
    run.peak_mb = child.peak_mb;
    run.ok = child.ok;
    if (!run.ok) run.error = "the program failed (see " + console + ")";
    return run;
}

// body in a forked process of its own; what it writes to its pipe comes back
// in *out.
template <class Body>
ProcessRun run_forked(Body body, std::string* out) {
    ProcessRun run;
    int fds[2];
    if (pipe(fds) != 0) {
        run.error = "no pipe";
        return run;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        run.error = "no fork";
        return run;
    }
    if (child == 0) {
        close(fds[0]);
        const std::string text = body();
        size_t at = 0;
        while (at < text.size()) {
            const ssize_t w = write(fds[1], text.data() + at, text.size() - at);
            if (w <= 0) _exit(2);
            at += static_cast<size_t>(w);
        }
        _exit(0);
    }
    close(fds[1]);
    out->clear();
    char buffer[4096];
    for (ssize_t r; (r = read(fds[0], buffer, sizeof buffer)) > 0;) out->append(buffer, static_cast<size_t>(r));
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child) {
        run.error = "the child could not be waited for";
        return run;
    }
    run.ok = child_ended_well(status, usage, &run.cpu_seconds, &run.peak_mb);
    if (!run.ok) run.error = "the child failed";
    return run;
}

// ---- Open CASCADE's side ------------------------------------------------------------------

// The filleted block at the origin, made once.
const TopoDS_Shape& rounded_block() {
    // The edge along y at x = 8, z = 4, as on the model's filleted block.
    static const TopoDS_Shape shape = occt_filleted_block(false);
    return shape;
}

TopoDS_Wire square_wire(double x0, double y0, double x1, double y1, double z, bool clockwise) {
    BRepBuilderAPI_MakePolygon p;
    if (clockwise) {
        p.Add(gp_Pnt(x0, y0, z));
        p.Add(gp_Pnt(x0, y1, z));
        p.Add(gp_Pnt(x1, y1, z));
        p.Add(gp_Pnt(x1, y0, z));
    } else {
        p.Add(gp_Pnt(x0, y0, z));
        p.Add(gp_Pnt(x1, y0, z));
        p.Add(gp_Pnt(x1, y1, z));
        p.Add(gp_Pnt(x0, y1, z));
    }
    p.Close();
    return p.Wire();
}

TopoDS_Shape occt_solid(const RouteCase& c, int k) {
    const auto [x, y, z] = cell_corner(c, k);
    switch (kind_of(c, k)) {
    case RouteKind::box:
        return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), 10.0, 10.0, 10.0).Shape();
    case RouteKind::cylinder:
        return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x + 10, y + 10, z), gp::DZ()), 5.0, 10.0).Shape();
    case RouteKind::sphere:
        return BRepPrimAPI_MakeSphere(gp_Pnt(x + 10, y + 10, z + 10), 5.0).Shape();
    case RouteKind::torus:
        return BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(x + 12, y + 12, z + 5), gp::DZ()), 6.0, 2.0).Shape();
    case RouteKind::filleted_block: {
        gp_Trsf move;
        move.SetTranslation(gp_Vec(x, y, z));
        return BRepBuilderAPI_Transform(rounded_block(), move, Standard_True).Shape();
    }
    case RouteKind::holed_plate: {
        const double W = plate_side(c.holes);
        BRepBuilderAPI_MakeFace face(square_wire(x, y, x + W, y + W, z, false), Standard_True);
        for (int h = 0; h < c.holes; ++h) {
            const auto [x0, y0] = hole_corner(c.holes, h);
            face.Add(square_wire(x + x0, y + y0, x + x0 + kHoleSide, y + y0 + kHoleSide, z, true));
        }
        return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, kPlateThickness)).Shape();
    }
    }
    return TopoDS_Shape();
}

// The route's check of a sound body: every shell valid by the analyser and a
// positive volume; ShapeFix_Shape for a solid the analyser refuses, checked
// again. False when the solid stays refused.
bool check_occt_solid(TopoDS_Shape* shape) {
    auto shells_valid = [](const TopoDS_Shape& s) {
        for (TopExp_Explorer shells(s, TopAbs_SHELL); shells.More(); shells.Next())
            if (!BRepCheck_Analyzer(shells.Current()).IsValid()) return false;
        return true;
    };
    if (!shells_valid(*shape)) {
        ShapeFix_Shape fix(*shape);
        fix.Perform();
        *shape = fix.Shape();
        if (!shells_valid(*shape)) return false;
    }
    GProp_GProps props;
    BRepGProp::VolumeProperties(*shape, props);
    return props.Mass() > 0.0;
}

// The route's deflection for a solid (millimetres): 5e-4 of its box
// diagonal, at least 1e-3 mm; times factor.
double route_deflection(const TopoDS_Shape& shape, double factor) {
    Bnd_Box box;
    BRepBndLib::Add(shape, box, Standard_False);
    return std::max(1e-3, factor * 5e-4 * std::sqrt(box.SquareExtent()));
}

// One face's mesh into the set: its nodes placed as shared vertices, the
// surface's normal at each (the triangles' where it has none), its triangles
// turned with the face as strips. The triangles added.
long add_face(const TopoDS_Face& face, JtkTriStripSet* set, JtkTriStrips* strips) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation)& mesh = BRep_Tool::Triangulation(face, location);
    if (mesh.IsNull() || mesh->NbTriangles() == 0) return 0;
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    const int nodes = mesh->NbNodes(), triangles = mesh->NbTriangles();
    std::vector<int> corners(3 * static_cast<size_t>(triangles));
    for (int t = 0; t < triangles; ++t) {
        int a = 0, b = 0, c = 0;
        mesh->Triangle(t + 1).Get(a, b, c);
        if (reversed) std::swap(b, c);
        corners[3 * static_cast<size_t>(t)] = a - 1;
        corners[3 * static_cast<size_t>(t) + 1] = b - 1;
        corners[3 * static_cast<size_t>(t) + 2] = c - 1;
    }
    if (set == nullptr) return triangles;
    const gp_Trsf& move = location.Transformation();
    std::vector<gp_Pnt> points(static_cast<size_t>(nodes));
    for (int i = 0; i < nodes; ++i) points[static_cast<size_t>(i)] = mesh->Node(i + 1).Transformed(move);
    std::vector<gp_Vec> normals(static_cast<size_t>(nodes), gp_Vec(0, 0, 0));
    std::vector<bool> singular(static_cast<size_t>(nodes), true);
    TopLoc_Location surface_location;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, surface_location);
    if (!surface.IsNull() && mesh->HasUVNodes()) {
        for (int i = 0; i < nodes; ++i) {
            const gp_Pnt2d uv = mesh->UVNode(i + 1);
            gp_Pnt at;
            gp_Vec du, dv;
            surface->D1(uv.X(), uv.Y(), at, du, dv);
            gp_Vec n = du.Crossed(dv);
            if (n.SquareMagnitude() <= 1e-18 * du.SquareMagnitude() * dv.SquareMagnitude() ||
                n.SquareMagnitude() == 0.0)
                continue;
            n.Normalize();
            n.Transform(surface_location.Transformation());
            if (reversed) n.Reverse();
            normals[static_cast<size_t>(i)] = n;
            singular[static_cast<size_t>(i)] = false;
        }
    }
    for (int t = 0; t < triangles; ++t) {
        const int* k = &corners[3 * static_cast<size_t>(t)];
        const gp_Vec area = gp_Vec(points[static_cast<size_t>(k[0])], points[static_cast<size_t>(k[1])])
                                .Crossed(gp_Vec(points[static_cast<size_t>(k[0])], points[static_cast<size_t>(k[2])]));
        for (int j = 0; j < 3; ++j)
            if (singular[static_cast<size_t>(k[j])]) normals[static_cast<size_t>(k[j])] += area;
    }
    const int first = set->numSharedVertices();
    std::vector<float> node_normals(3 * static_cast<size_t>(nodes));
    for (int i = 0; i < nodes; ++i) {
        const gp_Pnt& p = points[static_cast<size_t>(i)];
        const float position[3] = {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())};
        if (set->addSharedVertex(position) < 0) return -1;
        gp_Vec n = normals[static_cast<size_t>(i)];
        if (singular[static_cast<size_t>(i)] && n.Magnitude() > 0) n.Normalize();
        node_normals[3 * static_cast<size_t>(i)] = static_cast<float>(n.X());
        node_normals[3 * static_cast<size_t>(i) + 1] = static_cast<float>(n.Y());
        node_normals[3 * static_cast<size_t>(i) + 2] = static_cast<float>(n.Z());
    }
    jtkMakeTriStrips(corners.data(), static_cast<size_t>(triangles), nodes, *strips);
    std::vector<int> indices;
    std::vector<float> strip_normals;
    long added = 0;
    for (int s = 0; s < strips->numStrips(); ++s) {
        const int start = strips->starts[static_cast<size_t>(s)];
        const int count = strips->starts[static_cast<size_t>(s) + 1] - start;
        indices.resize(static_cast<size_t>(count));
        strip_normals.resize(3 * static_cast<size_t>(count));
        for (int j = 0; j < count; ++j) {
            const int node = strips->vertices[static_cast<size_t>(start + j)];
            indices[static_cast<size_t>(j)] = first + node;
            std::copy(&node_normals[3 * static_cast<size_t>(node)], &node_normals[3 * static_cast<size_t>(node)] + 3,
                      &strip_normals[3 * static_cast<size_t>(j)]);
        }
        if (!set->addIndexedPrimitive(indices.data(), count, strip_normals.data(), count, nullptr, 0)) return -1;
        added += count - 2;
    }
    return added;
}

// Open CASCADE's side: every solid made (the first `solids` when given),
// checked and meshed at factor times the route's deflection; with a JT
// directory, the triangles written there as one part. The triangles, or -1
// with *why.
long reference_side(const RouteCase& c, double factor, const std::string& jt_dir, std::string* why,
                    int solids = -1) {
    const bool write = !jt_dir.empty();
    JtkPart* part = nullptr;
    JtkTriStripSet* set = nullptr;
    if (write) {
        JtkEntityFactory::init(1, 0, nullptr);
        part = JtkEntityFactory::createPart(JtkString(c.name.substr(0, c.name.find('/')).c_str()));
        part->setUnits(JtkMILLIMETERS);
        set = JtkEntityFactory::createTriStripSet(JtkPER_VERTEX, JtkNONE_BINDING, JtkNONE_BINDING);
    }
    JtkTriStrips strips;
    long triangles = 0;
    const int count = solids >= 0 ? std::min(solids, c.solids) : c.solids;
    for (int k = 0; k < count; ++k) {
        TopoDS_Shape shape = occt_solid(c, k);
        if (shape.IsNull() || !check_occt_solid(&shape)) {
            *why = "Open CASCADE's solid " + std::to_string(k) + " does not pass the route's check";
            return -1;
        }
        IMeshTools_Parameters parameters;
        parameters.Deflection = route_deflection(shape, factor);
        parameters.Angle = 0.35;
        parameters.InParallel = Standard_False;
        parameters.Relative = Standard_False;
        BRepMesh_IncrementalMesh mesher(shape, parameters);
        for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
            const long added = add_face(TopoDS::Face(faces.Current()), set, &strips);
            if (added < 0) {
                *why = "the JT writer refused Open CASCADE's triangles";
                return -1;
            }
            triangles += added;
        }
    }
    if (write) {
        part->addShape(set);
        JtkCADExporter* exporter = JtkEntityFactory::createCADExporter();
        exporter->setOutputPath(JtkString(jt_dir.c_str()));
        if (exporter->exportJt(part) != 1) {
            *why = "the JT writer failed on Open CASCADE's triangles";
            return -1;
        }
    }
    return triangles;
}

// ---- The check --------------------------------------------------------------------------

struct RouteFiles {
    std::string model, dir, ours_jt, ours_console, ref_dir, ref_jt;
};

const RouteFiles& files_of(const RouteCase& c) {
    static std::map<std::string, RouteFiles> all;
    auto found = all.find(c.name);
    if (found != all.end()) return found->second;
    RouteFiles f;
    std::string stem = "default_route_bench_" + c.name;
    std::replace(stem.begin(), stem.end(), '/', '_');
    f.model = bench_models::model_path(stem);
    f.dir = f.model + ".out";
    f.ours_jt = f.dir + "/ours.jt";
    f.ours_console = f.dir + "/ours.console.txt";
    f.ref_dir = f.dir + "/ref";
    f.ref_jt = f.ref_dir + "/" + c.name.substr(0, c.name.find('/')) + ".jt";
    std::filesystem::create_directories(f.ref_dir);
    CatiaWriterModel head;
    head.title = "DEFAULT ROUTE BENCHMARK MODEL";
    const RouteCase copy = c;
    bench_models::write_model_in_pieces(f.model, head, c.solids,
                                        [copy](CatiaWriterModel& m, int64_t k) { add_our_solid(m, copy, static_cast<int>(k)); });
    static char dirs_to_remove[16][4096];
    static int count = 0;
    if (count == 0) {
        std::atexit([] {
            for (const char* d : dirs_to_remove) {
                std::error_code e;
                if (*d) std::filesystem::remove_all(d, e);
            }
        });
    }
    if (count < 16) std::snprintf(dirs_to_remove[count++], sizeof dirs_to_remove[0], "%s", f.dir.c_str());
    return all.emplace(c.name, f).first->second;
}

// What a side's JT file holds, solid by solid (by cell).
struct SideMeshes {
    long triangles = 0;
    size_t shapes = 0, breps = 0;   // tri-strip shapes and JT B-rep segments of the file
    std::map<std::pair<int, int>, MeshCheck> cells;
    std::string why;
};

SideMeshes read_side(const RouteCase& c, const std::string& jt) {
    SideMeshes out;
    jtread::File file;
    const std::string read = jtread::readFile(jt, file);
    if (!read.empty()) {
        out.why = "the JT file does not read back: " + read;
        return out;
    }
    std::map<std::pair<int, int>, std::vector<MeshTriangle>> cells;
    out.shapes = file.shapeLods.size();
    out.breps = file.breps.size();
    // Each copy let go once the next is made: the largest models hold tens
    // of millions of triangles.
    ShapeTriangles triangles = shape_triangles(file);
    file = jtread::File{};
    for (const MeshTriangle& t : triangles.triangles) {
        const int cx = static_cast<int>(std::floor(t.corner[0][0] / c.cell));
        const int cy = static_cast<int>(std::floor(t.corner[0][1] / c.cell));
        cells[{cx, cy}].push_back(t);
    }
    out.triangles = static_cast<long>(triangles.triangles.size());
    triangles = ShapeTriangles{};
    for (const auto& cell : cells) out.cells[cell.first] = check_triangle_mesh(cell.second, 1e-4);
    return out;
}

std::string side_problem(const RouteCase& c, const char* side, const SideMeshes& m) {
    if (!m.why.empty()) return std::string(side) + ": " + m.why;
    if (static_cast<int>(m.cells.size()) != c.solids)
        return std::string(side) + ": " + std::to_string(m.cells.size()) + " of " + std::to_string(c.solids) +
               " solids have triangles";
    for (const auto& cell : m.cells)
        if (cell.second.open_edges != 0 || cell.second.same_way_edges != 0)
            return std::string(side) + ": the mesh of the solid in cell (" + std::to_string(cell.first.first) + ", " +
                   std::to_string(cell.first.second) + ") is not closed (" + std::to_string(cell.second.open_edges) +
                   " open edges, " + std::to_string(cell.second.same_way_edges) + " turned apart)";
    return "";
}

// The check, in a process of its own: "ok <factor> <our triangles>" when
// both sides agree, else the first difference.
std::string check_case(const RouteCase& c) {
    if (!occt_allocator_is_malloc()) return "Open CASCADE's MMGT_OPT is set: the sides would allocate differently";
    const RouteFiles& f = files_of(c);
    const ProcessRun ours = run_program(f.model, f.ours_jt, f.ours_console);
    if (!ours.ok) return "ours: " + ours.error;
    std::ifstream console(f.ours_console);
    const std::string text((std::istreambuf_iterator<char>(console)), std::istreambuf_iterator<char>());
    if (text.find("not written") != std::string::npos)
        return "ours: a solid was not written (see " + f.ours_console + ")";
    const SideMeshes our_meshes = read_side(c, f.ours_jt);
    if (std::string p = side_problem(c, "ours", our_meshes); !p.empty()) return p;

    // The deflection factor: bisected on its logarithm until the reference
    // gives our triangle count within 2 % (more triangles for a smaller one)
    // over the first kSearchSolids solids (each solid's deflection follows
    // its own size, so the factor does not depend on how many there are; the
    // whole model's counts are compared after).
    constexpr int kSearchSolids = 20;
    const int sample = std::min(c.solids, kSearchSolids);
    long sample_triangles = 0;
    for (int k = 0; k < sample; ++k) {
        const auto corner = cell_corner(c, k);
        const auto cell = our_meshes.cells.find(
            {static_cast<int>(std::floor(corner[0] / c.cell + 0.5)), static_cast<int>(std::floor(corner[1] / c.cell + 0.5))});
        if (cell == our_meshes.cells.end()) return "ours: solid " + std::to_string(k) + " has no triangles";
        sample_triangles += cell->second.triangles;
    }
    const double want = static_cast<double>(our_meshes.triangles);
    const double want_sample = static_cast<double>(sample_triangles);
    double low = 1.0 / 64, high = 64.0, factor = 1.0;
    std::string why;
    for (int step = 0; step < 24; ++step) {
        const long got = reference_side(c, factor, "", &why, sample);
        if (got < 0) return "reference: " + why;
        if (std::fabs(static_cast<double>(got) - want_sample) <= 0.02 * want_sample) break;
        if (static_cast<double>(got) > want_sample)
            low = factor;
        else
            high = factor;
        factor = std::sqrt(low * high);
    }
    if (reference_side(c, factor, f.ref_dir, &why) < 0) return "reference: " + why;
    const SideMeshes ref_meshes = read_side(c, f.ref_jt);
    if (std::string p = side_problem(c, "reference", ref_meshes); !p.empty()) return p;
    if (std::fabs(static_cast<double>(ref_meshes.triangles) - want) > 0.1 * want)
        return "the triangle counts differ by more than 10 %: ours " + std::to_string(our_meshes.triangles) +
               ", the reference's " + std::to_string(ref_meshes.triangles) + " at the closest deflection (" +
               std::to_string(factor) + " times the route's)";
    for (const auto& [cell, mine] : our_meshes.cells) {
        const auto theirs = ref_meshes.cells.find(cell);
        if (theirs == ref_meshes.cells.end())
            return "the reference has no solid in cell (" + std::to_string(cell.first) + ", " +
                   std::to_string(cell.second) + ")";
        if (!(std::fabs(mine.volume - theirs->second.volume) <= 0.02 * std::fabs(theirs->second.volume)))
            return "the volumes of the solids in cell (" + std::to_string(cell.first) + ", " +
                   std::to_string(cell.second) + ") differ by more than 2 %: ours " + std::to_string(mine.volume) +
                   ", the reference's " + std::to_string(theirs->second.volume);
    }
    std::fprintf(stderr, "%s: ours %zu tri-strip shapes and %zu B-rep segments, the reference's %zu and %zu\n",
                 c.name.c_str(), our_meshes.shapes, our_meshes.breps, ref_meshes.shapes, ref_meshes.breps);
    char ok[96];
    std::snprintf(ok, sizeof ok, "ok %.17g %ld", factor, our_meshes.triangles);
    return ok;
}

// ---- The benchmark ----------------------------------------------------------------------

void run_case(benchmark::State& state, const RouteCase& c) {
    // The model is written here, before the check's process starts, so that
    // the check and the timed runs read the same file.
    // The check runs once per model, before its first timed run.
    const RouteFiles& f = files_of(c);
    static std::map<std::string, std::string> verdicts;
    if (!verdicts.count(c.name)) {
        std::string text;
        const ProcessRun checked = run_forked([&c] { return check_case(c); }, &text);
        verdicts[c.name] = checked.ok ? text : checked.error + " in the check";
    }
    const std::string& verdict = verdicts[c.name];
    if (verdict.compare(0, 3, "ok ") != 0) {
        const std::string& why = verdict;
        std::fprintf(stderr, "%s: not timed: %s\n", c.name.c_str(), why.c_str());
        state.SkipWithError(why.c_str());
        return;
    }
    double factor = 0;
    long ours_triangles = 0;
    if (std::sscanf(verdict.c_str() + 3, "%lg %ld", &factor, &ours_triangles) != 2) {
        state.SkipWithError("the check's verdict does not read");
        return;
    }
    double ours_cpu = 0, ref_cpu = 0, ours_peak = 0, ref_peak = 0;
    long ref_triangles = 0;
    for (auto _ : state) {
        const ProcessRun ours = run_program(f.model, f.ours_jt, f.ours_console);
        std::string counted;
        const ProcessRun ref = run_forked(
            [&c, factor, &f] {
                std::string why;
                const long triangles = reference_side(c, factor, f.ref_dir, &why);
                return triangles > 0 ? std::to_string(triangles) : why;
            },
            &counted);
        ref_triangles = std::atol(counted.c_str());
        if (!ours.ok || !ref.ok || ref_triangles <= 0) {
            const std::string why = !ours.ok ? "ours: " + ours.error
                                   : !ref.ok ? "reference: " + ref.error
                                             : "reference: " + counted;
            state.SkipWithError(why.c_str());
            return;
        }
        ours_cpu += ours.cpu_seconds;
        ref_cpu += ref.cpu_seconds;
        ours_peak = std::max(ours_peak, ours.peak_mb);
        ref_peak = std::max(ref_peak, ref.peak_mb);
        state.SetIterationTime(ours.cpu_seconds);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ours_cpu_s"] = ours_cpu / runs;
    state.counters["ref_cpu_s"] = ref_cpu / runs;
    state.counters["ours_per_ref"] = ref_cpu > 0 ? ours_cpu / ref_cpu : 0;
    state.counters["ours_us_per_face"] = ours_cpu / runs / static_cast<double>(std::max(1L, model_faces(c))) * 1e6;
    state.counters["ours_triangles"] = static_cast<double>(ours_triangles);
    state.counters["ref_triangles"] = static_cast<double>(ref_triangles);
    state.counters["ours_peak_MB"] = ours_peak;
    state.counters["ref_peak_MB"] = ref_peak;
    state.counters["ours_jt_bytes"] = static_cast<double>(std::filesystem::file_size(f.ours_jt));
    state.counters["ref_jt_bytes"] = static_cast<double>(std::filesystem::file_size(f.ref_jt));
    state.counters["solids"] = c.solids;
    state.counters["faces"] = faces_per_solid(c);
    state.counters["deflection_factor"] = factor;
    state.counters["launcher_peak_MB"] = static_cast<double>(statusKb("VmHWM:")) / 1024.0;
}

// ---- The he_id table's lookups ----------------------------------------------------------

void run_he_id_lookups(benchmark::State& state, int solids, int faces) {
    long lookups = 0;
    for (auto _ : state) {
        state.PauseTiming();
        solid_he_id_table.clear();
        he_id_table_index().clear();
        int32_t next = 1;
        for (int s = 0; s < solids; ++s) {
            solid_he_id_row row{s * (2 * faces + 1), next++, {}, {}};
            row.faces.reserve(static_cast<size_t>(faces));
            row.edges.reserve(static_cast<size_t>(faces));
            for (int k = 0; k < faces; ++k) row.faces.push_back({row.gco_id + 1 + k, next++, 0, {}});
            for (int k = 0; k < faces; ++k) row.edges.push_back({row.gco_id + 1 + faces + k, next++, 0, {}});
            solid_he_id_table.push_back(std::move(row));
        }
        solid_he_id_table.push_back({-1, -1, {}, {}});
        he_id_counter = next;
        state.ResumeTiming();
        long done = 0;
        for (int s = 0; s < solids; ++s) {
            const solid_he_id_row& row = solid_he_id_table[static_cast<size_t>(s)];
            const int found = find_he_id_table_row(row.he_id);
            const int mapped = he_id_table_index().row_before_end(solid_he_id_table, row.he_id);
            if (found != s || mapped != s) {
                state.SkipWithError("a solid's row was not found");
                return;
            }
            for (int use = 0; use < 2; ++use) {
                for (int k = 0; k < faces; ++k) {
                    const int32_t he_id = solid_he_id_table[static_cast<size_t>(s)].faces[static_cast<size_t>(k)].he_id;
                    const int32_t given = unique_he_id_for_entity(GCO_FACE, found, he_id);
                    if ((use == 0) != (given == he_id)) {
                        state.SkipWithError("a face's he_id was given wrongly");
                        return;
                    }
                }
                for (int k = 0; k < faces; ++k) {
                    const int32_t he_id = solid_he_id_table[static_cast<size_t>(s)].edges[static_cast<size_t>(k)].he_id;
                    unique_he_id_for_entity(GCO_EDGE, found, he_id);
                }
            }
            done += 2 + 4L * faces;
        }
        lookups = done;
    }
    solid_he_id_table.clear();
    he_id_table_index().clear();
    state.counters["solids"] = solids;
    state.counters["faces"] = faces;
    state.counters["lookups"] = static_cast<double>(lookups);
    state.counters["time_per_lookup"] = benchmark::Counter(static_cast<double>(lookups),
                                                           benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

// ---- One large open solid ----------------------------------------------------------------

// BM_OpenSolid/F: the whole translation (`catia4jt model out.jt`, default
// options, a child process) of a model that holds one volume of F faces in
// one shell that does not close: an n x n grid of unit squares in z = 0 (n
// 79 and 159: 6,241 and 25,281 faces, four times the faces; n 180: 32,400
// faces, near the most a volume holds, its member count being a signed
// 16-bit word of its record; the 100,489-face open solid is timed in
// open_solid_grid_bench), every square a face on a plane of its own,
// neighbouring squares sharing the support rings of their common edges. The
// reader merges the faces' edges and vertices and keeps the volume as one
// open solid of F faces, which the open-solid route makes face by face and
// sews.
// Checked on the JT file read back, before the counters are given:
// triangles covering the grid's area n^2 within 1e-6 relative, all in
// z = 0. Target: ours_us_per_face steady.
// Counters: ours_cpu_s, ours_peak_MB, ours_us_per_face, ours_triangles,
// faces, jt_shapes (the tri-strip shapes of the JT file).
void run_open_solid(benchmark::State& state, int n) {
    const std::string model = bench_models::model_path("default_route_bench_open_solid_" + std::to_string(n * n));
    const std::string dir = model + ".out";
    std::filesystem::create_directories(dir);
    const std::string jt = dir + "/ours.jt", console = dir + "/ours.console.txt";
    CatiaWriterModel head;
    head.title = "DEFAULT ROUTE BENCHMARK OPEN SOLID";
    const int64_t bytes = bench_models::write_model_in_pieces(model, head, 1, [n](CatiaWriterModel& m, int64_t) {
        std::vector<CatiaWriterPlanarSide> sides;
        sides.reserve(static_cast<size_t>(n) * static_cast<size_t>(n));
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                sides.push_back({{double(i), double(j), 0.0}, {1, 0, 0}, {0, 1, 0}, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}});
        catia_add_planar_volume(m, sides, std::vector<int>(sides.size(), 1));
    });
    if (bytes <= 0) {
        state.SkipWithError("the model could not be written");
        return;
    }
    double cpu = 0, peak = 0;
    for (auto _ : state) {
        const ProcessRun ours = run_program(model, jt, console);
        if (!ours.ok) {
            state.SkipWithError(("ours: " + ours.error).c_str());
            return;
        }
        cpu += ours.cpu_seconds;
        peak = std::max(peak, ours.peak_mb);
        state.SetIterationTime(ours.cpu_seconds);
    }
    jtread::File file;
    const std::string read = jtread::readFile(jt, file);
    if (!read.empty()) {
        state.SkipWithError(("the JT file does not read back: " + read).c_str());
        return;
    }
    const ShapeTriangles triangles = shape_triangles(file);
    double area = 0, off_plane = 0;
    for (const MeshTriangle& t : triangles.triangles) {
        const auto& a = t.corner[0];
        const auto& b = t.corner[1];
        const auto& c = t.corner[2];
        area += 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
        for (const auto& p : t.corner) off_plane = std::max(off_plane, std::fabs(p[2]));
    }
    const double want = static_cast<double>(n) * n;
    if (!(std::fabs(area - want) <= 1e-6 * want) || off_plane > 1e-9) {
        const std::string why = "the triangles cover " + std::to_string(area) + " of the grid's " + std::to_string(want) +
                                " (largest |z| " + std::to_string(off_plane) + ", see " + console + ")";
        state.SkipWithError(why.c_str());
        return;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ours_cpu_s"] = cpu / runs;
    state.counters["ours_peak_MB"] = peak;
    state.counters["ours_us_per_face"] = cpu / runs / want * 1e6;
    state.counters["ours_triangles"] = static_cast<double>(triangles.triangles.size());
    state.counters["faces"] = want;
    state.counters["jt_shapes"] = static_cast<double>(file.shapeLods.size());
    std::error_code e;
    std::filesystem::remove_all(dir, e);
}

const bool registered = [] {
    for (const auto& [solids, faces] : std::vector<std::pair<int, int>>{
             {1, 6250}, {1, 25000}, {1, 100000}, {625, 10}, {2500, 10}, {10000, 10}})
        benchmark::RegisterBenchmark(("BM_HeIdTable/" + std::to_string(solids) + "/" + std::to_string(faces)).c_str(),
                                     [solids = solids, faces = faces](benchmark::State& state) {
                                         run_he_id_lookups(state, solids, faces);
                                     })
            ->Unit(benchmark::kMillisecond);

    for (const int n : {79, 159, 180})
        benchmark::RegisterBenchmark(("BM_OpenSolid/" + std::to_string(n * n)).c_str(),
                                     [n](benchmark::State& state) { run_open_solid(state, n); })
            ->UseManualTime()
            ->Unit(benchmark::kSecond)
            ->Iterations(1);

    std::vector<RouteCase> cases;
    const int largest = bench_env_count("DEFAULT_ROUTE_SOLIDS", 10000, 10000);
    for (int n : {10, 100, 250, 1000, 4000, largest}) {
        if (n > largest) continue;
        RouteCase c;
        c.name = "mixed/" + std::to_string(n);
        c.solids = n;
        if (std::find_if(cases.begin(), cases.end(), [&](const RouteCase& o) { return o.name == c.name; }) == cases.end())
            cases.push_back(c);
    }
    const char* kind_names[5] = {"box", "cylinder", "sphere", "torus", "fillet"};
    for (int kind = 0; kind < 5; ++kind) {
        RouteCase c;
        c.name = std::string(kind_names[kind]) + "/100";
        c.solids = 100;
        c.kind = kind;
        cases.push_back(c);
    }
    for (int holes : {0, 14, 61, 249, 999}) {
        RouteCase c;
        c.name = "plate/" + std::to_string(6 + 4 * holes);
        c.solids = 10;
        c.holes = holes;
        c.cell = 100;
        c.columns = 10;
        cases.push_back(c);
    }
    for (const RouteCase& c : cases)
        benchmark::RegisterBenchmark(("BM_DefaultRoute/" + c.name).c_str(),
                                     [c](benchmark::State& state) { run_case(state, c); })
            ->UseManualTime()
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    return true;
}();

}  // namespace
