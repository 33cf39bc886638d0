// Test faces for the face facetter: one block per case holding a one-face open
// solid (or a closed B-rep solid) on each kind of surface the facetter meets
// (a plane with holes, a cylinder patch across its seam, a cone with its apex,
// a sphere with its poles, a torus, a surface of revolution, a tabulated
// cylinder, a ruled surface, a bicubic psurface and a trimmed psurface) and
// three closed solids (a box, a capped cylinder and a sphere), with their exact
// areas where they are known in closed form.
//
// The facetter works on a prepared copy of a face (analytic surfaces become
// surfaces of revolution, ruled surfaces psurfaces), so the (u, v) of its
// facet points belong to that copy's surface: PreparedTestFace makes the same
// copy, evaluates its surface and tells whether a (u, v) lies in the face.
#ifndef KW_TESTS_SUPPORT_FACET_TEST_FACES_H
#define KW_TESTS_SUPPORT_FACET_TEST_FACES_H

#include <cstdint>
#include <string>
#include <vector>

#include "gco/gco_block.h"
#include "support/brep_test_solids.h"
#include "support/triangle_mesh_check.h"

struct facet_set;

// Shapes of the cases, for rebuilding the same faces elsewhere (the
// benchmark's Open CASCADE faces):
// - tabulated cylinder: the cubic Bezier with these control points (x, y, z),
//   parameter 0 to 1, swept from z = 0 to z = 2 along +z;
// - ruled surface: between the cubic Bezier kRuledCurve and the straight line
//   kRuledLine (start, end), joined at equal relative parameters (the ruling
//   parameter runs 0 at the cubic to 1 at the line);
// - bicubic psurface: a Bezier patch, control point (i, j) at (i, j, z) with
//   z = 1.2 inside and 0.1 i on the border, over (u, v) = (0..1, 0..1);
// - trimmed psurface: a bicubic B-spline of 5 x 5 points (i, j, 0.6 sin(1.3 i)
//   cos(0.9 j)) on the knots 0 0 0 0 1 2 2 2 2 in both directions, trimmed to
//   the L-shaped region of kTrimmedL (u, v corners, counter-clockwise).
// - surface of revolution: the half circle of radius 2 about (6, 0, 0) in the
//   xz plane from (6, 0, -2) through (8, 0, 0) to (6, 0, 2), turned from 0 to
//   1.5 pi about the z axis;
// - sphere (both cases): radius kSphereRadius (about (1, 1, 1) as a face,
//   about the origin as a solid); torus: radii kTorusRadii (major, minor);
//   capped cylinder: radius and height kCappedCylinder, base at the origin.
// The analytic faces are large enough for the facets' area to come within
// 0.5 % of theirs at chord tolerance 0.01.
constexpr double kSphereRadius = 5.0;
constexpr double kTorusRadii[2] = {12.0, 4.0};
constexpr double kCappedCylinder[2] = {4.0, 5.0};
constexpr double kTcylCurve[12] = {0, 0, 0, 1, 1, 0, 2, -1, 0, 3, 0, 0};
constexpr double kRuledCurve[12] = {-2, 0, 0, -1, 1.5, 0, 1, 1.5, 0, 2, 0, 0};
constexpr double kRuledLine[6] = {-2, 0.5, 2, 2, 0.5, 2};
constexpr double kTrimmedL[12] = {0.2, 0.2, 1.8, 0.2, 1.8, 1.0, 1.0, 1.0, 1.0, 1.8, 0.2, 1.8};

// One case of the table: its block (owned, freed with the case) and its solid.
struct FacetTestCase {
    std::string name;
    gco_block block{};
    TestSolid solid;
    double exact_area = -1.0;     // total area of the solid's faces; negative when not known exactly
    double exact_volume = 0.0;    // enclosed volume of a closed solid (faces pointing outward)
    bool closed = false;          // the faces enclose a volume: a watertight mesh is expected

    FacetTestCase() = default;
    FacetTestCase(const FacetTestCase&) = delete;
    FacetTestCase& operator=(const FacetTestCase&) = delete;
    ~FacetTestCase();
};

