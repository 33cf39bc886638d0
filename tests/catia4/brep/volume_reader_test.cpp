// Volume reader: CATIA volumes of planar faces read into B-rep solids with
// shared edges and vertices and outward faces, volumes that do not close
// read as open solids, and volumes that cannot be read leaving nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/run_status.h"
#include "base/selection_masks.h"
#include "catia4/brep/brep_readers.h"
#include "catia4/brep/volume_reader.h"
#include "catia4/model/entity_info.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "geometry/pcurve_eval.h"
#include "geometry/surface_eval.h"
#include "brep_read_test_support.h"
#include "support/brep_test_solids.h"

namespace {

// Live entities of a type in slots [from, to).
int live_in_range(const gco_data* all, int32_t from, int32_t to, int type) {
    int n = 0;
    for (int32_t s = from; s < to; ++s)
        if (slot_entity_type(all, s) == type && all[s].he_id >= 0) ++n;
    return n;
}

// The volume a face adds when the enclosed volume is written as the flux of
// x / 3 through the faces: (1/3) P . (S_u x S_v) integrated over the face's
// (u,v) domain, times the face's sense. The domain is sampled on a grid of
// n x n cell centres over the box of its loops; along each row of centres
// the loops' (u,v) curves, each sampled at 64 points, are crossed, and the
// centres between the first and second crossing, the third and fourth and
// so on are inside. NaN when a curve or the surface cannot be evaluated.
double sampled_face_volume(gco_data* slots, int32_t face_id, int n = 200) {
    const double nan = std::nan("");
    const gco_face* f = static_cast<const gco_face*>(slots[face_id].entity);
    int32_t uses = 0;
    for (int32_t d = 0; d < f->ndom; ++d) uses += f->nedges[d];
    std::vector<std::array<double, 4>> segments;   // u0, v0, u1, v1
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    constexpr int kSamples = 64;
    std::vector<double> t(kSamples + 1), out(3 * (kSamples + 1));
    for (int i = 0; i <= kSamples; ++i) t[static_cast<size_t>(i)] = static_cast<double>(i) / kSamples;
    for (int32_t k = 0; k < uses; ++k) {
        if (f->curvelist[k] == nullptr || eval_pcurve(f->curvelist[k], kSamples + 1, t.data(), 1, out.data()) != 0)
            return nan;
        for (int i = 0; i <= kSamples; ++i) {
            const double* p = &out[3 * static_cast<size_t>(i)];
            for (int c = 0; c < 2; ++c) {
                lo[c] = std::min(lo[c], p[c]);
                hi[c] = std::max(hi[c], p[c]);
            }
            if (i > 0) segments.push_back({p[-3], p[-2], p[0], p[1]});
        }
    }
    const double du = (hi[0] - lo[0]) / n, dv = (hi[1] - lo[1]) / n;
    double sum = 0.0;
    std::vector<double> crossings;
    for (int j = 0; j < n; ++j) {
        const double v = lo[1] + (j + 0.5) * dv;
        crossings.clear();
        for (const auto& g : segments)
            if ((g[1] > v) != (g[3] > v)) crossings.push_back(g[0] + (v - g[1]) * (g[2] - g[0]) / (g[3] - g[1]));
        std::sort(crossings.begin(), crossings.end());
        size_t passed = 0;
        for (int i = 0; i < n; ++i) {
            const double uv[2] = {lo[0] + (i + 0.5) * du, v};
            while (passed < crossings.size() && crossings[passed] <= uv[0]) ++passed;
            if (passed % 2 == 0) continue;
            double r[9];
            if (eval_gco_surface_derivs(slots, f->surfid, 1, uv, r) != 0) return nan;
            const double nx = r[4] * r[8] - r[5] * r[7], ny = r[5] * r[6] - r[3] * r[8],
                         nz = r[3] * r[7] - r[4] * r[6];
            sum += r[0] * nx + r[1] * ny + r[2] * nz;
        }
    }
    return sum * du * dv / 3.0 * f->dirn;
}

class VolumeReaderTest : public BrepTest {
protected:
    void TearDown() override {
        for (const char* name : {"KW_CHECK_CATIA_SOLID", "KW_ORIGINAL_SOLID", "KW_ALLOW_CATIA_FACE_FAILURE",
                                 "KW_ALLOW_CATIA_SOLIDE_FAILURE"})
            unsetenv(name);
        BrepTest::TearDown();
    }
    // Reads the volume at this index into the block from slot 1 on.
    int read_volume(int index, int32_t colour = 5) {
        if (next_ == 0) next_ = 1;
        first_ = next_;
        LogCapture log;
        const int r = RD_volume_CATIA(1, number(index), ids_.data(), colour, slots_, &next_);
        log_ += log.text();
        return r;
    }
    const gco_brep* solid() { return static_cast<const gco_brep*>(all()[first_].entity); }
    bool logged(const std::string& text) const { return log_.find(text) != std::string::npos; }

