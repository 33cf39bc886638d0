// Primitive solids converted and facetted, ours against Open CASCADE's
// fastest path to the same closed mesh: box, sphere, cylinder, frustum, full
// cone and torus of a few centimetres, two prisms (linear sweeps of a
// 40 x 20 rectangle, and of a 12-sided polygon with a round hole, 30 long),
// two rotational sweeps (a 10 x 10 square 20 from the axis turned three
// quarters, and a line 10 from the axis turned a full turn) and two pipes of
// radius 5 (a straight run of 30, and that run followed by a quarter bend of
// radius 20), placed off the axes along a slanted axis.
//
// What is compared: ours is what the JT writer does under tess_output for a
// standalone primitive: primitive_to_brep into a B-rep entity block, then
// facet_face on every face of its solid (the face facetter of
// facet_brep_as_polygon_set), the block and the facets released. Open
// CASCADE's is the primitive maker of the kind (BRepPrimAPI_MakeBox,
// _MakeSphere, _MakeCylinder, _MakeCone, _MakeTorus; for a prism the planar
// face of the same contour, made from its polygon and circle, swept by
// BRepPrimAPI_MakePrism; for a rotational sweep the planar face between the
// profile and the axis turned by BRepPrimAPI_MakeRevol; for a pipe the disc
// of its section swept along the same centre line by BRepOffsetAPI_MakePipe)
// followed by
// BRepMesh_IncrementalMesh at the same linear deflection (angular deflection
// 0.5, its default; not relative; not in parallel, as ours runs on one
// thread), with each of its two 2D triangulators (Watson and Delabella) and
// the faster of the two (its CPU-time median) as the reference: that is its
// fastest route from the primitive's parameters to a mesh of the solid, and
// it builds and meshes the exact analytic surfaces, as ours does. The hollow
// cylinder has no maker of its own in Open CASCADE and is not compared.
//
// Agreement, before timing: each case is facetted once by each side. Ours
// must give a closed mesh (every edge in two triangles, once each way) whose
// volume lies within its area times the deflection of the exact volume that
// Open CASCADE computes for its solid (BRepGProp), and the two meshes' areas
// must agree within 1 %; otherwise the case is not timed. Each side's chord
// error is measured the same way (occt_mesh_figures.h for Open CASCADE, the
// prepared copy of each face for ours). Ours runs again at the same measured
// chord error: the chord tolerance scaled by the ratio of the two measured
// errors, then lowered by factors of 1.25 until our measured error is at most
// Open CASCADE's (the smaller of its two triangulators').
//
// Timing: CPU time of the process, 5 repetitions, medians, both sides on the
// same plain malloc (occt_mesh_figures.h), Open CASCADE's blocks zero-filled
// (MMGT_CLEAR=1, its default): its pipe sweep reads memory it never wrote
// (valgrind shows it in GeomFill_Sweep::BuildKPart) and, on reused memory,
// fails with Standard_NullObject or crashes; the zero-fill is counted in its
// time. The bent pipe's bend is the arc's exact rational pcurve, as the
// readers hand a bend on (a centre line mixing a string and a conic is
// refused by the converter). Output: the benchmarks
// Primitive/<kind>/ours, ours_same_error, occt_watson and occt_delabella with
// their triangles and chord error, then a table of the time per primitive
// and the triangles of both sides and their ratios (targets: time at most
// 1.0 x and triangles at most 1.5 x Open CASCADE's at the same measured error).
#include <benchmark/benchmark.h>

#include <BRepGProp.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "block_mesh_figures.h"
#include "base/run_options.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/pcurve.h"
#include "geometry/arc_construction.h"
#include "geometry/conic_conversion.h"
#include "geometry/string_eval.h"
#include "gco/objects/primitive_solids.h"
#include "primitives/primitive_to_brep.h"
#include "support/brep_test_solids.h"

