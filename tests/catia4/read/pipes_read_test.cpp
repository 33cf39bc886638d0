// Pipes read from written models: centre lines and pipe primitives, the
// detail and instance of a grouped pipe line, tags by grouping mode, pipe
// groups ordered into chains, gprs and bends, and damaged pipes reported and
// skipped while the rest of the model is read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "catia4/read/read_test_support.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/primitive_solids.h"

namespace {

// A pipe line along x of `segments` straight segments of length 10 and
// diameter 10; segment i gets identifier idents[i] (empty: none).
CatiaWriterPipe straight_pipe(int segments, const std::vector<std::string>& idents = {}) {
    CatiaWriterPipe p;
    for (int i = 0; i <= segments; ++i) p.ends.push_back({{10.0 * i, 0, 0}, {}, 10.0});
    for (int i = 0; i < segments; ++i) {
        CatiaWriterPipeSegment s;
        s.first_end = i;
        s.second_end = i + 1;
        if (static_cast<size_t>(i) < idents.size()) s.identifier = idents[static_cast<size_t>(i)];
        p.segments.push_back(s);
    }
    return p;
}

class PipeRead : public ReadTest {
protected:
    std::vector<int> of_type(int type) const {
        std::vector<int> ids;
        for (int i = 0; i < block_.num_ents; ++i) {
            const entity_header* h = block_.gco_data[i].header;
            if (h && h->entity_type == type) ids.push_back(i);
        }
        return ids;
    }
    std::string tag(int id) {
        char text[128] = "";
        return get_tag_attribute(block_.gco_data, id, text, sizeof text) == 0 ? text : "<none>";
    }
    const ppipe* pipe_of(int id) const {
        const auto* s = static_cast<const psol*>(block_.gco_data[id].entity);
        EXPECT_EQ(s->subtype, PSOL_PIPE);
        return static_cast<const ppipe*>(s->prim.record);
    }
    char usage(int id) const { return block_.gco_data[id].header->usage; }
};

TEST_F(PipeRead, GroupedPipeLineArrivesUnderADetail) {
    CatiaWriterModel m;
    CatiaWriterPipe p = straight_pipe(3, {"S1", "", "S3"});
    p.identifier = "PIPE-A";
    catia_add_pipe(m, p);
    m.entities.push_back(catia_point(1, 2, 3));
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    EXPECT_EQ(read_status, 0) << log_text_;
    const std::vector<int> curves = of_type(GCO_STRING), prims = of_type(GCO_PSOL);
    ASSERT_EQ(curves.size(), 3u);
    ASSERT_EQ(prims.size(), 3u);
    const char* tags[] = {"S1", "PIPE-A", "S3"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(usage(curves[k]), 'g');
        EXPECT_EQ(block_.gco_data[curves[k]].he_id, 1);
        const ppipe* pp = pipe_of(prims[k]);
        ASSERT_EQ(pp->curve_count, 1);
        EXPECT_EQ(pp->curves[0], curves[k]);
        EXPECT_EQ(pp->radius.value, 5.0);
        EXPECT_STREQ(pp->radius.expr, "5");
        EXPECT_EQ(pp->value3, 0.001);
        EXPECT_EQ(usage(prims[k]), 'g');
        EXPECT_EQ(block_.gco_data[prims[k]].he_id, layout.entity_numbers[0]);
        EXPECT_EQ(tag(prims[k]), tags[k]);
        int index = 0;
        ASSERT_EQ(find_attribute_by_key(block_.gco_data, prims[k], 21104, &index), 0);
        char* pipeline = copy_text_attribute_by_key(block_.gco_data, prims[k], 21104);
        EXPECT_STREQ(pipeline, "PIPE-A");
        std::free(pipeline);
    }
    // Segment 2 runs from (10, 0, 0) to (20, 0, 0).
    const auto* line = static_cast<const gco_string*>(block_.gco_data[curves[1]].entity);
    EXPECT_EQ(line->sections[0].points[0], 10);
    EXPECT_EQ(line->sections[0].points[3], 20);
    const std::vector<int> details = of_type(GCO_DETAIL), dittos = of_type(GCO_DITTO);
    ASSERT_EQ(details.size(), 1u);
    ASSERT_EQ(dittos.size(), 1u);
    const auto* d = static_cast<const detail*>(block_.gco_data[details[0]].entity);
    EXPECT_EQ(std::vector<int32_t>(d->members, d->members + d->num_ents), prims);
    EXPECT_EQ(usage(details[0]), 'g');
    EXPECT_EQ(tag(details[0]), "PIPE-A");
    const auto* instance = static_cast<const ditto*>(block_.gco_data[dittos[0]].entity);
    EXPECT_EQ(instance->detail_id, details[0]);
    EXPECT_EQ(instance->scale, 1.0);
    EXPECT_EQ(instance->transform[4], 1.0);
    EXPECT_EQ(usage(dittos[0]), 'n');
    EXPECT_EQ(tag(dittos[0]), "PIPE-A");
    EXPECT_EQ(count("Add pipeline detail id " + std::to_string(details[0]) + " PIPE-A\n"), 1);
    EXPECT_EQ(count("pipe segment 3 catia id " + std::to_string(layout.entity_numbers[4])), 1);
    EXPECT_EQ(count("pipe line catia id " + std::to_string(layout.entity_numbers[0]) + " ident PIPE-A\n"), 1);
    EXPECT_EQ(of_type(GCO_POINT).size(), 1u);
}

TEST_F(PipeRead, LongPipeLineGetsTheSlotsItNeeds) {
    // The entity count gives a pipe one slot per segment; it makes two per
    // segment and two more. The block is sized by the count alone.
    CatiaWriterModel m;
    catia_add_pipe(m, straight_pipe(40));
    setenv("QOM_KW_COUNT", "1", 1);
    const int r = read_model(m);
    unsetenv("QOM_KW_COUNT");
    ASSERT_EQ(r, 0);
    EXPECT_EQ(read_status, 0) << log_text_;
    EXPECT_EQ(of_type(GCO_PSOL).size(), 40u);
    EXPECT_EQ(of_type(GCO_STRING).size(), 40u);
    EXPECT_EQ(of_type(GCO_DITTO).size(), 1u);
}

TEST_F(PipeRead, UngroupedPipeLineJoinsTheIdentifiers) {
    // Without grouping, identifiers are read only with cnode (or ppoint).
    run_options.group_pipes = 0;
    run_options.cnode = 51095;
    CatiaWriterModel m;
    CatiaWriterPipe p = straight_pipe(2, {"S1"});
    p.identifier = "PIPE-A";
    catia_add_pipe(m, p);
    ASSERT_EQ(read_model(m), 0);
    const std::vector<int> prims = of_type(GCO_PSOL);
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(tag(prims[0]), "PIPE-A S1");
    EXPECT_EQ(tag(prims[1]), "PIPE-A");
    EXPECT_EQ(usage(prims[0]), 'n');
    EXPECT_TRUE(of_type(GCO_DETAIL).empty());
}

TEST_F(PipeRead, SingleSegmentAndOneCharacterIdentifier) {
    CatiaWriterModel m;
    CatiaWriterPipe p = straight_pipe(1, {"S1"});
    p.identifier = "P";   // one character: no identifier
    catia_add_pipe(m, p);
    ASSERT_EQ(read_model(m), 0);
    const std::vector<int> prims = of_type(GCO_PSOL);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(tag(prims[0]), "<none>");
    EXPECT_EQ(usage(prims[0]), 'n');
    EXPECT_TRUE(of_type(GCO_DETAIL).empty());
}

TEST_F(PipeRead, GprAndBendCentreLines) {
    CatiaWriterModel m;
    m.entities.push_back(catia_gpr({{{0, 4}, {0, 0}, {0, 0}}}, 6.0));
    CatiaWriterPipe p;
    p.ends = {{{1, 0, 0}, {0, -1, 0}, 2.0}, {{0, 1, 0}, {-1, 0, 0}, 2.0}};
    p.segments = {catia_pipe_bend_segment()};
    catia_add_pipe(m, p);
    ASSERT_EQ(read_model(m), 0);
    EXPECT_EQ(read_status, 0) << log_text_;
    const std::vector<int> prims = of_type(GCO_PSOL);
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(pipe_of(prims[0])->radius.value, 3.0);
    ASSERT_EQ(of_type(GCO_PCURVE).size(), 1u);
    // The bend: a quarter circle of radius 1 about the origin.
    const std::vector<int> arcs = of_type(GCO_CONIC);
    ASSERT_EQ(arcs.size(), 1u);
    const auto* arc = static_cast<const gco_conic*>(block_.gco_data[arcs[0]].entity);
    EXPECT_NEAR(arc->hmajor, 1.0, 1e-12);
    EXPECT_EQ(pipe_of(prims[1])->radius.value, 1.0);
}

TEST_F(PipeRead, PipeGroupsOrderTheirCurvesIntoChains) {
    run_options.group_pipes = 2;
    CatiaWriterModel m;
    CatiaWriterPipe p;
    // Node A: (0)-(10) and (20)-(10), the second running backwards; node B:
    // (30)-(40) and (50)-(60) with a gap between them.
    const double xs[] = {0, 10, 20, 30, 40, 50, 60};
    for (double x : xs) p.ends.push_back({{x, 0, 0}, {}, 4.0});
    const int seg_ends[4][2] = {{0, 1}, {2, 1}, {3, 4}, {5, 6}};
    for (int i = 0; i < 4; ++i) {
        CatiaWriterPipeSegment s;
        s.first_end = seg_ends[i][0];
        s.second_end = seg_ends[i][1];
        s.node = i < 2 ? 0 : 1;
        p.segments.push_back(s);
    }
    p.nodes = {"NODE-A", "NODE-B"};
    catia_add_pipe(m, p);
    ASSERT_EQ(read_model(m), 0);
    EXPECT_EQ(read_status, 0) << log_text_;
    ASSERT_EQ(of_type(GCO_DETAIL).size(), 2u);
    ASSERT_EQ(of_type(GCO_DITTO).size(), 2u);
    const std::vector<int> prims = of_type(GCO_PSOL);
    ASSERT_EQ(prims.size(), 3u);
    // Node A: one chain of both curves, the second reversed to follow on.
    const ppipe* a = pipe_of(prims[0]);
    ASSERT_EQ(a->curve_count, 2);
    const auto* second = static_cast<const gco_string*>(block_.gco_data[a->curves[1]].entity);
    EXPECT_EQ(second->sections[0].points[0], 10);
    EXPECT_EQ(second->sections[0].points[3], 20);
    EXPECT_EQ(tag(prims[0]), "NODE-A");
    // Node B: two chains, the second tagged with the suffix.
    EXPECT_EQ(pipe_of(prims[1])->curve_count, 1);
    EXPECT_EQ(tag(prims[1]), "NODE-B");
    EXPECT_EQ(tag(prims[2]), "NODE-B_1");
    EXPECT_EQ(count("Warn: Gap found in segment center curves > 0.001\n"), 1);
    EXPECT_EQ(count("Add pipegroup detail id"), 2);
}

TEST_F(PipeRead, DamagedPipesAreReportedAndTheRestIsRead) {
    CatiaWriterModel m;
    // Ends closer than 0.001: the extraction fails.
    CatiaWriterPipe short_pipe;
    short_pipe.ends = {{{0, 0, 0}, {}, 10.0}, {{0.0005, 0, 0}, {}, 10.0}};
    short_pipe.segments = {CatiaWriterPipeSegment{}};
    const int first = catia_add_pipe(m, short_pipe);
    // A bend whose end directions are opposite: reported, nothing made for it.
    CatiaWriterPipe bad_bend;
    bad_bend.ends = {{{1, 0, 0}, {0, -1, 0}, 2.0}, {{0, 1, 0}, {0, 1, 0}, 2.0}};
    bad_bend.segments = {catia_pipe_bend_segment()};
    catia_add_pipe(m, bad_bend);
    // A curve segment without its curve data: the pipe's size is unknown.
    CatiaWriterPipe no_curve = short_pipe;
    no_curve.ends[1].point = {10, 0, 0};
    no_curve.segments[0] = catia_pipe_bend_segment();
    no_curve.segments[0].kind = 3;
    const int third = catia_add_pipe(m, no_curve);
    m.entities.push_back(catia_point(1, 2, 3));
    CatiaWriterLayout layout;
    ASSERT_EQ(read_model(m, &layout), 0);
    EXPECT_EQ(read_status, 1);
    EXPECT_EQ(count("Error: for catia id " + std::to_string(layout.entity_numbers[third]) + " type 163\n"), 1)
        << log_text_;
    EXPECT_EQ(count("Error: for catia id " + std::to_string(layout.entity_numbers[first]) + " type 163\n"), 1)
        << log_text_;
    EXPECT_EQ(count("Error: processing segment 1 of pipe with 1 sections\n"), 1);
    EXPECT_TRUE(of_type(GCO_PSOL).empty());
    EXPECT_EQ(of_type(GCO_POINT).size(), 1u);
}

}  // namespace