    // Every edge of the solid's faces used by exactly two of them, once each way.
    void expect_closed_topology() {
        const gco_brep* b = solid();
        std::map<int32_t, std::vector<int>> uses;
        int total = 0;
        for (int s = 0; s < b->nshells; ++s) total += b->nfaces[s];
        for (int i = 0; i < total; ++i) {
            const gco_face* f = static_cast<const gco_face*>(all()[b->faceid[i]].entity);
            int q = 0;
            for (int d = 0; d < f->ndom; ++d)
                for (int k = 0; k < f->nedges[d]; ++k, ++q)
                    if (f->edgeptr[q] > 0) uses[f->edgeptr[q]].push_back(f->direction[q] * f->dirn);
        }
        for (const auto& u : uses) {
            ASSERT_EQ(u.second.size(), 2u) << "edge " << u.first;
            EXPECT_EQ(u.second[0], -u.second[1]) << "edge " << u.first;
            const gco_edge* e = static_cast<const gco_edge*>(all()[u.first].entity);
            EXPECT_EQ(e->nface, 2);
        }
    }

    int32_t first_ = 0;
    std::string log_;
};

TEST_F(VolumeReaderTest, UnitBoxBecomesAClosedSolidPointingOutward) {
    CatiaWriterModel m;
    const int v = catia_add_planar_volume(m, catia_box_sides(1), {1, 1, 1, 1, 1, 1});
    m.entities[static_cast<size_t>(v)].colour = 7;
    ASSERT_TRUE(open_model(m));
    ASSERT_EQ(read_volume(v), 0) << log_;
    EXPECT_EQ(slot_entity_type(all(), first_), GCO_BREP);
    EXPECT_EQ(ids_[number(v)], first_);
    EXPECT_EQ(all()[first_].he_id, number(v));
    ASSERT_EQ(solid()->nshells, 1);
    EXPECT_EQ(solid()->nfaces[0], 6);
    EXPECT_EQ(live_in_range(all(), first_, next_, GCO_VERTEX), 8);
    EXPECT_EQ(live_in_range(all(), first_, next_, GCO_EDGE), 12);
    expect_closed_topology();
    EXPECT_NEAR(signed_planar_volume(&block_, first_), 1.0, 1e-9);
    // The volume's colour on the solid and on every face.
    int32_t a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(get_colour_attribute(all(), first_, &a, &b), 0);
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(get_colour_attribute(all(), solid()->faceid[i], &c, &d), 0);
        EXPECT_EQ(d, b);
    }
    EXPECT_EQ(item_start, next_);
}

TEST_F(VolumeReaderTest, SolidKeepsTheVolumesLayerAndEachFaceItsOwn) {
    CatiaWriterModel m;
    std::vector<int> faces;
    const int v = catia_add_planar_volume(m, catia_box_sides(1), {1, 1, 1, 1, 1, 1}, &faces);
    m.entities[static_cast<size_t>(v)].layer = 9;
    for (size_t i = 0; i < faces.size(); ++i) m.entities[static_cast<size_t>(faces[i])].layer = static_cast<int>(i) + 1;
    ASSERT_TRUE(open_model(m));
    ASSERT_EQ(read_volume(v), 0) << log_;
    EXPECT_EQ(all()[first_].header->layer_number, 9);
    for (size_t i = 0; i < faces.size(); ++i) {
        const int32_t id = ids_[number(faces[i])];
        ASSERT_GT(id, 0);
        EXPECT_EQ(all()[id].header->layer_number, static_cast<int>(i) + 1);
    }
}

