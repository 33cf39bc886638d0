// Large open solids for the tests and timings (see open_solid_grids.h).
#include "support/open_solid_grids.h"

#include <vector>

#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "support/brep_test_solids.h"

// Entities are made in runs of consecutive ids, so that each can name neighbours that do not exist
// yet; every loop below has to append in the order its id formula assumes. A 2 x 1 grid has 6
// vertices, 7 curves, 7 edges, 2 planes and 2 faces, and its solid gets id v0 + 24.
int32_t append_test_square_grid(gco_block* block, int nx, int ny, double side) {
    if (nx <= 0 || ny <= 0) return -1;
    // Has to come before v0 is read, as it shifts the ids that follow by one.
    if (block->num_ents == 0) append_test_entity(block, GCO_POINT, create_point(100, 0.0, 0.0, 0.0), 'n');
    const int nv = (nx + 1) * (ny + 1);
    const int nh = nx * (ny + 1);   // edges along x: row j, column i
    const int nvert = (nx + 1) * ny;   // edges along y: row j, column i
    const int nf = nx * ny;
    // Ids are known before the entities are made: vertices, curves, edges,
    // planes, faces, then the solid.
    const int32_t v0 = block->num_ents;
    // Curves and edges are runs of equal length in the same order, so the curve of edge e0 + n is
    // c0 + n.
    const int32_t c0 = v0 + nv;
    const int32_t e0 = c0 + nh + nvert;
    const int32_t p0 = e0 + nh + nvert;
    const int32_t f0 = p0 + nf;
    const int32_t solid = f0 + nf;
    auto vertex = [&](int i, int j) { return v0 + j * (nx + 1) + i; };
    auto hedge = [&](int i, int j) { return e0 + j * nx + i; };            // from (i, j) to (i + 1, j)
    // The edges along y follow the nh edges along x, with nx + 1 of them in a row instead of nx.
    auto vedge = [&](int i, int j) { return e0 + nh + j * (nx + 1) + i; }; // from (i, j) to (i, j + 1)
    auto face = [&](int i, int j) { return f0 + j * nx + i; };

    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            // The tests keep to edges inside the grid: a corner vertex gets 2, another rim vertex
            // 3 and an inner one 4.
            std::vector<int32_t> edges;
            if (i < nx) edges.push_back(hedge(i, j));
            if (i > 0) edges.push_back(hedge(i - 1, j));
            if (j < ny) edges.push_back(vedge(i, j));
            if (j > 0) edges.push_back(vedge(i, j - 1));
            const double p[3] = {i * side, j * side, 0};
            append_test_entity(block, GCO_VERTEX,
                               create_vertex(2300, p, static_cast<int>(solid), static_cast<int>(edges.size()),
                                             edges.data()));
        }
    auto line = [&](int ia, int ja, int ib, int jb) {
        const double ends[6] = {ia * side, ja * side, 0, ib * side, jb * side, 0};
        append_test_entity(block, GCO_STRING, create_string(303, ends, 304));
    };
    // Lines along x first, then those along y, as in hedge and vedge.
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i < nx; ++i) line(i, j, i + 1, j);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i <= nx; ++i) line(i, j, i, j + 1);
    auto edge = [&](int32_t curve, std::vector<int32_t> faces, int32_t a, int32_t b) {
        while (faces.size() < 2) faces.push_back(-1);
        // The list is filled up to two entries with -1, so a negative second entry means a rim
        // edge with one face.
        const int n = faces[1] < 0 ? 1 : 2;
        const int32_t ends[2] = {a, b};
        append_test_entity(block, GCO_EDGE, create_edge(2200, static_cast<int>(curve), n, faces.data(), ends));
    };
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // The square above the edge comes first, then the one below; on the rows j = 0 and j =
            // ny one of them is missing.
            std::vector<int32_t> faces;
            if (j < ny) faces.push_back(face(i, j));
            if (j > 0) faces.push_back(face(i, j - 1));
            edge(c0 + j * nx + i, faces, vertex(i, j), vertex(i + 1, j));
        }
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            std::vector<int32_t> faces;
            if (i < nx) faces.push_back(face(i, j));
            if (i > 0) faces.push_back(face(i - 1, j));
            edge(c0 + nh + j * (nx + 1) + i, faces, vertex(i, j), vertex(i, j + 1));
        }
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // Every square has a plane of its own with the origin in its lower left corner, though
            // all lie on z = 0.
            const double org[3] = {i * side, j * side, 0};
            const double u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
            append_test_entity(block, GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, u, v));
        }
    std::vector<int32_t> faces;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            gco_face* f = create_face(2100, static_cast<int>(solid), static_cast<int>(p0 + j * nx + i), 1, 4, 1);
            f->nedges[0] = 4;
            // Counter-clockwise from +z: bottom, right, top (backwards), left (backwards).
            const int32_t loop[4] = {hedge(i, j), vedge(i + 1, j), hedge(i, j + 1), vedge(i, j)};
            // Edges are stored running towards larger x or y. Square (0, 0) is walked (0,0),
            // (1,0), (1,1), (0,1), so its top and left edges are passed against their own
            // direction.
            const int32_t senses[4] = {1, 1, -1, -1};
            for (int k = 0; k < 4; ++k) {
                f->edgeptr[k] = loop[k];
                f->direction[k] = senses[k];
            }
            faces.push_back(append_test_entity(block, GCO_FACE, f));
        }
    const int32_t counts[1] = {nf};
    // The solid gets the id worked out at the start, which the vertices and faces already hold.
    // This holds as long as nothing else is appended in between.
    return append_test_entity(block, GCO_OPEN_SOLID, create_bsolid(2400, 1, 1, counts, faces.data()), 'n');
}
