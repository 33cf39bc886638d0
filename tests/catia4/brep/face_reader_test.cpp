// Face reader: CATIA faces into GCO faces with their surfaces, edges, curves
// and vertices; faces that cannot be made reported and skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "catia4/brep/brep_read_test_support.h"
#include "catia4/brep/face_reader.h"
#include "catia4/model/entity_info.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "geometry/curve_dispatch.h"
#include "geometry/surface_eval.h"

namespace {

// Faces on the plane z = 0, whose (u,v) are x and y in model units, given
// loop by loop as (u,v) corner lists, each edge a straight edge from one corner to the next.
std::vector<CatiaWriterEntity> polygon(const std::vector<std::array<double, 2>>& corners) {
    std::vector<CatiaWriterEntity> edges;
    for (size_t k = 0; k < corners.size(); ++k) {
        const auto& a = corners[k];
        const auto& b = corners[(k + 1) % corners.size()];
        edges.push_back(straight_edge(a[0], a[1], b[0], b[1]));
    }
    return edges;
}

const std::vector<std::array<double, 2>> kOuter = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<std::array<double, 2>> kHole = {{3, 3}, {3, 7}, {7, 7}, {7, 3}};

class FaceReaderTest : public BrepTest {
protected:
    // Reads the face at this index of the model; the result.
    int read_face(int face_index, const CatiaWriterModel& m, int32_t owner = 0) {
        int32_t type = 0, subtype = 0, size = 0, layer = 0, shown = 0, colour = 0, derived = 0;
        int32_t model = 1, jent = number(face_index);
        if (entity_info(&model, &jent, &type, &subtype, &size, &layer, &shown, &colour, &derived) != 0) return -999;
        (void)m;
        // Slot 0 stands for the slot an item reader keeps for its own solid.
        if (next_ == 0) next_ = 1;
        LogCapture log;
        const int r = RD_face_CATIA(1, jent, size, layer, owner, ids_.data(), slots_, &next_, acc_);
        log_ += log.text();
        return r;
    }
    int occurrences(const std::string& text) const {
        int n = 0;
        for (size_t at = log_.find(text); at != std::string::npos; at = log_.find(text, at + 1)) ++n;
        return n;
    }
    MassAccumulator acc_;
    std::string log_;
};

// (u,v) point of a face's edge curve at a fraction of its range.
bool uv_at(gco_pcurve* c, double fraction, double out[3]) {
    entity_header* h = create_entity_header(600, GCO_PCURVE, 0, 'm', 'y', 'y', 'g');
    gco_data slot{0, 0, h, nullptr, nullptr, c};
    const bool ok = eval_gco_curve(&slot, 0, 1, &fraction, 1, out) == 0;
    free_entity_header(&slot.header);
    return ok;
}

// The face in slot fs against its surface: every loop closes in (u,v), each
// (u,v) curve maps onto its edge's 3D curve within tol, and the vertices lie
// on the ends of the 3D curves within tol. A null-geometry position (a gap
// edge at a pole, edgeptr 0) is checked in (u,v) only. Returns the number of
// edges with geometry.
int check_face(gco_data* all, int32_t fs, double tol) {
    const auto* gf = static_cast<const gco_face*>(all[fs].entity);
    int q = 0, real = 0;
    for (int d = 0; d < gf->ndom; ++d) {
        const int first = q;
        for (int k = 0; k < gf->nedges[d]; ++k, ++q) {
            SCOPED_TRACE("position " + std::to_string(q));
            const int32_t e = gf->edgeptr[q];
            const int nq = k + 1 < gf->nedges[d] ? q + 1 : first;
            double end_uv[3], start_uv[3];
            EXPECT_TRUE(uv_at(gf->curvelist[q], 1.0, end_uv) && uv_at(gf->curvelist[nq], 0.0, start_uv));
            EXPECT_LT(std::hypot(end_uv[0] - start_uv[0], end_uv[1] - start_uv[1]), 1e-6);
            if (e == 0) continue;
            EXPECT_EQ(slot_entity_type(all, e), GCO_EDGE);
            if (slot_entity_type(all, e) != GCO_EDGE) continue;
            ++real;
            const auto* edge = static_cast<const gco_edge*>(all[e].entity);
            for (double t : {0.0, 0.3, 0.5, 0.8, 1.0}) {
                double uv[3], p[3], foot[3], param = 0, dist = 1;
                EXPECT_TRUE(uv_at(gf->curvelist[q], t, uv));
                const double at[2] = {uv[0], uv[1]};
                EXPECT_EQ(eval_gco_surface(all, gf->surfid, 1, at, p), 0);
                EXPECT_EQ(project_point_to_gco_curve(all, edge->curvid, p, foot, &param, &dist), 0);
                EXPECT_LT(dist, tol) << t;
            }
            double ends[6];
            EXPECT_EQ(gco_curve_end_points(all, edge->curvid, ends), 0);
            for (int s = 0; s < 2; ++s) {
                EXPECT_EQ(slot_entity_type(all, edge->vertid[s]), GCO_VERTEX);
                if (slot_entity_type(all, edge->vertid[s]) != GCO_VERTEX) continue;
                const auto* v = static_cast<const gco_vertex*>(all[edge->vertid[s]].entity);
                EXPECT_LT(distance3(v->org, ends + 3 * s), tol);
            }
        }
    }
    return real;
}

// Power-basis coefficients (lowest first) of the cubic Bezier b0..b3.
std::array<double, 4> bezier_power(double b0, double b1, double b2, double b3) {
    return {b0, 3 * (b1 - b0), 3 * (b0 - 2 * b1 + b2), b3 - 3 * b2 + 3 * b1 - b0};
}

TEST_F(FaceReaderTest, PlanarFaceWithHole) {
    CatiaWriterModel m;
    m.entities = {catia_plane({0, 0, 0}, {10, 0, 0}, {0, 10, 0}), catia_line({0, 0, 0}, {10, 0, 0})};
    CatiaWriterBrepFace brep_face;
    brep_face.surface = 0;
    brep_face.loops = {polygon(kOuter), polygon(kHole)};
    brep_face.identifier = "HOLED";
    brep_face.layer = 12;
    const int face = catia_add_face(m, brep_face);
    catia_link_support_ring(m, {face + 2, 1});   // the first edge has the line as its curve
    CatiaWriterEntity& f = m.entities[static_cast<size_t>(face)];
    catia_add_mass_props(f, {64, 5, 5, 0, 0, 0, 0, 0, 0, 0, 64});
    catia_add_transparency(f, 1);
    ASSERT_TRUE(open_model(m));
    run_options.mprops = 1;
    ASSERT_EQ(read_face(face, m), 0) << log_;
    const int32_t fs = ids_[number(face)];
    ASSERT_GT(fs, 0);
    ASSERT_EQ(slot_entity_type(all(), fs), GCO_FACE);
    EXPECT_EQ(all()[fs].he_id, number(face));
    EXPECT_EQ(all()[fs].header->layer_number, 12);
    const auto* gf = static_cast<const gco_face*>(all()[fs].entity);
    ASSERT_EQ(gf->ndom, 2);
    EXPECT_EQ(gf->nedges[0], 4);
    EXPECT_EQ(gf->nedges[1], 4);
    EXPECT_EQ(next_, fs + 9);   // the face and one vertex per edge

    int q = 0;
    for (int d = 0; d < gf->ndom; ++d) {
        const int first = q;
        for (int k = 0; k < gf->nedges[d]; ++k, ++q) {
            const int32_t e = gf->edgeptr[q];
            ASSERT_EQ(slot_entity_type(all(), e), GCO_EDGE) << q;
            const auto* edge = static_cast<const gco_edge*>(all()[e].entity);
            ASSERT_GT(edge->curvid, 0);
            // Loops close in (u,v): each curve ends where the next begins.
            const int nq = k + 1 < gf->nedges[d] ? q + 1 : first;
            double end_uv[3], start_uv[3];
            ASSERT_TRUE(uv_at(gf->curvelist[q], 1.0, end_uv));
            ASSERT_TRUE(uv_at(gf->curvelist[nq], 0.0, start_uv));
            EXPECT_LT(distance3(end_uv, start_uv), 1e-6) << q;
            // The (u,v) curve maps onto the 3D curve.
            for (double t : {0.0, 0.25, 0.5, 1.0}) {
                double uv[3];
                ASSERT_TRUE(uv_at(gf->curvelist[q], t, uv));
                const double p[3] = {uv[0], uv[1], 0};
                double foot[3], param = 0, dist = 1;
                ASSERT_EQ(project_point_to_gco_curve(all(), edge->curvid, p, foot, &param, &dist), 0);
                EXPECT_LT(dist, 1e-4) << q << " " << t;
            }
            // The vertices lie on the edge's curve ends.
            double ends[6];
            ASSERT_EQ(gco_curve_end_points(all(), edge->curvid, ends), 0);
            for (int s = 0; s < 2; ++s) {
                ASSERT_EQ(slot_entity_type(all(), edge->vertid[s]), GCO_VERTEX);
                const auto* v = static_cast<const gco_vertex*>(all()[edge->vertid[s]].entity);
                EXPECT_LT(distance3(v->org, ends + 3 * s), 1e-4) << q;
            }
        }
    }
    // Opacity of a transparent face, and its validation properties.
    int index = -1;
    EXPECT_EQ(find_attribute_by_key(all(), fs, kOpacityKey, &index), 0);
    ASSERT_EQ(find_attribute_by_key(all(), fs, kMpropsKey, &index), 0);
    double v[5] = {0};
    int count = 5;
    ASSERT_EQ(get_attribute_doubles(all(), fs, index, &count, v), 0);
    EXPECT_DOUBLE_EQ(v[0], 64);
    EXPECT_DOUBLE_EQ(v[1], 64);
    EXPECT_DOUBLE_EQ(v[2], 5);
    EXPECT_DOUBLE_EQ(acc_.v[1], 64);
    EXPECT_DOUBLE_EQ(acc_.v[2], 320);
    // READ lines.
    EXPECT_EQ(occurrences("Catia face entity " + std::to_string(number(face)) + "  HOLED  layer 12"), 1) << log_;
    EXPECT_EQ(occurrences("  base plane  catia id " + std::to_string(number(0))), 1) << log_;
    EXPECT_EQ(occurrences("  geometric curve catid " + std::to_string(number(1))), 1) << log_;
    EXPECT_EQ(occurrences("has no geometric curve"), 7) << log_;
    EXPECT_EQ(occurrences("  face processing complete  gco id " + std::to_string(fs)), 1) << log_;
}

TEST_F(FaceReaderTest, SecondFaceTakesOverTheCurveOfTheSharedEdge) {
    CatiaWriterModel m;
    m.entities = {catia_plane({0, 0, 0}, {10, 0, 0}, {0, 10, 0})};
    CatiaWriterBrepFace a;
    a.loops = {polygon({{0, 0}, {5, 0}, {5, 10}, {0, 10}})};
    const int fa = catia_add_face(m, a);
    CatiaWriterBrepFace b;
    b.loops = {polygon({{5, 0}, {10, 0}, {10, 10}, {5, 10}})};
    const int fb = catia_add_face(m, b);
    // Edge (5,0)-(5,10) of face a and (5,10)-(5,0) of face b share one support.
    catia_link_support_ring(m, {fa + 3, fb + 5});
    ASSERT_TRUE(open_model(m));
    ASSERT_EQ(read_face(fa, m), 0) << log_;
    const int32_t created = next_;
    ASSERT_EQ(read_face(fb, m), 0) << log_;
    EXPECT_EQ(occurrences("has existing created curve"), 1) << log_;
    const auto* ga = static_cast<const gco_face*>(all()[ids_[number(fa)]].entity);
    const auto* gb = static_cast<const gco_face*>(all()[ids_[number(fb)]].entity);
    std::vector<int32_t> curves_a, curves_b;
    for (int q = 0; q < 4; ++q) {
        curves_a.push_back(static_cast<const gco_edge*>(all()[ga->edgeptr[q]].entity)->curvid);
        curves_b.push_back(static_cast<const gco_edge*>(all()[gb->edgeptr[q]].entity)->curvid);
    }
    int shared = 0;
    for (int32_t c : curves_b) shared += std::count(curves_a.begin(), curves_a.end(), c) > 0 ? 1 : 0;
    EXPECT_EQ(shared, 1);
    (void)created;
}

TEST_F(FaceReaderTest, CylindricalFaceAcrossTheSeam) {
    // A cylinder of radius 10 and height 10 as four cubic patches around z;
    // the face is the whole band, bounded by both circles and by the seam
    // edge used twice (both uses on one support ring).
    const double k = 0.5522847498 * 10;
    const double c[4][2] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
    std::vector<CatiaWriterPatch> patches;
    for (int q = 0; q < 4; ++q) {
        const double* a = c[q];
        const double* b = c[(q + 1) % 4];
        const double ta[2] = {-a[1] / 10 * k, a[0] / 10 * k};   // tangent at a
        const double tb[2] = {-b[1] / 10 * k, b[0] / 10 * k};
        const auto px = bezier_power(a[0], a[0] + ta[0], b[0] - tb[0], b[0]);
        const auto py = bezier_power(a[1], a[1] + ta[1], b[1] - tb[1], b[1]);
        CatiaWriterPatch p;
        p.mu = 4;
        p.mv = 2;
        p.x = {px[0], px[1], px[2], px[3], 0, 0, 0, 0};
        p.y = {py[0], py[1], py[2], py[3], 0, 0, 0, 0};
        p.z = {0, 0, 0, 0, 10, 0, 0, 0};
        patches.push_back(p);
    }
    CatiaWriterModel m;
    m.entities = {catia_surface(4, 1, patches)};
    auto along = [](double u0, double u1, double v) {
        std::vector<CatiaWriterEdgeSegment> segs;
        const int step = u1 > u0 ? 1 : -1;
        for (int i = 0; i < 4; ++i) {
            const int patch = step > 0 ? i + 1 : 4 - i;
            segs.push_back({{step > 0 ? 0.0 : 1.0, static_cast<double>(step)}, {v, 0}, patch, 1});
        }
        return catia_edge(segs);
    };
    CatiaWriterBrepFace f;
    f.loops = {{along(0, 4, 0), catia_edge({CatiaWriterEdgeSegment{{1, 0}, {0, 1}, 4, 1}}), along(4, 0, 1),
                catia_edge({CatiaWriterEdgeSegment{{0, 0}, {1, -1}, 1, 1}})}};
    const int face = catia_add_face(m, f);
    catia_link_support_ring(m, {face + 3, face + 5});
    ASSERT_TRUE(open_model(m));
    ASSERT_EQ(read_face(face, m), 0) << log_;
    const int32_t fs = ids_[number(face)];
    ASSERT_EQ(slot_entity_type(all(), fs), GCO_FACE);
    EXPECT_EQ(check_face(all(), fs, 1e-3), 4);
    // Both seam uses name one 3D curve.
    const auto* gf = static_cast<const gco_face*>(all()[fs].entity);
    std::vector<int32_t> curves;
    for (int q = 0; q < 4; ++q) curves.push_back(static_cast<const gco_edge*>(all()[gf->edgeptr[q]].entity)->curvid);
    std::sort(curves.begin(), curves.end());
    EXPECT_NE(std::adjacent_find(curves.begin(), curves.end()), curves.end()) << log_;
}

TEST_F(FaceReaderTest, FaceWithAPole) {
    // P(u,v) = (10uv, 10v, 5v^2): the side v = 0 collapses to the origin.
    CatiaWriterPatch p;
    p.mu = 2;
    p.mv = 3;
    p.x = {0, 0, 0, 10, 0, 0};
    p.y = {0, 0, 10, 0, 0, 0};
    p.z = {0, 0, 0, 0, 5, 0};
    CatiaWriterModel m;
    m.entities = {catia_surface(1, 1, {p})};
    CatiaWriterBrepFace f;
    f.loops = {polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}})};
    const int face = catia_add_face(m, f);
    ASSERT_TRUE(open_model(m));
    ASSERT_EQ(read_face(face, m), 0) << log_;
    const int32_t fs = ids_[number(face)];
    ASSERT_EQ(slot_entity_type(all(), fs), GCO_FACE);
    // The edge along the pole has no 3D image and is dropped.
    EXPECT_EQ(check_face(all(), fs, 1e-3), 3) << log_;
    EXPECT_EQ(occurrences("has no geometric curve"), 3) << log_;
}

