// Face facetting of the test faces (a plane with holes, a cylinder patch
// across its seam, a cone with its apex, a sphere, a torus, a surface of
// revolution, a tabulated cylinder, a ruled surface, a bicubic and a trimmed
// psurface, a box, a capped cylinder and a closed sphere), ours against Open
// CASCADE's best mesher at the same measured chord error.
//
// What is compared: ours is facet_face on every face of the case, as the
// translator facets a solid's faces (the default edge tolerance, a tenth of
// the chord tolerance). Open CASCADE's is BRepMesh_IncrementalMesh over the
// whole shape with IMeshTools_Parameters: linear deflection 0.01, angular
// deflection 0.5 (its default), not relative, not in parallel (ours runs on
// one thread), the other parameters at their defaults (the surface
// deflection control on: without it the inside of a face is not held to the
// deflection at all). Both of its 2D triangulators run, Watson and
// Delabella, chosen directly through IMeshTools_Parameters::MeshAlgo (the
// installed 7.6 headers have it; no CSF_MeshAlgo or factory needed), and for
// each case the faster of the two (its CPU-time median) is the reference.
// That is its best path: the mesher of the B-rep with the faster
// triangulator, each run meshing a shape whose earlier mesh
// BRepTools::Clean removed (outside the timing), as a first meshing does.
//
// Open CASCADE's faces are made from the same surfaces and boundaries: its
// Geom surfaces with the same parameterisation and BRepBuilderAPI_MakeFace
// over the same parameter box or with wires of the same edges; the closed
// solids from such faces sewn into a shell. Open CASCADE's triangulation
// classes cannot be compiled against the installed headers (a header they
// include is missing), so its triangles are read back from the triangulation
// section of each meshed face written as a BRep file, outside the timing.
//
// Agreement, before timing: each case is facetted once by ours and by each
// triangulator; a side stops with an error when it gives no triangles or
// its total triangle area differs from ours by more than 1 %. Each side's
// chord error is measured the same way: the largest distance between a
// triangle's centroid or edge midpoint and the surface (the distance to the
// surface point at the mean of its corners' (u, v), or less when a
// projection onto the surface from there, or past the tolerance from
// anywhere, finds a nearer point).
//
// The same measured chord error: where both sides deviate (not on planes),
// ours runs again at the largest chord tolerance found (by stepping and
// halving) at which our measured error is at most Open CASCADE's (the
// smaller of its two triangulators') and our area still agrees; at the
// deflection ours may measure below or above Open CASCADE's, so that
// tolerance may be above or below 0.01.
//
// Timing: CPU time of the process (MeasureProcessCPUTime, not real time),
// 5 repetitions, medians, run pinned to one core (taskset -c 5). The same
// allocator for both sides: Open CASCADE's memory manager is chosen from the
// environment when its toolkit loads, and by default (MMGT_OPT=0 with
// MMGT_CLEAR=1) it zero-fills every block through calloc; the program starts
// itself again with MMGT_OPT=0 and MMGT_CLEAR=0 when they are not set so,
// which makes it allocate through plain malloc as ours does. Both run with
// glibc malloc's trimming and mapping thresholds raised (M_TRIM_THRESHOLD,
// M_MMAP_THRESHOLD), so that memory freed by one run stays in the process for
// the next, as in a translation that facets face after face: at the default
// thresholds each Open CASCADE run maps and faults in its large pool blocks
// afresh (1.6 times its time on the torus, up to 4.7 times on the small
// faces here), while ours barely changes.
//
// Output: the benchmarks Facet/<case>/ours (at 0.01), ours_same_error,
// occt_watson and occt_delabella, each with its triangles, chord error,
// area and tolerance as counters; at the end two ratio tables (ours / the
// faster triangulator, per case: time and triangles), at the same chord
// tolerance setting and at the same measured chord error, the second with
// the targets (time at most 1.0x, triangles at most 1.5x).
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <IMeshTools_MeshAlgoType.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Standard_Failure.hxx>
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

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "occt_mesh_figures.h"
#include "base/run_options.h"
#include "facet/face_facetting.h"
#include "facet/facet_records.h"
#include "gco/gco_block.h"
#include "geometry/surface_eval.h"
#include "support/facet_test_faces.h"

