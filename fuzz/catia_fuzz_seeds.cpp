// Writes the seed files of the model reader's fuzzer: small whole model files
// from the test-only writer, in both number forms, holding every kind of
// entity and link the reader follows (elements, continuation records, a
// detail workspace with dittos, a pipe with segments and a node, a set ring;
// drafts with their views, background planes, draw elements on them and
// per-view visibility tables; facetted solids and pipe lines of every
// segment kind; texts, composite
// curves, axis systems and drawing elements; faces with their base surfaces,
// edges, geometric curves, support rings, mass-property and display records;
// isolated solids of one and several bodies and a face bounded by one edge;
// a cube with its top on a partially degenerate polynomial surface;
// volumes of planar faces, closed, holed, open and damaged; an exact solid
// and skins; CSG solids of boxes, cylinders, spheres, cones, tori, split
// planes and isolates, a smart solid with its ring of local solids, smart
// solids of thickness, shell, transformation, skin and until features and
// solids whose features pick edges and faces, mass properties and
// primitives split over continuation records; 'str' and
// type-165 sweep entities). Some seeds carry option bytes (fuzz_options.h):
// facetting at each chord tolerance, the ditto, pipe, hidden-entity and
// colour modes, a read of some element kinds only, CSG solids without smart,
// as detail trees and with mass properties, the pdegen repair, the
// tolerance analysis of the solids, healed solids as kernel bodies, the
// small-feature fix, open solids and a broken box as sewn kernel bodies. No seed is
// longer than the fuzzer reads.
//
// Usage: catia_fuzz_seeds DIRECTORY
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_options.h"
#include "support/catia_csg_models.h"
#include "support/catia_csg_writer.h"
#include "support/catia_face_pick_writer.h"
#include "support/catia_feature_writer.h"
#include "support/catia_model_writer.h"
#include "support/catia_model_writer_annotations.h"
#include "support/catia_model_writer_drafts.h"
#include "support/catia_model_writer_drawing.h"
#include "support/catia_model_writer_grids.h"
#include "support/catia_model_writer_symbols.h"
#include "support/catia_open_solid_models.h"
#include "support/catia_kernel_prep_models.h"
#include "support/catia_pdegen_models.h"
#include "support/catia_perturbed_solids.h"
#include "support/catia_seam_volumes.h"
#include "support/catia_small_feature_models.h"
#include "support/catia_primitive_writer.h"