TEST_F(VolumeReaderTest, UnderStrictChecksTheEdgesOrientTheFacesAndTheOutwardCheckTurnsThem) {
    // Faces 0, 2 and 4 lie on planes whose normal points into the box; every
    // orientation byte says "as the surface". The sides then come from the
    // shared edges, starting from the first (inward) face, and the outward
    // check turns the whole shell round.
    setenv("KW_CHECK_CATIA_SOLID", "1", 1);
    std::vector<CatiaWriterPlanarSide> sides = catia_box_sides(2);
    for (int i : {0, 2, 4}) std::swap(sides[static_cast<size_t>(i)].u, sides[static_cast<size_t>(i)].v);
    CatiaWriterModel m;
    const int v = catia_add_planar_volume(m, sides, {1, 1, 1, 1, 1, 1});
    ASSERT_TRUE(open_model(m));
    ASSERT_EQ(read_volume(v), 0) << log_;
    EXPECT_EQ(slot_entity_type(all(), first_), GCO_BREP);
    expect_closed_topology();
    EXPECT_NEAR(signed_planar_volume(&block_, first_), 8.0, 1e-9);
    EXPECT_TRUE(logged("Warning: VOLUME face normal direction gco id")) << log_;
}

TEST_F(VolumeReaderTest, BoxWithAThroughHoleKeepsItsHoleAndVolume) {
    CatiaWriterModel m;
    const int v = catia_add_planar_volume(m, catia_holed_box_sides(), std::vector<int>(10, 1));
    ASSERT_TRUE(open_model(m));
    ASSERT_EQ(read_volume(v), 0) << log_;
    EXPECT_EQ(slot_entity_type(all(), first_), GCO_BREP);
    EXPECT_EQ(live_in_range(all(), first_, next_, GCO_VERTEX), 16);
    EXPECT_EQ(live_in_range(all(), first_, next_, GCO_EDGE), 24);
    expect_closed_topology();
    EXPECT_NEAR(signed_planar_volume(&block_, first_), 1000.0 - 160.0, 1e-6);
    // The sampled volume of the curved-face tests agrees on plane faces with holes.
    double sampled = 0.0;
    for (int i = 0; i < 10; ++i) sampled += sampled_face_volume(all(), solid()->faceid[i]);
    EXPECT_NEAR(sampled, 840.0, 8.4);
}

TEST_F(VolumeReaderTest, CurvedVolumesBecomeClosedSolidsOfTheirTrueVolume) {
    const double pi = std::acos(-1.0);
    struct Case {
        const char* name;
        int faces, vertices, edges;
        double volume;
        bool origin_inside;   // every face of an outward solid adds a positive part
    };
    // A cylinder of radius 10 and height 20 about (2, -1) from z = -5; the
    // box [0, 20]^3 with a hole of radius 5 through its centre line.
    for (const Case c : {Case{"cylinder", 4, 8, 10, pi * 100.0 * 20.0, true},
                         Case{"box with a round hole", 8, 16, 22, 8000.0 - pi * 25.0 * 20.0, false}}) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        CatiaWriterModel m;
        const int v = name == "cylinder" ? catia_add_cylinder_volume(m, 10.0, 20.0, {2, -1, -5})
                                         : catia_add_box_with_round_hole(m, 20.0, 5.0);
        ASSERT_TRUE(open_model(m));
        ASSERT_EQ(read_volume(v), 0) << log_;
        ASSERT_EQ(slot_entity_type(all(), first_), GCO_BREP);
        ASSERT_EQ(solid()->nshells, 1);
        ASSERT_EQ(solid()->nfaces[0], c.faces);
        EXPECT_EQ(live_in_range(all(), first_, next_, GCO_VERTEX), c.vertices);
        EXPECT_EQ(live_in_range(all(), first_, next_, GCO_EDGE), c.edges);
        expect_closed_topology();
        double volume = 0.0;
        for (int i = 0; i < c.faces; ++i) {
            const double part = sampled_face_volume(all(), solid()->faceid[i]);
            if (c.origin_inside) {
                EXPECT_GT(part, 0.0) << "face " << i;
            }
            volume += part;
        }
        EXPECT_NEAR(volume, c.volume, 0.01 * c.volume);
    }
}

TEST_F(VolumeReaderTest, AVolumeThatDoesNotCloseBecomesAnOpenSolid) {
    std::vector<CatiaWriterPlanarSide> sides = catia_box_sides(1);
    sides.pop_back();
    for (bool strict : {false, true}) {
        if (strict) setenv("KW_CHECK_CATIA_SOLID", "1", 1);
        CatiaWriterModel m;
        const int v = catia_add_planar_volume(m, sides, {1, 1, 1, 1, 1});
        ASSERT_TRUE(open_model(m));
        const int r = read_volume(v);
        EXPECT_GT(r, 0) << log_;
        EXPECT_EQ(slot_entity_type(all(), first_), GCO_OPEN_SOLID);
        EXPECT_EQ(ids_[number(v)], first_);
        EXPECT_EQ(solid()->nfaces[0], 5);
    }
}

