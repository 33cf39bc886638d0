// Face facetting of the test faces (a plane with holes, a cylinder patch
// across its seam, a cone with its apex, a sphere, a torus, a surface of
// revolution, a tabulated cylinder, a ruled surface, a bicubic and a trimmed
// psurface, a box, a capped cylinder and a closed sphere) by our facet_face
// and by Open CASCADE's BRepMesh_IncrementalMesh at the same linear
// deflection (0.01; Open CASCADE's angular deflection at its default 0.5).
//
// Open CASCADE's faces are made from the same surfaces and boundaries: its
// Geom surfaces with the same parameterisation and BRepBuilderAPI_MakeFace
// over the same parameter box or with wires of the same edges; the closed
// solids from such faces sewn into a shell. Open CASCADE's triangulation
// classes cannot be compiled against the installed headers (a header they
// include is missing), so its triangles are read back from the triangulation
// section of each meshed face written as a BRep file, outside the timing.
//
// Before timing, each case is facetted once by both; the benchmark of a case
// stops with an error when either gives no triangles or the total triangle
// areas differ by more than 1 %. For each it reports triangles, the measured
// chord error (the largest distance between a triangle's centroid or edge
// midpoint and the surface: the distance to the surface point at the mean of
// its corners' (u, v), or less when a projection onto the surface from there
// (or, past the tolerance, from anywhere) finds a nearer point), the area, and the time per face and
// per triangle. The comparison table (triangles, chord error, time per
// triangle and the ratios) is printed on stderr, and a second one at the same
// measured chord error: where Open CASCADE's measured error differs from
// ours, our side facetted again with its chord tolerance scaled until its
// measured error comes to (and stays within) Open CASCADE's.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepTools.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Extrema_GenLocateExtPS.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>
#include <TopoDS_Edge.hxx>
#include <TopLoc_Location.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/run_options.h"
#include "facet/face_facetting.h"
#include "facet/facet_records.h"
#include "gco/gco_block.h"
#include "geometry/surface_eval.h"
#include "support/facet_test_faces.h"

namespace {

constexpr double kDeflection = 0.01;
constexpr double kAngular = 0.5;
constexpr double kPi = 3.14159265358979323846;

// ---- Open CASCADE's faces ----

gp_Ax3 frame(double x, double y, double z) { return gp_Ax3(gp_Pnt(x, y, z), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)); }

TopoDS_Shape face_over(const Handle(Geom_Surface) & s, double u0, double u1, double v0, double v1) {
    return BRepBuilderAPI_MakeFace(s, u0, u1, v0, v1, 1e-7).Shape();
}

TopoDS_Shape occt_planar_with_holes() {
    const TopoDS_Wire outer =
        BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0), gp_Pnt(4, 3, 0), gp_Pnt(0, 3, 0), Standard_True)
            .Wire();
    BRepBuilderAPI_MakeFace mf(gp_Pln(frame(0, 0, 0)), outer);
    const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(1, 1.5, 0), gp_Dir(0, 0, -1)), 0.5));
    mf.Add(BRepBuilderAPI_MakeWire(circle).Wire());
    mf.Add(BRepBuilderAPI_MakePolygon(gp_Pnt(2.5, 1, 0), gp_Pnt(2.5, 2, 0), gp_Pnt(3.5, 2, 0), gp_Pnt(3.5, 1, 0),
                                      Standard_True)
               .Wire());
    return mf.Shape();
}

// Our cone face runs from the apex to the point of our surface at (u, v) =
// (1, 0); Open CASCADE's cone is parameterised along its generator.
TopoDS_Shape occt_cone(FacetTestCase& ours) {
    const double uv[2] = {1.0, 0.0};
    double p[3] = {0, 0, 0};
    eval_gco_surface(ours.block.gco_data, ours.solid.surfaces[0], 1, uv, p);
    const double slant = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    Handle(Geom_ConicalSurface) s = new Geom_ConicalSurface(frame(0, 0, 0), kPi / 6, 0.0);
    return p[2] >= 0 ? face_over(s, 0, 2 * kPi, 0, slant) : face_over(s, 0, 2 * kPi, -slant, 0);
}