namespace {

constexpr double kDeflection = 0.01;
constexpr double kPi = 3.14159265358979323846;

// The placement: a point off the axes and a slanted unit axis, with a unit
// direction across it.
const double kPlace[3] = {30.0, -20.0, 15.0};
const double kAxis[3] = {0.48, -0.6, 0.64};
const double kAcross[3] = {0.8, 0.6, 0.0};

gp_Ax2 occt_frame() {
    return gp_Ax2(gp_Pnt(kPlace[0], kPlace[1], kPlace[2]), gp_Dir(kAxis[0], kAxis[1], kAxis[2]),
                  gp_Dir(kAcross[0], kAcross[1], kAcross[2]));
}

// One kind: its parameters for both sides.
struct Kind {
    const char* name;
    int subtype;
    double v1, v2, length;   // ours: prot values and the axis length; the box: its three lengths; a
                             // prism: the rectangle's sides, or the polygon's and the hole's radius
};

const Kind kKinds[] = {
    {"box", PSOL_BOX, 10.0, 20.0, 30.0},   {"sphere", PSOL_SPHERE, 0.0, 10.0, 1.0},
    {"cylinder", PSOL_CYLINDER, 0.0, 10.0, 30.0}, {"frustum", PSOL_CONE, 10.0, 5.0, 30.0},
    {"full_cone", PSOL_CONE, 10.0, 0.0, 30.0},     {"torus", PSOL_TORUS, 20.0, 5.0, 1.0},
    {"prism_rect", PSOL_LINEAR_SWEEP, 40.0, 20.0, 30.0}, {"prism_12_hole", PSOL_LINEAR_SWEEP, 20.0, 8.0, 30.0},
    {"revol_closed", PSOL_ROTATIONAL_SWEEP, 10.0, 20.0, 1.5 * kPi},
    {"revol_open", PSOL_ROTATIONAL_SWEEP, 10.0, 30.0, 2.0 * kPi},
    {"pipe_straight", PSOL_PIPE, 5.0, 0.0, 30.0},
    {"pipe_bent", PSOL_PIPE, 5.0, 20.0, 30.0},
};

// The prisms' contour frame: origin kPlace, u across, v = axis x across, so
// that the contour's normal is the axis, along which it is swept.
void contour_axes(double u[3], double v[3]) {
    // u: the across direction made square to the axis, as Open CASCADE's
    // frame makes it.
    const double along = kAcross[0] * kAxis[0] + kAcross[1] * kAxis[1] + kAcross[2] * kAxis[2];
    for (int i = 0; i < 3; ++i) u[i] = kAcross[i] - along * kAxis[i];
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (int i = 0; i < 3; ++i) u[i] /= length;
    v[0] = kAxis[1] * u[2] - kAxis[2] * u[1];
    v[1] = kAxis[2] * u[0] - kAxis[0] * u[2];
    v[2] = kAxis[0] * u[1] - kAxis[1] * u[0];
}

// A point of a rotational sweep's profile plane: x along the radial
// direction (the contour u axis) and y along the axis from kPlace.
void profile_point(double x, double y, double p[3]) {
    double u[3], v[3];
    contour_axes(u, v);
    for (int i = 0; i < 3; ++i) p[i] = kPlace[i] + x * u[i] + y * kAxis[i];
}

bool is_kind(const Kind& k, const char* name) { return std::string(k.name) == name; }

// The profile of a rotational sweep in (radial, axial) coordinates, in loop
// order: the closed square beside the axis, or the open line parallel to it.
std::vector<std::array<double, 2>> sweep_profile(const Kind& k) {
    if (is_kind(k, "revol_closed")) return {{k.v2, 0}, {k.v2 + k.v1, 0}, {k.v2 + k.v1, k.v1}, {k.v2, k.v1}};
    return {{k.v1, 0}, {k.v1, k.v2}};
}

void contour_point(double x, double y, double p[3]) {
    double u[3], v[3];
    contour_axes(u, v);
    for (int i = 0; i < 3; ++i) p[i] = kPlace[i] + x * u[i] + y * v[i];
}

// The outer polygon of a prism in contour coordinates, counter-clockwise: the
// rectangle's four corners, or the twelve corners of the polygon.
std::vector<std::array<double, 2>> prism_polygon(const Kind& k) {
    if (k.v2 > 0 && std::string(k.name) == "prism_rect")
        return {{0, 0}, {k.v1, 0}, {k.v1, k.v2}, {0, k.v2}};
    std::vector<std::array<double, 2>> corners;
    for (int i = 0; i < 12; ++i) corners.push_back({k.v1 * std::cos(i * kPi / 6), k.v1 * std::sin(i * kPi / 6)});
    return corners;
}

bool prism_has_hole(const Kind& k) { return std::string(k.name) == "prism_12_hole"; }

// The hole of a prism: the circle of radius k.v2 about the contour origin,
// clockwise, as one closed rational quadratic pcurve of four quarter spans.
gco_pcurve* hole_circle(const Kind& k) {
    const double w = std::sqrt(0.5);
    const double corners[9][2] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}};
    double points[36];
    for (int i = 0; i < 9; ++i) {
        contour_point(k.v2 * corners[i][0], k.v2 * corners[i][1], &points[4 * i]);
        points[4 * i + 3] = (i % 2) ? w : 1.0;
    }
    const double knots[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    const double origin[3] = {0, 0, 0};
    return create_pcurve(702, 2, 9, points, knots, origin, 0, static_cast<const double*>(nullptr), 0, 1, 1, 2, 1);
}

