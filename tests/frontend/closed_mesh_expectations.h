// The check that the translation tests make of a solid read back from a JT
// file: its triangles form a closed mesh (every edge used by two triangles,
// once each way, none collapsed) around its exact volume.
#ifndef KW_TESTS_FRONTEND_CLOSED_MESH_EXPECTATIONS_H
#define KW_TESTS_FRONTEND_CLOSED_MESH_EXPECTATIONS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

#endif