TopoDS_Shape occt_surface_of_revolution() {
    Handle(Geom_Circle) c = new Geom_Circle(gp_Ax2(gp_Pnt(6, 0, 0), gp_Dir(0, -1, 0), gp_Dir(0, 0, -1)), 2.0);
    Handle(Geom_TrimmedCurve) arc = new Geom_TrimmedCurve(c, 0.0, kPi);
    Handle(Geom_SurfaceOfRevolution) s = new Geom_SurfaceOfRevolution(arc, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
    return face_over(s, 0, 1.5 * kPi, 0, kPi);
}

TColgp_Array1OfPnt points_of(const double* xyz, int n) {
    TColgp_Array1OfPnt a(1, n);
    for (int i = 0; i < n; ++i) a.SetValue(i + 1, gp_Pnt(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]));
    return a;
}

TopoDS_Shape occt_tabulated_cylinder() {
    Handle(Geom_BezierCurve) c = new Geom_BezierCurve(points_of(kTcylCurve, 4));
    Handle(Geom_SurfaceOfLinearExtrusion) s = new Geom_SurfaceOfLinearExtrusion(c, gp_Dir(0, 0, 1));
    return face_over(s, 0, 1, 0, 2);
}

TopoDS_Shape occt_ruled_surface() {
    TColgp_Array2OfPnt poles(1, 4, 1, 2);
    for (int i = 0; i < 4; ++i) {
        poles.SetValue(i + 1, 1, gp_Pnt(kRuledCurve[3 * i], kRuledCurve[3 * i + 1], kRuledCurve[3 * i + 2]));
        const double t = i / 3.0;
        poles.SetValue(i + 1, 2,
                       gp_Pnt(kRuledLine[0] + t * (kRuledLine[3] - kRuledLine[0]),
                              kRuledLine[1] + t * (kRuledLine[4] - kRuledLine[1]),
                              kRuledLine[2] + t * (kRuledLine[5] - kRuledLine[2])));
    }
    Handle(Geom_BezierSurface) s = new Geom_BezierSurface(poles);
    return face_over(s, 0, 1, 0, 1);
}

TopoDS_Shape occt_bicubic_psurface() {
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const bool inner = i > 0 && i < 3 && j > 0 && j < 3;
            poles.SetValue(i + 1, j + 1, gp_Pnt(i, j, inner ? 1.2 : 0.1 * i));
        }
    Handle(Geom_BezierSurface) s = new Geom_BezierSurface(poles);
    return face_over(s, 0, 1, 0, 1);
}

TopoDS_Shape occt_trimmed_psurface() {
    TColgp_Array2OfPnt poles(1, 5, 1, 5);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) poles.SetValue(i + 1, j + 1, gp_Pnt(i, j, 0.6 * std::sin(1.3 * i) * std::cos(0.9 * j)));
    TColStd_Array1OfReal knots(1, 3);
    TColStd_Array1OfInteger mults(1, 3);
    for (int k = 0; k < 3; ++k) knots.SetValue(k + 1, k);
    mults.SetValue(1, 4);
    mults.SetValue(2, 1);
    mults.SetValue(3, 4);
    Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
    BRepBuilderAPI_MakeWire wire;
    for (int k = 0; k < 6; ++k) {
        const int n = (k + 1) % 6;
        Handle(Geom2d_TrimmedCurve) seg =
            GCE2d_MakeSegment(gp_Pnt2d(kTrimmedL[2 * k], kTrimmedL[2 * k + 1]), gp_Pnt2d(kTrimmedL[2 * n], kTrimmedL[2 * n + 1]))
                .Value();
        wire.Add(BRepBuilderAPI_MakeEdge(seg, s).Edge());
    }
    TopoDS_Face f = BRepBuilderAPI_MakeFace(s, wire.Wire(), Standard_True).Face();
    BRepLib::BuildCurves3d(f);
    return f;
}

// Faces sewn into a shell and made a solid.
TopoDS_Shape sewn_solid(const std::vector<TopoDS_Shape>& faces) {
    BRepBuilderAPI_Sewing sewing(1e-6);
    for (const TopoDS_Shape& f : faces) sewing.Add(f);
    sewing.Perform();
    const TopoDS_Shape shell = sewing.SewedShape();
    if (shell.ShapeType() != TopAbs_SHELL) return shell;
    BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(shell));
    return solid.IsDone() ? solid.Shape() : shell;
}