namespace {

CatiaWriterModel elements(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    m.rings = 2;
    CatiaWriterEntity p = catia_point(1, 2, 3);
    p.layer = 5;
    p.colour = 4;
    catia_set_identifier(p, "POINT.1");
    m.entities.push_back(p);
    CatiaWriterEntity l = catia_line({0, 0, 0}, {1, 1, 1});
    l.shown = false;
    m.entities.push_back(l);
    CatiaWriterEntity pl = catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    pl.ring = 1;
    m.entities.push_back(pl);
    CatiaWriterSegment seg{{0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    CatiaWriterEntity c = catia_curve({seg, seg});
    c.ring = 1;
    m.entities.push_back(c);
    m.entities.push_back(catia_conic({1, 0, 1, 0, 0, 0, -1}, 2));
    CatiaWriterPatch patch;
    patch.x = {0, 1, 0, 1};
    patch.y = {0, 0, 1, 1};
    patch.z = {0, 0, 0, 1};
    m.entities.push_back(catia_surface(1, 1, {patch}));
    // An axis system, a face and an edge with data only in sub-record 2.
    CatiaWriterEntity axis;
    axis.type_byte = 8;
    CatiaWriterSubRecord axis_data;
    axis_data.type = 2;
    axis_data.add_doubles({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
    axis.subrecords.push_back(axis_data);
    m.entities.push_back(axis);
    CatiaWriterEntity edge;
    edge.type_byte = 12;
    CatiaWriterSubRecord e3;
    e3.type = 3;
    e3.add_doubles({0, 1, 2});
    CatiaWriterSubRecord e2;
    e2.type = 2;
    e2.add_doubles({1, 2, 3, 4});
    edge.subrecords = {e3, e2};
    m.entities.push_back(edge);
    return m;
}

// A composite curve whose member count sits in a continuation record.
CatiaWriterModel composite(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    m.entities.push_back(catia_point(0, 0, 0));
    CatiaWriterEntity ccv;
    ccv.type_byte = 24;
    CatiaWriterSubRecord ident;
    ident.type = 1;
    ident.add_text("CCV.1   ");
    ccv.subrecords.push_back(ident);
    CatiaWriterSubRecord members;
    members.type = 2;
    members.add_int16(3).pad_to_cell();
    ccv.continuations.push_back({members});
    m.entities.push_back(ccv);
    return m;
}

// A detail workspace of three points placed by two dittos, and a set ring.
CatiaWriterModel dittos(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    // 0: workspace record, 1: its ring head, 2-4: its points; 5, 6: the dittos.
    std::vector<CatiaWriterEntity> points;
    for (int i = 0; i < 3; ++i) points.push_back(catia_point(i, 0, 0));
    catia_add_workspace(m, points, "DETAIL-1");
    for (int i = 0; i < 2; ++i) m.entities.push_back(catia_space_ditto(0, {1, 0, 0, 0, 1, 0, 0, 0, 1, 10.0 * i, 0, 0}));
    // 7: set record (subtype 35) with one member on its ring.
    CatiaWriterEntity set;
    set.type_byte = 0;
    set.subtype = 35;
    set.ring = -1;
    catia_set_identifier(set, "BRACKET-1");
    set.links = {{7, 8}};
    set.pointer_count = 0;
    m.entities.push_back(set);
    CatiaWriterEntity member = catia_point(5, 5, 5);
    member.ring = -1;
    member.links = {{7, 7}};
    m.entities.push_back(member);
    m.entities.push_back(catia_point(9, 9, 9));
    // 10: an outer workspace holding a point and a scaled ditto of workspace
    // 0, placed once from the master ring (nested dittos).
    const int outer = static_cast<int>(m.entities.size());
    catia_add_workspace(m, {catia_point(3, 3, 3), catia_space_ditto(0, {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 5})});
    m.entities.push_back(catia_space_ditto(outer, {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0}));
    return m;
}

// A pipe (type 131 record read as 163) whose ring holds two segments, the
// first with a node.
CatiaWriterModel pipe(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    // 0: pipe, 1: its ring head (type -23), 2, 3: segments (type -24,
    // subtypes 1 and 2), 4: node (type -24, subtype 4), 5: joint (type -21).
    CatiaWriterEntity p;
    p.type_byte = 131;
    CatiaWriterSubRecord data;
    data.type = 2;
    data.add_doubles({1, 2, 3});
    p.subrecords.push_back(data);
    p.links = {{10, 1}, {11, 1}, {12, 1}};
    m.entities.push_back(p);
    CatiaWriterEntity head;
    head.type_byte = 23;
    head.ring = -1;
    head.has_data = false;
    head.links = {{11, 2}};
    head.pointer_count = 0;
    m.entities.push_back(head);
    for (int i = 0; i < 2; ++i) {
        CatiaWriterEntity s;
        s.type_byte = 24;
        s.subtype = 1 + i;
        s.ring = -1;
        CatiaWriterSubRecord sd;
        sd.type = 2;
        sd.add_doubles({0, 0, 0, 1, 1, 1});
        s.subrecords.push_back(sd);
        s.links = {{11, i == 0 ? 3 : 1}, {12, 5}, {13, 5}};
        if (i == 0) s.links.push_back({14, 4});
        m.entities.push_back(s);
    }
    CatiaWriterEntity node;
    node.type_byte = 24;
    node.subtype = 4;
    node.ring = -1;
    CatiaWriterSubRecord nd;
    nd.type = 2;
    nd.add_doubles({0, 0, 0});
    node.subrecords.push_back(nd);
    m.entities.push_back(node);
    CatiaWriterEntity joint;
    joint.type_byte = 21;
    joint.ring = -1;
    joint.has_data = false;
    m.entities.push_back(joint);
    return m;
}

// The element kinds of the full read: edges, constraints, NURBS curves and
// surfaces, a curve with its B-spline description, a stored colour table with
// mode colours, a comment page, a project attribute table and a named set.
CatiaWriterModel read_elements(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    m.rings = 2;
    m.ring_names = {"", "BRACKET"};
    m.colour_table = true;
    m.visualisation_mode = 2;
    m.misc_entities = {catia_colour_entity({{10, 3, 15}, {5, 5, 5}}, std::vector<int>(383, 3))};
    CatiaWriterSubRecord comment;
    comment.type = 48;
    comment.add_text(std::string(160, 'C'));
    m.misc_subrecords = {comment};
    CatiaWriterSubRecord table;
    table.type = 280;
    table.add_zeros(128).add_int32(1).add_zeros(4).add_text("ADMIN   ").add_int32(7).add_zeros(4).add_int32(1);
    table.add_zeros(4).add_text(std::string(96, 'A')).add_int32(0).add_zeros(4).add_int32(0).add_zeros(4);
    table.add_int32(0).add_zeros(12).add_text(std::string(72, 'B'));
    m.project_subrecords = {table};
    CatiaWriterEntity p = catia_point(1, 2, 3);
    CatiaWriterSubRecord discrete;
    discrete.type = 52;
    discrete.add_int32(7).add_zeros(4);
    p.subrecords.push_back(discrete);
    p.ring = 1;
    m.entities.push_back(p);
    m.entities.push_back(catia_edge({{{0.25, 0.5}, {0.5, 0}, 2, 3}, {{0.75, 0.25}, {0.5, 0.5}, 2, 3}}, 0.5, 0.5));
    CatiaWriterConstraintPoint cp;
    cp.first_kind = 2;
    cp.has_curvature = true;
    m.entities.push_back(catia_constraint({cp, cp}));
    m.entities.push_back(catia_nurbs_curve(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {1, 0.5, 1}, {0, 1}, {3, 3}, 0, 1));
    m.entities.push_back(catia_nurbs_surface(1, 1, 2, 2, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}}, {1, 1, 1, 1},
                                             {0, 1}, {2, 2}, {0, 1}, {2, 2}));
    CatiaWriterSegment seg{{0, 1, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 0}};
    CatiaWriterEntity c = catia_curve({seg, seg, seg}, 0.5, 0.5);
    c.subtype = 2;
    catia_add_bspline_description(c, {{7, 3, 3, 2, 0.0, 1.0, {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1}}});
    m.entities.push_back(c);
    CatiaWriterPatch patch{3, 2, {0, 1, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 0}};
    CatiaWriterEntity s = catia_surface(2, 1, {patch, patch});
    catia_add_bspline_description(s, {{5, 2, 3, 1, 0.0, 1.0, {}}, {2, 1, 3, 1, 0.0, 1.0, {}}});
    m.entities.push_back(s);
    return m;
}

// Facetted solids (types 117 and 217, one with coloured faces) and pipes:
// a pipe line of straight, arc, bend and curve segments under two nodes with
// identifiers, and a gpr.
CatiaWriterModel solids_and_pipes(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    const std::vector<std::array<double, 3>> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<std::array<int, 2>> edges = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
    auto facet = [](std::vector<int> loop) {
        CatiaWriterFacet f;
        f.normal = {0, 0, 1};
        f.loops = {loop};
        return f;
    };
    const std::vector<CatiaWriterFace> faces = {{0x8000 | 4, {facet({1, 2, 3, 0}), facet({1, 5, 4, 0})}},
                                                {0, {facet({2, 6, 5, 0}), facet({3, 6, 4, 0})}}};
    m.entities.push_back(catia_facetted_solid(points, faces, edges));
    CatiaWriterEntity other_form = catia_facetted_solid(points, faces, edges);
    other_form.type_byte = 232;
    other_form.subtype = 17;
    m.entities.push_back(other_form);
    CatiaWriterPipe p;
    p.identifier = "PIPE-LINE";
    p.ends = {{{0, 0, 0}, {1, 0, 0}, 8.0}, {{10, 0, 0}, {-1, 0, 0}, 8.0}, {{11, 1, 0}, {0, -1, 0}, 8.0},
              {{11, 5, 0}, {0, 1, 0}, 8.0}};
    CatiaWriterPipeSegment straight;
    straight.identifier = "SEG-1";
    straight.node = 0;
    CatiaWriterPipeSegment bend = catia_pipe_bend_segment(1, 2);
    bend.node = 0;
    CatiaWriterPipeSegment arc = bend;
    CatiaWriterSubRecord arc_data;
    arc_data.type = 2;
    arc_data.add_doubles({0, 0.5, 0, 1, 1, 0, 1.5707963, 0, 0, 11, 0, 1, 1, 1, 0, 0, 0, 1});
    arc.subrecords = {arc_data};
    arc.node = 1;
    CatiaWriterPipeSegment curve;
    curve.kind = 3;
    curve.first_end = 2;
    curve.second_end = 3;
    curve.node = 1;
    CatiaWriterEntity c = catia_curve({{{11, 0}, {1, 4}, {0, 0}}});
    curve.subrecords = c.subrecords;
    p.segments = {straight, bend, arc, curve};
    p.nodes = {"NODE-1", "NODE-2"};
    p.node_colours = {3, 0};
    catia_add_pipe(m, p);
    m.entities.push_back(catia_gpr({{{0, 4}, {0, 0}, {0, 0}}}, 6.0));
    m.entities.push_back(catia_point(1, 2, 3));
    return m;
}

// Texts attached to elements (with and without attribute blocks, a Japanese
// one, one longer than it may be), composite curves of a line and a curve
// and an empty one, axis systems named by text and by identifier (the
// default one too), and the 2D drawing elements of the current view.
CatiaWriterModel texts_composites_axes_drawings(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    m.current_view = 2;
    CatiaWriterEntity point = catia_point(1, 2, 3);
    CatiaWriterText styled;
    styled.chars = "STYLED TEXT";
    styled.position = {4, 5, 6};
    styled.angle = 30;
    styled.colour = 7;
    styled.size = 3;
    styled.italic = true;
    styled.fixed = true;
    CatiaWriterText plain;
    plain.chars = "PLAIN";
    plain.attributes = false;
    CatiaWriterText japanese;
    japanese.chars = std::string("\x42\xC1\x45\x41\x40", 5);
    japanese.raw = true;
    japanese.font = "KANJ";
    CatiaWriterText too_long;
    too_long.chars = "LONG";
    too_long.count_override = 120;
    catia_add_texts(point, {styled, plain, japanese, too_long});
    m.entities.push_back(point);
    // A composite of a line and a closed curve of two segments; an empty one.
    CatiaWriterSegment seg{{1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    const int composite = catia_add_composite(m, {catia_line({0, 0, 0}, {1, 0, 0}), catia_curve({seg, seg}, 0.25, 0.75)});
    catia_set_identifier(m.entities[static_cast<size_t>(composite)], "CCV.2");
    m.entities[static_cast<size_t>(composite)].colour = 9;
    m.entities.push_back(catia_composite_curve({}, 0));
    // Axis systems named by a text and by the default identifier.
    CatiaWriterText name;
    name.chars = "AXIS TEXT";
    m.entities.push_back(catia_axis_system({1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 2, 3}));
    catia_add_texts(m.entities.back(), {name});
    CatiaWriterEntity default_axes = catia_axis_system({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    catia_set_identifier(default_axes, "*AXS1   ");
    m.entities.push_back(default_axes);
    m.entities.push_back(catia_draw_point(1, 2, 2));
    m.entities.push_back(catia_draw_line(0, 1, 5, -2, 3, 2));
    m.entities.push_back(catia_draw_circle(1, 1, 2, 0, 1, 2));
    m.entities.push_back(catia_draw_ellipse(0.8, 0, 0, 10, 0, 0, 1, 2));
    m.entities.push_back(catia_draw_parabola(0, 0, 2, 0, -1, 3, 2));
    m.entities.push_back(catia_draw_hyperbola(2, 0, 0, 1, 0, 0, 1, 2));
    m.entities.push_back(catia_draw_curve({{{0, 1}, {0, 0}}, {{1, 0}, {0, 1}}, {{1, -1}, {1, 0}}}, 2, 4, 0.5, 0.5, 2));
    return m;
}

// One straight edge in the (u,v) space of its surface.
CatiaWriterEntity uv_edge(double u0, double v0, double u1, double v1) {
    return catia_edge({CatiaWriterEdgeSegment{{u0, u1 - u0}, {v0, v1 - v0}, 1, 1}});
}

// Faces on a plane: one with a hole whose first edge has a line as its
// geometric curve, and two faces sharing an edge on one support ring; a face
// on a polynomial surface.
CatiaWriterModel faces(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    CatiaWriterPatch patch;
    patch.x = {0, 10, 0, 0};
    patch.y = {0, 0, 10, 0};
    patch.z = {0, 0, 0, 1};
    m.entities = {catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), catia_line({0, 0, 0}, {10, 0, 0}),
                  catia_surface(1, 1, {patch})};
    CatiaWriterBrepFace holed;
    holed.identifier = "HOLED";
    holed.loops = {{uv_edge(0, 0, 10, 0), uv_edge(10, 0, 10, 10), uv_edge(10, 10, 0, 10), uv_edge(0, 10, 0, 0)},
                   {uv_edge(3, 3, 3, 7), uv_edge(3, 7, 7, 7), uv_edge(7, 7, 7, 3), uv_edge(7, 3, 3, 3)}};
    const int a = catia_add_face(m, holed);
    catia_link_support_ring(m, {a + 2, 1});
    catia_add_mass_props(m.entities[static_cast<size_t>(a)], {64, 5, 5, 0, 0, 0, 0, 0, 0, 0, 64});
    catia_add_transparency(m.entities[static_cast<size_t>(a)], 1);
    CatiaWriterBrepFace left, right;
    left.loops = {{uv_edge(0, 20, 5, 20), uv_edge(5, 20, 5, 30), uv_edge(5, 30, 0, 30), uv_edge(0, 30, 0, 20)}};
    right.loops = {{uv_edge(5, 20, 10, 20), uv_edge(10, 20, 10, 30), uv_edge(10, 30, 5, 30), uv_edge(5, 30, 5, 20)}};
    const int l = catia_add_face(m, left);
    const int r = catia_add_face(m, right);
    catia_link_support_ring(m, {l + 3, r + 5});
    CatiaWriterBrepFace curved;
    curved.surface = 2;
    curved.loops = {{uv_edge(0, 0, 1, 0), uv_edge(1, 0, 1, 1), uv_edge(1, 1, 0, 1), uv_edge(0, 1, 0, 0)}};
    catia_add_face(m, curved);
    return m;
}

// Isolated solids: one of three bodies (two in its own Data record, one in a
// continuation record, a short body skipped between them) and one of a
// single body; loose faces: one bounded by a single closed edge.
CatiaWriterModel isolated_solids_and_loose_faces(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    auto body = [](double dx) {
        const std::vector<std::array<double, 3>> points = {{dx, 0, 0}, {dx + 1, 0, 0}, {dx, 1, 0}, {dx, 0, 1}};
        const std::vector<std::array<int, 2>> edges = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
        std::vector<CatiaWriterFace> faces;
        for (const std::vector<int>& loop : {std::vector<int>{3, 2, 1, 0}, std::vector<int>{1, 5, 4, 0},
                                             std::vector<int>{2, 6, 5, 0}, std::vector<int>{3, 4, 6, 0}})
            faces.push_back({0x8000 | 5, {CatiaWriterFacet{{0, 0, 1}, {loop}}}});
        return catia_facetted_body(points, faces, edges);
    };
    CatiaWriterEntity multi;
    multi.type_byte = 17;
    multi.colour = 9;
    catia_set_identifier(multi, "ISOL.1");
    CatiaWriterSubRecord shortened = body(5);
    shortened.items.front().integer = 3;   // three vertices: no body
    multi.subrecords = {body(0), shortened, body(5)};
    multi.continuations = {{body(10)}};
    m.entities.push_back(multi);
    CatiaWriterEntity single;
    single.type_byte = 17;
    single.subrecords = {body(20)};
    m.entities.push_back(single);
    m.entities.push_back(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    CatiaWriterBrepFace loose;
    loose.surface = static_cast<int>(m.entities.size()) - 1;
    std::vector<CatiaWriterEdgeSegment> round;
    const double c[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int k = 0; k < 4; ++k)
        round.push_back({{c[k][0], c[(k + 1) % 4][0] - c[k][0]}, {c[k][1], c[(k + 1) % 4][1] - c[k][1]}, 1, 1});
    loose.loops = {{catia_edge(round, 0.0, 1.0, 1, 4)}};
    catia_add_face(m, loose);
    return m;
}

// Volumes of planar faces: a closed box, a box with a through hole in two
// shells' worth of record, a box missing a face, a box whose bottom face is
// repeated (its edges used three times) and a box whose planes partly face
// inward with reversed orientation bytes; a cylinder (planar caps and
// half-cylinders on polynomial surfaces) and a box with a round hole.
CatiaWriterModel volumes(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    catia_add_planar_volume(m, catia_box_sides(1), {1, 1, 1, 1, 1, 1});
    catia_add_planar_volume(m, catia_holed_box_sides(), std::vector<int>(10, 1), nullptr, {6, 4});
    std::vector<CatiaWriterPlanarSide> open = catia_box_sides(2, {5, 0, 0});
    open.pop_back();
    catia_add_planar_volume(m, open, {1, 1, 1, 1, 1});
    std::vector<CatiaWriterPlanarSide> thrice = catia_box_sides(1, {0, 5, 0});
    thrice.push_back(thrice[0]);
    catia_add_planar_volume(m, thrice, std::vector<int>(7, 1));
    std::vector<CatiaWriterPlanarSide> inward = catia_box_sides(3, {0, 0, 5});
    for (int i : {0, 2, 4}) std::swap(inward[static_cast<size_t>(i)].u, inward[static_cast<size_t>(i)].v);
    catia_add_planar_volume(m, inward, {0, 1, 0, 1, 0, 1});
    catia_add_cylinder_volume(m, 2.0, 4.0, {10, 10, 0});
    catia_add_box_with_round_hole(m, 6.0, 1.5);
    return m;
}

// A skin of the four sides of a box and a box volume whose top face lists
// its loop edges out of order: the open-solid route's models.
CatiaWriterModel open_solids(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    catia_add_four_sided_skin(m, 4.0);
    catia_add_box_with_unshared_edges(m, 4.0, {10, 0, 0});
    return m;
}

// Curved volumes first, so that the target facets them: a sphere (four
// polynomial faces closing to two poles) and a cylinder.
CatiaWriterModel curved_volumes(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    catia_add_sphere_volume(m, 3.0, {0, 0, 0});
    catia_add_cylinder_volume(m, 2.0, 4.0, {10, 10, 0});
    return m;
}

// Curved volumes whose curved sides are each one face across the seam of
// its surface (catia_seam_volumes.h): a capped cylinder, a cone to its apex,
// a sphere and two ring tori (seams of half-turn edges, and seams that are
// closed edges each used twice), whose faces validation splits on the seam
// grid.
CatiaWriterModel seam_volumes(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    catia_add_seam_cylinder_volume(m, 2.0, 4.0, {0, 0, 0});
    catia_add_seam_cone_volume(m, 3.0, 4.0, {10, 0, 0});
    catia_add_seam_sphere_volume(m, 3.0, {20, 0, 0});
    catia_add_seam_torus_volume(m, 6.0, 2.0, {40, 0, 0});
    catia_add_closed_seam_torus_volume(m, 6.0, 2.0, {60, 0, 0});
    return m;
}

// The cube of catia_add_pdegen_cube, its top on a partially degenerate
// polynomial surface.
CatiaWriterModel pdegen_cube(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    m.entities.push_back(catia_point(-20, 0, 0));
    catia_add_pdegen_cube(m);
    return m;
}

// The cube of catia_add_pdegen5_cube, its top's surface collapsed across a
// whole span.
CatiaWriterModel pdegen5_cube(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    m.entities.push_back(catia_point(-20, 0, 0));
    catia_add_pdegen5_cube(m);
    return m;
}

// The cube with a flat polynomial top, one of whose top edges has a NURBS
// geometric curve with a negative weight.
CatiaWriterModel negative_weight_edge_cube(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    m.entities.push_back(catia_point(-20, 0, 0));
    catia_add_flat_top_cube(m, 0.0, true);
    return m;
}

// An exact solid (SOLIDE) of two box bodies; skins of two faces of a third
// box, with their sides as offsets (sub-record 31) and as bytes (sub-record
// 59), and a skin of one face.
CatiaWriterModel solide_and_skins(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    const std::vector<int> a = catia_add_planar_faces(m, catia_box_sides(1));
    const std::vector<int> b = catia_add_planar_faces(m, catia_box_sides(2, {5, 0, 0}));
    const std::vector<int> ones(6, 1);
    const int solide = catia_add_solide(m, {{a, {6}, ones}, {b, {6}, ones}});
    catia_set_identifier(m.entities[static_cast<size_t>(solide)], "BLOCK");
    const std::vector<CatiaWriterPlanarSide> box = catia_box_sides(1, {0, 5, 0});
    const std::vector<int> f = catia_add_planar_faces(m, {box[0], box[2]});
    m.entities.push_back(catia_skin(f, {0.5, -0.5}, 0));
    m.entities.push_back(catia_skin(f, {1, 0}));
    m.entities.push_back(catia_skin({f[0]}));
    return m;
}

// Sweep entities: a 'str' square with an identifier and colour, a 'str'
// triangle swept obliquely, and type-165 rectangles swept along a line
// (kind 1) and about an axis (kind 2).
CatiaWriterModel sweeps(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    CatiaWriterEntity square =
        catia_str_sweep({0, 0, 0}, {0, 0, 25}, {1, 0, 0}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    square.colour = 3;
    square.layer = 4;
    catia_set_identifier(square, "PRISM.1");
    m.entities.push_back(square);
    m.entities.push_back(catia_str_sweep({20, 0, 0}, {22, 1, 5}, {0, 1, 0}, {{0, 0}, {3, 0}, {0, 2}}));
    m.entities.push_back(catia_gpr_sweep(1, {0, 40, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1, 10));
    m.entities.push_back(catia_gpr_sweep(2, {0, 80, 0}, {1, 0, 0}, {0, 0, 1}, 2, 1, 90, 50));
    return m;
}

// CSG solids of the four contour primitives (catia_csg_models.h): a prism
// of a rectangle with a round hole, a pyramid, a vase and a pipe of a run and
// a bend, their curves elements of the model.
CatiaWriterModel contour_solids(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    catia_add_contour_primitive_solids(m);
    return m;
}

// CSG solids of primitives built on other elements: a close of a tube
// surface, an offset of a square surface and a projection of a square face
// (catia_csg_models.h); a volume primitive of a box volume, its block in a
// continuation record; a planar-face primitive of a face and a polyhedral one
// of a surface; a macro of two solids in a workspace; a sweep of a square
// along a line with its reference plane and axis system; a smart solid whose
// local solid lists a face group with face numbers, its primitive carrying a
// renumbering record, and a relimited edge naming it.
CatiaWriterModel reference_solids(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    catia_add_surface_primitive_solids(m);
    const auto add = [&m](const CatiaWriterEntity& e) {
        m.entities.push_back(e);
        return static_cast<int>(m.entities.size()) - 1;
    };
    const auto referring = [](int subtype, int base) {
        CatiaPrimitive p = catia_close_primitive(base, 0, 0);
        p.subtype = subtype;
        return p;
    };

    const int volume = catia_add_planar_volume(m, catia_box_sides(2, {60, 0, 0}), std::vector<int>(6, 1));
    CatiaPrimitive volume_primitive = referring(CATIA_PRIM_VOLUME, volume);
    volume_primitive.block_place = CatiaRecordPlace::continuation;
    catia_add_single_primitive_solid(m, catia_add_primitive(m, volume_primitive));
    const std::vector<int> side = catia_add_planar_faces(
        m, {CatiaWriterPlanarSide{{70, 0, 1}, {1, 0, 0}, {0, 1, 0}, {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}}});
    catia_add_single_primitive_solid(m, catia_add_primitive(m, referring(CATIA_PRIM_PLANAR_FACE, side[0])));
    CatiaWriterPatch patch;
    patch.x = {80, 2, 0, 0};
    patch.y = {0, 0, 2, 0};
    patch.z = {0, 0, 0, 0};
    const int surface = add(catia_surface(1, 1, {patch}));
    catia_add_single_primitive_solid(
        m, catia_add_primitive(m, referring(CATIA_PRIM_POLYHEDRAL, surface)
                                      .placed(catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 0}))));

    std::vector<CatiaWriterEntity> members;
    for (int i = 0; i < 2; ++i) {
        const int sphere = catia_add_primitive(m, catia_sphere_primitive({90.0 + 4 * i, 0, 0}, 1));
        CatiaCsgSolid s;
        s.tokens = {csg_operand(1)};
        s.operands = {sphere};
        catia_add_csg_solid_with_facets(m, s);
        members.push_back(m.entities.back());
        m.entities.pop_back();
    }
    const int workspace = catia_add_workspace(m, members);
    catia_add_single_primitive_solid(m, catia_add_primitive(m, referring(CATIA_PRIM_MACRO, workspace)));

    const int plane = add(catia_plane({100, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    CatiaWriterEntity axis = catia_axis_system({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {100, 0, 0});
    catia_set_identifier(axis, "SWEEP AXIS");
    const int axes = add(axis);
    const int spine = add(catia_line({100, 0, 0}, {100, 0, 10}));
    const int first = add(catia_line({100, 0, 0}, {101, 0, 0}));
    add(catia_line({101, 0, 0}, {101, 1, 0}));
    add(catia_line({101, 1, 0}, {100, 1, 0}));
    add(catia_line({100, 1, 0}, {100, 0, 0}));
    catia_add_single_primitive_solid(
        m, catia_add_primitive(m, catia_sweep_primitive(plane, axes, {}, {spine},
                                                         {first, first + 1, first + 2, first + 3})));

    const int box = catia_add_primitive(m, catia_cuboid_primitive({120, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}));
    m.entities[static_cast<size_t>(box)].subrecords.push_back(catia_renumbering_record({{2, 1, 2}}));
    const int face_plane = add(catia_plane({120, 0, 1}, {1, 0, 0}, {0, 1, 0}));
    const int f1 = catia_add_local_solid_face(m, face_plane);
    const int f2 = catia_add_local_solid_face(m, face_plane);
    const int group = add(catia_face_group({f1, f2}, {{3, {1}}, {1, {2}}}));
    const int local = add(catia_grouped_local_solid({csg_operand(1)}, {group}));
    add(catia_relimited_edge(box, 2, 1));
    CatiaCsgSolid smart;
    smart.tokens = {csg_operand(1)};
    smart.operands = {box};
    smart.local_solids = {local};
    catia_add_csg_solid_with_facets(m, smart);
    return m;
}

// CSG solids: a box united with a cylinder less a sphere (with mass
// properties); a split of a cone by a plane whose other side is kept; a
// torus placed by a positioning matrix, its transform in a continuation
// record; an isolate of a facetted solid united with a box; a smart solid
// whose ring holds its two single-primitive local solids; a smart solid with
// a limit trim.
CatiaWriterModel csg_solids(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    const int block = catia_add_box_cylinder_sphere_solid(m, 0, 3, 4, "BLOCK");
    m.entities[static_cast<size_t>(block)].colour = 5;
    catia_add_mass_props(m.entities[static_cast<size_t>(block)], {48, 1, 2, 3, 0, 0, 0, 0, 0, 0, 88});

    const int plane = catia_add_primitive(m, catia_split_plane_primitive({20, 0, 1}, {1, 0, 0}, {0, 1, 0}, -1));
    const int cone = catia_add_primitive(m, catia_cone_primitive({20, 0, 0}, {20, 0, 4}, 2, 1));
    CatiaCsgSolid split;
    split.tokens = {csg_op(4), csg_operand(1), csg_operand(2)};
    split.operands = {plane, cone};
    catia_add_csg_solid_with_facets(m, split);

    CatiaPrimitive torus = catia_torus_primitive({40, 0, 0}, {0, 0, 1}, 5, 1);
    torus.positioned(catia_matrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 5, 0}));
    torus.transform_place = CatiaRecordPlace::continuation;
    const int placed = catia_add_primitive(m, torus);
    CatiaCsgSolid ring;
    ring.tokens = {csg_operand(1)};
    ring.operands = {placed};
    catia_add_csg_solid_with_facets(m, ring);

    const std::vector<std::array<double, 3>> points = {{60, 0, 0}, {61, 0, 0}, {60, 1, 0}, {60, 0, 1}};
    const std::vector<std::array<int, 2>> edges = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
    std::vector<CatiaWriterFace> faces;
    for (const std::vector<int>& loop : {std::vector<int>{3, 2, 1, 0}, std::vector<int>{1, 5, 4, 0},
                                         std::vector<int>{2, 6, 5, 0}, std::vector<int>{3, 4, 6, 0}})
        faces.push_back({0x8000 | 5, {CatiaWriterFacet{{0, 0, 1}, {loop}}}});
    CatiaWriterEntity facetted = catia_facetted_solid(points, faces, edges);
    facetted.ring = -1;
    m.entities.push_back(facetted);
    const int isolate = catia_add_primitive(m, catia_isolate_primitive(static_cast<int>(m.entities.size()) - 1));
    const int small_box = catia_add_primitive(m, catia_cuboid_primitive({60, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    CatiaCsgSolid isolated;
    isolated.tokens = {csg_op(1), csg_operand(1), csg_operand(2)};
    isolated.operands = {isolate, small_box};
    catia_add_csg_solid_with_facets(m, isolated);

    const int a = catia_add_primitive(m, catia_cuboid_primitive({80, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}));
    const int b = catia_add_primitive(m, catia_sphere_primitive({81, 1, 1}, 1));
    m.entities.push_back(catia_csg_local_solid({csg_operand(1)}));
    const int local_a = static_cast<int>(m.entities.size()) - 1;
    m.entities.push_back(catia_csg_local_solid({csg_operand(2)}));
    const int local_b = static_cast<int>(m.entities.size()) - 1;
    CatiaCsgSolid smart;
    smart.tokens = {csg_op(1), csg_operand(1), csg_operand(2)};
    smart.operands = {a, b};
    smart.local_solids = {local_a, local_b};
    catia_add_csg_solid_with_facets(m, smart);

    const int c = catia_add_primitive(m, catia_cuboid_primitive({100, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}));
    const int d = catia_add_primitive(m, catia_sphere_primitive({101, 1, 1}, 1));
    CatiaCsgSolid trimmed;
    trimmed.tokens = {csg_op(22), csg_op(32), csg_operand(1), csg_operand(0), csg_operand(2)};
    trimmed.operands = {c, d};
    trimmed.history_not_updated = true;
    catia_add_csg_solid_with_facets(m, trimmed);
    return m;
}

// Smart solids of the features: a thickness of offsets 1, 1, 3 on a
// translated box; a shell; a mirror on a plane; a skin primitive without a
// parent; an until; a fillet of two radii and a chamfer of each constraint
// kind.
CatiaWriterModel feature_solids(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    auto box_at = [&m](double x) {
        return catia_add_primitive(m, catia_cuboid_primitive({x, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}));
    };
    // Each solid with a local solid of its first operand on its ring.
    auto solid = [&m](const std::vector<CatiaCsgToken>& tokens, const std::vector<int>& operands) {
        m.entities.push_back(catia_csg_local_solid({csg_operand(1)}));
        CatiaCsgSolid s;
        s.tokens = tokens;
        s.operands = operands;
        s.smart = true;
        s.local_solids = {static_cast<int>(m.entities.size()) - 1};
        catia_add_csg_solid_with_facets(m, s);
    };
    const int box = box_at(0);
    const int move = catia_add_primitive(m, catia_transform_primitive(1, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0}));
    const int thick = catia_add_primitive(m, catia_thickness_primitive({1, 1, 3}));
    solid({csg_op(28), csg_op(30), csg_operand(1), csg_operand(2), csg_operand(3)}, {box, move, thick});
    const int shell = catia_add_primitive(m, catia_shell_primitive(2, 0.5));
    solid({csg_op(14), csg_operand(1), csg_operand(2)}, {box_at(20), shell});
    m.entities.push_back(catia_plane({0, 0, 5}, {1, 0, 0}, {0, 1, 0}));
    const int plane = static_cast<int>(m.entities.size()) - 1;
    const int mirror = catia_add_primitive(m, catia_mirror_primitive(plane));
    solid({csg_op(30), csg_operand(1), csg_operand(2)}, {box_at(40), mirror});
    solid({csg_operand(1)}, {catia_add_primitive(m, catia_skin_primitive(-1))});
    const int until = catia_add_primitive(m, catia_until_primitive());
    solid({csg_op(20), csg_operand(1), csg_operand(2)}, {box_at(60), until});
    // A fillet of two radii on two groups and a chamfer of each constraint kind.
    CatiaFilletItem five, two;
    five.radius = 5;
    two.radius = 2;
    two.edge_value = 1;
    const int fillet = catia_add_primitive(m, catia_fillet_primitive({{five}, {two, five}}));
    const int chamfer = catia_add_primitive(m, catia_chamfer_primitive({{{22, 1, 1}, {22, 1, 2}}, {{4, 1.5, 45}}}));
    solid({csg_op(13), csg_op(11), csg_operand(1), csg_operand(2), csg_operand(3)}, {box_at(80), fillet, chamfer});
    return m;
}

// Smart solids whose features pick edges and faces: a box of planar faces
// (its bottom split in two) as the local solid of the first operand, and as
// the second a draft picking the bottom through a relimited edge, a shell
// and a thickness picking faces directly and through relimited edges, and a
// fillet with extra edges in the walked form (a trimmed edge, a functional
// edge) and picks with a gap, an odd entry count and a pointer beyond its
// pointers.
CatiaWriterModel pick_solids(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    auto add = [&m](CatiaWriterEntity e) {
        e.ring = -1;
        m.entities.push_back(e);
        return static_cast<int>(m.entities.size()) - 1;
    };
    std::vector<CatiaWriterPlanarSide> sides = catia_box_sides(10);
    CatiaWriterPlanarSide half = sides[0];
    sides[0].loops = {{{0, 0}, {10, 0}, {10, 5}, {0, 5}}};
    half.loops = {{{0, 5}, {10, 5}, {10, 10}, {0, 10}}};
    sides.push_back(half);
    const std::vector<int> box_faces = catia_add_planar_faces(m, sides);
    const int picked = catia_add_planar_faces(m, {catia_box_sides(10)[0]})[0];
    auto group = [&](const std::vector<int>& faces) {
        std::vector<CatiaFaceNumberEntry> entries;
        for (size_t i = 0; i < faces.size(); ++i) entries.push_back({static_cast<int>(i), {static_cast<int>(i) + 1}});
        return add(catia_face_group(faces, entries));
    };
    const int box_group = group(box_faces), picked_group = group({picked});
    // A record whose pointer 1 is the picked face, and relimited edges
    // naming it (type 30) and naming the box's first face group (type 1).
    CatiaWriterEntity holder;
    holder.type_byte = 255;
    holder.subtype = 1;
    holder.subrecords.push_back(CatiaWriterSubRecord().add_int32(0));
    holder.links.push_back({10, picked});
    const int h = add(holder);
    const int edge = add(catia_relimited_edge(h, 30, 1));
    const int plane = add(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    auto solid = [&](int feature) {
        const int box = catia_add_primitive(m, catia_cuboid_primitive({5, 5, 5}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}));
        const int box_local = add(catia_grouped_local_solid({csg_operand(1)}, {box_group}));
        const int feature_local = add(catia_grouped_local_solid({csg_operand(2)}, {picked_group}));
        CatiaCsgSolid s;
        s.tokens = {csg_op(1), csg_operand(1), csg_operand(2)};
        s.operands = {box, feature};
        s.smart = true;
        s.local_solids = {box_local, feature_local};
        catia_add_csg_solid_with_facets(m, s);
    };
    const int draft = catia_add_primitive(m, catia_draft_primitive({0, 0, 1}, 3, {plane, edge}));
    m.entities[static_cast<size_t>(draft)].subrecords.push_back(catia_pick_list_record(2, {{2, 1, 2}, {3, 2, 9}}));
    solid(draft);
    solid(catia_add_primitive(m, catia_shell_pick_primitive(1, 0, {1, -1, 0}, {edge, picked})));
    CatiaPrimitive thickness = catia_thickness_primitive({1, 2});
    thickness.elements = {edge, picked};
    const int thick = catia_add_primitive(m, thickness);
    m.entities[static_cast<size_t>(thick)].subrecords.push_back(catia_pick_list_record(3, {{10, 1, -1}, {2, 2, 1}}));
    solid(thick);
    const int general = add(catia_relimited_edge(h, 1, 1));
    CatiaTrimmedEdge trimmed;
    trimmed.one_entries = 1;
    trimmed.references = {{30, 1}, {1, 1}, {30, 1}};
    trimmed.primitives = {h, h, h};
    CatiaTrimmedEdge functional;
    functional.kind = 250;
    functional.units = 6;
    functional.references = {{30, 1}};
    functional.primitives = {h};
    CatiaFilletItem radius;
    radius.radius = 1;
    CatiaPrimitive fillet = catia_fillet_primitive({{radius}});
    fillet.elements = {add(catia_trimmed_edge(trimmed)), add(catia_trimmed_edge(functional)), edge, general};
    const int f = catia_add_primitive(m, fillet);
    m.entities[static_cast<size_t>(f)].subrecords.push_back(catia_pick_list_record(
        4, {{2, 1, 3}, {2, 1, 4}, {2, 2, 3}, {2, 2, 4}, {3, 4, 4}, {3, 4, 3}, {2, 5, 3}, {2, 5, 12}, {2, 6, 3}}));
    solid(f);
    return m;
}

// Seeds longer than this are cut by the fuzzer (its -max_len in .ci/fuzz):
// a cut model no longer opens.
constexpr size_t kMaxSeedBytes = 65536;

// A facetted solid in the edge form from point loops (0-based, each running
// anticlockwise seen from outside), every facet with the normal of its loop.
CatiaWriterEntity massage_solid(const std::vector<std::array<double, 3>>& points,
                                const std::vector<std::vector<int>>& loops) {
    std::vector<std::array<int, 2>> edges;
    std::vector<CatiaWriterFace> faces;
    for (const std::vector<int>& loop : loops) {
        CatiaWriterFacet facet;
        std::array<double, 3> n = {0, 0, 0};
        std::vector<int> values;
        for (size_t j = 0; j < loop.size(); ++j) {
            const int a = loop[j], b = loop[(j + 1) % loop.size()];
            const auto& p = points[a];
            const auto& q = points[b];
            n[0] += (p[1] - q[1]) * (p[2] + q[2]);
            n[1] += (p[2] - q[2]) * (p[0] + q[0]);
            n[2] += (p[0] - q[0]) * (p[1] + q[1]);
            int number = 0;
            for (size_t e = 0; e < edges.size() && number == 0; ++e)
                if ((edges[e][0] == a + 1 && edges[e][1] == b + 1) || (edges[e][0] == b + 1 && edges[e][1] == a + 1))
                    number = static_cast<int>(e) + 1;
            if (number == 0) {
                edges.push_back({a + 1, b + 1});
                number = static_cast<int>(edges.size());
            }
            values.push_back(number);
        }
        const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int k = 0; k < 3; ++k) facet.normal[k] = n[k] / l;
        values.push_back(0);
        facet.loops = {values};
        faces.push_back(CatiaWriterFace{0, {facet}});
    }
    return catia_facetted_solid(points, faces, edges);
}

// Closed facetted solids whose points lie a little off their facet planes,
// for the massage and the conversion to a B-rep: a box whose top is two
// facets, a twelve-sided cylinder, and a hip roof whose apex lies on four
// planes meeting in two points.
CatiaWriterModel facetted_solids_to_massage(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    std::vector<std::array<double, 3>> box;
    for (int k = 0; k < 8; ++k) box.push_back({2.0 * (k & 1), 1.0 * (k >> 1 & 1), 1.0 * (k >> 2 & 1)});
    box.push_back({1, 0, 1 + 3e-6});
    box.push_back({1, 1, 1 - 2e-6});
    box[5][0] += 4e-6;
    m.entities.push_back(massage_solid(box, {{0, 2, 3, 1}, {4, 8, 9, 6}, {0, 1, 5, 8, 4}, {2, 6, 9, 7, 3},
                                             {0, 4, 6, 2}, {1, 3, 7, 5}, {8, 5, 7, 9}}));
    std::vector<std::array<double, 3>> cylinder;
    const int n = 12;
    for (int z = 0; z < 2; ++z)
        for (int i = 0; i < n; ++i)
            cylinder.push_back({10 + 3 * std::cos(2 * M_PI * i / n) + 1e-5 * ((i * 7 + z) % 5 - 2),
                                3 * std::sin(2 * M_PI * i / n), 4.0 * z + 1e-5 * (i % 3)});
    std::vector<std::vector<int>> loops;
    std::vector<int> bottom, top;
    for (int i = 0; i < n; ++i) {
        loops.push_back({i, (i + 1) % n, n + (i + 1) % n, n + i});
        bottom.push_back((n - i) % n);
        top.push_back(n + i);
    }
    loops.push_back(bottom);
    loops.push_back(top);
    m.entities.push_back(massage_solid(cylinder, loops));
    const double d = 1e-3, w = 0.5 + d;
    m.entities.push_back(massage_solid({{20, 0, 1}, {20 + w, 1, 0}, {20 - w, 1, 0}, {20 + w, -1, 0}, {20 - w, -1, 0}},
                                       {{1, 2, 0}, {3, 1, 0}, {4, 3, 0}, {2, 4, 0}, {1, 3, 4, 2}}));
    return m;
}

bool save(const std::string& dir, const std::string& name, const std::vector<unsigned char>& bytes) {
    std::string path = dir + "/" + name;
    if (bytes.size() > kMaxSeedBytes) {
        std::fprintf(stderr, "seed %s has %zu bytes, more than the fuzzer reads (%zu)\n", name.c_str(), bytes.size(),
                     kMaxSeedBytes);
        return false;
    }
    if (save_catia_file(path, bytes)) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

// Two drafts of three views on three background planes, draw elements on
// the planes, a line hidden in one view and a point with its own table.
CatiaWriterModel drafts(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    m.current_layer = 3;
    CatiaWriterPlane p1, p2, p3;
    p1.number = 1;
    p2.number = 2;
    p2.origin = {100, 0, 0};
    p3.number = 3;
    p3.v1 = {0, 1, 0};
    p3.v2 = {0, 0, 1};
    catia_set_planes(m, {p1, p2, p3});
    CatiaWriterView front;
    front.name = "FRONT";
    front.plane = 1;
    front.angle = 30;
    front.scale = 2;
    front.layer_filter[0] = 0x80;
    CatiaWriterView side = front;
    side.name = "SIDE";
    side.plane = 2;
    side.show = 0;
    CatiaWriterView sheet = front;
    sheet.name = "SHEET";
    sheet.plane = 3;
    sheet.scale = 1;
    sheet.clip = {-1000, 1000, -1000, 1000};
    CatiaWriterDraft a;
    a.name = "SHEET_A";
    a.views = {front, side};
    CatiaWriterDraft b;
    b.name = "SHEET_B";
    b.views = {sheet};
    catia_add_draft(m, a);
    catia_add_draft(m, b);
    m.entities.push_back(catia_draw_point(1, 2, 1));
    m.entities.push_back(catia_draw_line(0, 1, 5, -2, 3, 2));
    m.entities.push_back(catia_draw_circle(1, 1, 2, 0, 1, 3));
    const int line = static_cast<int>(m.entities.size());
    m.entities.push_back(catia_line({0, 0, 0}, {10, 0, 0}));
    CatiaWriterCurveView hidden;
    hidden.view = 2;
    hidden.hidden = true;
    CatiaWriterCurveView part;
    part.view = 1;
    part.start_arc = 1;
    part.end_arc = 1;
    part.end = 0.5;
    part.line_type = 3;
    catia_add_curve_visibility(m, line, {part, hidden});
    CatiaWriterEntity point = catia_point(1, 2, 3);
    point.subrecords.push_back(catia_entity_visibility({{1, true, true}, {3, true, false}}));
    m.entities.push_back(point);
    return m;
}

// A draft of one view with the drawing annotations on its plane: classic
// distance, angle and radius dimensions, a TEXT, a NOTE with a leader on
// each side, a draw arrow, a draw area and a line and a point grid, with
// the drafting standard.
CatiaWriterModel annotated_drafts(CatiaForm form) {
    CatiaWriterModel m;
    m.form = form;
    CatiaWriterPlane p1;
    p1.number = 1;
    catia_set_planes(m, {p1});
    CatiaWriterView front;
    front.name = "FRONT";
    front.plane = 1;
    front.scale = 2;
    CatiaWriterDraft a;
    a.name = "SHEET_A";
    a.views = {front};
    catia_add_draft(m, a);
    CatiaClassicDimension d;
    d.subtype = 16;
    d.x = 10;
    d.y = 20;
    d.values = {40.0};
    d.decimals = 2;
    d.tolerance_mode = 1;
    d.tolerances = {{0.2, -0.1}};
    m.entities.push_back(catia_classic_dimension(d, form, 1));
    d.standard = 1;
    m.entities.push_back(catia_classic_dimension(d, form, 1));
    CatiaClassicDimension angle;
    angle.subtype = 64;
    angle.dimrad = 10;
    angle.values = {1.5};
    m.entities.push_back(catia_classic_dimension(angle, form, 1));
    angle.standard = 1;
    m.entities.push_back(catia_classic_dimension(angle, form, 1));
    CatiaClassicDimension radius;
    radius.subtype = 83;
    radius.values = {20.0};
    radius.at32 = 0.5;
    radius.xlen2 = 5.0;
    m.entities.push_back(catia_classic_dimension(radius, form, 1));
    radius.standard = 1;
    m.entities.push_back(catia_classic_dimension(radius, form, 1));
    CatiaDrawText t;
    t.kind = 1;
    t.x = 5;
    t.y = 5;
    t.font = 1;
    t.pieces = {{1, "AB"}, {2, "CD"}};
    m.entities.push_back(catia_draw_text(t, form, 1));
    t.kind = 0;
    t.left = 5;
    t.right = 5;
    t.left_leaders = {{3.0, 5.0}};
    t.right_leaders = {{0.0, 5.0}};
    m.entities.push_back(catia_draw_text(t, form, 1));
    m.entities.push_back(catia_draw_arrow(CatiaDrawArrow{}, 1));
    CatiaDrawArea area;
    area.polygons = {{{0, 0}, {10, 0}, {10, 10}}};
    m.entities.push_back(catia_draw_area(area, 1));
    CatiaGrid grid;
    grid.c[2] = 2;
    grid.s[0] = 1;
    m.entities.push_back(catia_line_grid(grid, 1));
    m.entities.push_back(catia_point_grid(grid, 1));
    // A draw symbol of a line and an arrow with an erase list, and a draw
    // ditto of a workspace holding a line and a ditto of another workspace.
    CatiaSymbolElement line;
    line.values = {0.0, 1.0, 0.0, 0.0, 5.0};
    CatiaSymbolElement arrow;
    arrow.type = 100;
    arrow.subtype = 11;
    arrow.values = {1.0, 1.0, 0.5, 4.0, 1.0, 0.0};
    const int symbol = catia_add_symbol_definition(m, "SYM", {line, arrow, line});
    m.entities.push_back(catia_draw_symbol(symbol, 20.0, 10.0, 0.5, -1.5, {2}, 1));
    const int inner = catia_add_workspace(m, {catia_draw_line(0.0, 1.0, 0.0, 0.0, 2.0, 1)});
    const int outer = catia_add_workspace(
        m, {catia_draw_ditto(inner, 1.0, 1.0, 0.0, 2.0, 1), catia_draw_line(1.0, 0.0, 0.0, 0.0, 3.0, 1)});
    m.entities.push_back(catia_draw_ditto(outer, 5.0, 5.0, 1.0, 1.0, 1));
    // V4 annotations: a distance, a simple text and a chain of two simple
    // texts, for the annotation reader.
    auto annotation = [&](const CatiaAnnotation& an) {
        CatiaWriterEntity e = catia_annotation(an, form);
        e.view = 1;
        m.entities.push_back(e);
        return m.entities.size() - 1;
    };
    CatiaAnnotation distance;
    distance.subtype = 2;
    distance.values.resize(1);
    annotation(distance);
    CatiaAnnotation note;
    note.type = 9;
    note.subtype = 2;
    note.text_scale = 3.5;
    note.floats = {0, 0, 0, 0, 0, 0, 0};
    note.shorts = {0};
    note.param_bytes = std::vector<int>(16, 0);
    note.param_bytes[9] = 5;
    CatiaAnnotationText item;
    item.chars = "V4";
    note.texts = {item};
    annotation(note);
    CatiaAnnotation head = note;
    head.subtype = 3;
    head.chain_element = true;
    head.has167 = true;
    const size_t h = annotation(head);
    CatiaAnnotation member = note;
    member.entity_type = 133;
    member.chain_element = true;
    const size_t m1 = annotation(member);
    const size_t m2 = annotation(member);
    catia_link_annotation_chain(m.entities, h, {m1, m2});
    m.misc_entities.push_back(catia_drafting_standard(CatiaDraftingStandard{}, form));
    return m;
}

}  // namespace


int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: catia_fuzz_seeds DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs}) {
        const std::string suffix = form == CatiaForm::aix ? "_aix.cat" : "_mvs.cat";
        ok = save(dir, "elements" + suffix, write_catia_model(elements(form))) && ok;
        ok = save(dir, "composite" + suffix, write_catia_model(composite(form))) && ok;
        ok = save(dir, "dittos" + suffix, write_catia_model(dittos(form))) && ok;
        ok = save(dir, "pipe" + suffix, write_catia_model(pipe(form))) && ok;
        ok = save(dir, "read_elements" + suffix, write_catia_model(read_elements(form))) && ok;
        ok = save(dir, "solids_and_pipes" + suffix, write_catia_model(solids_and_pipes(form))) && ok;
        ok = save(dir, "faces" + suffix, write_catia_model(faces(form))) && ok;
        ok = save(dir, "isolated_solids_and_loose_faces" + suffix,
                  write_catia_model(isolated_solids_and_loose_faces(form))) && ok;
        ok = save(dir, "volumes" + suffix, write_catia_model(volumes(form))) && ok;
        ok = save(dir, "curved_volumes" + suffix, write_catia_model(curved_volumes(form))) && ok;
        ok = save(dir, "seam_volumes" + suffix, write_catia_model(seam_volumes(form))) && ok;
        ok = save(dir, "texts_composites_axes_drawings" + suffix,
                  write_catia_model(texts_composites_axes_drawings(form))) && ok;
        ok = save(dir, "solide_and_skins" + suffix, write_catia_model(solide_and_skins(form))) && ok;
        ok = save(dir, "csg_solids" + suffix, write_catia_model(csg_solids(form))) && ok;
        ok = save(dir, "sweeps" + suffix, write_catia_model(sweeps(form))) && ok;
        ok = save(dir, "contour_solids" + suffix, write_catia_model(contour_solids(form))) && ok;
        ok = save(dir, "reference_solids" + suffix, write_catia_model(reference_solids(form))) && ok;
        ok = save(dir, "feature_solids" + suffix, write_catia_model(feature_solids(form))) && ok;
        ok = save(dir, "pick_solids" + suffix, write_catia_model(pick_solids(form))) && ok;
        ok = save(dir, "facetted_solids_to_massage" + suffix, write_catia_model(facetted_solids_to_massage(form))) && ok;
        ok = save(dir, "drafts" + suffix, write_catia_model(drafts(form))) && ok;
        ok = save(dir, "annotated_drafts" + suffix, write_catia_model(annotated_drafts(form))) && ok;
    }
    // CSG solids without smart (byte 1 bit 7 clear), as detail trees (byte 3
    // bit 0) and with their mass properties (byte 3 bit 1).
    ok = save(dir, "contour_solids_plain.cat",
              with_fuzz_options(write_catia_model(contour_solids(CatiaForm::mvs)), {0x0f, 0x00, 0xff, 0x02})) && ok;
    // Primitive surfaces redefined as bicubic nets (byte 3 bit 2), macros
    // exploded (byte 0 bit 5 clear) and sweep profiles from end faces (byte
    // 3 bit 3).
    ok = save(dir, "reference_solids_prim_surf.cat",
              with_fuzz_options(write_catia_model(reference_solids(CatiaForm::aix)), {0x1f, 0x80, 0xff, 0x0c})) && ok;
    ok = save(dir, "csg_solids_plain.cat",
              with_fuzz_options(write_catia_model(csg_solids(CatiaForm::aix)), {0x0f, 0x00, 0xff, 0x02})) && ok;
    ok = save(dir, "csg_solids_tree.cat",
              with_fuzz_options(write_catia_model(csg_solids(CatiaForm::aix)), {0x0f, 0x80, 0xff, 0x01})) && ok;
    ok = save(dir, "csg_solids_mass.cat",
              with_fuzz_options(write_catia_model(csg_solids(CatiaForm::mvs)), {0x0f, 0x80, 0xff, 0x02})) && ok;
    // Models with option bytes: the solids facetted at each chord
    // tolerance; dittos kept, pipes grouped, hidden entities read and the
    // colour modes; a read of only some element kinds.
    for (uint8_t chord = 0; chord < 4; ++chord) {
        const std::vector<uint8_t> facet = {0x0f, static_cast<uint8_t>(0x08 | chord << 4), 0xff};
        ok = save(dir, "curved_volumes_facetted" + std::to_string(chord) + ".cat",
                  with_fuzz_options(write_catia_model(curved_volumes(CatiaForm::aix)), facet)) && ok;
        ok = save(dir, "volumes_facetted" + std::to_string(chord) + ".cat",
                  with_fuzz_options(write_catia_model(volumes(CatiaForm::mvs)), facet)) && ok;
        ok = save(dir, "seam_volumes_facetted" + std::to_string(chord) + ".cat",
                  with_fuzz_options(write_catia_model(seam_volumes(CatiaForm::aix)), facet)) && ok;
    }
    // The seam volumes built as kernel bodies (byte 1 bit 6).
    ok = save(dir, "seam_volumes_bodies.cat",
              with_fuzz_options(write_catia_model(seam_volumes(CatiaForm::mvs)), {0x0f, 0xc0, 0xff, 0x00})) && ok;
    // The surfaces of the first faces converted into NURBS psurfaces (byte 3
    // bit 4) and the faces' structure reports (bit 5).
    ok = save(dir, "faces_conversions_reports.cat",
              with_fuzz_options(write_catia_model(faces(CatiaForm::aix)), {0x0f, 0x80, 0xff, 0x30})) && ok;
    ok = save(dir, "curved_volumes_conversions.cat",
              with_fuzz_options(write_catia_model(curved_volumes(CatiaForm::aix)), {0x0f, 0x80, 0xff, 0x10})) && ok;
    ok = save(dir, "curved_volumes_reports.cat",
              with_fuzz_options(write_catia_model(curved_volumes(CatiaForm::mvs)), {0x0f, 0x80, 0xff, 0x20})) && ok;
    // The tolerance analysis of the first solids (byte 3 bit 7), with the
    // kernel bodies after it (byte 1 bit 6).
    ok = save(dir, "curved_volumes_tolerances.cat",
              with_fuzz_options(write_catia_model(curved_volumes(CatiaForm::aix)), {0x0f, 0xc0, 0xff, 0x80})) && ok;
    ok = save(dir, "volumes_tolerances.cat",
              with_fuzz_options(write_catia_model(volumes(CatiaForm::mvs)), {0x0f, 0x80, 0xff, 0x80})) && ok;
    // Kernel bodies of healed solids for the whole translation (byte 0 bit
    // 3 leaves out tess_output, byte 1 bit 4 gives heal; bit 2 adds tolerant
    // modelling with the small-feature fix).
    ok = save(dir, "curved_volumes_healed.cat",
              with_fuzz_options(write_catia_model(curved_volumes(CatiaForm::aix)), {0x08, 0x10})) && ok;
    ok = save(dir, "volumes_healed.cat",
              with_fuzz_options(write_catia_model(volumes(CatiaForm::mvs)), {0x08, 0x14})) && ok;
    ok = save(dir, "seam_volumes_healed.cat",
              with_fuzz_options(write_catia_model(seam_volumes(CatiaForm::aix)), {0x08, 0x10})) && ok;
    // The post-read stages on the whole read (byte 4): the analysis, the
    // simplification in faces mode 1 with the edges, the orientation and the
    // feature removal; and the simplification in faces mode 2 with the
    // feature removal's void stripping and tagging.
    ok = save(dir, "curved_volumes_post_read.cat",
              with_fuzz_options(write_catia_model(curved_volumes(CatiaForm::aix)),
                                {0x0f, 0x80, 0xff, 0x00, 0x77})) && ok;
    ok = save(dir, "volumes_post_read.cat",
              with_fuzz_options(write_catia_model(volumes(CatiaForm::mvs)), {0x0f, 0x80, 0xff, 0x00, 0xcb})) && ok;
    // The pdegen repair of partially degenerate faces after the read (bit 6).
    ok = save(dir, "curved_volumes_pdegen.cat",
              with_fuzz_options(write_catia_model(curved_volumes(CatiaForm::aix)), {0x0f, 0x80, 0xff, 0x40})) && ok;
    // A cube whose top's surface collapses over part of one side: the read
    // marks it, and the pdegen repair splits the face at the collapsed span
    // (bit 6 of byte 3), also with kernel bodies of the split cube (byte 1
    // bit 6).
    ok = save(dir, "pdegen_cube_pdegen.cat",
              with_fuzz_options(write_catia_model(pdegen_cube(CatiaForm::aix)), {0x0f, 0x80, 0xff, 0x40})) && ok;
    ok = save(dir, "pdegen_cube_pdegen_bodies.cat",
              with_fuzz_options(write_catia_model(pdegen_cube(CatiaForm::mvs)), {0x0f, 0xc0, 0xff, 0x40})) && ok;
    // A cube whose top's surface collapses across a whole span, read by
    // default and built as a kernel body from a copy of the surface trimmed
    // to the face.
    ok = save(dir, "pdegen5_cube_bodies.cat",
              with_fuzz_options(write_catia_model(pdegen5_cube(CatiaForm::aix)), {0x0f, 0xc0, 0xff, 0x00})) && ok;
    // A NURBS curve as an edge's geometric curve, read by default and built
    // as a kernel body.
    ok = save(dir, "negative_weight_edge_cube_aix.cat", write_catia_model(negative_weight_edge_cube(CatiaForm::aix))) &&
         ok;
    ok = save(dir, "negative_weight_edge_cube_bodies.cat",
              with_fuzz_options(write_catia_model(negative_weight_edge_cube(CatiaForm::mvs)), {0x0f, 0xc0, 0xff})) &&
         ok;
    // Perturbed solids (a split top, a tilted boss, a moved fillet and
    // blend) built as kernel bodies healed by the solid fix (byte 5 bit 0).
    ok = save(dir, "perturbed_solids_healed.cat",
              with_fuzz_options(write_catia_model(catia_perturbed_solids_model(1, 1.0)),
                                {0x0f, 0x40, 0xff, 0x00, 0x00, 0x01})) && ok;
    // The first solids built as kernel bodies.
    ok = save(dir, "curved_volumes_bodies.cat",
              with_fuzz_options(write_catia_model(curved_volumes(CatiaForm::aix)), {0x0f, 0x40, 0xff})) && ok;
    ok = save(dir, "volumes_bodies.cat",
              with_fuzz_options(write_catia_model(volumes(CatiaForm::mvs)), {0x0f, 0x40, 0xff})) && ok;
    // A skin of four faces and a box whose top lists its loop edges out of
    // order, as kernel bodies: both go face by face and are sewn (the
    // whole translation without tess_output, the model target's kernel
    // bodies).
    ok = save(dir, "open_solids_bodies_aix.cat",
              with_fuzz_options(write_catia_model(open_solids(CatiaForm::aix)), {0x08, 0x40, 0xff})) && ok;
    ok = save(dir, "open_solids_bodies_mvs.cat",
              with_fuzz_options(write_catia_model(open_solids(CatiaForm::mvs)), {0x0f, 0x40, 0xff})) && ok;
    ok = save(dir, "solide_and_skins_facetted.cat",
              with_fuzz_options(write_catia_model(solide_and_skins(CatiaForm::aix)), {0x0f, 0x08, 0xff})) && ok;
    // The whole translation in the exact JT B-rep mode (jt_brep), with and
    // without the face closure check.
    ok = save(dir, "volumes_jt_brep.cat", with_fuzz_options(write_catia_model(volumes(CatiaForm::mvs)), {0x08, 0x01})) &&
         ok;
    ok = save(dir, "curved_volumes_jt_brep.cat",
              with_fuzz_options(write_catia_model(curved_volumes(CatiaForm::aix)), {0x08, 0x03})) && ok;
    ok = save(dir, "faces_jt_brep.cat", with_fuzz_options(write_catia_model(faces(CatiaForm::aix)), {0x08, 0x01})) && ok;
    for (uint8_t mode = 0; mode < 5; ++mode) {
        const std::vector<uint8_t> options = {static_cast<uint8_t>(0x3f | (mode % 3) << 6), mode, 0xff};
        ok = save(dir, "dittos_options" + std::to_string(mode) + ".cat",
                  with_fuzz_options(write_catia_model(dittos(CatiaForm::aix)), options)) && ok;
        ok = save(dir, "solids_and_pipes_options" + std::to_string(mode) + ".cat",
                  with_fuzz_options(write_catia_model(solids_and_pipes(CatiaForm::mvs)), options)) && ok;
    }
    // Dittos kept as details (byte 0 bit 5), which the whole translation's
    // target reads as writing the PLM XML file alone.
    for (CatiaForm form : {CatiaForm::aix, CatiaForm::mvs})
        ok = save(dir, form == CatiaForm::aix ? "dittos_kept_aix.cat" : "dittos_kept_mvs.cat",
                  with_fuzz_options(write_catia_model(dittos(form)), {0x20})) && ok;
    ok = save(dir, "read_elements_some_kinds.cat",
              with_fuzz_options(write_catia_model(read_elements(CatiaForm::aix)), {0x0f, 0x00, 0x55})) && ok;
    ok = save(dir, "two_models.cat", write_catia_models({elements(CatiaForm::aix), dittos(CatiaForm::mvs)})) && ok;
    // A prism with short edges and sliver sides, built as a kernel body
    // (byte 0 bit 3) with tolerant modelling and the small-feature fix
    // (byte 1 bit 2) by the whole translation's target.
    ok = save(dir, "small_features_fixed.cat",
              with_fuzz_options(write_catia_model(catia_small_feature_prism_model()), {0x08, 0x04})) && ok;
    return ok ? 0 : 1;
}