namespace {

constexpr double kDeflection = 0.01;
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

// Our figures at chord tolerance tol (the run option SOLTOL, put back after).
MeshFigures measure_ours_at(FacetTestCase& c, double tol) {
    run_options.soltol = tol;
    MeshFigures m = measure_ours(c);
    run_options.soltol = kDeflection;
    return m;
}

// ---- The cases, made and checked once ----

// One of Open CASCADE's triangulators on a case.
struct OcctSide {
    MeshFigures figures;
    bool agree = false;   // triangles present and the area within 1 % of ours
    std::string why;      // why not
};

struct Case {
    std::string name;
    std::unique_ptr<FacetTestCase> ours;
    TopoDS_Shape occt;
    MeshFigures our_figures;    // ours at the deflection
    OcctSide sides[2];          // kOcctAlgos' order
    // Ours at the same measured chord error: the largest chord tolerance
    // found at which our measured error is at most Open CASCADE's (the
    // smaller of its two triangulators') and our area still within 1 % of
    // its. On a case without a chord error (planes) the deflection itself.
    double matched_tol = 0;
    MeshFigures matched;
    double matched_target = 0;  // Open CASCADE's measured error matched
    bool agree = false;         // ours has facets and a triangulator agrees with it
    std::string why;
};

bool areas_agree(const MeshFigures& a, const MeshFigures& b) {
    return std::fabs(a.area - b.area) <= 0.01 * b.area;
}

// Finds the largest tolerance at which our measured error is at most target
// and our area agrees with area_of: from the tolerance that scales ours by
// the ratio of the errors, down or up by factors of 1.25 until the answer
// changes, then halving the step (in ratio) eight times.
void match_error(Case& c, double target, const MeshFigures& area_of) {
    double lo = 0, hi = 0;   // the largest tolerance found that fits, the smallest that does not
    MeshFigures at_lo;
    auto try_at = [&](double t) {
        MeshFigures m = measure_ours_at(*c.ours, t);
        if (m.ok && m.chord <= target && areas_agree(m, area_of)) {
            lo = t;
            at_lo = m;
        } else {
            hi = t;
        }
    };
    double t = kDeflection * target / c.our_figures.chord;
    for (int k = 0; k < 12 && lo == 0; ++k, t /= 1.25) try_at(t);
    if (lo == 0) return;
    for (int k = 0; k < 12 && hi == 0; ++k) try_at(lo * 1.25);
    for (int k = 0; k < 8 && hi > 0; ++k) try_at(std::sqrt(lo * hi));
    c.matched_tol = lo;
    c.matched = at_lo;
}

void set_run_options() {
    run_options.units = 1.0;
    run_options.soltol = kDeflection;
    run_options.edgetol = -1.0;
}

void make_case(Case& c) {
    set_run_options();
    c.ours = std::make_unique<FacetTestCase>();
    if (!make_facet_test_case(c.name, c.ours.get())) {
        c.why = "our case cannot be made";
        return;
    }
    c.occt = occt_shape(c.name, *c.ours);
    c.our_figures = measure_ours(*c.ours);
    if (!c.our_figures.ok) {
        c.why = "ours: " + c.our_figures.why;
        return;
    }
    const OcctSide* closest = nullptr;   // the triangulator of the smaller measured error
    for (int a = 0; a < 2; ++a) {
        OcctSide& side = c.sides[a];
        if (c.occt.IsNull()) {
            side.why = "no Open CASCADE shape";
            continue;
        }
        BRepTools::Clean(c.occt);
        bool meshed = false;
        try {
            meshed = mesh_occt(c.occt, kOcctAlgos[a].type, kDeflection);
        } catch (const Standard_Failure&) {
            meshed = false;
        }
        if (!meshed) {
            side.why = "Open CASCADE's mesher failed";
            continue;
        }
        side.figures = measure_occt(c.occt, kDeflection);
        if (!side.figures.ok) {
            side.why = "Open CASCADE: " + side.figures.why;
        } else if (!areas_agree(c.our_figures, side.figures)) {
            side.why = "areas differ by more than 1 %";
        } else {
            side.agree = true;
            if (!closest || side.figures.chord < closest->figures.chord) closest = &side;
        }
    }
    if (!c.occt.IsNull()) BRepTools::Clean(c.occt);
    if (!closest) {
        c.why = "no triangulator agrees with ours: " + c.sides[0].why + "; " + c.sides[1].why;
        return;
    }
    c.agree = true;
    c.matched_target = closest->figures.chord;
    c.matched_tol = kDeflection;
    c.matched = c.our_figures;
    if (c.our_figures.chord > 0.1 * kDeflection && c.matched_target > 0.1 * kDeflection) {
        c.matched_tol = 0;
        match_error(c, c.matched_target, closest->figures);
        if (c.matched_tol == 0) c.why = "no chord tolerance brings our measured error to Open CASCADE's";
    }
}

// The cases, each made and checked on first use.
std::vector<std::unique_ptr<Case>>& made_cases() {
    static std::vector<std::unique_ptr<Case>> all(facet_test_case_names().size());
    return all;
}

Case& case_at(size_t i) {
    std::unique_ptr<Case>& c = made_cases()[i];
    if (!c) {
        c = std::make_unique<Case>();
        c->name = facet_test_case_names()[i];
        make_case(*c);
    }
    return *c;
}

// ---- The benchmarks ----

void report(benchmark::State& state, const MeshFigures& m, size_t faces, double tol) {
    state.counters["triangles"] = static_cast<double>(m.triangles);
    state.counters["chord_error"] = m.chord;
    state.counters["area"] = m.area;
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["tol"] = tol;
}

// Ours at the deflection (same_error false) or at the tolerance of the same
// measured error.
void BM_Ours(benchmark::State& state, size_t index, bool same_error) {
    Case& c = case_at(index);
    if (!c.agree || (same_error && c.matched_tol <= 0)) {
        state.SkipWithError(c.why.c_str());
        return;
    }
    const double tol = same_error ? c.matched_tol : kDeflection;
    set_run_options();
    run_options.soltol = tol;
    for (auto _ : state) benchmark::DoNotOptimize(facet_ours(*c.ours, nullptr));
    run_options.soltol = kDeflection;
    report(state, same_error ? c.matched : c.our_figures, c.ours->solid.faces.size(), tol);
}

void BM_Occt(benchmark::State& state, size_t index, int algo) {
    Case& c = case_at(index);
    const OcctSide& side = c.sides[algo];
    if (!c.agree || !side.agree) {
        state.SkipWithError((c.why.empty() ? side.why : c.why).c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        BRepTools::Clean(c.occt);
        state.ResumeTiming();
        benchmark::DoNotOptimize(mesh_occt(c.occt, kOcctAlgos[algo].type, kDeflection));
    }
    BRepTools::Clean(c.occt);
    report(state, side.figures, c.ours->solid.faces.size(), kDeflection);
}

std::string bench_name(size_t index, const char* side) {
    return "Facet/" + facet_test_case_names()[index] + "/" + side;
}

void register_benchmarks() {
    for (size_t i = 0; i < facet_test_case_names().size(); ++i) {
        auto add = [](const std::string& name, auto run) { register_mesh_benchmark(name, run); };
        add(bench_name(i, "ours"), [i](benchmark::State& s) { BM_Ours(s, i, false); });
        add(bench_name(i, "ours_same_error"), [i](benchmark::State& s) { BM_Ours(s, i, true); });
        for (int a = 0; a < 2; ++a)
            add(bench_name(i, (std::string("occt_") + kOcctAlgos[a].name).c_str()),
                [i, a](benchmark::State& s) { BM_Occt(s, i, a); });
    }
}

// ---- The ratio tables ----

// The console output, and the CPU-time medians of every benchmark kept for
// the tables printed at the end.
class RatioTableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!median && !(r.run_type == Run::RT_Iteration && r.repetitions <= 1)) continue;
            seconds_[r.run_name.function_name] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        print_tables();
    }

