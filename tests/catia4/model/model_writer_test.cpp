// The test-only model writer's piecewise path: a model written piece by
// piece straight to a file is byte for byte the model written whole, and it
// is written in memory that does not grow with the model's data.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/bracket_model.h"
#include "support/catia_model_writer.h"
#include "support/test_output_dir.h"

namespace {

std::string temp_path(const std::string& name) {
    return std::string(KW_TEST_OUTPUT_DIR) + "/" + name + "_" + std::to_string(getpid()) + ".cat";
}

std::vector<unsigned char> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A model's settings, misc, project and ring-name records and a few
// entities of its own: on the root's ring, on a named ring and on none.
CatiaWriterModel head_model(CatiaForm form) {
    CatiaWriterModel m;
    m.title = "PIECES";
    m.form = form;
    m.rings = 3;
    m.ring_names = {"", "SET ONE"};
    CatiaWriterSubRecord comment;
    comment.type = 48;
    comment.add_text("A COMMENT PAGE").pad_to_cell();
    m.misc_subrecords = {comment};
    m.misc_entities = {catia_colour_entity({{1, 2, 3}}, {7, 8})};
    CatiaWriterSubRecord project;
    project.type = 2;
    project.add_doubles({1, 2});
    m.project_subrecords = {project};
    CatiaWriterEntity root_point = catia_point(1, 2, 3);
    root_point.ring = -2;
    m.entities.push_back(root_point);
    CatiaWriterEntity on_set = catia_line({0, 0, 0}, {1, 1, 1});
    on_set.ring = 1;
    m.entities.push_back(on_set);
    m.entities.push_back(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    return m;
}

// Piece k, its links naming entities by their index in `model` (so that it
// can be appended to a whole model or made into an empty one): a placed
// bracket; a facetted solid whose bodies run into continuation records; a
// composite curve; a conic on its plane; pointers to Data records and
// plain values; an entity whose ring link names another; a pipe.
void add_piece(CatiaWriterModel& model, int64_t k) {
    const int d = static_cast<int>(k);
    add_placed_bracket(model, d, 2 + d % 3, 4);
    const std::vector<std::array<double, 3>> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    CatiaWriterFace face;
    CatiaWriterFacet facet;
    facet.normal = {0, 0, 1};
    facet.loops = {{1, 2, 3, 0}};
    face.facets = {facet};
    CatiaWriterEntity solid = catia_facetted_solid(points, {face}, {{1, 2}, {2, 3}, {3, 1}});
    for (int c = 0; c < d % 3; ++c) solid.continuations.push_back({catia_facetted_body(points, {face}, {{1, 2}, {2, 3}, {3, 1}})});
    model.entities.push_back(solid);
    catia_add_composite(model, {catia_line({0, 0, 0}, {1, 0, 0}), catia_line({1, 0, 0}, {1, 1, 0})});
    const int plane = static_cast<int>(model.entities.size());
    model.entities.push_back(catia_plane({0, 0, static_cast<double>(d)}, {1, 0, 0}, {0, 1, 0}));
    model.entities.push_back(catia_conic({0, 0, 0, 2, 0, 0, 6.283185307179586}, plane));
    CatiaWriterEntity pointing = catia_point(d, 0, 0);
    pointing.links.push_back({12, plane, 5, CatiaLinkTarget::data_record});
    pointing.links.push_back({13, 4242, 0, CatiaLinkTarget::value});
    pointing.ring = d % 4 - 2;   // the root's ring, none, rings 0 and 1
    model.entities.push_back(pointing);
    CatiaWriterEntity looped = catia_point(0, d, 0);
    looped.ring_next = plane;
    model.entities.push_back(looped);
    CatiaWriterPipe pipe;
    pipe.ends = {CatiaWriterPipeEnd{}, CatiaWriterPipeEnd{{1, 0, 0}, {1, 0, 0}, 8.0, true}};
    pipe.segments = {CatiaWriterPipeSegment{}};
    pipe.identifier = "PIPE" + std::to_string(d);
    catia_add_pipe(model, pipe);
}

TEST(ModelWriterPieces, GiveTheBytesOfTheModelWrittenWhole) {
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        const int64_t pieces = 23;
        CatiaWriterModel whole = head_model(form);
        for (int64_t k = 0; k < pieces; ++k) add_piece(whole, k);
        const std::vector<unsigned char> expected = write_catia_model(whole);

        const std::string path = temp_path("pieces");
        const int64_t size = save_catia_model_in_pieces(path, head_model(form), pieces, add_piece);
        EXPECT_EQ(size, static_cast<int64_t>(expected.size()));
        const std::vector<unsigned char> written = file_bytes(path);
        std::remove(path.c_str());
        ASSERT_EQ(written.size(), expected.size());
        const auto differ = std::mismatch(written.begin(), written.end(), expected.begin());
        EXPECT_TRUE(differ.first == written.end())
            << "first difference at byte " << (differ.first - written.begin()) << " of " << written.size();
    }
}

TEST(ModelWriterPieces, MemoryDoesNotGrowWithTheModel) {
    // The heap in use while the pieces are made, against the file: the
    // whole-model writer holds some sixty times the file; this one holds
    // three words per entity and one piece at a time.
    struct mallinfo2 start = mallinfo2();
    const int64_t before = static_cast<int64_t>(start.uordblks + start.hblkhd);
    if (before == 0) GTEST_SKIP() << "the allocator reports no heap figures (sanitizer build)";
    int64_t most = before;
    auto piece = [&](CatiaWriterModel& m, int64_t k) {
        add_placed_bracket(m, static_cast<int>(k), 4, 64);
        const struct mallinfo2 now = mallinfo2();
        most = std::max(most, static_cast<int64_t>(now.uordblks + now.hblkhd));
    };
    const std::string path = temp_path("bounded");
    const int64_t size = save_catia_model_in_pieces(path, CatiaWriterModel(), 400, piece);
    std::remove(path.c_str());
    ASSERT_GT(size, 4000000);
    EXPECT_LT(most - before, size / 2) << "held " << (most - before) << " bytes for a file of " << size;
}

TEST(ModelWriterPieces, UnwritablePathIsAFailure) {
    EXPECT_EQ(save_catia_model_in_pieces("/nonexistent-dir/x.cat", CatiaWriterModel(), 2, add_piece), -1);
}

}  // namespace