// The case names, in table order: the ten single faces, then the three closed
// solids.
const std::vector<std::string>& facet_test_case_names();

// Builds the named case into *out (an empty case). false for an unknown name
// or when a surface or curve of the case cannot be made.
bool make_facet_test_case(const std::string& name, FacetTestCase* out);

// Appends to block, as the only face of a new open solid, a face on the given
// surface (the block takes it over) bounded by loops of (u, v) points (two
// doubles a point, at least three points a loop, each loop closed from its
// last point back to its first; counter-clockwise about the face's outward
// normal, holes clockwise): each side becomes an edge whose (u, v) curve is
// the straight side and whose 3D curve is a string through samples + 1
// surface points along it. dirn is the face's sense: a face of sense -1 is
// stored with its loops walked backwards and its (u, v) curves turned round.
// false, with the surface freed and nothing appended, when the surface
// cannot be evaluated along a side or gives a point that is not a number.
bool append_uv_polygon_face(gco_block* block, int surface_type, void* surface,
                            const std::vector<std::vector<double>>& loops, int samples, int dirn, TestSolid* out);

// The triangles of a facet set (records of one polygon of three points of
// the set; others are left out), for the mesh checks.
std::vector<MeshTriangle> facet_set_triangles(const facet_set& set);

// Run options of a facetting test, put back at the end: error and warning
// messages on, unit scale 1, the given chord tolerance (SOLTOL), no edge
// tolerance and no facetting diagnostics.
class FacetRunOptions {
public:
    explicit FacetRunOptions(double chord_tol = 0.01);
    ~FacetRunOptions();
    FacetRunOptions(const FacetRunOptions&) = delete;
    FacetRunOptions& operator=(const FacetRunOptions&) = delete;

private:
    int32_t errors_, warnings_, soldiags_;
    double units_, soltol_, edgetol_;
};

// A face of a case copied into a scratch block of its own and prepared for
// facetting as the face facetter prepares its copy (chord tolerance from the
// run option SOLTOL, which must be positive).
class PreparedTestFace {
public:
    PreparedTestFace() = default;
    PreparedTestFace(const PreparedTestFace&) = delete;
    PreparedTestFace& operator=(const PreparedTestFace&) = delete;
    ~PreparedTestFace();

    // Copies face_id of source and prepares the copy; then samples the face's
    // (u, v) boundary curves into polygons. 0, or -1 at the first failing step
    // (what failed in *why).
    int prepare(const gco_block& source, int32_t face_id, std::string* why);

    // The prepared surface at uv (3 doubles). 0 or -1.
    int eval(const double uv[2], double point[3]);
    // The face's outward unit normal at uv: the surface normal times the
    // face's dirn. 0 or -1.
    int outward_normal(const double uv[2], double normal[3]);
    // Distance from p to the surface: to the point at uv_start, or less when
    // an inversion from there (or, past tol, from anywhere) finds a nearer
    // point. A huge value when nothing can be evaluated.
    double distance(const double p[3], const double uv_start[2], double tol);
    // Whether uv lies inside the face's (u, v) domain (the even-odd rule over
    // all its loops) or within tol of its boundary.
    bool contains(const double uv[2], double tol) const;

    gco_block& scratch() { return scratch_; }
    int32_t solid() const { return solid_; }
    int32_t face() const { return face_; }
    int32_t surface() const { return surface_; }
    // The boundary polygons, loop by loop: u, v pairs, closed (last point = first).
    const std::vector<std::vector<double>>& loops() const { return loops_; }

private:
    gco_block scratch_{};
    int32_t solid_ = -1;
    int32_t face_ = -1;
    int32_t surface_ = -1;
    std::vector<std::vector<double>> loops_;
};

// Runs the facetter's set-up on a face of a case as the face facetter does
// (one-face copy, preparation, facet boundary data, surface-block and edge
// records; SOLTOL must be positive) and releases what it made. 0, or -1 with
// the failing step in *why.
int run_facet_setup(const gco_block& source, int32_t face_id, std::string* why);

#endif
