/*
 * Walks a profile in the (y, z) plane, laying down corner points and fillet centres, and sweeps it
 * along x. Curves are appended first, then surfaces, and last come the signed loops that
 * append_gap_solid turns into topology. Positions in the vectors follow from the face number by
 * arithmetic, so the order in which edges are pushed must match the offsets used when the loops
 * are written.
 */
#include "support/fillet_strip_solids.h"

#include <cmath>
#include <vector>

#include "gco/objects/generator.h"
#include "gco/objects/surfaces.h"
#include "support/constraint_test_surfaces.h"
#include "support/gap_test_solids.h"

TestSolid append_fillet_strip(gco_block* block, int faces, double width, double flat, double r) {
    const double pi = 3.14159265358979323846;
    if (faces < 1) faces = 1;
    if (block->num_ents == 0) append_gap_line(block, {0, 0, 0}, {1, 0, 0});
    // Profile points in (y, z) and per face its kind.
    std::vector<std::array<double, 2>> profile(1, {0.0, 0.0});
    std::vector<std::array<double, 2>> centres(static_cast<size_t>(faces), {0.0, 0.0});
    for (int j = 0; j < faces; ++j) {
        const auto p = profile.back();
        switch (j % 4) {
            case 0: profile.push_back({p[0] + flat, p[1]}); break;
            // The centre lies straight above the current point, so the arc leaves the flat
            // tangentially. With flat 4 and r 1 the profile runs (0, 0), (4, 0), (5, 1), (5, 5),
            // (6, 6) and goes on flat from there.
            case 1: centres[j] = {p[0], p[1] + r}; profile.push_back({p[0] + r, p[1] + r}); break;
            case 2: profile.push_back({p[0], p[1] + flat}); break;
            default: centres[j] = {p[0] + r, p[1]}; profile.push_back({p[0] + r, p[1] + r}); break;
        }
    }
    std::vector<GapPoint> points;
    for (const auto& p : profile) {
        points.push_back({0.0, p[0], p[1]});
        points.push_back({width, p[0], p[1]});
    }
    std::vector<GapEdge> edges;
    for (int i = 0; i <= faces; ++i)
        edges.push_back({append_gap_line(block, points[2 * i], points[2 * i + 1]), 2 * i, 2 * i + 1});
    std::vector<int32_t> surfaces;
    std::vector<bool> reversed_ends(static_cast<size_t>(faces), false);
    for (int x = 0; x < 2; ++x) {
        const double at = x == 0 ? 0.0 : width;
        for (int j = 0; j < faces; ++j) {
            const int a = 2 * j + x, b = 2 * (j + 1) + x;
            if (j % 2 == 0) {
                edges.push_back({append_gap_line(block, points[a], points[b]), a, b});
                continue;
            }
            const GapPoint c = {at, centres[j][0], centres[j][1]};
            if (j % 4 == 1) {
                edges.push_back({append_gap_arc(block, c, {0, 1, 0}, {0, 0, 1}, r, 1.5 * pi, 2 * pi), a, b});
            } else {
                // The profile climbs this fillet from angle pi back to pi / 2, but the arc is
                // given with rising angles, so it runs from b to a and the loop has to take it
                // backwards.
                edges.push_back({append_gap_arc(block, c, {0, 1, 0}, {0, 0, 1}, r, 0.5 * pi, pi), b, a});
                reversed_ends[j] = true;
            }
        }
    }
    for (int j = 0; j < faces; ++j) {
        const auto p = profile[j];
        if (j % 4 == 0) {
            surfaces.push_back(append_test_entity(block, 22, make_test_plane({0, p[0], p[1]}, {1, 0, 0}, {0, 1, 0})));
        } else if (j % 4 == 2) {
            surfaces.push_back(append_test_entity(block, 22, make_test_plane({0, p[0], p[1]}, {1, 0, 0}, {0, 0, 1})));
        } else {
            const double cy = centres[j][0], cz = centres[j][1];
            const double s = j % 4 == 1 ? 1.5 * pi : 0.5 * pi;
            const double e = j % 4 == 1 ? 2 * pi : pi;
            // The generating line sits at angle 0, on the +y side of the axis, so s and e equal
            // the angles of the end arcs.
            surfaces.push_back(append_test_entity(
                block, 9, make_line_srev({0, cy, cz}, {1, cy, cz}, {0, cy + r, cz}, {width, cy + r, cz}, s, e)));
        }
    }
    std::vector<GapFace> face_list;
    const int end0 = faces + 1, endw = 2 * faces + 1;
    for (int j = 0; j < faces; ++j) {
        GapFace f;
        f.surface = surfaces[j];
        // With 2 faces, edges 1-3 are long, 4-5 lie at x = 0 and 6-7 at x = width, so face 0 gets
        // the loop 1, 6, -2, -4.
        const int sign = reversed_ends[j] ? -1 : 1;
        // Edge numbers count from 1: long j, far end, long j + 1 back, near end back.
        f.loop = {j + 1, sign * (endw + j + 1), -(j + 2), -sign * (end0 + j + 1)};
        face_list.push_back(f);
    }
    return append_gap_solid(block, points, edges, face_list, 27);
}
