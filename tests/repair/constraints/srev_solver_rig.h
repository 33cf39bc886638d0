// A small hand-made cluster for the solvers of surfaces of revolution: a
// block of surfaces, edges and vertices, the tolerance-table rows that name
// them (faces, edges, vertices as the solid fix builds them) and one
// constraint set per face, with the measures the tests check.
#ifndef KW_TESTS_REPAIR_CONSTRAINTS_SREV_SOLVER_RIG_H
#define KW_TESTS_REPAIR_CONSTRAINTS_SREV_SOLVER_RIG_H

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/run_options.h"
#include "gco/gco_types.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/curve_projection_helpers.h"
#include "geometry/solid_fix_debug.h"
#include "geometry/surface_inversion.h"
#include "repair/constraints/constraint_sets.h"
#include "repair/constraints/srev_solver_support.h"
#include "support/brep_test_solids.h"
#include "support/constraint_test_surfaces.h"
#include "support/test_progress_file.h"

// A test fills the block with add, then adds vertices, faces and edges, and calls build once
// before any constrain, before or context. Three kinds of number are in play and must not be
// mixed: add returns a slot id in the block, add_vertex and add_edge return row numbers of their
// tables, and add_face returns a set index. The solvers then change the block and the rows in
// place, and the tests measure the result through the accessors and gap functions below.
class SrevRig : public ::testing::Test {
protected:
    // The run options are global to the process, so the old values are kept before they are
    // overwritten; without that a later test would inherit these levels.
    void SetUp() override {
        saved_units_ = run_options.units;
        saved_levels_[0] = run_options.errors;
        saved_levels_[1] = run_options.info;
        saved_levels_[2] = run_options.debug;
        run_options.units = 1.0;
        run_options.errors = 1;
        run_options.info = 1;
        run_options.debug = 1;
        block_ = make_test_block(64);
    }
    // The sets are freed with the present length of face_surfaces_, so that length must still be
    // the one build saw. A test that never built has sets_ null and no face rows. The rows come
    // from malloc and therefore go to free.
    void TearDown() override {
        progress_.close();
        fix_solid_debug = 0;
        if (sets_) free_constraint_sets(sets_, static_cast<int32_t>(face_surfaces_.size()));
        for (face_edge_rows& f : faces_) std::free(f.rows);
        free_gco_block(&block_);
        run_options.units = saved_units_;
        run_options.errors = saved_levels_[0];
        run_options.info = saved_levels_[1];
        run_options.debug = saved_levels_[2];
    }
    int32_t add(int type, void* object) { return append_test_entity(&block_, type, object); }
    // The result is the row number, 0 for the first vertex, while the slot id stays inside the
    // row.
    int32_t add_vertex(const CPoint& p) {
        gco_vertex* v = create_vertex(-1);
        for (int k = 0; k < 3; ++k) v->org[k] = p[k];
        const int32_t id = add(GCO_VERTEX, v);
        vertex_rows_.push_back(vertex_gap_row{});
        vertex_rows_.back().vertex = id;
        return static_cast<int32_t>(vertex_rows_.size()) - 1;
    }
    // An edge on curve between vertex rows vs and ve, of surfaces a and b.
    int32_t add_edge(int32_t curve, int32_t vs, int32_t ve, int32_t a, int32_t b) {
        // The edge entity needs slot ids for its ends, so the row numbers are translated here; the
        // edge row keeps the row numbers themselves.
        gco_edge* e = create_edge(-1);
        e->curvid = curve;
        e->vertid[0] = vertex_rows_[vs].vertex;
        e->vertid[1] = vertex_rows_[ve].vertex;
        const int32_t id = add(GCO_EDGE, e);
        edge_gap_row r;
        r.edge = id;
        r.start_vertex_row = vs;
        r.end_vertex_row = ve;
        r.surface_a = a;
        r.surface_b = b;
        edge_rows_.push_back(r);
        return static_cast<int32_t>(edge_rows_.size()) - 1;
    }
    // The index returned serves face_surfaces_ and face_lists_ now, and sets_ and faces_ after
    // build. No face entity is put in the block.
    int32_t add_face(int32_t surface) {
        face_surfaces_.push_back(surface);
        face_lists_.emplace_back();
        return static_cast<int32_t>(face_surfaces_.size()) - 1;
    }
    // The list is copied by build, so a use recorded after it does not reach the solver.
    void face_uses(int32_t face, int32_t edge_row) { face_lists_[face].push_back(edge_row); }
    // The sets and face rows, after every face and edge was added.
    void build() {
        // A failed ASSERT leaves build alone, not the test that called it.
        const int32_t n = static_cast<int32_t>(face_surfaces_.size());
        sets_ = create_constraint_sets(n, face_surfaces_.data());
        ASSERT_NE(sets_, nullptr);
        faces_.assign(n, face_edge_rows{});
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_EQ(allocate_constraint_set_arrays(&sets_[i], 4), 0);
            faces_[i].count = static_cast<int32_t>(face_lists_[i].size());
            // The extra element keeps the request above zero bytes for a face without edges, where
            // malloc may return null.
            faces_[i].rows = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (faces_[i].count + 1)));
            for (int32_t k = 0; k < faces_[i].count; ++k) faces_[i].rows[k] = face_lists_[i][k];
        }
    }
    // Appends to the set and returns the position of the new constraint, 0 for the first, which is
    // what the solvers take as constraint index. It returns a value, so it can use EXPECT but not
    // ASSERT.
    int32_t constrain(int32_t set, int type, int32_t neighbour_set, int iso_type = 0, double v1 = 0, double v2 = 0) {
        surface_constraint c;
        c.type = type;
        c.surf_gco_id = face_surfaces_[neighbour_set];
        c.face_id = neighbour_set;
        c.iso_type = iso_type;
        c.value1 = v1;
        c.value2 = v2;
        EXPECT_EQ(insert_constraint(&sets_[set], sets_[set].nconstraint, c), 0);
        sets_[set].fconstraint = sets_[set].nconstraint;
        return sets_[set].nconstraint - 1;
    }
    void before(int32_t set, int32_t other) { ASSERT_EQ(append_before(&sets_[set], other), 0); }
    // The context points into the rig's vectors. Adding a row may move their storage, so the tests
    // ask for a fresh context at each call.
    srev_solve_context context() {
        srev_solve_context ctx;
        ctx.slots = block_.gco_data;
        ctx.sets = sets_;
        ctx.set_count = static_cast<int32_t>(face_surfaces_.size());
        ctx.faces = faces_.data();
        ctx.edges = edge_rows_.data();
        ctx.edge_count = static_cast<int32_t>(edge_rows_.size());
        ctx.vertices = vertex_rows_.data();
        ctx.vertex_count = static_cast<int32_t>(vertex_rows_.size());
        return ctx;
    }
    gco_vertex* vertex_of_row(int32_t row) { return object<gco_vertex>(block_, vertex_rows_[row].vertex); }
    gco_srevolution* srev(int32_t id) { return object<gco_srevolution>(block_, id); }
    gco_edge* edge_of_row(int32_t row) { return object<gco_edge>(block_, edge_rows_[row].edge); }
    // Distance of point p from the surface entity.
    double surface_distance(int32_t surface, const double p[3]) {
        double rec[9], uv[2] = {0, 0};
        // A failed projection counts as a huge distance, so a test that expects a small gap fails
        // instead of passing by accident.
        if (project_point_to_gco_surface(p, block_.gco_data, surface, 1e-11, 0, 0, rec, uv) != 0) return 1e9;
        return std::sqrt((p[0] - rec[0]) * (p[0] - rec[0]) + (p[1] - rec[1]) * (p[1] - rec[1]) +
                         (p[2] - rec[2]) * (p[2] - rec[2]));
    }
    // Largest distance from the surface of the edge curve of the row,
    // sampled at n fractions of its range.
    double edge_surface_gap(int32_t edge_row, int32_t surface, int n = 9) {
        const int32_t curve = edge_of_row(edge_row)->curvid;
        double worst = 0;
        // Both ends are included: n = 9 gives ten samples at 0, 1/9 and so on up to 1.
        for (int i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / n;
            double p[3];
            if (eval_gco_curve(block_.gco_data, curve, 1, &t, 1, p) != 0) return 1e9;
            worst = std::fmax(worst, surface_distance(surface, p));
        }
        return worst;
    }
    // Copies the two end points of the axis as six numbers, so that a test can compare them after
    // a solve has written to the srev.
    std::vector<double> axis_points(int32_t id) {
        const double* p = srev(id)->axis->sections[0].points;
        return std::vector<double>(p, p + 6);
    }

    double saved_units_ = 1.0;
    // Held in the order errors, info, debug.
    int32_t saved_levels_[3] = {1, 0, 0};
    gco_block block_{};
    std::vector<int32_t> face_surfaces_;
    std::vector<std::vector<int32_t>> face_lists_;
    std::vector<face_edge_rows> faces_;
    std::vector<edge_gap_row> edge_rows_;
    std::vector<vertex_gap_row> vertex_rows_;
    // One set per face, null until build has run.
    surface_constraint_set* sets_ = nullptr;
    TestProgressFile progress_;
};

#endif