TopoDS_Shape occt_box(double a) {
    const gp_Pnt p[8] = {gp_Pnt(0, 0, 0), gp_Pnt(a, 0, 0), gp_Pnt(0, a, 0), gp_Pnt(a, a, 0),
                         gp_Pnt(0, 0, a), gp_Pnt(a, 0, a), gp_Pnt(0, a, a), gp_Pnt(a, a, a)};
    const int loops[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<TopoDS_Shape> faces;
    for (const auto& l : loops)
        faces.push_back(BRepBuilderAPI_MakeFace(
                            BRepBuilderAPI_MakePolygon(p[l[0]], p[l[1]], p[l[2]], p[l[3]], Standard_True).Wire())
                            .Shape());
    return sewn_solid(faces);
}

TopoDS_Shape occt_capped_cylinder(double r, double h) {
    std::vector<TopoDS_Shape> faces;
    faces.push_back(face_over(new Geom_CylindricalSurface(frame(0, 0, 0), r), 0, 2 * kPi, 0, h));
    for (double z : {0.0, h}) {
        const gp_Dir n(0, 0, z > 0 ? 1 : -1);
        const TopoDS_Edge e = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, z), n), r));
        faces.push_back(BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(e).Wire()).Shape());
    }
    return sewn_solid(faces);
}

TopoDS_Shape occt_shape(const std::string& name, FacetTestCase& ours) {
    if (name == "planar_with_holes") return occt_planar_with_holes();
    if (name == "cylinder_patch_across_seam")
        return face_over(new Geom_CylindricalSurface(frame(0, 0, 0), 2.0), -kPi / 3, kPi / 3, 0, 3);
    if (name == "cone_with_apex") return occt_cone(ours);
    if (name == "sphere_with_poles")
        return BRepBuilderAPI_MakeFace(new Geom_SphericalSurface(frame(1, 1, 1), kSphereRadius), 1e-7).Shape();
    if (name == "torus")
        return BRepBuilderAPI_MakeFace(new Geom_ToroidalSurface(frame(0, 0, 0), kTorusRadii[0], kTorusRadii[1]), 1e-7)
            .Shape();
    if (name == "surface_of_revolution") return occt_surface_of_revolution();
    if (name == "tabulated_cylinder") return occt_tabulated_cylinder();
    if (name == "ruled_surface") return occt_ruled_surface();
    if (name == "bicubic_psurface") return occt_bicubic_psurface();
    if (name == "trimmed_psurface") return occt_trimmed_psurface();
    if (name == "box") return occt_box(2.0);
    if (name == "capped_cylinder") return occt_capped_cylinder(kCappedCylinder[0], kCappedCylinder[1]);
    if (name == "closed_sphere")
        return BRepBuilderAPI_MakeFace(new Geom_SphericalSurface(frame(0, 0, 0), kSphereRadius), 1e-7).Shape();
    return TopoDS_Shape();
}

// ---- Measuring a mesh ----

struct MeshFigures {
    long triangles = 0;
    double area = 0;
    double chord = 0;        // largest measured chord error
    double seconds = 0;      // one facetting of the whole case
    bool ok = false;
    std::string why;
};

