// CSG solids of several tests (see catia_csg_models.h).
#include "support/catia_csg_models.h"

#include <array>
#include <cmath>
#include <vector>

#include "support/catia_primitive_writer.h"

// Builds the CSG solids by appending curves, surfaces and faces to the model first, then a
// primitive that names them by index, then a solid whose token list names the primitive. Indices
// are positions in model.entities, so this order of appending has to hold. Both ways of making a
// solid here end by attaching the same small tetrahedron as its facetted form, whatever shape the
// primitives describe.
void catia_add_solid_facets(CatiaWriterEntity& solid, double x) {
    const std::vector<std::array<double, 3>> points = {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, {x, 0, 1}};
    // Edges name their end points, and the loops below name their edges, by numbers from 1; the 0
    // closes a loop. Loop {1, 5, 4, 0} runs over edges 1-2, 2-4 and 1-4, the triangle on points 1,
    // 2 and 4. Each edge number occurs in exactly two of the four loops, which keeps the
    // tetrahedron closed.
    const std::vector<std::array<int, 2>> edges = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
    std::vector<CatiaWriterFace> faces;
    for (const std::vector<int>& loop : {std::vector<int>{3, 2, 1, 0}, std::vector<int>{1, 5, 4, 0},
                                         std::vector<int>{2, 6, 5, 0}, std::vector<int>{3, 4, 6, 0}})
        faces.push_back({0, {CatiaWriterFacet{{0, 0, 1}, {loop}}}});
    solid.subrecords.push_back(catia_facetted_body(points, faces, edges));
}

int catia_add_csg_solid_with_facets(CatiaWriterModel& model, const CatiaCsgSolid& solid) {
    const int index = catia_add_csg_solid(model, solid);
    // The entity is looked up by index after the solid is appended, since growing the vector can
    // invalidate earlier references. No x is passed, so the tetrahedron sits at the origin.
    catia_add_solid_facets(model.entities[static_cast<size_t>(index)]);
    return index;
}

int catia_add_box_cylinder_sphere_solid(CatiaWriterModel& model, double x, double cylinder_radius,
                                        double sphere_radius, const std::string& identifier) {
    const int box = catia_add_primitive(model, catia_cuboid_primitive({x, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}));
    const int cylinder = catia_add_primitive(model, catia_cylinder_primitive({x, 0, -5}, {x, 0, 5}, cylinder_radius));
    // The centre is a corner of the box, so with a radius up to 2 exactly one octant of the sphere
    // lies in the box.
    const int sphere = catia_add_primitive(model, catia_sphere_primitive({x + 1, 2, 3}, sphere_radius));
    CatiaCsgSolid solid;
    // Prefix order: operator 3 (subtract) takes the result of operator 1 (union) on operands 1 and
    // 2, then operand 3. Operand numbers count from 1 into solid.operands, not into the model.
    solid.tokens = {csg_op(3), csg_op(1), csg_operand(1), csg_operand(2), csg_operand(3)};
    solid.operands = {box, cylinder, sphere};
    solid.identifier = identifier;
    const int index = catia_add_csg_solid(model, solid);
    catia_add_solid_facets(model.entities[static_cast<size_t>(index)], x);
    return index;
}

namespace {

int csg_models_add(CatiaWriterModel& m, const CatiaWriterEntity& e) {
    m.entities.push_back(e);
    return static_cast<int>(m.entities.size()) - 1;
}

// The lines of a closed polygon through the points; their indices.
std::vector<int> csg_models_polygon(CatiaWriterModel& m, const std::vector<CatiaPoint3>& p) {
    std::vector<int> out;
    for (size_t i = 0; i < p.size(); ++i) out.push_back(csg_models_add(m, catia_line(p[i], p[(i + 1) % p.size()])));
    return out;
}

}  // namespace

// A history of one operand and no operator; the primitive must already be in the model.
int catia_add_single_primitive_solid(CatiaWriterModel& m, int primitive) {
    CatiaCsgSolid s;
    s.tokens = {csg_operand(1)};
    s.operands = {primitive};
    return catia_add_csg_solid_with_facets(m, s);
}

