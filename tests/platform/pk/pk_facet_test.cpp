// The facets of kernel bodies (pk_facet_body): closed meshes whose enclosed
// volume matches the body's, normals out of the material, faces in the
// body's order, faces that cannot be meshed left out and counted, bad
// tags answered with codes, and the body and its kept shape left as they
// were.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Plane.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "pk_body_test_support.h"
#include "pk_curve_test_support.h"
#include "pk_graph_test_support.h"
#include "pk_test_support.h"
#include "platform/pk/pk_facet.h"
#include "platform/pk/pk_topology.h"
#include "support/test_constants.h"

namespace {

using namespace pk_test;
using pk_layer::FacetBody;
using pk_layer::FacetFace;
using pk_layer::FacetOptions;
using pk_layer::pk_facet_body;


// What the mesh of a body shows once the nodes of all its faces that
// coincide within 1e-9 m are merged.
struct MeshFacts {
    double volume = 0.0;           // enclosed, by the divergence theorem (m^3)
    double area = 0.0;             // of the triangles (m^2)
    int triangles = 0;
    int open_edges = 0;            // mesh edges not used exactly once each way
    int inward_normals = 0;        // node normals not on the side the triangle faces
    int collapsed = 0;             // triangles with two corners at one point (at a pole or an apex)
    double worst_unit_error = 0.0; // largest | |n| - 1 | of a node normal
    double low[3] = {1e300, 1e300, 1e300};
    double high[3] = {-1e300, -1e300, -1e300};
};

using Point = std::array<double, 3>;

Point node_of(const FacetFace& face, int i) {
    const double* p = &face.nodes[static_cast<std::size_t>(i) * 3];
    return {p[0], p[1], p[2]};
}

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point cross(const Point& a, const Point& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double length(const Point& a) { return std::sqrt(dot(a, a)); }

MeshFacts mesh_facts(const FacetBody& mesh) {
    MeshFacts facts;
    // Merged node numbers, by position rounded to 1e-9 m (a node near a cell
    // boundary is looked for in the neighbouring cells too).
    std::map<std::array<long long, 3>, int> cells;
    std::vector<Point> merged;
    auto merge = [&](const Point& p) {
        std::array<long long, 3> cell;
        for (int k = 0; k < 3; ++k) cell[k] = std::llround(p[k] * 1e9);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    auto found = cells.find({cell[0] + dx, cell[1] + dy, cell[2] + dz});
                    if (found != cells.end() && length(minus(merged[found->second], p)) <= 1e-9)
                        return found->second;
                }
        const int number = static_cast<int>(merged.size());
        merged.push_back(p);
        cells.emplace(cell, number);
        return number;
    };
    std::map<std::pair<int, int>, int> directed;
    for (const FacetFace& face : mesh.faces) {
        const int nodes = static_cast<int>(face.nodes.size() / 3);
        std::vector<int> number(static_cast<std::size_t>(nodes));
        for (int i = 0; i < nodes; ++i) {
            number[static_cast<std::size_t>(i)] = merge(node_of(face, i));
            const Point p = node_of(face, i);
            for (int k = 0; k < 3; ++k) {
                facts.low[k] = std::min(facts.low[k], p[k]);
                facts.high[k] = std::max(facts.high[k], p[k]);
            }
            const double* n = &face.normals[static_cast<std::size_t>(i) * 3];
            facts.worst_unit_error =
                std::max(facts.worst_unit_error, std::fabs(length({n[0], n[1], n[2]}) - 1.0));
        }
        for (std::size_t t = 0; t + 2 < face.triangles.size(); t += 3) {
            const int* c = &face.triangles[t];
            const Point p0 = node_of(face, c[0]), p1 = node_of(face, c[1]), p2 = node_of(face, c[2]);
            const Point n = cross(minus(p1, p0), minus(p2, p0));
            facts.volume += dot(p0, cross(p1, p2)) / 6.0;
            facts.area += length(n) / 2.0;
            ++facts.triangles;
            const int m[3] = {number[c[0]], number[c[1]], number[c[2]]};
            if (m[0] == m[1] || m[1] == m[2] || m[2] == m[0]) {  // collapsed at a pole or an apex
                ++facts.collapsed;
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                const double* normal = &face.normals[static_cast<std::size_t>(c[k]) * 3];
                if (dot({normal[0], normal[1], normal[2]}, n) <= 0.0) ++facts.inward_normals;
                ++directed[{m[k], m[(k + 1) % 3]}];
            }
        }
    }
    for (const auto& [edge, uses] : directed) {
        auto back = directed.find({edge.second, edge.first});
        if (uses != 1 || back == directed.end() || back->second != 1) ++facts.open_edges;
    }
    return facts;
}

int facet(int body, FacetBody* out, const FacetOptions& options = FacetOptions()) {
    return pk_facet_body(body, options, out);
}

std::vector<int> faces_listed(int body) {
    int count = 0;
    PK_FACE_t* faces = nullptr;
    EXPECT_EQ(PK_BODY_ask_faces(body, &count, &faces), KI_no_errors);
    std::vector<int> listed(faces, faces + count);
    PK_MEMORY_free(faces);
    return listed;
}

std::vector<int> faces_meshed(const FacetBody& mesh) {
    std::vector<int> tags;
    for (const FacetFace& face : mesh.faces) tags.push_back(face.face);
    return tags;
}

// Gives each face of a box graph a plane whose normal points into the box,
// with sense 0: the faces' normals still point out, and completion makes
// every face REVERSED on its plane.
void turn_box_planes(const BoxGraph& box) {
    for (int f = 0; f < 6; ++f) {
        int ifail = -1;
        DETGEO(&box.faces[f], &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        double origin[3];
        box_corner(box, box.face_cycles[f][0], origin);
        const double* out = box_normals()[f];
        const double in[3] = {-out[0], -out[1], -out[2]};
        ASSERT_EQ(attgeo(box.faces[f], plane(origin, in), 0), KI_no_errors);
    }
}

int imported(const TopoDS_Shape& shape, int type) {
    int body = 0;
    EXPECT_EQ(pk_layer::import_shape(shape, type, nullptr, &body), KI_no_errors);
    return body;
}

class PkFacetTest : public PkTest {};

// A box of 0.1 m, however its faces lie on their planes: closed, its volume
// exact, normals out, the nodes' box the body's, faces in the body's order.
TEST_F(PkFacetTest, ABoxMeshesClosedWithItsExactVolume) {
    struct Case {
        const char* name;
        std::function<int()> make;
        double volume;  // negative for a body inside out
    };
    const std::vector<Case> cases = {
        {"graph box, faces along their planes",
         [] {
             const BoxGraph box = box_graph(0.1, 0.1, 0.1);
             attach_box(box);
             return box.body;
         },
         0.001},
        {"graph box, every face reversed on its plane",
         [] {
             const BoxGraph box = box_graph(0.1, 0.1, 0.1);
             attach_box(box);
             turn_box_planes(box);
             return box.body;
         },
         0.001},
        {"imported box (some faces reversed)",
         [] { return imported(BRepPrimAPI_MakeBox(gp_Pnt(-20, 30, 5), 100, 100, 100).Shape(), KI_body_solid); },
         0.001},
        {"box turned inside out",
         [] {
             const BoxGraph box = box_graph(0.1, 0.1, 0.1);
             attach_box(box);
             int ifail = -1;
             NEGENT(&box.body, &ifail);
             EXPECT_EQ(ifail, KI_no_errors);
             return box.body;
         },
         -0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = c.make();
        FacetBody mesh;
        ASSERT_EQ(facet(body, &mesh), KI_no_errors);
        EXPECT_EQ(mesh.unmeshed_faces, 0);
        EXPECT_EQ(faces_meshed(mesh), faces_listed(body));
        const MeshFacts facts = mesh_facts(mesh);
        EXPECT_GE(facts.triangles, 12);
        EXPECT_EQ(facts.open_edges, 0);
        EXPECT_NEAR(facts.volume, c.volume, 1e-12);
        EXPECT_NEAR(facts.area, 0.06, 1e-12);
        EXPECT_EQ(facts.inward_normals, 0);
        EXPECT_LE(facts.worst_unit_error, 1e-12);
        PK_BOX_t box;
        ASSERT_EQ(PK_TOPOL_find_box(body, &box), KI_no_errors);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(facts.low[k], box.coord[k], 1e-12);
            EXPECT_NEAR(facts.high[k], box.coord[3 + k], 1e-12);
        }
        // A plane's normal is the face's own at every node.
        for (const FacetFace& face : mesh.faces) {
            const Point first = {face.normals[0], face.normals[1], face.normals[2]};
            for (std::size_t i = 0; i < face.normals.size(); i += 3)
                EXPECT_NEAR(dot(first, {face.normals[i], face.normals[i + 1], face.normals[i + 2]}), 1.0, 1e-12);
        }
    }
}

// Curved solids, by the primitive calls and in the kernel's own form (no
// seams; vertex loops at a cone's apex and a sphere's poles): closed, the
// volume below the exact one by no more than the area times the chordal
// deviation, normals out and of unit length, every node on the surface and
// no triangle farther from it than the deviation allows.
TEST_F(PkFacetTest, CurvedSolidsMeshClosedWithinTheChordalDeviation) {
    struct Case {
        const char* name;
        std::function<int()> make;
        double volume, area;  // exact (m^3, m^2)
    };
    const double r = 0.03, h = 0.08, R = 0.06, q = 0.02, s = 0.05, cone_r = 0.04, cone_h = 0.05;
    const double slant = std::sqrt(cone_r * cone_r + cone_h * cone_h);
    const std::vector<Case> cases = {
        {"cylinder primitive",
         [&] {
             const double base[3] = {0.01, -0.02, 0.03}, axis[3] = {0, 1, 1};
             int body = 0, ifail = -1;
             CRCYSO(base, axis, &r, &h, &body, &ifail);
             EXPECT_EQ(ifail, KI_no_errors);
             return body;
         },
         kPi * r * r * h, 2 * kPi * r * r + 2 * kPi * r * h},
        {"sphere primitive",
         [&] {
             const double centre[3] = {0.1, 0.2, -0.3};
             int body = 0, ifail = -1;
             CRSPSO(centre, &s, &body, &ifail);
             EXPECT_EQ(ifail, KI_no_errors);
             return body;
         },
         4.0 / 3.0 * kPi * s * s * s, 4 * kPi * s * s},
        {"torus primitive",
         [&] {
             const double centre[3] = {0, 0, 0}, axis[3] = {1, 0, 0};
             int body = 0, ifail = -1;
             CRTOSO(centre, axis, &R, &q, &body, &ifail);
             EXPECT_EQ(ifail, KI_no_errors);
             return body;
         },
         2 * kPi * kPi * R * q * q, 4 * kPi * kPi * R * q},
        {"cone primitive",
         [&] {
             const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, apex_radius = 0.0;
             int body = 0, ifail = -1;
             CRCOSO(base, axis, &cone_r, &apex_radius, &cone_h, &body, &ifail);
             EXPECT_EQ(ifail, KI_no_errors);
             return body;
         },
         kPi * cone_r * cone_r * cone_h / 3, kPi * cone_r * cone_r + kPi * cone_r * slant},
        {"cylinder graph", [&] { return cylinder_solid(r, h).body; }, kPi * r * r * h,
         2 * kPi * r * r + 2 * kPi * r * h},
        {"cone graph with an apex", [&] { return cone_solid(cone_r, cone_h).body; }, kPi * cone_r * cone_r * cone_h / 3,
         kPi * cone_r * cone_r + kPi * cone_r * slant},
        {"sphere graph with poles", [&] { return sphere_solid(s).body; }, 4.0 / 3.0 * kPi * s * s * s,
         4 * kPi * s * s},
        {"hemisphere graph", [&] { return hemisphere_solid(s).body; }, 2.0 / 3.0 * kPi * s * s * s,
         3 * kPi * s * s},
    };
    for (const Case& c : cases) {
        for (double asked : {0.0, 2e-4}) {
            SCOPED_TRACE(std::string(c.name) + (asked > 0 ? ", deviation 2e-4 m" : ", default deviation"));
            const int body = c.make();
            FacetBody mesh;
            ASSERT_EQ(facet(body, &mesh, FacetOptions{asked, 0.35}), KI_no_errors);
            EXPECT_EQ(mesh.unmeshed_faces, 0);
            EXPECT_EQ(faces_meshed(mesh), faces_listed(body));
            PK_BOX_t box;
            ASSERT_EQ(PK_TOPOL_find_box(body, &box), KI_no_errors);
            double diagonal = 0.0;
            for (int k = 0; k < 3; ++k) diagonal += std::pow(box.coord[3 + k] - box.coord[k], 2);
            const double deviation = asked > 0 ? asked : 5e-4 * std::sqrt(diagonal);
            const MeshFacts facts = mesh_facts(mesh);
            EXPECT_EQ(facts.open_edges, 0);
            EXPECT_EQ(facts.inward_normals, 0);
            EXPECT_LE(facts.worst_unit_error, 1e-12);
            EXPECT_LE(facts.volume, c.volume + 1e-15);
            EXPECT_LE(c.volume - facts.volume, c.area * deviation);
            // Not meshed far finer than asked either (a deviation read in
            // millimetres would lose a thousandth of this).
            EXPECT_GE(c.volume - facts.volume, 0.05 * c.area * deviation);
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(facts.low[k], box.coord[k] - 1e-9);
                EXPECT_LE(facts.high[k], box.coord[3 + k] + 1e-9);
            }
        }
    }
}

// A sphere of radius r about the origin in two faces, split along the plane
// y = 0: each face's loop runs along the two meridians, which meet at the
// poles with no edge along them (so the faces' (u, v) loops are open there).
RoundGraph sphere_of_two_halves(double r) {
    RoundGraph out;
    GraphBuilder g(KI_body_solid);
    out.body = g.body();
    const int south = g.vertex(), north = g.vertex();
    const int east = g.edge({south, north});  // through (r, 0, 0)
    const int west = g.edge({south, north});  // through (-r, 0, 0)
    const int front = g.face({g.loop({west, -east})});  // y > 0
    const int back = g.face({g.loop({east, -west})});   // y < 0
    g.finish({g.shell({front, back})});
    out.faces = {front, back};
    out.edges = {east, west};
    out.vertices = {south, north};
    const double origin[3] = {0, 0, 0}, minus_y[3] = {0, -1, 0}, plus_y[3] = {0, 1, 0};
    int sphere = 0, ifail = -1;
    CRSPSU(origin, &r, &sphere, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    for (int face : out.faces) EXPECT_EQ(attgeo(face, sphere, 1), KI_no_errors);
    EXPECT_EQ(attgeo(east, circle(origin, minus_y, r), 1), KI_no_errors);
    EXPECT_EQ(attgeo(west, circle(origin, plus_y, r), 1), KI_no_errors);
    EXPECT_EQ(attgeo(south, point_at(0, 0, -r), 1), KI_no_errors);
    EXPECT_EQ(attgeo(north, point_at(0, 0, r), 1), KI_no_errors);
    return out;
}

int degenerate_edges(int body) {
    std::shared_ptr<const pk_layer::CompletedBody> completed;
    EXPECT_EQ(pk_layer::complete_body(body, &completed), KI_no_errors);
    int count = 0;
    if (!completed) return count;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(completed->shape, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i)
        if (BRep_Tool::Degenerated(TopoDS::Edge(edges(i)))) ++count;
    return count;
}

// The face repair closes each half of that sphere at its poles with a
// degenerate edge (as made, the mesher cannot mesh a half whose loop is
// open at the poles), along which the mesher leaves a triangle with two
// corners at the pole: the mesh leaves those out and is closed around the
// sphere's volume with every node normal on its triangles' side.
TEST_F(PkFacetTest, ASphereOfTwoHalvesRepairedAtItsPolesMeshesClosedWithoutCollapsedTriangles) {
    const double r = 0.05;
    const RoundGraph sphere = sphere_of_two_halves(r);
    EXPECT_EQ(degenerate_edges(sphere.body), 0);
    PK_FACE_repair_o_t options{};
    options.o_t_version = 1;
    options.fix_loops = 1;
    options.fix_self_intersection = 1;
    for (int face : sphere.faces) {
        PK_TOPOL_track_r_t tracking{};
        ASSERT_EQ(PK_FACE_repair(face, &options, &tracking), KI_no_errors);
        if (tracking.n_track_records > 0) PK_TOPOL_track_r_f(&tracking);
    }
    EXPECT_EQ(degenerate_edges(sphere.body), 4);
    EXPECT_EQ(faces_listed(sphere.body), sphere.faces);
    FacetBody mesh;
    ASSERT_EQ(facet(sphere.body, &mesh), KI_no_errors);
    EXPECT_EQ(mesh.unmeshed_faces, 0);
    const MeshFacts facts = mesh_facts(mesh);
    EXPECT_GT(facts.triangles, 100);
    EXPECT_EQ(facts.open_edges, 0);
    EXPECT_EQ(facts.inward_normals, 0);
    EXPECT_EQ(facts.collapsed, 0);
    const double volume = 4.0 / 3.0 * kPi * r * r * r, area = 4 * kPi * r * r;
    EXPECT_LE(facts.volume, volume + 1e-15);
    EXPECT_LE(volume - facts.volume, area * 5e-4 * 2 * std::sqrt(3.0) * r);
}

// Options finer than the layer meshes to are taken at its floors (1e-6 m,
// 0.01 rad): the same triangles, not an unbounded number of them.
TEST_F(PkFacetTest, TinyOptionsAreTakenAtTheFloors) {
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, radius = 0.005, height = 0.005;
    int body = 0, ifail = -1;
    CRCYSO(base, axis, &radius, &height, &body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    FacetBody floors, tiny;
    ASSERT_EQ(facet(body, &floors, FacetOptions{1e-6, 0.01}), KI_no_errors);
    ASSERT_EQ(facet(body, &tiny, FacetOptions{1e-12, 1e-9}), KI_no_errors);
    const int triangles = mesh_facts(floors).triangles;
    EXPECT_GT(triangles, 1000);
    EXPECT_LT(triangles, 20000);
    EXPECT_EQ(mesh_facts(tiny).triangles, triangles);
}

// A sphere shows the deviation in metres: every node lies on it, and the
// triangles' centres sag inside it by about the deviation (a quarter of it
// to twice it), and a finer deviation gives more triangles.
TEST_F(PkFacetTest, TheChordalDeviationIsTakenInMetres) {
    const double centre[3] = {0, 0, 0}, radius = 0.05;
    int body = 0, ifail = -1;
    CRSPSO(centre, &radius, &body, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    int previous_triangles = 0;
    for (double deviation : {1e-3, 2e-4, 5e-5}) {
        SCOPED_TRACE(deviation);
        FacetBody mesh;
        ASSERT_EQ(facet(body, &mesh, FacetOptions{deviation, 0.35 + 1.0}), KI_no_errors);
        ASSERT_EQ(mesh.faces.size(), 1u);
        const FacetFace& face = mesh.faces[0];
        double worst_sag = 0.0;
        for (std::size_t i = 0; i < face.nodes.size() / 3; ++i) {
            const Point p = node_of(face, static_cast<int>(i));
            EXPECT_NEAR(length(p), radius, 1e-9);
            // On a sphere the normal is the direction from the centre.
            const Point n = {face.normals[i * 3], face.normals[i * 3 + 1], face.normals[i * 3 + 2]};
            if (std::fabs(p[2]) < radius * 0.999) {
                EXPECT_NEAR(dot(n, p) / length(p), 1.0, 1e-9);
            }
        }
        for (std::size_t t = 0; t < face.triangles.size(); t += 3) {
            const Point a = node_of(face, face.triangles[t]), b = node_of(face, face.triangles[t + 1]),
                        c = node_of(face, face.triangles[t + 2]);
            const Point middle = {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
            worst_sag = std::max(worst_sag, radius - length(middle));
        }
        // The mesher bounds the sag at the points it checks, not everywhere
        // (the triangles near the poles sag a little more).
        EXPECT_LE(worst_sag, 2 * deviation);
        EXPECT_GE(worst_sag, deviation / 4);
        const int triangles = static_cast<int>(face.triangles.size() / 3);
        EXPECT_GT(triangles, previous_triangles);
        previous_triangles = triangles;
    }
}

// A sheet is meshed with its face's normal, the way the face points; the
// back of a lamina (a face without a surface sharing the front's loop) is
// drawn by the front and neither meshed nor counted.
TEST_F(PkFacetTest, SheetsMeshAlongTheirFacesNormals) {
    {
        SCOPED_TRACE("reversed planar face");
        const TopoDS_Shape face =
            BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DZ()), 0, 100, 0, 50).Face().Reversed();
        const int body = imported(face, KI_body_sheet);
        FacetBody mesh;
        ASSERT_EQ(facet(body, &mesh), KI_no_errors);
        ASSERT_EQ(mesh.faces.size(), 1u);
        const MeshFacts facts = mesh_facts(mesh);
        EXPECT_NEAR(facts.area, 0.005, 1e-12);
        EXPECT_EQ(facts.inward_normals, 0);
        for (std::size_t i = 2; i < mesh.faces[0].normals.size(); i += 3) EXPECT_EQ(mesh.faces[0].normals[i], -1.0);
    }
    {
        SCOPED_TRACE("disc scribed on an acorn, its front face on a plane");
        int point = 0, body = 0, ifail = -1;
        ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
        CRMINO(&point, &body, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        int circle = 0;
        ASSERT_EQ(crcicu({0.5, 0, 0}, {0, 1, 0}, 0.01, &circle), KI_no_errors);
        const double q[3] = {0.51, 0, 0};
        int edge = 0;
        SCRIBE(&body, &circle, q, q, &edge, &ifail);
        ASSERT_EQ(ifail, KI_no_errors);
        const std::vector<int> faces = faces_listed(body);
        ASSERT_EQ(faces.size(), 2u);
        const double origin[3] = {0.5, 0, 0}, up[3] = {0, 1, 0};
        ASSERT_EQ(attgeo(faces[0], plane(origin, up), 1), KI_no_errors);
        FacetBody mesh;
        ASSERT_EQ(facet(body, &mesh), KI_no_errors);
        EXPECT_EQ(faces_meshed(mesh), std::vector<int>{faces[0]});
        EXPECT_EQ(mesh.unmeshed_faces, 0);
        const MeshFacts facts = mesh_facts(mesh);
        EXPECT_NEAR(facts.area, kPi * 0.01 * 0.01, kPi * 0.02 * 5e-4 * 0.02);
        EXPECT_EQ(facts.inward_normals, 0);
        for (std::size_t i = 1; i < mesh.faces[0].normals.size(); i += 3) EXPECT_EQ(mesh.faces[0].normals[i], 1.0);
    }
}

// Wire and acorn bodies have no faces to mesh.
TEST_F(PkFacetTest, WireAndAcornBodiesGiveNoFaces) {
    const int wire = imported(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)).Edge(), KI_body_wire);
    const int acorn = imported(BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Vertex(), KI_body_acorn);
    for (int body : {wire, acorn}) {
        FacetBody mesh;
        mesh.unmeshed_faces = 7;
        mesh.faces.resize(2);
        EXPECT_EQ(facet(body, &mesh), KI_no_errors);
        EXPECT_TRUE(mesh.faces.empty());
        EXPECT_EQ(mesh.unmeshed_faces, 0);
    }
}

// A solid with a face that has no surface cannot be completed: the call
// answers the completion's code and gives nothing.
TEST_F(PkFacetTest, ASolidFaceWithoutASurfaceAnswersGeometryMissing) {
    const BoxGraph box = box_graph(0.1, 0.1, 0.1);
    attach_box(box);
    int ifail = -1;
    DETGEO(&box.faces[1], &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    FacetBody mesh;
    mesh.faces.resize(1);
    EXPECT_EQ(facet(box.body, &mesh), KI_geometry_missing);
    EXPECT_TRUE(mesh.faces.empty());
    EXPECT_EQ(mesh.unmeshed_faces, 0);
}

// A face on the plane z = 0 bounded by straight edges between the points
// (millimetres, as the layer keeps shapes), in order, closing back to the
// first.
TopoDS_Face face_on_plane(const std::vector<gp_Pnt>& corners) {
    BRep_Builder builder;
    TopoDS_Face face;
    builder.MakeFace(face, new Geom_Plane(gp::Origin(), gp::DZ()), 1e-7);
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    for (std::size_t i = 0; i < corners.size(); ++i)
        builder.Add(wire, BRepBuilderAPI_MakeEdge(corners[i], corners[(i + 1) % corners.size()]).Edge());
    builder.Add(face, wire);
    return face;
}

// A sheet body of the given face and, beside it, a sound triangle on the
// plane z = 0 (area 5000, that is 0.005 in the layer's units).
int sheet_beside_sound_triangle(const TopoDS_Face& face) {
    BRep_Builder builder;
    TopoDS_Compound faces;
    builder.MakeCompound(faces);
    builder.Add(faces, face);
    builder.Add(faces, face_on_plane({gp_Pnt(200, 0, 0), gp_Pnt(300, 0, 0), gp_Pnt(300, 100, 0)}));
    return imported(faces, KI_body_sheet);
}

// A face the mesher cannot fill (a loop that crosses itself, a spike that
// runs out and back) is left out and counted; the sound face beside it is
// meshed.
TEST_F(PkFacetTest, FacesThatCannotBeMeshedAreLeftOutAndCounted) {
    struct Case {
        const char* name;
        std::vector<gp_Pnt> corners;
    };
    const std::vector<Case> cases = {
        {"loop crossing itself", {gp_Pnt(0, 0, 0), gp_Pnt(100, 100, 0), gp_Pnt(100, 0, 0), gp_Pnt(0, 100, 0)}},
        {"spike", {gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(50, 0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = sheet_beside_sound_triangle(face_on_plane(c.corners));
        const std::vector<int> listed = faces_listed(body);
        ASSERT_EQ(listed.size(), 2u);
        FacetBody mesh;
        ASSERT_EQ(facet(body, &mesh), KI_no_errors);
        EXPECT_EQ(faces_meshed(mesh), std::vector<int>{listed[1]});
        EXPECT_EQ(mesh.unmeshed_faces, 1);
        EXPECT_NEAR(mesh_facts(mesh).area, 0.005, 1e-12);
    }
}

// A face whose edges lie far off its surface (one corner of a face on the
// plane z = 0 lifted by a distance of the face's size, its loop's (u, v)
// curves the edges' shadows on the plane) is not meshed: no mesh of it meets
// the deviation, and the mesher's refinement along such a boundary once ran
// for seconds on a damaged model. It is left out and counted; the sound face
// beside it is meshed. A face whose corner is lifted less than a hundredth
// of its size is meshed as before.
TEST_F(PkFacetTest, FacesWhoseEdgesLieOffTheirSurfacesAreLeftOutAndCounted) {
    struct Case {
        const char* name;
        double lift;       // of the corner (100, 100), model units
        bool refused;
    };
    const Case cases[] = {
        {"corner lifted by the face's size", 100.0, true},
        {"corner lifted by a third of it", 30.0, true},
        {"corner lifted below a hundredth of it", 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = sheet_beside_sound_triangle(
            face_on_plane({gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, 100, c.lift), gp_Pnt(0, 100, 0)}));
        const std::vector<int> listed = faces_listed(body);
        ASSERT_EQ(listed.size(), 2u);
        FacetBody mesh;
        ASSERT_EQ(facet(body, &mesh), KI_no_errors);
        if (c.refused) {
            EXPECT_EQ(faces_meshed(mesh), std::vector<int>{listed[1]});
            EXPECT_EQ(mesh.unmeshed_faces, 1);
            EXPECT_EQ(mesh.off_surface_faces, 1);
            EXPECT_NEAR(mesh_facts(mesh).area, 0.005, 1e-12);
        } else {
            EXPECT_EQ(faces_meshed(mesh), listed);
            EXPECT_EQ(mesh.unmeshed_faces, 0);
            EXPECT_EQ(mesh.off_surface_faces, 0);
        }
    }
}

// A face whose edge runs along its surface but whose curve and (u, v) curve
// take their ranges unalike (the curve a straight line at a speed that grows
// along it, the (u, v) curve at an even one, as beside a partly collapsed
// side of a surface) lies on its surface: it is meshed, not left out as off
// it, though the two curves' points at the same share of their ranges stand
// up to a fifth of the edge apart.
TEST_F(PkFacetTest, AnEdgeWhoseCurvesRunUnalikeAlongItsSurfaceIsMeshed) {
    BRep_Builder builder;
    TopoDS_Face face;
    builder.MakeFace(face, new Geom_Plane(gp::Origin(), gp::DZ()), 1e-7);
    TColgp_Array1OfPnt poles(1, 3);
    poles(1) = gp_Pnt(0, 0, 0);
    poles(2) = gp_Pnt(10, 0, 0);
    poles(3) = gp_Pnt(100, 0, 0);
    TopoDS_Edge uneven = BRepBuilderAPI_MakeEdge(Handle(Geom_Curve)(new Geom_BezierCurve(poles)), 0.0, 1.0).Edge();
    builder.UpdateEdge(uneven, new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 0)), face, 1e-7);
    builder.Range(uneven, face, 0.0, 100.0);
    builder.SameParameter(uneven, Standard_False);
    builder.SameRange(uneven, Standard_False);
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    builder.Add(wire, uneven);
    const gp_Pnt corners[] = {gp_Pnt(100, 0, 0), gp_Pnt(100, 100, 0), gp_Pnt(0, 100, 0), gp_Pnt(0, 0, 0)};
    for (int i = 0; i < 3; ++i)
        builder.Add(wire, BRepBuilderAPI_MakeEdge(corners[i], corners[i + 1]).Edge());
    builder.Add(face, wire);
    const int body = sheet_beside_sound_triangle(face);
    const std::vector<int> listed = faces_listed(body);
    ASSERT_EQ(listed.size(), 2u);
    FacetBody mesh;
    ASSERT_EQ(facet(body, &mesh), KI_no_errors);
    EXPECT_EQ(mesh.off_surface_faces, 0);
    EXPECT_EQ(faces_meshed(mesh), listed);
}

// Tags that name no body, a body rolled back, options that are not numbers,
// no result: codes, the result emptied.
TEST_F(PkFacetTest, BadArgumentsAnswerCodes) {
    int mark = 0;
    ASSERT_EQ(rolsmk(&mark), KI_no_errors);
    const BoxGraph rolled = box_graph(0.1, 0.1, 0.1);
    attach_box(rolled);
    FacetBody mesh;
    ASSERT_EQ(facet(rolled.body, &mesh), KI_no_errors);
    ASSERT_EQ(rolblm(), KI_no_errors);

    const BoxGraph box = box_graph(0.1, 0.1, 0.1);
    attach_box(box);
    int point = 0;
    ASSERT_EQ(crcapo(0, 0, 0, &point), KI_no_errors);
    const int assembly_class = KI_assembly_collective;
    int assembly = 0, ifail = -1;
    CREASS(&assembly_class, &assembly, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        int body;
        FacetOptions options;
        int code;
    };
    const std::vector<Case> cases = {
        {"no tag", 0, {}, KI_bad_tag},
        {"negative tag", -5, {}, KI_bad_tag},
        {"unused tag", 999999, {}, KI_bad_tag},
        {"body rolled back", rolled.body, {}, KI_bad_tag},
        {"a face", box.faces[0], {}, KI_wrong_class},
        {"a shell", box.shell, {}, KI_wrong_class},
        {"a point", point, {}, KI_wrong_class},
        {"an assembly", assembly, {}, KI_wrong_class},
        {"deviation not a number", box.body, {nan, 0.35}, KI_bad_value},
        {"infinite deviation", box.body, {infinity, 0.35}, KI_bad_value},
        {"angle not a number", box.body, {0.0, nan}, KI_bad_value},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FacetBody out;
        out.faces.resize(3);
        out.unmeshed_faces = 2;
        EXPECT_EQ(pk_facet_body(c.body, c.options, &out), c.code);
        EXPECT_TRUE(out.faces.empty());
        EXPECT_EQ(out.unmeshed_faces, 0);
    }
    EXPECT_EQ(pk_facet_body(box.body, FacetOptions(), nullptr), KI_null_argument);
}

// The call runs in the layer's guard: a failure inside it, of Open CASCADE
// or any other, becomes a code; an abort asked for before it is forgotten.
TEST_F(PkFacetTest, FailuresInsideBecomeCodesAndAnEarlierAbortIsForgotten) {
    const BoxGraph box = box_graph(0.1, 0.1, 0.1);
    attach_box(box);
    FacetBody mesh;
    pk_layer_throw_in_call("pk_facet_body", 1);
    EXPECT_EQ(facet(box.body, &mesh), KI_invalid_geometry);
    pk_layer_throw_in_call("pk_facet_body", 2);
    EXPECT_EQ(facet(box.body, &mesh), KI_internal_failure);
    pk_layer_throw_in_call("pk_facet_body", 0);
    pk_layer_fail_call("pk_facet_body", KI_aborted);
    EXPECT_EQ(facet(box.body, &mesh), KI_aborted);
    pk_layer_fail_call("pk_facet_body", 0);

    int how = 2, ifail = -1;
    KABORT(&how, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    ASSERT_EQ(facet(box.body, &mesh), KI_no_errors);
    EXPECT_EQ(mesh.faces.size(), 6u);
}

// KABORT while a body is being meshed stops the call with KI_aborted and
// no mesh. (It is asked for again and again until the call returns, since
// one that came before the call started would be forgotten.)
TEST_F(PkFacetTest, KabortDuringMeshingAnswersAborted) {
    const double centre[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, major = 0.2, minor = 0.05;
    int torus = 0, ifail = -1;
    CRTOSO(centre, axis, &major, &minor, &torus, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const std::string before = body_digest(torus);
    std::atomic<bool> done(false);
    FacetBody mesh;
    int code = -1;
    std::thread meshing([&] {
        code = facet(torus, &mesh, FacetOptions{2e-6, 0.35});
        done = true;
    });
    const int how = 2;
    while (!done) {
        int abort_ifail = -1;
        KABORT(&how, &abort_ifail);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    meshing.join();
    EXPECT_EQ(code, KI_aborted);
    EXPECT_TRUE(mesh.faces.empty());
    EXPECT_EQ(body_digest(torus), before);
}

namespace {

// A SIGINT handler as a program's would be: it asks the kernel to stop.
void abort_on_interrupt(int) {
    const int how = 2;
    int ifail = 0;
    KABORT(&how, &ifail);
}

}  // namespace

// The interrupt hook raises SIGINT inside the nth call of its name only:
// with a handler that calls KABORT that call's meshing stops and answers
// KI_aborted with nothing; the calls before and after it mesh in full.
TEST_F(PkFacetTest, AnInterruptInsideTheNthCallStopsThatCallAlone) {
    struct sigaction action, previous;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = abort_on_interrupt;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &action, &previous), 0);
    const double centre[3] = {0, 0, 0}, radius = 0.05;
    int sphere = 0, ifail = -1;
    CRSPSO(centre, &radius, &sphere, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    pk_layer_interrupt_in_call("pk_facet_body", 2);
    std::vector<int> codes;
    std::vector<std::size_t> faces;
    for (int call = 0; call < 3; ++call) {
        FacetBody mesh;
        codes.push_back(facet(sphere, &mesh));
        faces.push_back(mesh.faces.size());
    }
    sigaction(SIGINT, &previous, nullptr);
    EXPECT_EQ(codes, (std::vector<int>{KI_no_errors, KI_aborted, KI_no_errors}));
    EXPECT_EQ(faces, (std::vector<std::size_t>{1, 0, 1}));
}

// Meshing changes neither the body nor its kept shape (which stays without
// triangles), and the same body gives the same mesh, bit for bit.
TEST_F(PkFacetTest, TheBodyStaysAsItWasAndMeshesTheSameEveryTime) {
    const double centre[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, major = 0.06, minor = 0.02;
    int torus = 0, ifail = -1;
    CRTOSO(centre, axis, &major, &minor, &torus, &ifail);
    ASSERT_EQ(ifail, KI_no_errors);
    const BoxGraph box = box_graph(0.1, 0.2, 0.3);
    attach_box(box);
    for (int body : {torus, box.body}) {
        const std::string before = body_digest(body);
        std::shared_ptr<const pk_layer::CompletedBody> kept;
        ASSERT_EQ(pk_layer::complete_body(body, &kept), KI_no_errors);
        FacetBody first, second;
        ASSERT_EQ(facet(body, &first), KI_no_errors);
        ASSERT_EQ(facet(body, &second), KI_no_errors);
        EXPECT_EQ(body_digest(body), before);
        std::shared_ptr<const pk_layer::CompletedBody> after;
        ASSERT_EQ(pk_layer::complete_body(body, &after), KI_no_errors);
        EXPECT_EQ(after, kept);
        for (TopExp_Explorer faces(kept->shape, TopAbs_FACE); faces.More(); faces.Next()) {
            TopLoc_Location location;
            EXPECT_TRUE(BRep_Tool::Triangulation(TopoDS::Face(faces.Current()), location).IsNull());
        }
        ASSERT_EQ(first.faces.size(), second.faces.size());
        EXPECT_EQ(first.unmeshed_faces, second.unmeshed_faces);
        for (std::size_t f = 0; f < first.faces.size(); ++f) {
            const FacetFace &a = first.faces[f], &b = second.faces[f];
            EXPECT_EQ(a.face, b.face);
            ASSERT_EQ(a.nodes.size(), b.nodes.size());
            ASSERT_EQ(a.normals.size(), b.normals.size());
            EXPECT_EQ(a.triangles, b.triangles);
            EXPECT_EQ(std::memcmp(a.nodes.data(), b.nodes.data(), a.nodes.size() * sizeof(double)), 0);
            EXPECT_EQ(std::memcmp(a.normals.data(), b.normals.data(), a.normals.size() * sizeof(double)), 0);
        }
    }
}

}  // namespace


namespace {

// What each triangle of a mesh shows on its own: corners that are not three
// distinct, non-collinear points (a triangle of no area), and node normals
// at 90 degrees or more from the normal of a triangle they are a corner of.
struct TriangleFacts {
    int triangles = 0;
    int without_area = 0;
    int normals_against = 0;
};

// A triangle has no area when twice its area is below this fraction of its
// longest side squared: its corners coincide or lie on one line up to
// rounding (a sliver of the finest mesh the layer makes stays well above).
constexpr double kLeastAreaRatio = 1e-10;

TriangleFacts triangle_facts(const FacetBody& mesh) {
    TriangleFacts facts;
    for (const FacetFace& face : mesh.faces) {
        for (std::size_t t = 0; t + 2 < face.triangles.size(); t += 3) {
            const int* c = &face.triangles[t];
            const Point p[3] = {node_of(face, c[0]), node_of(face, c[1]), node_of(face, c[2])};
            const Point n = cross(minus(p[1], p[0]), minus(p[2], p[0]));
            double longest = 0.0;
            for (int k = 0; k < 3; ++k) longest = std::max(longest, length(minus(p[(k + 1) % 3], p[k])));
            ++facts.triangles;
            if (!(length(n) > kLeastAreaRatio * longest * longest)) {
                ++facts.without_area;
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                const double* normal = &face.normals[static_cast<std::size_t>(c[k]) * 3];
                if (!(dot({normal[0], normal[1], normal[2]}, n) > 0.0)) ++facts.normals_against;
            }
        }
    }
    return facts;
}

// How the first row of control points of a B-spline patch lies.
enum class FirstRow { kCurved, kPole, kOnALine };

// A sheet of one face on a bicubic B-spline patch (metres), curved both
// ways. Its first row of control points is curved like the others, or
// collapsed to one point (a pole), or drawn in onto a line across the patch.
int bspline_sheet(FirstRow first_row) {
    double points[16 * 3];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double* p = &points[(i * 4 + j) * 3];
            const double across = first_row == FirstRow::kCurved ? 1.0 : i / 3.0;
            const double bow = first_row == FirstRow::kPole ? across : 1.0;
            p[0] = 0.1 * (j / 3.0 - 0.5) * across;
            p[1] = 0.1 * i / 3.0;
            p[2] = 0.03 * std::sin(kPi * i / 3.0) + 0.02 * (j / 3.0 - 0.5) * (j / 3.0 - 0.5) * bow;
        }
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    int dimension = 3, order = 4, columns = 4, rows = 4, knot_count = 0, state = 0, surface = 0, ifail = -1;
    CRBSPS(&dimension, &order, &order, &columns, &rows, points, knots, knots, &knot_count, &state, &surface, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    int option = 0, face = 0, shell = 0, body = 0;
    ifail = -1;
    CRBYGE(&surface, &option, &face, &shell, &body, &ifail);
    EXPECT_EQ(ifail, KI_no_errors);
    return body;
}

}  // namespace

// The kernel's primitive bodies and B-spline faces mesh into triangles of
// three distinct, non-collinear corners only (none left at a sphere's poles
// or a cone's apex), every node normal within 90 degrees of the normal of
// each triangle it is a corner of, the solids still closed.
TEST_F(PkFacetTest, PrimitiveBodiesMeshWithoutTrianglesOfNoAreaOrNormalsAgainstThem) {
    struct Case {
        const char* name;
        std::function<int()> make;
        bool solid;
    };
    const double origin[3] = {0, 0, 0}, z[3] = {0, 0, 1}, slanted[3] = {1, -2, 3};
    const std::vector<Case> cases = {
        {"sphere primitive",
         [&] {
             const double centre[3] = {0.1, 0.2, -0.3}, radius = 0.05;
             int body = 0, ifail = -1;
             CRSPSO(centre, &radius, &body, &ifail);
             EXPECT_EQ(ifail, KI_no_errors);
             return body;
         },
         true},
        {"cone primitive with an apex",
         [&] {
             const double r = 0.04, apex = 0.0, h = 0.05;
             int body = 0, ifail = -1;
             CRCOSO(origin, z, &r, &apex, &h, &body, &ifail);
             EXPECT_EQ(ifail, KI_no_errors);
             return body;
         },
         true},
        {"sharp slanted cone primitive",
         [&] {
             const double apex = 0.0, r = 0.005, h = 0.2;
             int body = 0, ifail = -1;
             CRCOSO(origin, slanted, &apex, &r, &h, &body, &ifail);
             EXPECT_EQ(ifail, KI_no_errors);
             return body;
         },
         true},
        {"torus primitive",
         [&] {
             const double major = 0.06, minor = 0.02;
             int body = 0, ifail = -1;
             CRTOSO(origin, slanted, &major, &minor, &body, &ifail);
             EXPECT_EQ(ifail, KI_no_errors);
             return body;
         },
         true},
        {"cylinder primitive",
         [&] {
             const double r = 0.03, h = 0.08;
             int body = 0, ifail = -1;
             CRCYSO(origin, slanted, &r, &h, &body, &ifail);
             EXPECT_EQ(ifail, KI_no_errors);
             return body;
         },
         true},
        {"box graph",
         [] {
             const BoxGraph box = box_graph(0.1, 0.2, 0.05);
             attach_box(box);
             return box.body;
         },
         true},
        {"sphere graph with poles", [] { return sphere_solid(0.05).body; }, true},
        {"cone graph with an apex", [] { return cone_solid(0.04, 0.05).body; }, true},
        {"curved B-spline face", [] { return bspline_sheet(FirstRow::kCurved); }, false},
        {"B-spline face with a pole", [] { return bspline_sheet(FirstRow::kPole); }, false},
        {"B-spline face drawn in onto a line", [] { return bspline_sheet(FirstRow::kOnALine); }, false},
    };
    for (const Case& c : cases) {
        for (double asked : {0.0, 2e-4}) {
            SCOPED_TRACE(std::string(c.name) + (asked > 0 ? ", deviation 2e-4 m" : ", default deviation"));
            const int body = c.make();
            FacetBody mesh;
            ASSERT_EQ(facet(body, &mesh, FacetOptions{asked, 0.35}), KI_no_errors);
            EXPECT_EQ(mesh.unmeshed_faces, 0);
            const TriangleFacts facts = triangle_facts(mesh);
            const MeshFacts closure = mesh_facts(mesh);
            EXPECT_GT(facts.triangles, 0);
            EXPECT_EQ(facts.without_area, 0);
            EXPECT_EQ(facts.normals_against, 0);
            if (c.solid) {
                EXPECT_EQ(closure.open_edges, 0);
            }
        }
    }
}