struct BadFace {
    const char* name;
    int result;
    const char* message;
};

TEST_F(FaceReaderTest, FacesThatCannotBeMadeAreReported) {
    const BadFace cases[] = {
        {"composite curve", -100, "has multiple geometric curves - not supported"},
        {"member not an edge", -8, "is not edge"},
        {"no base surface", -4, "Error: in identifying the base surface"},
        {"counts past the record", -100, "data not read"},
        {"two domains short of edges", -100, "edge count not consistent"},
        {"edge member without data", -7, "Error:Edge 0 processing failed"},
        {"geometric curve not a curve", -1, "is not a curve"},
        {"surface of zero area", -6, "processing failed"},
    };
    for (const BadFace& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        CatiaWriterModel m;
        m.entities = {catia_plane({0, 0, 0}, {10, 0, 0}, {0, 10, 0}), catia_point(0, 0, 0)};
        const int composite = catia_add_composite(m, {catia_line({0, 0, 0}, {10, 0, 0})});
        CatiaWriterBrepFace brep_face;
        brep_face.surface = 0;
        brep_face.loops = {polygon(kOuter)};
        if (name == "two domains short of edges") brep_face.domain_counts = {4, 2};
        if (name == "no base surface") brep_face.link_surface = false;
        const int face = catia_add_face(m, brep_face);
        CatiaWriterEntity& f = m.entities[static_cast<size_t>(face)];
        if (name == "counts past the record") f.subrecords[0] = catia_face({4}, 40).subrecords[0];
        if (name == "member not an edge") f.links[2] = {12, 1};
        if (name == "composite curve") catia_link_support_ring(m, {face + 2, composite});
        if (name == "geometric curve not a curve") catia_link_support_ring(m, {face + 2, 1});
        if (name == "surface of zero area") m.entities[0] = catia_plane({0, 0, 0}, {0, 0, 0}, {0, 1, 0});
        if (name == "edge member without data") {
            CatiaWriterEntity empty;
            empty.type_byte = 249;
            empty.ring = -1;
            empty.has_data = false;
            m.entities.push_back(empty);
            m.entities[static_cast<size_t>(face)].links[1] = {11, static_cast<int>(m.entities.size()) - 1};
        }
        ASSERT_TRUE(open_model(m));
        log_.clear();
        const int r = read_face(face, m);
        EXPECT_EQ(r, c.result) << log_;
        EXPECT_NE(log_.find(c.message), std::string::npos) << log_;
        EXPECT_LT(ids_[number(face)], 0);
        if (r == -100) {
            // The base surface stays as standalone geometry; nothing lies past the count.
            ASSERT_GE(ids_[number(0)], 0);
            EXPECT_EQ(all()[ids_[number(0)]].header->usage, 'n');
        } else {
            EXPECT_EQ(next_, 1);
            EXPECT_EQ(ids_[number(0)], -1);
        }
        for (int32_t s = next_; s < block_.max_ents; ++s) EXPECT_EQ(all()[s].header, nullptr) << s;
        block_.num_ents = next_;
        free_gco_block(&block_);
        next_ = 0;
    }
}

TEST_F(FaceReaderTest, DuplicateEdgeMemberEndsWithAStatus) {
    CatiaWriterModel m;
    m.entities = {catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0})};
    CatiaWriterBrepFace brep_face;
    brep_face.loops = {polygon(kOuter)};
    const int face = catia_add_face(m, brep_face);
    m.entities[static_cast<size_t>(face)].links[2] = {12, face + 2};   // the first edge named twice
    ASSERT_TRUE(open_model(m));
    int r = 1;
    EXPECT_LT(seconds_taken([&] { r = read_face(face, m); }), kHangBudgetSeconds);
    EXPECT_TRUE(r == 0 || r == -100) << r << log_;
    for (int32_t s = next_; s < block_.max_ents; ++s) EXPECT_EQ(all()[s].header, nullptr) << s;
}

}  // namespace