void catia_add_contour_primitive_solids(CatiaWriterModel& m, const CatiaMatrix3x4& placement) {
    const double pi = 3.14159265358979323846;
    const CatiaPlaneEquation xy = {0, 0, 1, 0};
    // Appended before the arcs because the hole and the bend refer to it by index.
    const int plane = csg_models_add(m, catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const std::vector<int> outer = csg_models_polygon(m, {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}});
    const int hole = csg_models_add(m, catia_conic({0, 10, 5, 3, 0, 0, 2 * pi}, plane));
    // The end planes are z = 0 and z - 30 = 0. The placement goes on the primitive alone; the
    // curve entities keep their unplaced coordinates.
    catia_add_single_primitive_solid(
        m, catia_add_primitive(
               m, catia_prism_primitive({outer, {hole}}, {0, 0, 1}, xy, {0, 0, 1, -30}, xy).placed(placement)));
    const std::vector<int> base = csg_models_polygon(m, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    catia_add_single_primitive_solid(
        m, catia_add_primitive(m, catia_pyramid_primitive(base, {5, 5, 6}, xy).placed(placement)));
    // The area is 10 and its centroid is 3 from the axis, hence 2 pi x 3 x 10 = 60 pi.
    const std::vector<int> profile = csg_models_polygon(m, {{2, 0, 0}, {4, 0, 0}, {4, 0, 5}, {2, 0, 5}});
    catia_add_single_primitive_solid(
        m, catia_add_primitive(
               m, catia_vase_primitive(profile, {0, 0, 1}, {0, 0, 0}, 0, 2 * pi, {0, 1, 0, 0}).placed(placement)));
    const int run = csg_models_add(m, catia_line({0, 0, 0}, {20, 0, 0}));
    // From -pi/2 to 0 about (20, 10) the arc goes from (20, 0) to (30, 10), so it starts at the
    // end of the run and in its direction.
    const int bend = csg_models_add(m, catia_conic({0, 20, 10, 10, 0, -pi / 2.0, 0}, plane));
    catia_add_single_primitive_solid(
        m, catia_add_primitive(m, catia_pipe_primitive({run, bend}, 2.0, 4).placed(placement)));
}

namespace {

// The polynomial coefficients (power basis, lowest first) of the cubic
// Bezier curve of one coordinate's four control values.
std::array<double, 4> csg_models_bezier_powers(const std::array<double, 4>& b) {
    // The four coefficients add up to b[3], the curve's end at parameter 1.
    return {b[0], 3 * (b[1] - b[0]), 3 * (b[0] - 2 * b[1] + b[2]), -b[0] + 3 * b[1] - 3 * b[2] + b[3]};
}

// A straight edge from (u0, v0) to (u1, v1) on the first patch.
CatiaWriterEntity csg_models_straight_edge(double u0, double v0, double u1, double v1) {
    // Each coordinate is start plus difference times the parameter, so 0 gives (u0, v0) and 1
    // gives (u1, v1).
    return catia_edge({CatiaWriterEdgeSegment{{u0, u1 - u0}, {v0, v1 - v0}, 1, 1}});
}

}  // namespace

void catia_add_surface_primitive_solids(CatiaWriterModel& m, const CatiaMatrix3x4& placement) {
    // Close of a tube: four quarter-arc patches round (cubic in u), linear in v.
    const double r = 2.0, length = 8.0;
    // About 0.5523, the handle length for which a cubic's midpoint lies exactly on the quarter
    // circle.
    const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
    std::vector<CatiaWriterPatch> quarters;
    for (int q = 0; q < 4; ++q) {
        // Each quarter is the first one turned by q x 90 degrees, so it starts where the previous
        // one ends.
        const double c = std::cos(q * 3.14159265358979323846 / 2), s = std::sin(q * 3.14159265358979323846 / 2);
        const double a[4][2] = {{1, 0}, {1, k}, {k, 1}, {0, 1}};
        std::array<double, 4> bx, by;
        for (int j = 0; j < 4; ++j) {
            bx[static_cast<size_t>(j)] = r * (c * a[j][0] - s * a[j][1]);
            by[static_cast<size_t>(j)] = r * (s * a[j][0] + c * a[j][1]);
        }
        const std::array<double, 4> px = csg_models_bezier_powers(bx), py = csg_models_bezier_powers(by);
        CatiaWriterPatch p;
        p.mu = 4;
        p.mv = 2;
        p.x = {px[0], px[1], px[2], px[3], 0, 0, 0, 0};
        p.y = {py[0], py[1], py[2], py[3], 0, 0, 0, 0};
        // Coefficients run through the powers of u first, four per power of v; index 4 is
        // therefore v alone, and z = 8 v.
        p.z = {0, 0, 0, 0, length, 0, 0, 0};
        quarters.push_back(p);
    }
    const int tube = csg_models_add(m, catia_surface(4, 1, quarters));
    catia_add_single_primitive_solid(m, catia_add_primitive(m, catia_close_primitive(tube, 0, 0).placed(placement)));

    // Offset of the square [20, 30] x [0, 10]: the stored first distance 1 is
    // read negated.
    CatiaWriterPatch flat;
    // Here the order is 1, u, v, uv, giving x = 20 + 10 u and y = 10 v.
    flat.x = {20, 10, 0, 0};
    flat.y = {0, 0, 10, 0};
    flat.z = {0, 0, 0, 0};
    const int square = csg_models_add(m, catia_surface(1, 1, {flat}));
    catia_add_single_primitive_solid(
        m, catia_add_primitive(m, catia_offset_primitive(square, 1.0, 2.0, 0, 0).placed(placement)));

    // Projection of the square face [40, 50] x [0, 10] along -z onto z = -5.
    const int plane = csg_models_add(m, catia_plane({40, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    CatiaWriterBrepFace face;
    face.surface = plane;
    // The edges are in the plane's own parameters, whose origin is (40, 0, 0), so u from 0 to 10
    // is x from 40 to 50. Each edge begins where the one before it ends, and the last returns to
    // (0, 0).
    face.loops = {{csg_models_straight_edge(0, 0, 10, 0), csg_models_straight_edge(10, 0, 10, 10),
                   csg_models_straight_edge(10, 10, 0, 10), csg_models_straight_edge(0, 10, 0, 0)}};
    const int f = catia_add_face(m, face);
    catia_add_single_primitive_solid(
        m, catia_add_primitive(
               m, catia_project_primitive(f, {0, 0, -1}, {0, 0, -5}, {1, 0, 0}, {0, 1, 0}, 0, 0).placed(placement)));
}
