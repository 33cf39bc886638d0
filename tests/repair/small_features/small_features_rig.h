// The rig of the small-feature fix tests: a block owning one polyhedron
// solid, a fingerprint of every slot to show that a refused fix changed
// nothing, the solid's link checks, and a progress file that catches the
// debug lines of a fix.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "support/polyhedron_test_solids.h"
#include "support/test_progress_file.h"
#include "support/topology_invariants.h"

class SmallFeatureRig : public ::testing::Test {
protected:
    void SetUp() override {
        saved_units_ = run_options.units;
        saved_info_ = run_options.info;
        saved_debug_ = run_options.debug;
        run_options.units = 1.0;
    }
    void TearDown() override {
        progress_.close();
        free_gco_block(&block_);
        run_options.units = saved_units_;
        run_options.info = saved_info_;
        run_options.debug = saved_debug_;
    }
    void build(const std::vector<PolyPoint>& points, const std::vector<PolyEdge>& edges,
               const std::vector<std::vector<int>>& face_corners) {
        std::vector<std::vector<int>> loops;
        for (const std::vector<int>& corners : face_corners) loops.push_back(poly_loop(edges, corners));
        solid_ = append_test_polyhedron(&block_, points, edges, loops);
    }
    // Catches info and debug lines from here on.
    void capture() {
        run_options.info = 1;
        run_options.debug = 1;
        ASSERT_TRUE(progress_.open("small_features_"));
    }
    template <class T>
    T* get(int32_t id) {
        return static_cast<T*>(block_.gco_data[id].entity);
    }
    bool live(int32_t id) const { return !slot_is_deleted(&block_, id); }
    std::vector<int32_t> faces() {
        const auto* b = get<gco_brep>(solid_.solid);
        return std::vector<int32_t>(b->faceid, b->faceid + b->nfaces[0]);
    }
    // The loop of a face as its edge ids.
    std::vector<int32_t> loop(int32_t face) {
        const auto* f = get<gco_face>(face);
        std::vector<int32_t> out;
        for (int32_t k = 0; f->ndom > 0 && k < f->nedges[0]; ++k) out.push_back(f->edgeptr[k]);
        return out;
    }
    // The solid passes the link check and keeps every topology invariant.
    void expect_sound() {
        EXPECT_EQ(check_brep_solid(&block_, solid_.solid), 0);
        const std::vector<std::string> broken = solid_topology_violations(&block_, solid_.solid);
        for (const std::string& line : broken) ADD_FAILURE() << line;
    }
    void expect_counts(int faces, int edges, int vertices) {
        EXPECT_EQ(count_live_entities(block_, GCO_FACE), faces);
        EXPECT_EQ(count_live_entities(block_, GCO_EDGE), edges);
        EXPECT_EQ(count_live_entities(block_, GCO_VERTEX), vertices);
        EXPECT_EQ(static_cast<int>(this->faces().size()), faces);
    }
    // Every slot's type and ids, every face's loops, every edge's links and
    // every vertex's position and edges.
    std::string fingerprint() const {
        std::string out = std::to_string(block_.num_ents) + "\n";
        char buf[128];
        for (int32_t id = 0; id < block_.num_ents; ++id) {
            const gco_data& s = block_.gco_data[id];
            const int type = slot_entity_type(block_.gco_data, id);
            out += std::to_string(id) + ":" + std::to_string(type) + ":" + std::to_string(s.he_id) + ":";
            if (type == GCO_FACE) {
                const auto* f = static_cast<const gco_face*>(s.entity);
                int total = 0;
                for (int32_t d = 0; d < f->ndom; ++d) {
                    out += "[" + std::to_string(f->nedges[d]) + "]";
                    total += f->nedges[d];
                }
                for (int k = 0; k < total; ++k)
                    out += std::to_string(f->edgeptr[k]) + "/" + std::to_string(f->direction[k]) + " ";
            } else if (type == GCO_EDGE) {
                const auto* e = static_cast<const gco_edge*>(s.entity);
                std::snprintf(buf, sizeof buf, "%d %d %d %d %d %d", e->curvid, e->nface, e->faceid[0], e->faceid[1],
                              e->vertid[0], e->vertid[1]);
                out += buf;
            } else if (type == GCO_VERTEX) {
                const auto* v = static_cast<const gco_vertex*>(s.entity);
                std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g :", v->org[0], v->org[1], v->org[2]);
                out += buf;
                for (int k = 0; k < v->ncurves; ++k) out += " " + std::to_string(v->edgelist[k]);
            } else if (type == GCO_BREP || type == GCO_OPEN_SOLID) {
                const auto* b = static_cast<const gco_brep*>(s.entity);
                for (int32_t k = 0; b->nshells > 0 && k < b->nfaces[0]; ++k) out += std::to_string(b->faceid[k]) + " ";
            }
            out += "\n";
        }
        return out;
    }