// Area and chord error of one triangle given its corners and the distance of
// a point to the surface found from a start (u, v).
template <class Distance>
void measure_triangle(const double* p[3], const double* q[3], Distance distance, MeshFigures* m) {
    const double e[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double f[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double n[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
    m->area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    ++m->triangles;
    const int corners[4][3] = {{0, 1, 2}, {0, 1, -1}, {1, 2, -1}, {2, 0, -1}};
    for (const auto& c : corners) {
        const int k = c[2] < 0 ? 2 : 3;
        double P[3] = {0, 0, 0}, uv[2] = {0, 0};
        for (int i = 0; i < k; ++i) {
            for (int j = 0; j < 3; ++j) P[j] += p[c[i]][j] / k;
            for (int j = 0; j < 2; ++j) uv[j] += q[c[i]][j] / k;
        }
        m->chord = std::max(m->chord, distance(P, uv));
    }
}

// The first triangulation of a BRep file: its nodes, (u, v) nodes and
// triangles (1-based node numbers). false when the file holds none with
// (u, v) nodes.
bool read_triangulation(const std::string& path, std::vector<double>* xyz, std::vector<double>* uv,
                        std::vector<int>* tri) {
    std::ifstream in(path);
    std::string word;
    while (in >> word && word != "Triangulations") {
    }
    int count = 0;
    if (!(in >> count) || count < 1) return false;
    std::string header;
    std::getline(in, header);
    std::getline(in, header);
    std::istringstream h(header);
    std::vector<double> fields;
    for (double v; h >> v;) fields.push_back(v);
    if (fields.size() < 4 || fields[2] != 1.0) return false;
    const long nodes = static_cast<long>(fields[0]), triangles = static_cast<long>(fields[1]);
    if (nodes < 3 || triangles < 1) return false;
    xyz->resize(3 * static_cast<size_t>(nodes));
    uv->resize(2 * static_cast<size_t>(nodes));
    tri->resize(3 * static_cast<size_t>(triangles));
    for (double& v : *xyz) in >> v;
    for (double& v : *uv) in >> v;
    for (int& v : *tri) {
        in >> v;
        if (v < 1 || v > nodes) return false;
    }
    return static_cast<bool>(in);
}

MeshFigures measure_occt(const TopoDS_Shape& shape) {
    MeshFigures m;
    const std::string path = "/tmp/face_facet_bench_" + std::to_string(static_cast<long>(::getpid())) + ".brep";
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) {
        const TopoDS_Face& face = TopoDS::Face(x.Current());
        std::vector<double> pts, uvs;
        std::vector<int> tris;
        if (!BRepTools::Write(face, path.c_str()) || !read_triangulation(path, &pts, &uvs, &tris)) {
            m.why = "a face without a triangulation with (u, v) nodes";
            std::remove(path.c_str());
            return m;
        }
        // A face is written without its place in the shape: its nodes and
        // its surface are both in the face's own frame.
        BRepAdaptor_Surface surf(TopoDS::Face(face.Located(TopLoc_Location())));
        Extrema_GenLocateExtPS locate(surf);
        const Handle(Geom_Surface) geom = surf.Surface().Surface();
        auto distance = [&](const double P[3], const double uv[2]) {
            const gp_Pnt p(P[0], P[1], P[2]);
            double d = p.Distance(surf.Value(uv[0], uv[1]));
            locate.Perform(p, uv[0], uv[1], Standard_True);
            if (locate.IsDone()) d = std::min(d, std::sqrt(locate.SquareDistance()));
            if (d > kDeflection) {
                // The start may lie across a seam or at a pole: search the whole surface.
                GeomAPI_ProjectPointOnSurf global(p, geom);
                if (global.IsDone() && global.NbPoints() > 0) d = std::min(d, global.LowerDistance());
            }
            return d;
        };
        for (size_t k = 0; k + 2 < tris.size(); k += 3) {
            const int a = tris[k] - 1, b = tris[k + 1] - 1, c = tris[k + 2] - 1;
            const double* p[3] = {&pts[3 * static_cast<size_t>(a)], &pts[3 * static_cast<size_t>(b)],
                                  &pts[3 * static_cast<size_t>(c)]};
            const double* q[3] = {&uvs[2 * static_cast<size_t>(a)], &uvs[2 * static_cast<size_t>(b)],
                                  &uvs[2 * static_cast<size_t>(c)]};
            measure_triangle(p, q, distance, &m);
        }
    }
    std::remove(path.c_str());
    m.ok = m.triangles > 0;
    if (!m.ok) m.why = "no triangles";
    return m;
}

void mesh_occt(const TopoDS_Shape& shape) {
    BRepMesh_IncrementalMesh mesh(shape, kDeflection, Standard_False, kAngular, Standard_False);
    benchmark::DoNotOptimize(mesh.IsDone());
}

// Facets every face of our case once; 0 when every face gave facets.
int facet_ours(FacetTestCase& c, std::vector<facet_set>* sets) {
    int failed = 0;
    for (int32_t face : c.solid.faces) {
        facet_set s{};
        if (facet_face(c.block.gco_data, face, &s) != 0 || s.num_facets == 0) ++failed;
        if (sets) {
            sets->push_back(s);
        } else {
            free_face_facets(&s);
        }
    }
    return failed;
}

MeshFigures measure_ours(FacetTestCase& c) {
    MeshFigures m;
    std::vector<facet_set> sets;
    const int failed = facet_ours(c, &sets);
    for (size_t f = 0; f < sets.size() && failed == 0; ++f) {
        PreparedTestFace pf;
        std::string why;
        if (pf.prepare(c.block, c.solid.faces[f], &why) != 0) {
            m.why = "prepared copy: " + why;
            break;
        }
        const facet_set& s = sets[f];
        auto distance = [&](const double P[3], const double uv[2]) { return pf.distance(P, uv, kDeflection); };
        for (int k = 0; k < s.num_facets; ++k) {
            const facet_record& r = s.facets[k];
            if (r.npoly != 1 || r.vertices[0] != 3) continue;
            const int32_t* t = r.vertices + 1;
            const double* p[3] = {&s.points[3 * t[0]], &s.points[3 * t[1]], &s.points[3 * t[2]]};
            const double* q[3] = {&s.uv[2 * t[0]], &s.uv[2 * t[1]], &s.uv[2 * t[2]]};
            measure_triangle(p, q, distance, &m);
        }
    }
    for (facet_set& s : sets) free_face_facets(&s);
    if (failed) m.why = std::to_string(failed) + " face(s) without facets from facet_face";
    m.ok = failed == 0 && m.triangles > 0 && m.why.empty();
    return m;
}

// ---- The cases, made and checked once ----

struct Case {
    std::string name;
    std::unique_ptr<FacetTestCase> ours;
    TopoDS_Shape occt;
    MeshFigures our_figures, occt_figures;
    // Ours at the chord tolerance that brings our measured chord error to
    // (at most) Open CASCADE's, when the two differ at the deflection
    // (matched_tol 0 otherwise).
    MeshFigures matched;
    double matched_tol = 0;
    bool agree = false;
    std::string why;
};

template <class F>
double seconds_per_run(F run) {
    int n = 0;
    const auto t0 = std::chrono::steady_clock::now();
    double s = 0;
    do {
        run();
        ++n;
        s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    } while (s < 0.2 && n < 1000);
    return s / n;
}

std::vector<Case>& cases() {
    static std::vector<Case> all = [] {
        run_options.units = 1.0;
        run_options.soltol = kDeflection;
        run_options.edgetol = -1.0;
        std::vector<Case> v;
        for (const std::string& name : facet_test_case_names()) {
            Case c;
            c.name = name;
            c.ours = std::make_unique<FacetTestCase>();
            if (!make_facet_test_case(name, c.ours.get())) {
                c.why = "our case cannot be made";
                v.push_back(std::move(c));
                continue;
            }
            c.occt = occt_shape(name, *c.ours);
            mesh_occt(c.occt);
            c.occt_figures = measure_occt(c.occt);
            c.our_figures = measure_ours(*c.ours);
            if (!c.occt_figures.ok) {
                c.why = "Open CASCADE: " + c.occt_figures.why;
            } else if (!c.our_figures.ok) {
                c.why = "ours: " + c.our_figures.why;
            } else if (std::fabs(c.our_figures.area - c.occt_figures.area) > 0.01 * c.occt_figures.area) {
                c.why = "areas differ by more than 1 %";
            } else {
                c.agree = true;
            }
            if (c.occt_figures.ok)
                c.occt_figures.seconds = seconds_per_run([&] {
                    BRepTools::Clean(c.occt);
                    mesh_occt(c.occt);
                });
            if (c.agree) c.our_figures.seconds = seconds_per_run([&] { facet_ours(*c.ours, nullptr); });
            if (c.agree && c.our_figures.chord > 0.1 * kDeflection && c.occt_figures.chord > 0.1 * kDeflection &&
                std::fabs(c.occt_figures.chord - c.our_figures.chord) > 0.01 * c.our_figures.chord) {
                // The same measured chord error: our tolerance scaled by the
                // ratio of the two measured errors, and lowered again (up to
                // four tries) while ours then measures above Open CASCADE's.
                double tol = kDeflection * c.occt_figures.chord / c.our_figures.chord;
                for (int attempt = 0; attempt < 4; ++attempt) {
                    run_options.soltol = tol;
                    MeshFigures m = measure_ours(*c.ours);
                    if (!m.ok || !(m.chord > 0)) break;
                    if (m.chord <= c.occt_figures.chord) {
                        c.matched_tol = tol;
                        c.matched = m;
                        c.matched.seconds = seconds_per_run([&] { facet_ours(*c.ours, nullptr); });
                        break;
                    }
                    tol *= 0.99 * c.occt_figures.chord / m.chord;
                }
                run_options.soltol = kDeflection;
            }
            v.push_back(std::move(c));
        }
        std::fprintf(stderr,
                     "%-28s %9s %9s %9s %9s %10s %10s %8s %8s %10s %10s\n", "case", "tri ours", "tri occt",
                     "chord us", "chord oc", "area ours", "area occt", "tri x", "t/tri x", "us/face", "oc/face");
        for (const Case& c : v) {
            const MeshFigures &a = c.our_figures, &b = c.occt_figures;
            const double faces = static_cast<double>(c.ours->solid.faces.size());
            if (!c.agree) {
                std::fprintf(stderr, "%-28s occt %ld triangles, chord %.4g, area %.6g, %.1f us/face; not compared: %s\n",
                             c.name.c_str(), b.triangles, b.chord, b.area, 1e6 * b.seconds / std::max(faces, 1.0),
                             c.why.c_str());
                continue;
            }
            const double tri_ratio = static_cast<double>(a.triangles) / static_cast<double>(b.triangles);
            const double time_ratio = (a.seconds / a.triangles) / (b.seconds / b.triangles);
            std::fprintf(stderr, "%-28s %9ld %9ld %9.4g %9.4g %10.6g %10.6g %8.3f %8.3f %10.1f %10.1f\n",
                         c.name.c_str(), a.triangles, b.triangles, a.chord, b.chord, a.area, b.area, tri_ratio,
                         time_ratio, 1e6 * a.seconds / faces, 1e6 * b.seconds / faces);
        }
        std::fprintf(stderr, "\nAt the same measured chord error (ours with its tolerance scaled to Open CASCADE's measured error):\n");
        std::fprintf(stderr, "%-28s %9s %9s %9s %9s %8s %8s %10s %10s\n", "case", "our tol", "tri ours", "tri occt",
                     "chord us", "tri x", "t/tri x", "us/face", "oc/face");
        for (const Case& c : v) {
            if (!c.agree) continue;
            const bool raised = c.matched_tol > 0 && c.matched.ok;
            const MeshFigures &a = raised ? c.matched : c.our_figures, &b = c.occt_figures;
            const double faces = static_cast<double>(c.ours->solid.faces.size());
            const double tri_ratio = static_cast<double>(a.triangles) / static_cast<double>(b.triangles);
            const double time_ratio = (a.seconds / a.triangles) / (b.seconds / b.triangles);
            std::fprintf(stderr, "%-28s %9.4g %9ld %9ld %9.4g %8.3f %8.3f %10.1f %10.1f\n", c.name.c_str(),
                         raised ? c.matched_tol : kDeflection, a.triangles, b.triangles, a.chord, tri_ratio, time_ratio,
                         1e6 * a.seconds / faces, 1e6 * b.seconds / faces);
        }
        return v;
    }();
    return all;
}

void report(benchmark::State& state, const MeshFigures& m, size_t faces) {
    state.counters["triangles"] = static_cast<double>(m.triangles);
    state.counters["chord_error"] = m.chord;
    state.counters["area"] = m.area;
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["time_per_face"] =
        benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.counters["time_per_triangle"] =
        benchmark::Counter(static_cast<double>(m.triangles), benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

void BM_FacetFace(benchmark::State& state, size_t index) {
    Case& c = cases()[index];
    if (!c.agree) {
        state.SkipWithError(c.why.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(facet_ours(*c.ours, nullptr));
    report(state, c.our_figures, c.ours->solid.faces.size());
}

void BM_OcctIncrementalMesh(benchmark::State& state, size_t index) {
    Case& c = cases()[index];
    if (!c.occt_figures.ok) {
        state.SkipWithError(c.why.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        BRepTools::Clean(c.occt);
        state.ResumeTiming();
        mesh_occt(c.occt);
    }
    report(state, c.occt_figures, c.ours->solid.faces.size());
}

const int registered = [] {
    const std::vector<std::string>& names = facet_test_case_names();
    for (size_t i = 0; i < names.size(); ++i) {
        benchmark::RegisterBenchmark(("BM_FacetFace/" + names[i]).c_str(), BM_FacetFace, i)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_OcctIncrementalMesh/" + names[i]).c_str(), BM_OcctIncrementalMesh, i)
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

}  // namespace