TEST_F(VolumeReaderTest, AFaceThatFailsLeavesNothingOrAnOpenSolid) {
    // The third face's plane has no area: its face cannot be read.
    std::vector<CatiaWriterPlanarSide> sides = catia_box_sides(1);
    sides[2].u = {0, 0, 0};
    CatiaWriterModel m;
    std::vector<int> faces;
    const int v = catia_add_planar_volume(m, sides, {1, 1, 1, 1, 1, 1}, &faces);
    ASSERT_TRUE(open_model(m));
    const int r = read_volume(v);
    EXPECT_LT(r, -100) << log_;
    EXPECT_EQ(next_, first_);
    for (size_t e = 1; e < ids_.size(); ++e) EXPECT_EQ(ids_[e], -1) << e;
    EXPECT_TRUE(logged("Error: whilst reading face " + std::to_string(number(faces[2])) + " for volume")) << log_;

    // Allowed to fail, the face is left out and the solid is open.
    setenv("KW_ALLOW_CATIA_FACE_FAILURE", "1", 1);
    log_.clear();
    EXPECT_EQ(read_volume(v), -2) << log_;
    EXPECT_EQ(slot_entity_type(all(), first_), GCO_OPEN_SOLID);
    EXPECT_EQ(solid()->nfaces[0], 5);
    EXPECT_EQ(ids_[number(faces[2])], -1);
    EXPECT_GT(next_, first_);
}

TEST_F(VolumeReaderTest, EmptyShellsAreDroppedWithAWarning) {
    CatiaWriterModel m;
    const int v = catia_add_planar_volume(m, catia_box_sides(1), {1, 1, 1, 1, 1, 1}, nullptr, {0, 6});
    ASSERT_TRUE(open_model(m));
    EXPECT_EQ(read_volume(v), 0) << log_;
    EXPECT_TRUE(logged("Warn: volume " + std::to_string(number(v)) + " shell 0 has 0 faces removing shell")) << log_;
    EXPECT_EQ(solid()->nshells, 1);
}

TEST_F(VolumeReaderTest, BadVolumesAreRefusedWithoutCrashing) {
    struct Case {
        const char* name;
        int expected;
    };
    for (const Case c : {Case{"member not a face", -20}, Case{"face listed twice", -1}, Case{"no members", -1},
                         Case{"shell record disagrees with the members", 0}, Case{"edge used three times", 2}}) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        CatiaWriterModel m;
        std::vector<int> faces;
        int v = catia_add_planar_volume(m, catia_box_sides(1), {1, 1, 1, 1, 1, 1}, &faces);
        CatiaWriterEntity& vol = m.entities[static_cast<size_t>(v)];
        if (name == "member not a face") vol.links[3].target = faces[3] + 2;   // an edge
        if (name == "face listed twice") vol.links.push_back({16, faces[0]});
        if (name == "no members") vol.links.clear();
        if (name == "shell record disagrees with the members")
            vol.subrecords = {catia_shell_record(2, {4}, {1, 1, 1, 1})};
        if (name == "edge used three times") {
            // A seventh face on the bottom plane repeating the bottom face's edges.
            std::vector<CatiaWriterPlanarSide> sides = catia_box_sides(1);
            sides.push_back(sides[0]);
            m = CatiaWriterModel{};
            v = catia_add_planar_volume(m, sides, std::vector<int>(7, 1));
        }
        ASSERT_TRUE(open_model(m));
        next_ = 0;
        log_.clear();
        const int r = read_volume(v);
        EXPECT_EQ(r, c.expected) << log_;
        if (r < 0 && r != -2) {
            EXPECT_EQ(next_, first_);
        }
    }
}

}  // namespace