private:
    // The median CPU seconds of a benchmark, 0 when it did not run.
    double seconds(size_t index, const std::string& side) const {
        auto found = seconds_.find(bench_name(index, side.c_str()));
        return found == seconds_.end() ? 0 : found->second;
    }

    void print_tables() const {
        std::FILE* out = stdout;
        std::fprintf(out,
                     "\nFacetting, CPU time medians per case (all faces), ours / Open CASCADE's faster triangulator.\n"
                     "At the same chord tolerance setting (%g):\n",
                     kDeflection);
        std::fprintf(out, "%-27s %7s %7s %7s %9s %9s %9s %9s %9s %9s %-9s %7s %7s\n", "case", "tri us", "tri W",
                     "tri D", "chord us", "chord W", "chord D", "us", "W us", "D us", "peer", "time x", "tri x");
        bool any = false;
        for (size_t i = 0; i < made_cases().size(); ++i) {
            const Case* c = made_cases()[i].get();
            if (!c) continue;
            any = true;
            if (!c->agree) {
                std::fprintf(out, "%-27s not compared: %s\n", c->name.c_str(), c->why.c_str());
                continue;
            }
            const int peer = faster_side(*c, i);
            const double ours = seconds(i, "ours");
            const double theirs = peer < 0 ? 0 : seconds(i, std::string("occt_") + kOcctAlgos[peer].name);
            const MeshFigures& a = c->our_figures;
            std::fprintf(out, "%-27s %7ld %7ld %7ld %9.3g %9.3g %9.3g %9.1f %9.1f %9.1f %-9s %7s %7s\n",
                         c->name.c_str(), a.triangles, c->sides[0].figures.triangles, c->sides[1].figures.triangles,
                         a.chord, c->sides[0].figures.chord, c->sides[1].figures.chord, 1e6 * ours,
                         1e6 * seconds(i, "occt_watson"), 1e6 * seconds(i, "occt_delabella"),
                         peer < 0 ? "-" : kOcctAlgos[peer].name, ratio(ours, theirs).c_str(),
                         peer < 0 ? "-" : ratio(a.triangles, c->sides[peer].figures.triangles).c_str());
        }
        if (!any) return;
        std::fprintf(out,
                     "\nAt the same measured chord error (ours at the largest tolerance that brings our measured\n"
                     "error to at most Open CASCADE's; targets: time x <= 1.0, tri x <= 1.5):\n");
        std::fprintf(out, "%-27s %9s %9s %9s %7s %7s %9s %9s %-9s %7s %7s %s\n", "case", "our tol", "chord us",
                     "chord oc", "tri us", "tri oc", "us", "oc us", "peer", "time x", "tri x", "");
        for (size_t i = 0; i < made_cases().size(); ++i) {
            const Case* c = made_cases()[i].get();
            if (!c || !c->agree) continue;
            const int peer = faster_side(*c, i);
            if (c->matched_tol <= 0 || peer < 0) {
                std::fprintf(out, "%-27s not compared: %s\n", c->name.c_str(),
                             c->why.empty() ? "not timed" : c->why.c_str());
                continue;
            }
            const MeshFigures &a = c->matched, &b = c->sides[peer].figures;
            const double ours = seconds(i, "ours_same_error");
            const double theirs = seconds(i, std::string("occt_") + kOcctAlgos[peer].name);
            const bool time_met = ours > 0 && theirs > 0 && ours <= theirs;
            const bool tri_met = a.triangles <= 1.5 * static_cast<double>(b.triangles);
            std::fprintf(out, "%-27s %9.4g %9.3g %9.3g %7ld %7ld %9.1f %9.1f %-9s %7s %7s %s\n", c->name.c_str(),
                         c->matched_tol, a.chord, b.chord, a.triangles, b.triangles, 1e6 * ours, 1e6 * theirs,
                         kOcctAlgos[peer].name, ratio(ours, theirs).c_str(), ratio(a.triangles, b.triangles).c_str(),
                         time_met && tri_met ? "met" : !time_met && !tri_met ? "missed: time, triangles"
                                                   : !time_met                  ? "missed: time"
                                                                                : "missed: triangles");
        }
    }

    // The triangulator that agrees with ours and meshed the case faster (by
    // its median), -1 when none was timed.
    int faster_side(const Case& c, size_t index) const {
        int best = -1;
        double best_seconds = 0;
        for (int a = 0; a < 2; ++a) {
            const double s = seconds(index, std::string("occt_") + kOcctAlgos[a].name);
            if (!c.sides[a].agree || s <= 0) continue;
            if (best < 0 || s < best_seconds) {
                best = a;
                best_seconds = s;
            }
        }
        return best;
    }

    static std::string ratio(double a, double b) {
        if (!(a > 0) || !(b > 0)) return "-";
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", a / b);
        return text;
    }

    std::map<std::string, double> seconds_;
};

}  // namespace

// Both sides allocate through the same malloc (occt_mesh_figures.h).
int main(int argc, char** argv) {
    RatioTableReporter reporter;
    return run_mesh_benchmarks(argc, argv, register_benchmarks, &reporter);
}
