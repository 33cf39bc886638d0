// The face report of the JT B-rep writer: with print_face naming a face, the
// progress file gets the face's structure report, its problems starred.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "support/catia_model_writer.h"

namespace {

using config_test::exists;
using config_test::read_file;
using program_run::BinaryRun;
using program_run::build_directory;
using program_run::run_binary;

// A straight edge from (u0, v0) to (u1, v1) on the surface's first patch.
CatiaWriterEntity straight_edge(const std::array<double, 2>& a, const std::array<double, 2>& b) {
    return catia_edge({CatiaWriterEdgeSegment{{a[0], b[0] - a[0]}, {a[1], b[1] - a[1]}, 1, 1}});
}

std::vector<CatiaWriterEntity> square_loop(const std::vector<std::array<double, 2>>& corners) {
    std::vector<CatiaWriterEntity> out;
    for (size_t k = 0; k < corners.size(); ++k) out.push_back(straight_edge(corners[k], corners[(k + 1) % corners.size()]));
    return out;
}

// One face on the plane z = 0 (u along x, v along y): the square [0, 10]^2
// counter-clockwise with a hole [3, 7]^2 whose loop also runs
// counter-clockwise (the reader turns it round). The outer loop's first
// edge, (0, 0) to (10, 0), has a 3D curve of its own whose ends lie on the
// plane and whose middle rises 0.01 above it: z = 0.04 t (1 - t).
CatiaWriterModel face_model() {
    CatiaWriterModel m;
    m.entities.push_back(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    CatiaWriterBrepFace face;
    face.surface = 0;
    face.loops = {square_loop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), square_loop({{3, 3}, {7, 3}, {7, 7}, {3, 7}})};
    const int index = catia_add_face(m, face);
    m.entities.push_back(catia_curve({CatiaWriterSegment{{0, 10, 0}, {0, 0, 0}, {0, 0.04, -0.04}}}));
    catia_link_support_ring(m, {index + 2, static_cast<int>(m.entities.size()) - 1});
    return m;
}

class JtBrepFaceReport : public ::testing::Test {
protected:
    void SetUp() override {
        program = build_directory() + "/bin/catia4jt";
        ASSERT_TRUE(exists(program)) << program;
        dir = config_test::test_directory();
        config_test::make_dir(dir + "/jt");
        ASSERT_TRUE(save_catia_file(dir + "/face.model", write_catia_model(face_model())));
    }
    std::string translate(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {dir + "/face.model", dir + "/jt/out.jt", "progress_file",
                                         dir + "/progress.log", "jt_brep"};
        args.insert(args.end(), extra.begin(), extra.end());
        const BinaryRun run = run_binary(program, args, dir);
        EXPECT_EQ(run.exit_status, 0) << run.output << run.errors;
        return read_file(dir + "/progress.log");
    }

    std::string program;
    std::string dir;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST_F(JtBrepFaceReport, NamedFaceIsReportedWithOnlyItsLiftedEdgeStarred) {
    // The face's slot, as the writer names it at debug level.
    const std::string debug = translate({"debug"});
    const std::string mark = "processing Face GCO Id ";
    const size_t at = debug.find(mark);
    ASSERT_NE(at, std::string::npos) << debug;
    const int face_id = std::atoi(debug.c_str() + at + mark.size());
    ASSERT_GT(face_id, 0);

    const std::string log = translate({"info", "print_face", std::to_string(face_id)});
    EXPECT_NE(log.find("----------- GCO FACE OBJECT STRUCTURE -----------"), std::string::npos) << log;
    // The reader turned the hole's loop round: neither loop is reported wrong.
    EXPECT_EQ(log.find("*  Inner loop is ANTI-CLOCKWISE\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("*  Outer loop is CLOCKWISE\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Domain 1\n"), std::string::npos) << log;
    // The deviation lines are starred for the lifted edge alone: once for its
    // surface curve, once for the surface, each at 0.01.
    int starred = 0;
    for (const std::string& line : lines_of(log)) {
        const std::string key = "*    Max deviation from surface";
        if (line.rfind(key, 0) != 0) continue;
        ++starred;
        const double value = std::atof(line.c_str() + line.find('=') + 1);
        EXPECT_NEAR(value, 0.01, 1e-5) << line;
    }
    EXPECT_EQ(starred, 2) << log;

    const std::string quiet = translate({"print_face", std::to_string(face_id)});
    EXPECT_EQ(quiet.find("GCO FACE OBJECT STRUCTURE"), std::string::npos) << quiet;
    EXPECT_EQ(quiet.find("Inner loop is"), std::string::npos) << quiet;
    EXPECT_EQ(quiet.find("Max deviation"), std::string::npos) << quiet;
}

}  // namespace
