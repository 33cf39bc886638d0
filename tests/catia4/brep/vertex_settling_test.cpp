// Vertex settling: the curves meeting at a vertex trimmed at where it should
// lie, and their ends moved onto one point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/vertex_settling.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"

namespace {

double dist(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Slots: the vertex at 0, then per curve its edge and the curve.
class VertexBlock {
public:
    explicit VertexBlock(const double org[3]) {
        block_ = gco_block{nullptr, 0, 0, 1};
        grow_gco_block(&block_, 16);
        org_[0] = org[0];
        org_[1] = org[1];
        org_[2] = org[2];
        next_ = 1;
    }
    ~VertexBlock() {
        block_.num_ents = next_;
        free_gco_block(&block_);
    }
    // A straight string from a to b, its edge starting (side 0) or ending
    // (side 1) at the vertex, on the two faces.
    int add_line(const double a[3], const double b[3], int side, int32_t f0, int32_t f1) {
        gco_data* s = block_.gco_data;
        const int curve = next_ + 1;
        s[curve].entity = create_string(302, a[0], a[1], a[2], b[0], b[1], b[2], 304);
        s[curve].header = create_entity_header(600, GCO_STRING, 0, 'm', 'y', 'y', 'g');
        s[curve].he_id = 0;
        const int32_t faces[2] = {f0, f1};
        const int32_t verts[2] = {side == 0 ? 0 : 99, side == 1 ? 0 : 99};
        s[next_].entity = create_edge(2200, curve, 2, faces, verts);
        s[next_].header = create_entity_header(600, GCO_EDGE, 0, 'm', 'y', 'y', 'g');
        s[next_].he_id = 0;
        edges_.push_back(next_);
        next_ += 2;
        return curve;
    }
    // Makes the vertex with the edges added, and a VERTEX_TOL row.
    void make_vertex(double tol) {
        gco_data* s = block_.gco_data;
        s[0].entity = create_vertex(2300, org_, 0, static_cast<int>(edges_.size()), edges_.data());
        s[0].header = create_entity_header(600, GCO_VERTEX, 0, 'm', 'y', 'y', 'g');
        s[0].he_id = 0;
        add_double_attribute_k_u(s, 0, kVertexTolKey, "VERTEX_TOL", tol, 'k');
    }
    gco_data* slots() { return block_.gco_data; }
    gco_vertex* vertex() { return static_cast<gco_vertex*>(block_.gco_data[0].entity); }
    double tol() {
        int index = -1;
        double v = -1;
        int count = 1;
        if (find_attribute_by_key(slots(), 0, kVertexTolKey, &index) == 0) get_attribute_doubles(slots(), 0, index, &count, &v);
        return v;
    }
    void end_point(int curve, int side, double out[3]) {
        double ends[6];
        ASSERT_EQ(gco_curve_end_points(slots(), curve, ends), 0);
        for (int k = 0; k < 3; ++k) out[k] = ends[3 * side + k];
    }

private:
    gco_block block_;
    double org_[3];
    int next_;
    std::vector<int32_t> edges_;
};

TEST(VertexSettling, PerpendicularCurvesMoveVertexOntoTheirCorner) {
    const double off[3] = {0.01, 0.01, 0.01};
    VertexBlock b(off);
    const double q[3] = {0, 0, 0};
    const double xa[3] = {-1, 0, 0}, xb[3] = {10, 0, 0};
    const double y[3] = {0, 10, 0}, z[3] = {0, 0, 10};
    const int cx = b.add_line(xa, xb, 0, 100, 101);
    const int cy = b.add_line(q, y, 0, 101, 102);
    const int cz = b.add_line(z, q, 1, 102, 100);
    b.make_vertex(0.001);
    snap_curve_ends_to_vertex(b.slots(), 0);
    EXPECT_LT(dist(b.vertex()->org, q), 1e-9);
    double p[3];
    b.end_point(cx, 0, p);
    EXPECT_LT(dist(p, q), 1e-9);   // trimmed at the corner
    b.end_point(cy, 0, p);
    EXPECT_LT(dist(p, q), 1e-9);
    b.end_point(cz, 1, p);
    EXPECT_LT(dist(p, q), 1e-9);
    EXPECT_DOUBLE_EQ(b.tol(), 0.001);   // nothing left to widen it
}

TEST(VertexSettling, CloseEndsStayTrimmedAndMeetAtTheirMean) {
    const double o[3] = {0, 0, 0};
    VertexBlock b(o);
    // Each passes beside the vertex, its start the nearest point to it.
    const double a0[3] = {0, 5e-5, 0}, a1[3] = {10, 5e-5, 0};
    const double b0[3] = {0, 0, 5e-5}, b1[3] = {0, 10, 5e-5};
    const double c0[3] = {5e-5, 0, 0}, c1[3] = {5e-5, 0, 10};
    const int ca = b.add_line(a0, a1, 0, 1, -1);
    const int cb = b.add_line(b0, b1, 0, 2, -1);
    const int cc = b.add_line(c0, c1, 0, 3, -1);
    b.make_vertex(0.002);
    snap_curve_ends_to_vertex(b.slots(), 0);
    EXPECT_LT(dist(b.vertex()->org, o), 1e-12);   // the vertex stays
    EXPECT_DOUBLE_EQ(b.tol(), 0.002);
    const double mean[3] = {5e-5 / 3, 5e-5 / 3, 5e-5 / 3};
    for (int c : {ca, cb, cc}) {
        double p[3];
        b.end_point(c, 0, p);
        EXPECT_LT(dist(p, mean), 1e-9) << c;
    }
}

TEST(VertexSettling, EdgeNotNamingTheVertexLeavesEndsAlone) {
    const double o[3] = {0, 0, 0};
    VertexBlock b(o);
    const double a0[3] = {0, 5e-5, 0}, a1[3] = {10, 5e-5, 0};
    const double c0[3] = {0, 0, 0}, c1[3] = {0, 0, 10};
    const int ca = b.add_line(a0, a1, 0, 1, -1);
    b.add_line(c0, c1, 2, 3, -1);   // names neither end
    b.make_vertex(0.001);
    snap_curve_ends_to_vertex(b.slots(), 0);
    double p[3];
    b.end_point(ca, 0, p);
    EXPECT_LT(dist(p, a0), 1e-12);
}

TEST(VertexSettling, NotAVertex) {
    const double o[3] = {0, 0, 0};
    VertexBlock b(o);
    const double a0[3] = {0, 0, 0}, a1[3] = {1, 0, 0};
    const int c = b.add_line(a0, a1, 0, 1, -1);
    b.make_vertex(0.001);
    EXPECT_EQ(settle_vertex(b.slots(), c, 1e-4), -1);
    EXPECT_EQ(settle_vertex(b.slots(), 15, 1e-4), -1);
}

}  // namespace