// The bend of the bent pipe: from the end of its straight run (a), through
// the middle of the quarter circle (mid) to its end (b); the circle's centre
// lies k.v2 from a along the radial direction, so the bend starts along the
// axis and turns towards it.
void bend_points(const Kind& k, double a[3], double mid[3], double b[3]) {
    double u[3], v[3];
    contour_axes(u, v);
    const double h = std::sqrt(0.5);
    for (int i = 0; i < 3; ++i) {
        a[i] = kPlace[i] + k.length * kAxis[i];
        const double centre = a[i] + k.v2 * u[i];
        mid[i] = centre + k.v2 * (-h * u[i] + h * kAxis[i]);
        b[i] = centre + k.v2 * kAxis[i];
    }
}

TopoDS_Shape occt_primitive(const Kind& k) {
    const gp_Ax2 frame = occt_frame();
    switch (k.subtype) {
        case PSOL_BOX: return BRepPrimAPI_MakeBox(frame, k.v1, k.v2, k.length).Shape();
        case PSOL_SPHERE: return BRepPrimAPI_MakeSphere(frame, k.v2).Shape();
        case PSOL_CYLINDER: return BRepPrimAPI_MakeCylinder(frame, k.v2, k.length).Shape();
        case PSOL_CONE: return BRepPrimAPI_MakeCone(frame, k.v1, k.v2, k.length).Shape();
        case PSOL_TORUS: return BRepPrimAPI_MakeTorus(frame, k.v1, k.v2).Shape();
        default: break;
    }
    const gp_Pnt origin(kPlace[0], kPlace[1], kPlace[2]);
    const gp_Dir axis(kAxis[0], kAxis[1], kAxis[2]);
    if (k.subtype == PSOL_ROTATIONAL_SWEEP) {
        // The face between the profile and the axis (for the open line, the
        // rectangle it makes with its feet on the axis).
        std::vector<std::array<double, 2>> corners = sweep_profile(k);
        if (!is_kind(k, "revol_closed")) corners = {{0, 0}, corners[0], corners[1], {0, k.v2}};
        BRepBuilderAPI_MakePolygon section;
        for (const auto& c : corners) {
            double p[3];
            profile_point(c[0], c[1], p);
            section.Add(gp_Pnt(p[0], p[1], p[2]));
        }
        section.Close();
        return BRepPrimAPI_MakeRevol(BRepBuilderAPI_MakeFace(section.Wire(), true).Face(), gp_Ax1(origin, axis),
                                     k.length)
            .Shape();
    }
    if (k.subtype == PSOL_PIPE) {
        const gp_Pnt end(kPlace[0] + k.length * kAxis[0], kPlace[1] + k.length * kAxis[1],
                         kPlace[2] + k.length * kAxis[2]);
        BRepBuilderAPI_MakeWire spine(BRepBuilderAPI_MakeEdge(origin, end).Edge());
        if (is_kind(k, "pipe_bent")) {
            double a[3], mid[3], b[3];
            bend_points(k, a, mid, b);
            spine.Add(BRepBuilderAPI_MakeEdge(
                          GC_MakeArcOfCircle(gp_Pnt(a[0], a[1], a[2]), gp_Pnt(mid[0], mid[1], mid[2]),
                                             gp_Pnt(b[0], b[1], b[2]))
                              .Value())
                          .Edge());
        }
        const gp_Circ section(gp_Ax2(origin, axis), k.v1);
        const TopoDS_Face disc =
            BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(section).Edge()).Wire(), true).Face();
        return BRepOffsetAPI_MakePipe(spine.Wire(), disc).Shape();
    }
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& c : prism_polygon(k)) {
        double p[3];
        contour_point(c[0], c[1], p);
        polygon.Add(gp_Pnt(p[0], p[1], p[2]));
    }
    polygon.Close();
    BRepBuilderAPI_MakeFace face(polygon.Wire(), true);
    if (prism_has_hole(k)) {
        // The hole's wire runs clockwise about the contour's normal.
        const gp_Circ circle(gp_Ax2(gp_Pnt(kPlace[0], kPlace[1], kPlace[2]), gp_Dir(-kAxis[0], -kAxis[1], -kAxis[2]),
                                    gp_Dir(kAcross[0], kAcross[1], kAcross[2])),
                             k.v2);
        face.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire());
    }
    return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(k.length * kAxis[0], k.length * kAxis[1], k.length * kAxis[2]))
        .Shape();
}