    gco_block block_ = make_test_block(128);
    TestSolid solid_;
    TestProgressFile progress_;
    double saved_units_ = 1.0;
    int saved_info_ = 0, saved_debug_ = 0;
};

// The unit cube whose vertical edge at x = y = 1 is cut by a thin face: the
// bottom keeps the corner C = (1, 1, 0) (corner 2), the top has the two
// corners W = (1, 1 - w, 1) (6) and B = (1 - w, 1, 1) (7) instead, so that
// the thin face C, B, W is a triangle whose far ends W and B lie w sqrt 2
// apart; with split_top the top edge W - B runs through its midpoint
// (corner 9) and the thin face has four edges. lower_b lowers B by drop.
struct NotchedCube {
    std::vector<PolyPoint> points;
    std::vector<PolyEdge> edges;
    std::vector<std::vector<int>> faces;   // bottom, top, y = 0, x = 1, thin, y = 1, x = 0
};

inline NotchedCube notched_cube(double w, bool split_top = false, double drop = 0.0) {
    NotchedCube c;
    c.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1 - w, 1}, {1 - w, 1, 1 - drop},
                {0, 1, 1}};
    c.edges = {{0, 1, {}}, {1, 2, {}}, {2, 3, {}}, {0, 3, {}}, {4, 5, {}}, {5, 6, {}}, {7, 8, {}},
               {4, 8, {}}, {1, 5, {}}, {0, 4, {}}, {2, 6, {}}, {2, 7, {}}, {3, 8, {}}};
    if (split_top) {
        c.points.push_back({1 - w / 2, 1 - w / 2, 1 - drop / 2});
        c.edges.push_back({6, 9, {}});
        c.edges.push_back({7, 9, {}});
        c.faces = {{0, 3, 2, 1}, {4, 5, 6, 9, 7, 8}, {0, 1, 5, 4}, {1, 2, 6, 5},
                   {2, 7, 9, 6}, {2, 3, 8, 7},       {0, 4, 8, 3}};
    } else {
        c.edges.push_back({6, 7, {}});
        c.faces = {{0, 3, 2, 1}, {4, 5, 6, 7, 8}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 7, 6}, {2, 3, 8, 7}, {0, 4, 8, 3}};
    }
    return c;
}

// A prism over a regular polygon of n corners (radius 1, bottom z = 0, top
// z = 1): corners 0 .. n-1 below, n .. 2n-1 above; faces bottom, top, then
// the n sides. Every corner of the top face has the angle pi - 2 pi / n.
struct PolygonPrism {
    std::vector<PolyPoint> points;
    std::vector<PolyEdge> edges;
    std::vector<std::vector<int>> faces;
};

inline PolygonPrism polygon_prism(int n) {
    PolygonPrism p;
    for (int z = 0; z < 2; ++z)
        for (int k = 0; k < n; ++k) {
            const double a = 2.0 * M_PI * k / n;
            p.points.push_back({std::cos(a), std::sin(a), static_cast<double>(z)});
        }
    for (int k = 0; k < n; ++k) {
        p.edges.push_back({k, (k + 1) % n, {}});
        p.edges.push_back({n + k, n + (k + 1) % n, {}});
        p.edges.push_back({k, n + k, {}});
    }
    std::vector<int> bottom, top;
    for (int k = 0; k < n; ++k) {
        bottom.push_back(n - 1 - k);
        top.push_back(n + k);
    }
    p.faces = {bottom, top};
    for (int k = 0; k < n; ++k) p.faces.push_back({k, (k + 1) % n, n + (k + 1) % n, n + k});
    return p;
}