namespace {

class VolumeLoopTest : public VolumeReaderTest {
protected:
    void SetUp() override {
        VolumeReaderTest::SetUp();
        select_all_entity_types();
        read_status = 0;
    }
    int read_all() {
        LogCapture log;
        block_.num_ents = next_ == 0 ? 1 : next_;
        const int r = read_volumes_gco(1, ids_.data(), &block_, drawings_);
        next_ = block_.num_ents;
        log_ += log.text();
        return r;
    }
    DrawingList drawings_;
};

TEST_F(VolumeLoopTest, GoodVolumesBecomeSolidsAndAFailedOneItsFaces) {
    CatiaWriterModel m;
    const int good = catia_add_planar_volume(m, catia_box_sides(1), std::vector<int>(6, 1));
    std::vector<CatiaWriterPlanarSide> bad_sides = catia_box_sides(1, {5, 0, 0});
    bad_sides[2].u = {0, 0, 0};
    std::vector<int> bad_faces;
    const int bad = catia_add_planar_volume(m, bad_sides, std::vector<int>(6, 1), &bad_faces);
    m.entities[static_cast<size_t>(bad)].colour = 3;
    run_options.cnode = 51095;
    catia_set_identifier(m.entities[static_cast<size_t>(good)], "GOOD BOX");
    ASSERT_TRUE(open_model(m));
    ASSERT_EQ(read_all(), 0) << log_;
    const int32_t solid = ids_[number(good)];
    ASSERT_GT(solid, 0) << log_;
    EXPECT_EQ(slot_entity_type(all(), solid), GCO_BREP);
    char tag[64] = "";
    ASSERT_EQ(get_tag_attribute(all(), solid, tag, sizeof tag), 0);
    EXPECT_STREQ(tag, "GOOD BOX");
    EXPECT_TRUE(logged("Catia volume GOOD BOX catia id " + std::to_string(number(good)))) << log_;

    // The failed volume: reported, re-read face by face, the status raised.
    EXPECT_LT(ids_[number(bad)], 0);
    EXPECT_TRUE(logged("Error: processing body " + std::to_string(number(bad)))) << log_;
    EXPECT_TRUE(logged("Re read body " + std::to_string(number(bad)) + " as separate faces")) << log_;
    int one_face_solids = 0;
    for (size_t k = 0; k < bad_faces.size(); ++k) {
        const int32_t id = ids_[number(bad_faces[k])];
        if (k == 2) continue;
        ASSERT_GT(id, 0) << k << log_;
        EXPECT_EQ(slot_entity_type(all(), id), GCO_OPEN_SOLID);
        ++one_face_solids;
    }
    EXPECT_EQ(one_face_solids, 5);
    EXPECT_EQ(read_status, 1);
}

TEST_F(VolumeLoopTest, FacesSharedByThreeVolumesAreReadForEachOfThem) {
    CatiaWriterModel m;
    std::vector<int> faces;
    const int first = catia_add_planar_volume(m, catia_box_sides(1), std::vector<int>(6, 1), &faces);
    for (int k = 0; k < 2; ++k) m.entities.push_back(catia_volume(faces, {6}, std::vector<int>(6, 1)));
    ASSERT_TRUE(open_model(m));
    ASSERT_EQ(read_all(), 0) << log_;
    std::set<int32_t> solids;
    for (int v : {first, first + 1, first + 2}) {
        const int32_t solid = ids_[number(v)];
        ASSERT_GT(solid, 0) << log_;
        EXPECT_EQ(slot_entity_type(all(), solid), GCO_BREP);
        EXPECT_NEAR(signed_planar_volume(&block_, solid), 1.0, 1e-9);
        solids.insert(solid);
    }
    EXPECT_EQ(solids.size(), 3u);
    EXPECT_EQ(read_status, 0) << log_;
}

TEST_F(VolumeLoopTest, LooseFacesBecomeOneFaceOpenSolidsWithTheirTagAndColour) {
    CatiaWriterModel m;
    const std::vector<CatiaWriterPlanarSide> box = catia_box_sides(1);
    const std::vector<int> faces = catia_add_planar_faces(m, {box[0], box[2]});
    m.entities[static_cast<size_t>(faces[0])].colour = 9;
    catia_set_identifier(m.entities[static_cast<size_t>(faces[0])], "LOOSE");
    run_options.cnode = 51095;
    ASSERT_TRUE(open_model(m));
    ids_[number(faces[1])] = 0;   // taken by a solid: passed over
    LogCapture log;
    block_.num_ents = 1;
    ASSERT_EQ(read_fac_gco_block(1, ids_.data(), &block_, drawings_), 0);
    next_ = block_.num_ents;
    log_ += log.text();
    const int32_t G = ids_[number(faces[0])];
    ASSERT_GT(G, 0) << log_;
    EXPECT_EQ(slot_entity_type(all(), G), GCO_OPEN_SOLID);
    EXPECT_EQ(ids_[number(faces[1])], 0);
    char tag[64] = "";
    ASSERT_EQ(get_tag_attribute(all(), G, tag, sizeof tag), 0);
    EXPECT_STREQ(tag, "LOOSE");
    int32_t a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(get_colour_attribute(all(), G, &a, &b), 0);
    const gco_brep* solid = static_cast<const gco_brep*>(all()[G].entity);
    ASSERT_EQ(get_colour_attribute(all(), solid->faceid[0], &c, &d), 0);
    EXPECT_EQ(b, d);
}

}  // namespace