// The rotational sweep's prswp: the profile (lines as degree-1 pcurves, one
// domain, closed or open) in the plane of the radial direction and the axis,
// turned about the axis through kPlace from 0 to k.length.
prswp* sweep_record(gco_block* block, const Kind& k, const feature_info* info) {
    const auto corners = sweep_profile(k);
    const bool closed = is_kind(k, "revol_closed");
    std::vector<int32_t> ids;
    const size_t lines = closed ? corners.size() : corners.size() - 1;
    for (size_t i = 0; i < lines; ++i) {
        double p[3], q[3];
        profile_point(corners[i][0], corners[i][1], p);
        profile_point(corners[(i + 1) % corners.size()][0], corners[(i + 1) % corners.size()][1], q);
        gco_string* line = create_string(302, p[0], p[1], p[2], q[0], q[1], q[2], 304);
        gco_pcurve* curve = nullptr;
        string_to_pcurve(line, &curve);
        free_string(&line);
        ids.push_back(append_test_entity(block, GCO_PCURVE, curve));
    }
    const std::vector<double> values(ids.size(), 0.0);
    const std::vector<const char*> exprs(ids.size(), "0.0");
    cont_dom* dom = create_cont_dom(2600, static_cast<int>(ids.size()), ids.data(), values.data(), exprs.data());
    cont_sol* sol = create_cont_sol(2600, 1, &dom, closed ? 1 : 0);
    double frame[9];
    double u[3], v[3];
    contour_axes(u, v);
    for (int i = 0; i < 3; ++i) {
        frame[i] = kPlace[i];
        frame[3 + i] = u[i];
        frame[6 + i] = kAxis[i];
    }
    cont_def* contour = create_cont_def(2600, 1, &sol, frame);
    prswp* record = create_prswp(2600, info, contour, kPlace, kAxis, 0.0, "0", k.length, "angle");
    free_cont_dom(&dom);
    free_cont_sol(&sol);
    free_cont_def(&contour);
    return record;
}

// The pipe's ppipe: the straight run as a string, and for the bent pipe the
// quarter circle as an arc; radius k.v1, solid.
ppipe* pipe_record(gco_block* block, const Kind& k, const feature_info* info) {
    std::vector<int32_t> ids;
    const double end[3] = {kPlace[0] + k.length * kAxis[0], kPlace[1] + k.length * kAxis[1],
                           kPlace[2] + k.length * kAxis[2]};
    ids.push_back(append_test_entity(
        block, GCO_STRING, create_string(302, kPlace[0], kPlace[1], kPlace[2], end[0], end[1], end[2], 304)));
    if (is_kind(k, "pipe_bent")) {
        double u[3], v[3], centre[3], x[3];
        contour_axes(u, v);
        for (int i = 0; i < 3; ++i) {
            centre[i] = end[i] + k.v2 * u[i];
            x[i] = -u[i];
        }
        // The bend as the readers hand it on: the arc's exact rational pcurve.
        gco_conic* arc = nullptr;
        gco_pcurve* bend = nullptr;
        arc_in_frame(centre, x, kAxis, k.v2, 0.0, kPi / 2, &arc);
        conic_to_nurbs_pcurve(arc, &bend);
        free_conic(&arc);
        ids.push_back(append_test_entity(block, GCO_PCURVE, bend));
    }
    return create_ppipe(2600, info, static_cast<int>(ids.size()), ids.data(), k.v1, "5", 0.0, "0", kDeflection);
}

