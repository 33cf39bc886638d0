// The check that the translation tests make of a solid read back from a JT
// file: its triangles form a closed mesh (every edge used by two triangles,
// once each way, none collapsed) around its exact volume.
#ifndef KW_TESTS_FRONTEND_CLOSED_MESH_EXPECTATIONS_H
#define KW_TESTS_FRONTEND_CLOSED_MESH_EXPECTATIONS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/config/config_test_support.h"
#include "frontend/program_run_support.h"
#include "platform/jtk/jt_file_writer.h"
#include "support/catia_model_writer.h"
#include "support/jt_reader.h"
#include "support/jt_shape_triangles.h"
#include "support/program_translation.h"
#include "support/triangle_mesh_check.h"

// relative: the share of exact the enclosed volume may differ by.
inline void expect_closed_around(const std::vector<MeshTriangle>& mesh, double exact, double relative,
                                 const std::string& what) {
    ASSERT_FALSE(mesh.empty()) << what;
    const MeshCheck m = check_triangle_mesh(mesh, 1e-4);
    EXPECT_EQ(m.open_edges, 0) << what;
    EXPECT_EQ(m.same_way_edges, 0) << what;
    EXPECT_EQ(m.collapsed, 0) << what;
    EXPECT_NEAR(m.volume, exact, relative * exact) << what;
}

// The triangles of every shape of the JT file parted by their first
// corner's x: those below split_x make the first solid, the others the
// second; each a closed mesh around its volume (relative as above).
inline void expect_two_closed_solids(const jtread::File& file, double split_x, double first_volume,
                                     double second_volume, double relative, const std::string& first,
                                     const std::string& second) {
    const ShapeTriangles read = shape_triangles(file);
    std::vector<MeshTriangle> below, above;
    for (const MeshTriangle& t : read.triangles) (t.corner[0][0] < split_x ? below : above).push_back(t);
    expect_closed_around(below, first_volume, relative, first);
    expect_closed_around(above, second_volume, relative, second);
}

// Writes the model into a test directory as name, translates it with the
// built program and tess_output, expects a clean run (status 0, no read
// errors and nothing "not written" in the progress file) and hands out the
// triangles of every shape of the JT file that has some, each with its
// normals along its triangles. Use under ASSERT_NO_FATAL_FAILURE.
inline void translate_to_meshes(const CatiaWriterModel& model, const std::string& name,
                                std::vector<std::vector<MeshTriangle>>* meshes, std::string* log) {
    const std::string dir = config_test::test_directory();
    ASSERT_NO_FATAL_FAILURE(translate_model_in(dir, name, model, {"tess_output"}, log));
    EXPECT_EQ(log->find("Read errors found"), std::string::npos) << *log;
    EXPECT_EQ(log->find("not written"), std::string::npos) << *log;
    jtread::File file;
    ASSERT_EQ(jtread::readFile(dir + "/jt/out.jt", file), "");
    for (const auto& entry : file.shapeLods) {
        ShapeTriangles read;
        add_lod_triangles(entry.second, &read);
        EXPECT_EQ(read.normals_against, 0);
        EXPECT_EQ(read.not_triangles, 0);
        if (!read.triangles.empty()) meshes->push_back(read.triangles);
    }
}

// Writes the part as a JT file into the test directory, reads it back and
// hands out the triangles of every shape that has some, expecting every
// vertex normal along its triangle. Use under ASSERT_NO_FATAL_FAILURE.
inline void write_part_to_meshes(JtkPart* part, std::vector<std::vector<MeshTriangle>>* meshes) {
    JtWriteRequest request;
    request.top = part;
    request.outputDir = config_test::test_directory();
    JtWriteResult result;
    ASSERT_EQ(writeJtFiles(request, result), 1);
    jtread::File file;
    ASSERT_EQ(jtread::readFile(result.files.front(), file), "");
    int normals_against = 0;
    *meshes = shape_meshes_of(file, &normals_against);
    EXPECT_EQ(normals_against, 0);
}

#endif