// Appends the model's pcurve of the line from corner a to corner b of the
// contour; its id.
int32_t append_line_pcurve(gco_block* block, const std::array<double, 2>& a, const std::array<double, 2>& b) {
    double p[3], q[3];
    contour_point(a[0], a[1], p);
    contour_point(b[0], b[1], q);
    gco_string* line = create_string(302, p[0], p[1], p[2], q[0], q[1], q[2], 304);
    gco_pcurve* curve = nullptr;
    string_to_pcurve(line, &curve);
    free_string(&line);
    return append_test_entity(block, GCO_PCURVE, curve);
}

// The prism's plswp: the outer polygon (and the hole) as one contour
// solution of one or two domains, swept along the axis from 0 to k.length.
plswp* prism_record(gco_block* block, const Kind& k, const feature_info* info) {
    const auto corners = prism_polygon(k);
    std::vector<std::vector<int32_t>> loops(1);
    for (size_t i = 0; i < corners.size(); ++i)
        loops[0].push_back(append_line_pcurve(block, corners[i], corners[(i + 1) % corners.size()]));
    if (prism_has_hole(k)) loops.push_back({append_test_entity(block, GCO_PCURVE, hole_circle(k))});
    std::vector<cont_dom*> doms;
    for (const auto& ids : loops) {
        const std::vector<double> values(ids.size(), 0.0);
        const std::vector<const char*> exprs(ids.size(), "0.0");
        doms.push_back(create_cont_dom(2600, static_cast<int>(ids.size()), ids.data(), values.data(), exprs.data()));
    }
    cont_sol* sol = create_cont_sol(2600, static_cast<int>(doms.size()), doms.data(), 1);
    double frame[9];
    for (int i = 0; i < 3; ++i) frame[i] = kPlace[i];
    contour_axes(frame + 3, frame + 6);
    cont_def* contour = create_cont_def(2600, 1, &sol, frame);
    double end_plane[9];
    for (int i = 0; i < 9; ++i) end_plane[i] = frame[i] + (i < 3 ? k.length * kAxis[i] : 0.0);
    plswp* record = create_plswp(2600, info, contour, kAxis, 1, 0.0, "0", k.length, "30", frame, end_plane);
    for (cont_dom*& d : doms) free_cont_dom(&d);
    free_cont_sol(&sol);
    free_cont_def(&contour);
    return record;
}

// Our model: the primitive of the kind in a block of its own.
struct OurModel {
    gco_block block = make_test_block(4);
    int32_t id = -1;
    explicit OurModel(const Kind& k) {
        // Slot 0 holds the design in a model read, so no curve a primitive
        // names has id 0.
        append_test_entity(&block, GCO_POINT, nullptr, 'n');
        feature_info* info = create_feature_info(0);
        psol* solid = create_psol(2600, k.subtype);
        if (k.subtype == PSOL_LINEAR_SWEEP) {
            solid->prim.record = prism_record(&block, k, info);
        } else if (k.subtype == PSOL_ROTATIONAL_SWEEP) {
            solid->prim.record = sweep_record(&block, k, info);
        } else if (k.subtype == PSOL_PIPE) {
            solid->prim.record = pipe_record(&block, k, info);
        } else if (k.subtype == PSOL_BOX) {
            // The box along Open CASCADE's frame: x across, y = axis x across, z the axis.
            const double* x = kAcross;
            const double y[3] = {kAxis[1] * x[2] - kAxis[2] * x[1], kAxis[2] * x[0] - kAxis[0] * x[2],
                                 kAxis[0] * x[1] - kAxis[1] * x[0]};
            const double lengths[3] = {k.v1, k.v2, k.length};
            const char* texts[3] = {"1", "1", "1"};
            solid->prim.record = create_ppipd(2600, info, kPlace, x, y, kAxis, lengths, texts, 0.0, "0");
        } else {
            const double p2[3] = {kPlace[0] + k.length * kAxis[0], kPlace[1] + k.length * kAxis[1],
                                  kPlace[2] + k.length * kAxis[2]};
            solid->prim.record = create_prot(2600, info, kPlace, p2, k.v1, "1", k.v2, "2", 0.0, "0");
        }
        free_feature_info(&info);
        id = append_test_entity(&block, GCO_PSOL, solid, 'n');
    }
    ~OurModel() { free_gco_block(&block); }
};

// Converts and facets the primitive once; the face sets are handed to sets
// (released otherwise). The number of faces that gave no facets, -1 when
// the conversion failed.
int convert_and_facet(OurModel& m, gco_data** block_out, int32_t* count_out, std::vector<facet_set>* sets) {
    gco_data* block = nullptr;
    int32_t count = 0;
    if (primitive_to_brep(m.block.gco_data, m.id, &block, &count) != 0) return -1;
    const int failed = facet_block_faces(block, count, sets);
    if (block_out) {
        *block_out = block;
        *count_out = count;
    } else {
        free_brep_entity_block(&block, count);
    }
    return failed;
}

// Our mesh at chord tolerance tol: its figures and its closure.
OurFigures measure_ours(const Kind& k, double tol) {
    run_options.units = 1.0;
    run_options.soltol = tol;
    OurFigures out;
    OurModel model(k);
    gco_data* block = nullptr;
    int32_t count = 0;
    std::vector<facet_set> sets;
    const int failed = convert_and_facet(model, &block, &count, &sets);
    if (failed != 0)
        out.figures.why = failed < 0 ? "conversion failed" : "a face without facets";
    else
        out = measure_block_mesh(block, count, sets, tol);
    for (facet_set& s : sets) free_face_facets(&s);
    free_brep_entity_block(&block, count);
    return out;
}

struct Case {
    const Kind* kind = nullptr;
    OurFigures ours;            // at the deflection
    MeshFigures occt[2];        // kOcctAlgos' order
    double exact_volume = 0;    // Open CASCADE's volume of its solid
    double matched_tol = 0;     // ours at the same measured chord error
    OurFigures matched;
    bool agree = false;
    std::string why;
};

void make_case(Case& c) {
    c.ours = measure_ours(*c.kind, kDeflection);
    if (!c.ours.figures.ok) {
        c.why = "ours: " + c.ours.figures.why;
        return;
    }
    const TopoDS_Shape shape = occt_primitive(*c.kind);
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    c.exact_volume = props.Mass();
    if (c.ours.mesh.open_edges != 0 || c.ours.mesh.same_way_edges != 0 ||
        std::fabs(c.ours.mesh.volume - c.exact_volume) > c.ours.figures.area * kDeflection) {
        c.why = "our mesh is open or its volume differs from Open CASCADE's";
        return;
    }
    double target = -1;
    for (int a = 0; a < 2; ++a) {
        BRepTools::Clean(shape);
        bool meshed = false;
        try {
            meshed = mesh_occt(shape, kOcctAlgos[a].type, kDeflection);
        } catch (const Standard_Failure&) {
        }
        if (meshed) c.occt[a] = measure_occt(shape, kDeflection);
        if (!c.occt[a].ok || std::fabs(c.occt[a].area - c.ours.figures.area) > 0.01 * c.occt[a].area) {
            c.why = std::string("Open CASCADE's ") + kOcctAlgos[a].name + " mesh missing or of another area";
            return;
        }
        if (target < 0 || c.occt[a].chord < target) target = c.occt[a].chord;
    }
    c.agree = true;
    c.matched_tol = kDeflection;
    c.matched = c.ours;
    if (c.ours.figures.chord > 0.1 * kDeflection && target > 0.1 * kDeflection) {
        double t = kDeflection * target / c.ours.figures.chord;
        for (int k = 0; k < 16; ++k, t /= 1.25) {
            OurFigures m = measure_ours(*c.kind, t);
            if (m.figures.ok && m.figures.chord <= target) {
                c.matched_tol = t;
                c.matched = m;
                break;
            }
        }
    }
}

std::vector<std::unique_ptr<Case>>& cases() {
    static std::vector<std::unique_ptr<Case>> all(std::size(kKinds));
    return all;
}

Case& case_at(size_t i) {
    std::unique_ptr<Case>& c = cases()[i];
    if (!c) {
        c = std::make_unique<Case>();
        c->kind = &kKinds[i];
        make_case(*c);
    }
    return *c;
}

void report(benchmark::State& state, const MeshFigures& m, double tol) {
    state.counters["triangles"] = static_cast<double>(m.triangles);
    state.counters["chord_error"] = m.chord;
    state.counters["tol"] = tol;
}

void BM_Ours(benchmark::State& state, size_t index, bool same_error) {
    Case& c = case_at(index);
    if (!c.agree) {
        state.SkipWithError(c.why.c_str());
        return;
    }
    const double tol = same_error ? c.matched_tol : kDeflection;
    run_options.units = 1.0;
    run_options.soltol = tol;
    OurModel model(*c.kind);
    for (auto _ : state) benchmark::DoNotOptimize(convert_and_facet(model, nullptr, nullptr, nullptr));
    report(state, same_error ? c.matched.figures : c.ours.figures, tol);
}

void BM_Occt(benchmark::State& state, size_t index, int algo) {
    Case& c = case_at(index);
    if (!c.agree) {
        state.SkipWithError(c.why.c_str());
        return;
    }
    for (auto _ : state) {
        const TopoDS_Shape shape = occt_primitive(*c.kind);
        benchmark::DoNotOptimize(mesh_occt(shape, kOcctAlgos[algo].type, kDeflection));
    }
    report(state, c.occt[algo], kDeflection);
}

std::string bench_name(size_t index, const std::string& side) {
    return std::string("Primitive/") + kKinds[index].name + "/" + side;
}

// The console output, then the table of medians per primitive.
class PrimitiveTableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                seconds_[r.run_name.function_name] =
                    r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nPer primitive, CPU time medians (microseconds) and triangles; Open CASCADE's faster "
                    "triangulator.\n%-10s %-15s %8s %9s %8s %9s %9s %-9s %7s %7s %s\n",
                    "kind", "ours at", "our tol", "chord us", "tri us", "us", "oc us", "peer", "time x", "tri x",
                    "");
        for (size_t i = 0; i < cases().size(); ++i) {
            const Case* c = cases()[i].get();
            if (!c) continue;
            if (!c->agree) {
                std::printf("%-10s not compared: %s\n", kKinds[i].name, c->why.c_str());
                continue;
            }
            const int peer = seconds(i, "occt_watson") <= seconds(i, "occt_delabella") ? 0 : 1;
            const double theirs = seconds(i, std::string("occt_") + kOcctAlgos[peer].name);
            for (int same = 0; same < 2; ++same) {
                const double ours = seconds(i, same ? "ours_same_error" : "ours");
                const MeshFigures& a = same ? c->matched.figures : c->ours.figures;
                const MeshFigures& b = c->occt[peer];
                const double time_x = theirs > 0 ? ours / theirs : 0;
                const double tri_x = static_cast<double>(a.triangles) / static_cast<double>(b.triangles);
                std::printf("%-10s %-15s %8.4g %9.3g %8ld %9.1f %9.1f %-9s %7.3f %7.3f %s\n", kKinds[i].name,
                            same ? "same error" : "same setting", same ? c->matched_tol : kDeflection, a.chord,
                            a.triangles, 1e6 * ours, 1e6 * theirs, kOcctAlgos[peer].name, time_x, tri_x,
                            same ? (time_x <= 1.0 && tri_x <= 1.5 ? "met" : "missed") : "");
            }
            std::printf("%-10s Open CASCADE: chord %.3g, %ld triangles\n", "", c->occt[peer].chord,
                        c->occt[peer].triangles);
        }
    }

private:
    double seconds(size_t index, const std::string& side) const {
        const auto found = seconds_.find(bench_name(index, side));
        return found == seconds_.end() ? 0 : found->second;
    }
    std::map<std::string, double> seconds_;
};

void register_benchmarks() {
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        auto add = [](const std::string& name, auto run) { register_mesh_benchmark(name, run); };
        add(bench_name(i, "ours"), [i](benchmark::State& s) { BM_Ours(s, i, false); });
        add(bench_name(i, "ours_same_error"), [i](benchmark::State& s) { BM_Ours(s, i, true); });
        for (int a = 0; a < 2; ++a)
            add(bench_name(i, std::string("occt_") + kOcctAlgos[a].name),
                [i, a](benchmark::State& s) { BM_Occt(s, i, a); });
    }
}

}  // namespace

int main(int argc, char** argv) {
    PrimitiveTableReporter reporter;
    return run_mesh_benchmarks(argc, argv, register_benchmarks, &reporter, true);
}
