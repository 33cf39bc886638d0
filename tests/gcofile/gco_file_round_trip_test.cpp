// Round trips of the GCO interchange file: blocks written by the program's
// writer in both forms, read back by the test-only reader and compared with
// the block written, field by field (gco_block_compare.h).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catia4/read/read_test_support.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/relations.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/contours.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/dimensions_texts.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/generator.h"
#include "gco/objects/materials.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/sketch_objects.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "gcofile/gco_block_compare.h"
#include "gcofile/gco_file.h"
#include "support/bracket_model.h"
#include "support/brep_test_solids.h"
#include "support/catia_csg_models.h"
#include "support/gco_file_reader.h"
#include "support/mixed_block.h"
#include "support/test_output_dir.h"

namespace {

// What the file does not carry, and so what a block read back cannot hold
// (the reader leaves these 0 or null; the writer's record comments name them):
// - psol close surface (11) and user feature (22): only the feature header,
//   not the entity;
// - the psol bodies that end in a bare double: the expression text of that
//   last value (offset2, the last of the hole's and slot's second values, the
//   last value of groove, chamfer, pocket, boss, pad and instance, the
//   fillet radius and the draft value);
// - pcurves: the four link fields and the work word (face edge links the
//   readers set);
// - psurfaces: the geometry cache fields and the partial-degeneracy code.
// Besides these the comparison takes a null text as "" (a string of length
// 0) and a slot without a relation or attribute list as one with an empty
// list (a count of 0), and in the text form a carriage return or line feed
// inside a text as a blank (the text form writes a blank in its place).
const std::vector<GcoSkippedField> kNotCarried = {
    {GCO_PSOL, PSOL_CLOSED_SURFACE, "entity"},
    {GCO_PSOL, PSOL_USER_FEATURE, "entity"},
    {GCO_PSOL, PSOL_OFFSET, "offset2.expr"},
    {GCO_PSOL, PSOL_HOLE, "values2_last.expr"},
    {GCO_PSOL, PSOL_SLOT, "values2_last.expr"},
    {GCO_PSOL, PSOL_GROOVE, "values_last.expr"},
    {GCO_PSOL, PSOL_CHAMFER, "values_last.expr"},
    {GCO_PSOL, PSOL_POCKET, "values_last.expr"},
    {GCO_PSOL, PSOL_BOSS, "values_last.expr"},
    {GCO_PSOL, PSOL_PAD, "values_last.expr"},
    {GCO_PSOL, PSOL_INSTANCE, "values_last.expr"},
    {GCO_PSOL, PSOL_FILLET, "fillet_radius.expr"},
    {GCO_PSOL, PSOL_DRAFT, "value.expr"},
};

// The pcurve and psurface fields outside the file, wherever the curve or
// surface stands (own entity, generator, face edge curve).
std::vector<GcoSkippedField> not_carried() {
    // The list is the fixed one plus a product of names: 5 prefixes times 9 fields is 45 names,
    // each entered for 6 entity types, so 270 entries join the 13 above. Many pairs of type and
    // name match no real field; they are listed anyway, so that no table of which type holds which
    // object has to be kept.
    std::vector<GcoSkippedField> all = kNotCarried;
    const char* curve_fields[] = {"link1_low", "link2_low", "link1_high", "link2_high", "work"};
    const char* surface_fields[] = {"degenerate_sides", "cache_field2", "cache_field3", "pdegen_code"};
    // The entries are built from c_str() pointers, so the strings must outlive the returned
    // vector. They stand in a static vector that stops growing after the first call, which keeps
    // an entry that holds just the pointer valid.
    static std::vector<std::string> names;
    const char* prefixes[] = {"", "directrix.object.", "generator.object.", "curves.object.", "curvelist."};
    // Filling the names a second time would double them, and could move the strings that earlier
    // results point to.
    if (names.empty())
        for (const char* prefix : prefixes) {
            for (const char* field : curve_fields) names.push_back(std::string(prefix) + field);
            for (const char* field : surface_fields) names.push_back(std::string(prefix) + field);
        }
    // The types that hold a curve or surface directly, as a directrix or generator, or in a face's
    // curve list. Their entries carry subtype 0, while the psol entries above name a subtype.
    const int types[] = {GCO_PCURVE, GCO_PSURFACE, GCO_TCYLINDER, GCO_SREVOLUTION, GCO_RSURFACE, GCO_FACE};
    for (int type : types)
        for (const std::string& name : names) all.push_back({type, 0, name.c_str()});
    return all;
}

// Writes slots 0 to num_ents - 1 of the block in the form, reads the file
// back and compares. Empty when equal, else the reason.
std::string round_trip_difference(gco_block& block, int form, const std::string& name) {
    // The path differs by name and by form, so neither the two forms of one block nor two tests
    // overwrite each other's file. A name used twice would break this.
    const std::string path = std::string(KW_TEST_OUTPUT_DIR) + "/gco_round_trip_" + name + (form == 1 ? ".txt" : ".bin");
    // With the old file gone, a write that produces nothing cannot pass by reading back the result
    // of an earlier run.
    std::remove(path.c_str());
    // The variable is taken out of the process environment before the write, so a value set in the
    // shell that starts the tests cannot influence the result.
    unsetenv("KW_APPEND_TO_CONFIRM_FILE");
    if (write_gco_file(path.c_str(), form, block.gco_data, block.num_ents) != 0) return "the write failed";
    // The block starts zeroed, so the reader is handed null pointers and a count of 0, not
    // leftover stack contents.
    gco_block back{};
    std::string error;
    if (read_gco_file(path, &back, &error) != 0) return "the read failed: " + error;
    GcoCompareRules rules;
    // Form 1 is the text form, where numbers go through a limited count of digits and are compared
    // within them. In the binary form the stricter rules apply.
    rules.text = form == 1;
    rules.skipped = not_carried();
    GcoBlockCompare compare(rules);
    std::string difference;
    // The reason is taken into a string of its own before the block read back is released.
    if (!compare.equal(block, back)) difference = compare.difference();
    free_gco_block(&back);
    return difference;
}

// Both checks are EXPECT, so a failure in the binary form still lets the text form run, and the
// report shows whether one or both are affected.
void expect_round_trips(gco_block& block, const std::string& name) {
    EXPECT_EQ(round_trip_difference(block, 0, name), "") << "binary form";
    EXPECT_EQ(round_trip_difference(block, 1, name), "") << "text form";
}

// ------------------------------------------------------ the all-types block

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The seed shifts the integers so that no two lists are alike: seed 3 gives a = {3, 4}, b = {5, 6,
// 7}, c = {8} and d = {9, 10}, and a swap of two lists in the file would show. The value 1/3 has
// no finite decimal or binary form, which tests the digits written.
feature_info* test_feature_info(int seed) {
    const int32_t a[2] = {seed, seed + 1};
    const int32_t b[3] = {seed + 2, seed + 3, seed + 4};
    const int32_t vb[3] = {7, -8, 9};
    const double va[3] = {0.1 * seed, 1.0 / 3.0, -2.5};
    const double vbv[3] = {1, 0, 0};
    const double vc[3] = {0, 1, 0};
    const int32_t c[1] = {seed + 5};
    const int32_t d[2] = {seed + 6, seed + 7};
    return create_feature_info(2600, 42 + seed, 2, a, 3, b, vb, va, vbv, vc, 1, c, 2, d);
}

// The contour is built from the inside out, domain, then solution, then definition, each level
// taking an array of pointers to the one below. The two inner objects are freed before the return,
// so the code relies on each create call having copied its input. The second expression is null on
// purpose, to pass through the file as an empty text.
cont_def* test_contour(int seed) {
    const int32_t curves[2] = {seed, seed + 1};
    const double values[2] = {0.25, 1.0 / 7.0};
    const char* exprs[2] = {"0.25", nullptr};
    cont_dom* dom = create_cont_dom(2600, 2, curves, values, exprs);
    const cont_dom* doms[1] = {dom};
    cont_sol* sol = create_cont_sol(2600, 1, doms, 1);
    const cont_sol* sols[1] = {sol};
    const double frame[9] = {1, 2, 3, 1, 0, 0, 0, 1, 0};
    cont_def* contour = create_cont_def(2600, 1, sols, frame);
    free_cont_sol(&sol);
    free_cont_dom(&dom);
    return contour;
}

// Puts a finished record under a new psol and appends it. Callers do not free the record
// afterwards: it goes with the block. The result is the slot number, which other entities use as
// their reference.
int32_t add_psol(gco_block* block, int subtype, void* record) {
    psol* solid = create_psol(2600, subtype);
    solid->prim.record = record;
    return append_test_entity(block, GCO_PSOL, solid, 'n');
}

// The counterpart for subtypes that refer to another entity: the psol holds a slot number in place
// of a pointer to a record of its own.
int32_t add_psol_id(gco_block* block, int subtype, int32_t id) {
    psol* solid = create_psol(2600, subtype);
    solid->prim.id = id;
    return append_test_entity(block, GCO_PSOL, solid, 'n');
}

// A key-1 bit array row of nbits bits and a key-2 row of eight cells, added
// as the library copies them (the key-1 copy owns its mask, type 't').
void add_visibility_rows(gco_data* slots, int32_t id) {
    // The row is added to an existing list where the entity has one, so attributes made earlier
    // stay.
    if (!slots[id].attributes) slots[id].attributes = create_attributes(0);
    gco_attribute row{};
    gco_attribute_value cells[8];
    std::memset(cells, 0, sizeof cells);
    // 17 bits do not fit in two bytes, so the mask takes three. The odd count makes a size rounded
    // down to whole bytes lose the last bit.
    unsigned char mask[3] = {0xa5, 0x01, 0x80};
    row.kind = ATTR_KNOWN;
    row.key = 1;
    std::strcpy(row.name, "VIEW ENT VIS BITMASK");
    row.value_type = 'i';
    row.num_values = 2;
    row.values = cells;
    // The first cell holds the number of bits, the second the pointer to them; a reader needs the
    // first to know how many bytes the second covers.
    cells[0].i = 17;
    cells[1].mask = mask;
    modify_attributes(&slots[id].attributes, 101, &row);
    // The cells still hold the pointer to the local mask. They are cleared before the second row,
    // because the loop below sets just the i member of each cell and could leave part of the
    // pointer behind. The kind and the value type stay as set for the first row.
    std::memset(cells, 0, sizeof cells);
    row.key = 2;
    std::strcpy(row.name, "ENT VIS ATTR");
    row.num_values = 8;
    // Gives -3, 7, 17 and so on up to 67. The doubles in cells 2 and 4 have to come after the
    // loop, since it writes to all eight cells.
    for (int k = 0; k < 8; ++k) cells[k].i = 10 * k - 3;
    cells[2].d = 0.1;
    cells[4].d = -1e300;
    modify_attributes(&slots[id].attributes, 101, &row);
}

// Builds a fresh block from constants alone, so two calls give equal blocks with separate memory;
// the comparison test depends on that. Entities refer to each other by slot number, which is why
// the order of the appends matters: a target is added first and its returned number used later.
// The caller frees the block.
gco_block all_types_block() {
    gco_block block = make_test_block(16);
    // The cube supplies the surfaces, edges, vertices and faces that the face, the solids and the
    // psols further down refer to.
    TestSolid cube = append_test_cube(&block, 2.5);
    gco_data* s = nullptr;

    // Curves.
    const double centre[3] = {1, 2, 3};
    const int32_t arc = append_test_entity(&block, GCO_CONIC, create_conic(200, centre, 4.0, 0.0, 1.5, kIdentity));
    append_test_entity(&block, GCO_CONIC, create_conic(204, centre, 0.3, 5.0, 2.0, -1.0, 2.0, kIdentity));
    // The last coordinate, 5e-7, sits beside values of ordinary size, so a writer with a fixed
    // number of decimals would lose it.
    const double polyline[9] = {0, 0, 0, 1.0 / 3.0, 2, 0, 5, 5, 5e-7};
    // The string goes into the block below and is owned there, but the pointer is used again as
    // the directrix of the tabulated cylinder. For that reason it is missing from the list of
    // objects freed further down.
    gco_string* line3 = create_string(301, 3, polyline, 302, 0.0, 0.0, 1.0, 9.0, 8.0, 7.0, 304);
    const int32_t string_id = append_test_entity(&block, GCO_STRING, line3);
    // Four points of four values each. The same array serves both the curve of 4 points here and
    // the next one, which passes 2 in place of 3.
    const double cpts[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0.5, 0, 1, 3, 0, 1, 1};
    append_test_entity(&block, GCO_PCURVE, create_pcurve(701, 3, 4, cpts));
    append_test_entity(&block, GCO_PCURVE, create_pcurve(700, 2, 4, cpts));
    const double npts[16] = {0, 0, 0, 1, 1, 1, 0, 0.7071067811865476, 2, 1, 0, 1, 3, 0, 0, 2};
    // The number of knots fits 4 points of degree 2 without the outermost knot at either end: 4 +
    // 2 - 1 = 5. The surface below follows the same count, with 3 + 2 - 1 = 4 and 2 + 1 - 1 = 2
    // knots.
    const double knots[5] = {0, 0, 0.4, 1, 1};
    const double origin[3] = {0.5, -0.5, 1e-3};
    const double extents[2] = {0.1, 0.9};
    const int32_t nurbs = append_test_entity(
        &block, GCO_PCURVE, create_pcurve(702, 2, 4, npts, knots, origin, 1, extents, 0, 1, 0, 126, 1));

    // Surfaces.
    double net[2 * 3 * 4];
    // Fills two rows of three points. Point k = 4, for example, gets 4 % 3 = 1, 4 / 3 = 1 by
    // integer division, 0.1 * 16 = 1.6, and as the one exception the fourth value 0.5. A net with
    // a value other than 1 there checks that it is not dropped.
    for (int k = 0; k < 6; ++k) {
        net[4 * k] = k % 3;
        net[4 * k + 1] = k / 3;
        net[4 * k + 2] = 0.1 * k * k;
        net[4 * k + 3] = k == 4 ? 0.5 : 1.0;
    }
    append_test_entity(&block, GCO_PSURFACE, create_psurface(801, 2, 1, 3, 2, net, 0.0));
    const double uk[4] = {0, 0, 1, 1};
    const double vk[2] = {0, 1};
    append_test_entity(&block, GCO_PSURFACE,
                       create_psurface(802, 2, 1, 3, 2, net, 0.25, uk, vk, origin, 0, 1, 1, 0, 1, 128, 0));
    // One curve serves as the generator of the cylinder and as a side of the ruled surface. It is
    // released after both are made, so both must hold a copy.
    gco_pcurve* bezier = create_pcurve(701, 3, 4, cpts);
    gco_string* axis = create_string(302, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 304);
    append_test_entity(&block, GCO_TCYLINDER, create_tcylinder(1100, -1.0, 2.0, GCO_STRING, &line3, GCO_PCURVE, &bezier));
    // Points straight at the record in the arc's slot. The block owns it, so it is passed on as a
    // source here and must not be freed.
    gco_conic* circle = static_cast<gco_conic*>(block.gco_data[arc].entity);
    gco_generator* turned = create_generator(1200, GCO_CONIC, &circle);
    append_test_entity(&block, GCO_SREVOLUTION, create_srevolution(1300, 0.25, 3.0, &axis, &turned));
    gco_psurface* patch = create_psurface(801, 2, 1, 3, 2, net, 0.0);
    gco_generator* side1 = create_generator(1200, GCO_PSURFACE, &patch);
    gco_generator* side2 = create_generator(1200, GCO_PCURVE, &bezier);
    append_test_entity(&block, GCO_RSURFACE, create_rsurface(1400, 1, 0, 0.0, 1.0, &axis, &side1, &side2));
    // The helper objects are released once the last surface that takes them is made. Just those
    // created for this purpose are in the list; line3 and circle belong to the block, and freeing
    // them here would free them twice.
    free_generator(&side1);
    free_generator(&side2);
    free_generator(&turned);
    free_psurface(&patch);
    free_pcurve(&bezier);
    free_string(&axis);
    const double z[3] = {0, 0, 1};
    const double x[3] = {1, 0, 0};
    append_test_entity(&block, GCO_CYLINDER, create_cylinder(3000, 2.0, centre, x, z));
    append_test_entity(&block, GCO_CONE, create_cone(3100, 2.0, 0.3, centre, x, z));
    append_test_entity(&block, GCO_SPHERE, create_sphere(3200, 2.0, centre, x, z));
    append_test_entity(&block, GCO_TORUS, create_torus(3300, 5.0, 1.0, centre, x, z));
    // The composite curve names its parts by slot number, the second with the sense -1, so that a
    // lost sign would be noticed.
    const int32_t members[2] = {string_id, nurbs};
    const int32_t senses[2] = {1, -1};
    const int32_t joints[2] = {0, 2};
    append_test_entity(&block, GCO_COMP_CRV, create_comp_crv(3700, 2, members, senses, joints, 1, 1e-6));

    // A face of two domains: four cube edges with their (u, v) curves, and a
    // vertex loop.
    gco_face* face = create_face(2100, cube.solid, cube.surfaces[0], 2, 5, -1);
    face->nedges[0] = 4;
    face->nedges[1] = 1;
    // The directions alternate -1, 1, -1, 1, and the last coordinate runs through 1/3, 1/4, 1/5
    // and 1/6, so each edge entry is different and an exchange of two would be found.
    for (int k = 0; k < 4; ++k) {
        face->edgeptr[k] = cube.edges[static_cast<size_t>(k)];
        face->direction[k] = k % 2 ? 1 : -1;
        create_uv_line(0.1 * k, 0.2, 0.3, 1.0 / (k + 3), &face->curvelist[k]);
    }
    // The second domain has a vertex where the first has edges. Its slot number is stored negated,
    // which sets it apart from the positive edge numbers in the same array.
    face->edgeptr[4] = -cube.vertices[0];
    face->direction[4] = 1;
    create_uv_line(0.5, 0.5, 0.5, 0.5, &face->curvelist[4]);
    const int32_t two_domain_face = append_test_entity(&block, GCO_FACE, face);

    // A solid of two shells, and an open solid.
    const int32_t nfaces[2] = {2, 4};
    const int32_t faces[6] = {cube.faces[0], cube.faces[1], cube.faces[2], cube.faces[3], cube.faces[4], two_domain_face};
    append_test_entity(&block, GCO_BREP, create_bsolid(2400, 1, 2, nfaces, faces));
    append_test_entity(&block, GCO_OPEN_SOLID, create_bsolid(2400, 0, 1, nfaces, faces));

    // Facetted solids.
    fsol* facetted = create_fsol(2851, 4, 2);
    // Point k has 1 at coordinate k and 0.1 * k elsewhere, so point 1 is (0.1, 1, 0.1). The fourth
    // point has no such coordinate and becomes 0.3 three times.
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c) facetted->points[k][c] = (k == c) ? 1.0 : 0.1 * k;
    // A polygon is stored as its number of points followed by that many point indices. The array
    // holds two triangles, 0-1-2 and 0-2-3, in 2 * (1 + 3) = 8 integers; a facet with a single
    // polygon copies just the first four.
    const int32_t tri[8] = {3, 0, 1, 2, 3, 0, 2, 3};
    facetted->facets[0].npoly = 2;
    // The polygon array is allocated separately and belongs to the facet from here on. Its length
    // is not stored: it follows from npoly and the counts inside the array.
    facetted->facets[0].polys = static_cast<int32_t*>(gco_calloc(8, sizeof(int32_t)));
    std::memcpy(facetted->facets[0].polys, tri, sizeof tri);
    facetted->facets[0].normal[2] = -1;
    facetted->facets[0].colour = 0xff00ff;
    facetted->facets[1].npoly = 1;
    facetted->facets[1].polys = static_cast<int32_t*>(gco_calloc(4, sizeof(int32_t)));
    std::memcpy(facetted->facets[1].polys, tri, 4 * sizeof(int32_t));
    facetted->facets[1].normal[0] = 0.6;
    const int32_t fsol_id = append_test_entity(&block, GCO_FSOL, facetted);
    fsol2* second = create_fsol2(2861, 3, 2);
    // Each point lies on its own axis at distance 2, and the normals all point along z. The index
    // k stays within the three coordinates because there are three points.
    for (int k = 0; k < 3; ++k) {
        second->points[k][k] = 2.0;
        second->normals[k][2] = 1.0;
    }
    second->facets[0].ftype = 3;
    second->facets[0].npoly = 1;
    second->facets[0].word3 = 5;
    second->facets[0].polys = static_cast<int32_t*>(gco_calloc(4, sizeof(int32_t)));
    std::memcpy(second->facets[0].polys, tri, 4 * sizeof(int32_t));
    second->facets[0].colour = 12;
    second->nfaces = 2;
    second->ffac = static_cast<Face_facets**>(gco_calloc(2, sizeof(Face_facets*)));
    // The groups differ in length: group 0 lists facet 1, group 1 lists facets 0 and 1, the 0
    // coming from the zeroed memory. The index g is the last position in the array of g + 1.
    for (int g = 0; g < 2; ++g) {
        second->ffac[g] = static_cast<Face_facets*>(gco_calloc(1, sizeof(Face_facets)));
        second->ffac[g]->value = 40 + g;
        second->ffac[g]->count = g + 1;
        second->ffac[g]->facets = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(g + 1), sizeof(int32_t)));
        second->ffac[g]->facets[g] = 1;
    }
    append_test_entity(&block, GCO_FSOL2, second);

    // Primitive and feature solids.
    feature_info* info = test_feature_info(3);
    const double p1[3] = {1, 2, 3};
    // The last coordinate is the double next above 6. In the binary form it has to come back to
    // the last bit.
    const double p2[3] = {4, 5, 6.000000000000001};
    const int32_t sphere = add_psol(&block, PSOL_SPHERE,
                                    create_prot(2600, info, p1, p2, 0.0, nullptr, 2.5, "2.5", 1.0 / 3.0, "R/3"));
    const double lengths[3] = {1, 2, 3};
    // A missing expression between two present ones: the texts after it would shift if the null
    // were left out of the file.
    const char* length_exprs[3] = {"1", nullptr, "L*3"};
    const int32_t box =
        add_psol(&block, PSOL_BOX, create_ppipd(2600, info, p1, x, z, x, lengths, length_exprs, 9.5, "v"));
    // Shared by the rotational, the linear and the guided sweep, and freed after the third.
    cont_def* contour = test_contour(string_id);
    add_psol(&block, PSOL_ROTATIONAL_SWEEP,
             create_prswp(2600, info, contour, p1, z, 0.0, "0", 6.283185307179586, "2*PI", 0.0, nullptr, 0.0, "0.0"));
    // Nine doubles in three groups of three. They serve as both plane arguments of the linear
    // sweep, and the last group, (0, 1, 0) from index 6 on, serves again as a vector of the plane
    // record.
    const double plane9[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    add_psol(&block, PSOL_LINEAR_SWEEP,
             create_plswp(2600, info, contour, z, 1, 0.0, "0", 30.0, "30", plane9, plane9, 0.0, nullptr, 0.0, nullptr,
                          0.5, "h", 7));
    const int32_t pipe_curves[2] = {string_id, nurbs};
    add_psol(&block, PSOL_PIPE, create_ppipe(2600, info, 2, pipe_curves, 2.0, "2", 0.0, nullptr, 0.01));
    add_psol(&block, PSOL_GUIDED_SWEEP,
             create_pswgd(2600, info, contour, 1.0, "a", 2.0, "b", 3.0, "c", 2, pipe_curves, string_id, -1));
    free_cont_def(&contour);
    gco_plane* plane_record = create_plane(2500, 0.0, 0.0, 1.0, 2.0, p1, x, plane9 + 6);
    add_psol(&block, PSOL_PLANE, plane_record);
    add_psol(&block, PSOL_CLOSED_SURFACE, create_pclos(2600, info, cube.surfaces[1]));
    add_psol(&block, PSOL_OFFSET, create_pofst(2600, info, cube.surfaces[2], 1.0, "1", 2.0, "2"));
    // These two psols stand for entities already in the block, the cube's solid and the facetted
    // solid, so they need those slot numbers and not a record.
    add_psol_id(&block, PSOL_BREP, cube.solid);
    add_psol_id(&block, PSOL_FSOL, fsol_id);
    add_psol(&block, PSOL_HOLE,
             create_phole(2600, info, 1, 1.0, "1", 2.0, "2", 3.0, "3", 4, 5.0, "5", 6.0, "6", 7.0, "7", 8.0, "8"));
    add_psol(&block, PSOL_POCKET,
             create_ppock(2600, info, 2, 1.0, "1", 2.0, "2", 3.0, "3", 4.0, "4", 5.0, "5", 6.0, "6", 7.0, "7"));
    add_psol(&block, PSOL_USER_FEATURE, create_puser(2600, info, box));
    add_psol(&block, PSOL_FILLET, create_pfill(2600, info, 0.75, "0.75"));
    add_psol(&block, PSOL_CHAMFER, create_pchmf(2600, info, 1, 0.5, "0.5", 0.25, "0.25", 0.7853981633974483, "45"));
    // The same thickness record is used twice: inside the shell, and as a copy under a psol of its
    // own. The original can then be freed, since neither psol holds it directly.
    const double thick_values[3] = {0.5, 1.0, 1.5};
    const char* thick_exprs[3] = {"0.5", "1", nullptr};
    pthck* thick = create_pthck(2600, info, thick_values, thick_exprs);
    const pthck* thicks[1] = {thick};
    add_psol(&block, PSOL_SHELL, create_pshll(2600, info, 1.0, "1", -1.0, "-1", 1, thicks));
    add_psol(&block, PSOL_THICKNESS, copy_pthck(&thick));
    free_pthck(&thick);
    add_psol(&block, PSOL_INSTANCE,
             create_pinst(2600, info, 3, 4, "4", 5, nullptr, 6, "6", 1.0, "1", 2.0, "2", 3.0, "3", 4.0, "4"));
    // Nine values of a quarter turn about z, followed by 10, 20, 30. The matrix is not symmetric,
    // so a transposed write or read does not go unnoticed.
    const double matrix[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30};
    add_psol(&block, PSOL_TRANSFORMATION, create_ptransf(2600, info, 2, 5, "5", 1.5, "1.5", matrix));
    // Nested like the contour: the point goes into the edge, the edge into the fillet, and the
    // helpers are freed when the outer record is made.
    fillet_point* fp = create_fillet_point(2600, 1.25, "1.25", 0.5, 2, 0.125);
    const fillet_point* fpoints[1] = {fp};
    const int32_t edge_ints[3] = {1, 2, 3};
    fillet_edge* edge = create_fillet_edge(2600, edge_ints, 1.0, "1", 2.0, nullptr, 1, fpoints);
    const fillet_edge* fedges[1] = {edge};
    const int32_t vf_ints[5] = {5, 4, 3, 2, 1};
    add_psol(&block, PSOL_VARIABLE_FILLET, create_pvfll(2600, info, vf_ints, 1e-4, 1, fedges));
    free_fillet_edge(&edge);
    free_fillet_point(&fp);
    free_feature_info(&info);

    // A CSG solid of the psols.
    const int32_t ops[3][3] = {{1, sphere, box}, {2, 0, sphere + 1}, {0, 0, 0}};
    const int32_t states[2] = {0, -2};
    const int32_t refs[1] = {sphere};
    const int32_t csg = append_test_entity(&block, GCO_CSOL, create_csol(2800, 2, ops, states, 1, refs), 'n');

    // Attributes of every value type, key-1 and key-2 rows, relations.
    s = block.gco_data;
    if (!s[csg].attributes) s[csg].attributes = create_attributes(0);
    // The text holds a comma and a line feed, the characters that also divide up the text form, so
    // it comes back right only if read by its length.
    add_text_attribute_k_u(s, csg, 1000, "NAME", "a,b\nc", ATTR_UNKNOWN);
    add_int_attribute_k_u(s, csg, 1001, "COUNT", -7, ATTR_KNOWN);
    const double ds[3] = {0.1, -2e-300, 1.0 / 3.0};
    add_double_arr_attribute_k_u(s, csg, 1002, "VALUES", 3, ds, ATTR_UNKNOWN);
    // Each attribute is given as number, kind, name, value type, count and then the values. The
    // count must match what follows: "CHARS" announces 2 and takes 'x' and -5. The shorts are the
    // two ends of their range, and 0.1 has no exact float.
    gco_attribute_list* typed = create_attributes(1900, 3, 1003, 'u', "CHARS", 'c', 2, 'x', -5, 1004, 'u', "SHORTS",
                                                  's', 2, -32768, 32767, 1005, 'k', "FLOAT", 'f', 1, 0.1);
    modify_attributes(&s[csg].attributes, 99, &typed);
    free_attributes(&typed);
    // The rows go on two entities of different kinds, the CSG solid with attributes of other types
    // before them and a cube face.
    add_visibility_rows(s, csg);
    add_visibility_rows(s, cube.faces[0]);
    // Two relations of three parts each: 5 'r' -6 and 7 'p' 8. The negative number checks that the
    // sign is kept.
    s[csg].relations = create_relations(1700, 2, 5, 'r', -6, 7, 'p', 8);
    s[cube.solid].relations = create_relations(1700, 1, 1, 'q', 2);
    // The header and id fields get values that stand out, so that a field left out of the file
    // shows up as a difference.
    s[csg].header->realm = 'd';
    s[csg].header->realm_id = 3;
    s[csg].header->visible = 'n';
    s[csg].tg_id = -5;
    s[arc].he_id = 123456;
    return block;
}

// The base fixture brings read_model and block_ for the model tests below. Tests that build a
// block themselves keep it in a local variable and free it at the end.
class GcoFileRoundTrip : public ReadTest {};

// The presence check comes before the round trip because a block that lacked a type would still
// compare equal, and the test would pass without having covered it.
TEST_F(GcoFileRoundTrip, ABlockOfEveryTypeTheReaderReadsRoundTripsInBothForms) {
    gco_block block = all_types_block();
    // Every type the reader reads is there.
    const int types[] = {1, 2, 3, 6, 7, 8, 9, 10, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 44, 47};
    // EXPECT inside the loop lets one run report each missing type by its number.
    for (int type : types) {
        bool found = false;
        for (int i = 0; i < block.num_ents && !found; ++i) found = slot_entity_type(block.gco_data, i) == type;
        EXPECT_TRUE(found) << "type " << type;
    }
    expect_round_trips(block, "all_types");
    free_gco_block(&block);
}

// The comparison catches a change of any one field: a block read back and
// changed in one place is unequal, and the difference names the field.
TEST_F(GcoFileRoundTrip, TheComparisonNamesTheFirstFieldThatDiffers) {
    // Two separate builds are needed, not a copy of the struct, because the change below must not
    // reach the first block through a shared pointer.
    gco_block block = all_types_block();
    gco_block other = all_types_block();
    GcoCompareRules rules;
    rules.skipped = not_carried();
    GcoBlockCompare compare(rules);
    // The blocks must be equal before the change; otherwise the failure expected later could come
    // from some other difference.
    ASSERT_TRUE(compare.equal(block, other)) << compare.difference();
    int32_t face = -1;
    // The search runs from the end to find the face of two domains, which was appended after the
    // cube's faces and whose curve list is filled in by the builder.
    for (int i = block.num_ents - 1; i >= 0 && face < 0; --i)
        if (slot_entity_type(other.gco_data, i) == GCO_FACE) face = i;
    ASSERT_GE(face, 0);
    auto* f = static_cast<gco_face*>(other.gco_data[face].entity);
    // Moves one coordinate to the next representable double, the smallest change there is.
    f->curvelist[2]->points[5] = std::nextafter(f->curvelist[2]->points[5], 10.0);
    EXPECT_FALSE(compare.equal(block, other));
    // The message must give the slot, the type number and the full path of the field with its
    // indices, since that is what a failed round trip leaves to go by.
    EXPECT_NE(compare.difference().find("slot " + std::to_string(face) + " (type 25), field curvelist[2].points[5]"),
              std::string::npos)
        << compare.difference();
    // Within the text form's digits the two are the same.
    GcoCompareRules text_rules = rules;
    // The same rules, but numbers now count as equal when they agree within the digits of the text
    // form. The single step to the next double falls below that.
    text_rules.text = true;
    text_rules.line_breaks_are_blanks = false;   // both blocks hold the texts as made
    GcoBlockCompare text_compare(text_rules);
    EXPECT_TRUE(text_compare.equal(block, other)) << text_compare.difference();
    // A change of 1e-12 is above what the text form rounds away, so the looser comparison must
    // still report it.
    f->curvelist[2]->points[5] += 1e-12;
    EXPECT_FALSE(text_compare.equal(block, other));
    free_gco_block(&other);
    free_gco_block(&block);
}

// An empty text as the last value of an entity's record, the next entity's
// id on the next line: the text form has the length 0 and the comma of the
// empty bytes at the end of the line, and the line break sets off the id.
TEST_F(GcoFileRoundTrip, AnEmptyTextEndingARecordIsFollowedByTheNextEntity) {
    gco_block block = make_test_block(4);
    feature_info* info = test_feature_info(1);
    const double p1[3] = {1, 2, 3};
    // The sphere's last expression is null, which is written as an empty text, and the point
    // follows directly. If the reader took one character too many or too few, the point's id would
    // be misread.
    add_psol(&block, PSOL_SPHERE, create_prot(2600, info, p1, p1, 1.0, "1", 2.0, "2", 3.0, nullptr));
    append_test_entity(&block, GCO_POINT, create_point(100, 1.0, 2.0, 3.0));
    // Empty, null and ordinary texts stand side by side. The box is also the last entity, so its
    // empty final text ends the block's records with no entity after it.
    const char* length_exprs[3] = {"", nullptr, "x"};
    add_psol(&block, PSOL_BOX, create_ppipd(2600, info, p1, p1, p1, p1, p1, length_exprs, 0.0, ""));
    free_feature_info(&info);
    expect_round_trips(block, "empty_text_last");
    free_gco_block(&block);
}

// --------------------------------------------------------- written models

// The blocks the program's model reader makes of the test-only writer's
// models: each written in both forms, read back and compared.
TEST_F(GcoFileRoundTrip, TheSampleBracketModelRoundTrips) {
    // A negative result means the model could not be read. ASSERT ends the test there, as a round
    // trip of what is left would say nothing.
    ASSERT_GE(read_model(sample_bracket_model()), 0);
    // An empty block would be equal to its copy without a single entity having been tested.
    ASSERT_GT(block_.num_ents, 0);
    expect_round_trips(block_, "bracket");
}

TEST_F(GcoFileRoundTrip, ABracketAssemblyRoundTrips) {
    ASSERT_GE(read_model(bracket_assembly_model(2, 2, 3)), 0);
    expect_round_trips(block_, "bracket_assembly");
}

TEST_F(GcoFileRoundTrip, ACsgModelOfPrimitivesRoundTrips) {
    CatiaWriterModel model;
    // Two solids at different offsets and sizes, the first with a name and the second without, so
    // both cases go through the reader and the file.
    catia_add_box_cylinder_sphere_solid(model, 0.0, 1.5, 1.0, "CSG1");
    catia_add_box_cylinder_sphere_solid(model, 10.0, 0.5, 2.0);
    ASSERT_GE(read_model(model), 0);
    expect_round_trips(block_, "csg_primitives");
}

TEST_F(GcoFileRoundTrip, ACsgModelOfContourPrimitivesRoundTrips) {
    CatiaWriterModel model;
    catia_add_contour_primitive_solids(model);
    ASSERT_GE(read_model(model), 0);
    expect_round_trips(block_, "csg_contours");
}

TEST_F(GcoFileRoundTrip, ACsgModelOfSurfacePrimitivesRoundTrips) {
    CatiaWriterModel model;
    catia_add_surface_primitive_solids(model);
    ASSERT_GE(read_model(model), 0);
    expect_round_trips(block_, "csg_surfaces");
}

TEST_F(GcoFileRoundTrip, TheBrepTestSolidsRoundTrip) {
    gco_block block = make_test_block();
    // Two solids made with different type arguments and a set of cube faces appended by a separate
    // helper. The size 0.1 is not exact in binary, so the coordinates test the digits.
    append_test_cube(&block, 3.0, 26);
    append_test_cube(&block, 0.1, 27);
    append_test_cube_faces(&block, 7.0);
    expect_round_trips(block, "brep_solids");
    free_gco_block(&block);
}

// ------------------------------------------ annotations, drawings, parametrics

// The mixed block: every object type, with the references between them.
TEST_F(GcoFileRoundTrip, TheMixedBlockRoundTripsInBothForms) {
    // With three patterns the references reach beyond the first group of slots, which a mistake
    // that happens to work for low slot numbers would not survive.
    for (int32_t patterns : {1, 3}) {
        gco_block block = make_mixed_block(patterns);
        // Guards against a block that came out short: it would still equal its copy.
        ASSERT_EQ(block.num_ents, patterns * kMixedPatternSize);
        expect_round_trips(block, "mixed_" + std::to_string(patterns));
        free_gco_block(&block);
    }
}

// Gives typed memory from the library's allocator, cleared to zero, so that fields the tests do
// not set are 0 or null. No constructor runs, so T has to be a plain struct or number.
template <typename T>
T* zeroed(size_t n = 1) {
    return static_cast<T*>(gco_calloc(n, sizeof(T)));
}

// The length is not kept with the array. The caller sets the matching count field by hand, and the
// two must agree, since writer and comparison go by the count.
int32_t* int_array(std::initializer_list<int32_t> values) {
    int32_t* out = zeroed<int32_t>(values.size());
    size_t k = 0;
    for (int32_t v : values) out[k++] = v;
    return out;
}

double* double_array(std::initializer_list<double> values) {
    double* out = zeroed<double>(values.size());
    size_t k = 0;
    for (double v : values) out[k++] = v;
    return out;
}

// Two lines of text, the second with no characters and a null array. The character codes are wider
// than a byte: with seed 1 the first line is 65, 67 and 0x20ac. The seed makes the five texts of a
// dimension different, so that one put in the wrong place is found.
Gco_char_block* test_text(int seed) {
    Gco_char_block* text = create_text(-1);
    text->nlines = 2;
    text->string = zeroed<gco_text_string>(2);
    text->string[0].nchars = 3;
    text->string[0].gco_chars = int_array({'A', 66 + seed, 0x20ac});
    text->string[1].nchars = 0;
    text->origin = {1.0 / 3.0, -2.0, 5e-9};
    text->params = {'c', 'm', 'y', 'n', 2.5, 0.1, 15.0, 1.25, 0.7853981633974483, 1.5, 0.05};
    // The off-diagonal entries depend on the position: row 1, column 2 gets 0.1 * 3 = 0.3.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) text->orient[r][c] = r == c ? 1.0 : 0.1 * (r + c);
    text->font_id = 7 + seed;
    std::strcpy(text->font_name, "SIMPLEX");
    return text;
}

// The members are set by position, so a new or moved member in the struct shifts the values here.
// The 2 before the array at the end is its length.
dim2_frame* test_frame() {
    dim2_frame* frame = zeroed<dim2_frame>();
    *frame = {3, 10.5, 4.25, 0.5, 0xff0000, 0x00ff00, 2, 3, 0.35, 2, int_array({0, 1})};
    return frame;
}

dim2_score* test_score() {
    dim2_score* score = zeroed<dim2_score>();
    *score = {1, 0x123456, 0.75, 4, 1, 0.18, 1};
    return score;
}

// The dimension uses two of these that differ just in their units. The text is copied into a fixed
// array in the struct, so it has to be short.
dim2_value_format* test_format(const char* units) {
    dim2_value_format* format = zeroed<dim2_value_format>();
    format->value_show = 1;
    format->linear_precision = 3;
    format->toler_precision = 2;
    format->fraction_denominator = 16;
    format->angular_precision = 'm';
    format->decimal_separator = ',';
    format->suppress_trailing_zeros = 'y';
    format->tolerance_show = 'y';
    format->tolerance_type = 9;
    format->tolerance_site = 2;
    std::strcpy(format->units, units);
    return format;
}

// A dimension2 of two values with a dual value format, two text blocks (one
// with a line of font -2 holding UTF-8 bytes, one with frames and scores),
// graphics of every sub-type, terminator symbols and datums.
dimension2* test_dimension2(int32_t conic, int32_t pcurve, int32_t fsol) {
    dimension2* d = create_dimension2(-2);
    d->dim_type = 3;
    d->sub_type = 99;
    // The new dimension already has a first value format. The assignment that follows replaces the
    // whole appearance, so the old format is freed first and not lost.
    std::free(d->appearance->first_value);
    *d->appearance = {2, 1, 3, test_format("MM"), test_format("IN"), 1, 2, 1, 0.375};
    d->picture_number = 4;
    // Sets the length of the value array and of the four tolerance arrays, which is why each of
    // them has two entries.
    d->nvals = 2;
    d->value_factor = 25.4;
    d->value = double_array({12.5, 1.0 / 7.0});
    d->lower_tol_value = double_array({-0.1, -0.02});
    d->upper_tol_value = double_array({0.2, 0.03});
    d->dual_lower_tol_value = double_array({-0.004, -1e-5});
    d->dual_upper_tol_value = double_array({0.008, 2e-5});
    d->ntext = 2;
    d->text = zeroed<Gco_char_block2*>(2);
    // The two blocks cover different cases: the first has the line with font -2 and no frames, the
    // second has a frame and a score on each line and on the block itself.
    for (int t = 0; t < 2; ++t) {
        Gco_char_block2* block = create_dimension2_text(0);
        block->text_type = t + 1;
        block->nlines = 2;
        block->nstxt = 2;
        block->stxt = zeroed<dim2_text_line*>(2);
        for (int l = 0; l < 2; ++l) {
            dim2_text_line* line = create_dimension2_text_line(0);
            line->nline = l + 1;
            line->origin_in_use = 1 + l;
            line->origin = {0.5 * l, -1.0 / 3.0};
            line->radius = l ? 7.5 : 0.0;
            line->params = {3.5, 0.25, 1.0, 1.6, 0.1, 0x00aa00, 3, "", 2, 0.13};
            std::strcpy(line->params.font_name, "FONT_A");
            // The string literal is written in two pieces because a hex escape takes every hex
            // digit after it: "\xb15" would be read as one escape and not as the byte b1 and the
            // digit 5.
            if (t == 0 && l == 1) {
                // UTF-8 text: "Ø±5" is 5 bytes, held in the first bytes of 5 cells.
                const char utf8[] = "\xc3\x98\xc2\xb1" "5";
                line->params.font_id = -2;
                // For font -2 the count is in bytes, while for other fonts it is the number of
                // character cells.
                line->string->nchars = 5;
                // Five cells are 20 bytes, of which the copy fills the first 5. The other 15 stay
                // zero from the allocation, so the comparison of the cells has defined values
                // throughout.
                line->string->chars = zeroed<int32_t>(5);
                std::memcpy(line->string->chars, utf8, 5);
            } else {
                line->string->nchars = 3;
                line->string->chars = int_array({'1', '2', 0x2300 + l});
            }
            if (t == 1) {
                line->frame = test_frame();
                line->score = test_score();
            }
            block->stxt[l] = line;
        }
        block->origin = {1.0, 2.0, 0.0};
        block->params = {'l', 'b', 'c', 'y', 'n', 'r', 0.5235987755982988};
        block->orient[0][0] = block->orient[1][1] = block->orient[2][2] = 1.0;
        // Far below the other entries and lost if rounded to a fixed number of decimals, but still
        // a value the file must return.
        block->orient[0][1] = 1e-17;
        block->orientation_relative_to = 3;
        block->text_orientation = 2;
        block->text_to_dim_line_dist = 1.5;
        if (t == 1) {
            block->frame = test_frame();
            block->score = test_score();
        }
        d->text[t] = block;
    }
    d->dim_angle = 0.1;
    d->proj_angle = -0.2;
    d->associative = 'y';
    d->ngraphics = 6;
    d->graphics = zeroed<dim2_graphic*>(6);
    for (int g = 0; g < 6; ++g) {
        dim2_graphic* graphic = zeroed<dim2_graphic>();
        graphic->type = g;
        // The sub-type says which member of dim_graphics is in use. It runs along with the type
        // except for the last graphic, whose type 5 has sub-type 7.
        graphic->sub_type = g == 5 ? 7 : g;
        // Each case fills just the member that belongs to its sub-type: a line or an arc by
        // coordinates, the others by slot number. The last graphic falls to the default and
        // carries no geometry.
        switch (g) {
        case 0: graphic->dim_graphics.dim_line = {{1, 2}, {3, 4.000000000000001}}; break;
        case 1: graphic->dim_graphics.dim_arc = {{-1, 1}, 2.5, 0.25, 3.0}; break;
        case 2: graphic->dim_graphics.dim_conic = conic; break;
        case 3: graphic->dim_graphics.dim_pcurve = pcurve; break;
        case 4: graphic->dim_graphics.dim_fsol = fsol; break;
        default: break;
        }
        graphic->visible = g == 3 ? 'n' : 'y';
        graphic->colour = 100 + g;
        graphic->line_font = g;
        graphic->line_density = 2;
        graphic->line_width = 0.25 * g;
        // Just the line and the arc have terminators. The numbers 0 and 1 are positions in the
        // dimension's own list of two symbols, made below, not slot numbers.
        if (g < 2) {
            graphic->nsymbols = 2;
            graphic->term_symbols = int_array({0, 1});
        }
        d->graphics[g] = graphic;
    }
    d->nsymbols = 2;
    d->term_symbols = zeroed<dim2_term_symbol*>(2);
    for (int k = 0; k < 2; ++k) {
        dim2_term_symbol* symbol = zeroed<dim2_term_symbol>();
        *symbol = {1 + k, 3, k, 1 + k, 'y', 2.5, 1.0, 0.5235987755982988, k, 5, 6, 1, 2, 0.35, {k * 1.0, -3.0}, 1,
                   int_array({k})};
        d->term_symbols[k] = symbol;
    }
    // The datums refer to conic and conic + 1. The caller appends the pcurve directly after the
    // conic, so both are existing slots.
    d->ndatum = 2;
    d->datum = zeroed<dim2_datum*>(2);
    for (int k = 0; k < 2; ++k) {
        d->datum[k] = zeroed<dim2_datum>();
        *d->datum[k] = {conic + k, 1, 3 + 2 * k, 50 * k};
    }
    return d;
}

gco_dimension* test_dimension() {
    // Made from zeroed memory without a create function, so the type has to be set by hand, and
    // pointers not set below remain null.
    gco_dimension* d = zeroed<gco_dimension>();
    d->type = GCO_DIMENSION;
    d->dim_type = 2;
    d->sub_type = 1;
    d->appearance = zeroed<dimension_appearance>();
    dimension_appearance& a = *d->appearance;
    a.standard = 1;
    a.value_show = 'y';
    a.prefix_show = 'n';
    a.suffix_show = 'y';
    a.text_show = 'y';
    a.linear_precision = 2;
    a.toler_precision = 3;
    a.angular_precision = 'd';
    a.decimal_separator = '.';
    a.tolerance_show = 'y';
    std::strcpy(a.tolerance_type, "LIMIT");
    a.dual_mode = 'n';
    std::strcpy(a.first_mode, "MM");
    std::strcpy(a.second_mode, "INCH");
    a.arrow_type = 4;
    a.arrows_in = 'y';
    a.arrow_diam = 1.5;
    a.arrow_length = 3.25;
    d->picture_number = 2;
    d->nvals = 1;
    d->value_factor = 1.0;
    d->value = double_array({42.125});
    d->upper_tol_value = double_array({0.5});
    d->lower_tol_value = double_array({-0.25});
    // The text arrays have four places each, of which one is filled, at position 0, 1, 0 and 3 in
    // turn. The null places in front have to survive, or a text would come back at the wrong
    // position.
    d->value_text = zeroed<Gco_char_block*>(4);
    d->value_text[0] = test_text(1);
    d->upper_tol_text = zeroed<Gco_char_block*>(4);
    d->upper_tol_text[1] = test_text(2);
    d->lower_tol_text = zeroed<Gco_char_block*>(4);
    d->lower_tol_text[0] = test_text(3);
    d->suffix = zeroed<Gco_char_block*>(4);
    d->suffix[3] = test_text(4);
    d->text = zeroed<Gco_char_block*>(GCO_DIMENSION_FREE_TEXTS);
    d->text[0] = test_text(5);
    d->dim_angle = 0.5;
    d->proj_angle = 1.0;
    d->associative = 'n';
    d->ndimline = 1;
    // The lines and arcs are arrays of pointers, with each element allocated by itself; the counts
    // ndimline, nextline and ndimarc give their lengths.
    d->dimline = zeroed<dimension_line*>(1);
    d->dimline[0] = zeroed<dimension_line>();
    *d->dimline[0] = {'y', 'y', 'n', {0, 0}, {10, 1.0 / 3.0}};
    d->nextline = 2;
    d->extline = zeroed<dimension_line*>(2);
    for (int k = 0; k < 2; ++k) {
        d->extline[k] = zeroed<dimension_line>();
        *d->extline[k] = {'y', 'n', 'n', {k * 10.0, -1}, {k * 10.0, 2}};
    }
    d->ndimarc = 1;
    d->dimarc = zeroed<dimension_arc*>(1);
    d->dimarc[0] = zeroed<dimension_arc>();
    *d->dimarc[0] = {'y', 'n', 'y', {5, 5}, 2.0, 0.1, 2.9};
    d->ndatum = 1;
    d->datum = zeroed<dim2_datum*>(1);
    d->datum[0] = zeroed<dim2_datum>();
    *d->datum[0] = {77, 1, 2, 0};
    return d;
}

// Gives words that differ from each other, cut to 16 bits by the cast. With seed 0x1234 the first
// word is 0x1234 and the second 0x2468 + 0x8001 = 0xa469, so exchanged words or bytes are noticed.
uint16_t* mask_words(int words, uint16_t seed) {
    uint16_t* mask = zeroed<uint16_t>(static_cast<size_t>(words));
    for (int k = 0; k < words; ++k) mask[k] = static_cast<uint16_t>(seed * (k + 1) + 0x8001 * (k & 1));
    return mask;
}

// The format letter picks the array passed on, always with three values. They sit at the edges of
// their types, such as INT32_MIN and INT32_MAX, and include an empty text between two others.
material_parameter* test_parameter(char format, int type) {
    const char chars[3] = {'a', '\x7f', 'z'};
    const int16_t shorts[3] = {-32768, 0, 32767};
    const int32_t ints[3] = {INT32_MIN, -1, INT32_MAX};
    const float floats[3] = {0.1f, -3.5e-20f, 1e30f};
    const double doubles[3] = {0.1, -1.0 / 3.0, 6.02214076e23};
    const char* texts[3] = {"steel", "", "E=210 GPa"};
    const void* values = nullptr;
    // The values travel as an untyped pointer, so the letter and the array must agree or the bytes
    // would be misread. The arrays are local and gone after the return, so the parameter cannot
    // refer to them.
    switch (format) {
    case 'c': values = chars; break;
    case 's': values = shorts; break;
    case 'i': values = ints; break;
    case 'f': values = floats; break;
    case 'd': values = doubles; break;
    default: values = texts; break;
    }
    return create_material_parameter(3601, format == 'f' ? 'k' : 'u', type, "PARAM", format, 3, values);
}

// One entity of each annotation, drawing and parametric type, with the
// references between them and values that test the records' edges.
gco_block annotation_block() {
    // The conic and the pcurve come first, as later entities refer to their slots. The caller
    // frees the block.
    gco_block block = make_test_block(16);
    const double centre[3] = {1, 2, 3};
    const int32_t conic = append_test_entity(&block, GCO_CONIC, create_conic(200, centre, 4.0, 0.0, 1.5, kIdentity));
    const double cpts[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0.5, 0, 1, 3, 0, 1, 1};
    const int32_t pcurve = append_test_entity(&block, GCO_PCURVE, create_pcurve(701, 3, 4, cpts));
    append_test_entity(&block, GCO_TEXT, test_text(0));
    append_test_entity(&block, GCO_DIMENSION, test_dimension());
    // A dimension without an appearance: written and read back as an empty one.
    gco_dimension* bare = zeroed<gco_dimension>();
    bare->type = GCO_DIMENSION;
    bare->dim_type = 5;
    append_test_entity(&block, GCO_DIMENSION, bare);
    // The last argument, used as the fsol reference, is conic + 1 and thus the pcurve's slot. The
    // graphic stores just the number, and that is what the comparison looks at.
    append_test_entity(&block, GCO_DIMENSION2, test_dimension2(conic, pcurve, conic + 1));
    // A dimension2 without an appearance and so without dual tolerances.
    dimension2* plain = create_dimension2(-2);
    plain->nvals = 1;
    plain->value = double_array({3.0});
    plain->lower_tol_value = double_array({-1.0});
    plain->upper_tol_value = double_array({1.0});
    append_test_entity(&block, GCO_DIMENSION2, plain);

    // Cross-hatch: two boundaries of two and one graphics.
    gco_xhatch* hatch = create_xhatch(-1);
    hatch->hatch_type = 19;
    hatch->nbnds = 2;
    // The entries must add up to ngraphics, here 2 + 1 = 3: the first boundary takes graphics 0
    // and 1, the second graphic 2.
    hatch->nbnd_graphics = int_array({2, 1});
    hatch->ngraphics = 3;
    hatch->graphics = zeroed<dim2_graphic*>(3);
    // The first two graphics are lines, the second from (1, 1) to (-2, 4), and the third is a
    // reference to the conic.
    for (int g = 0; g < 3; ++g) {
        hatch->graphics[g] = zeroed<dim2_graphic>();
        hatch->graphics[g]->sub_type = g == 2 ? 2 : 0;
        if (g == 2)
            hatch->graphics[g]->dim_graphics.dim_conic = conic;
        else
            hatch->graphics[g]->dim_graphics.dim_line = {{0.0 + g, 1.0}, {-2.0, 3.0 + g}};
        hatch->graphics[g]->visible = 'y';
        hatch->graphics[g]->line_width = 0.1;
    }
    hatch->nents = 3;
    // The conic is listed twice, so the order and the repetition both have to be kept.
    hatch->ent_list = int_array({conic, pcurve, conic});
    hatch->angle = 0.7853981633974483;
    hatch->offset = 2.5;
    hatch->tolerance = 1e-6;
    hatch->nlines = 2;
    hatch->lines = zeroed<xhatch_line*>(2);
    for (int k = 0; k < 2; ++k) {
        hatch->lines[k] = zeroed<xhatch_line>();
        *hatch->lines[k] = {{0.0, k * 2.5}, {10.0, k * 2.5 + 1.0 / 3.0}};
    }
    append_test_entity(&block, GCO_XHATCH, hatch);

    // Drawing and two views: one with hidden-line settings, masks of odd
    // sizes and a negative layer mask count, one without settings or masks.
    const int32_t drawing_id = block.num_ents;
    gco_drawing* drawing = create_drawing(-1);
    // A new drawing comes with a name and masks of its own; here and below they are freed before
    // being replaced.
    std::free(drawing->name);
    drawing->name = gco_strdup("SHEET 1");
    drawing->number = 3;
    drawing->units = 25.4;
    drawing->extents = {{-10, -5}, {410, 292.5}};
    drawing->scale = 0.5;
    drawing->view_count = 2;
    std::free(drawing->view_ids);
    // These point ahead to the two views, which do not exist yet. They are right only because the
    // drawing takes slot drawing_id and the views are the next two appended.
    drawing->view_ids = int_array({drawing_id + 1, drawing_id + 2});
    std::free(drawing->layer_mask);
    std::free(drawing->entity_mask);
    // The counts are in bits and the masks in 16-bit words: 17 bits need two words, while 16 just
    // fill one. The pair tests the rounding on both sides of the limit.
    drawing->layer_mask_count = 17;
    drawing->layer_mask = mask_words(2, 0x1234);
    drawing->entity_mask_count = 16;
    drawing->entity_mask = mask_words(1, 0xfedc);
    drawing->creation_date = 1700000000;
    drawing->last_modification_date = 1700000999;
    append_test_entity(&block, GCO_DRAWING, drawing);
    for (int v = 0; v < 2; ++v) {
        gco_view* view = create_view(-1);
        std::free(view->name);
        view->name = gco_strdup(v ? "SECTION A-A" : "FRONT");
        view->number = v + 1;
        view->drawing_id = drawing_id;
        view->extents = {{0, 0}, {100.5, 50.25}};
        view->zmin = -1e3;
        view->zmax = 1e3;
        view->scale = {0.5, 0.5};
        view->model_origin = {1.0 / 3.0, 2.0};
        std::free(view->layer_mask);
        std::free(view->entity_mask);
        // Each view below sets just one of the two masks. Without the reset the other pointer
        // would still refer to freed memory.
        view->layer_mask = nullptr;
        view->entity_mask = nullptr;
        view->layer_mask_count = 0;
        view->entity_mask_count = 0;
        if (v == 0) {
            view->layer_mask_count = -20;          // two words, by the magnitude
            view->layer_mask = mask_words(2, 0x0f0f);
            view->entity_mask_count = -17;         // none
            view->draw_data = 1;
            view->draw_angle = 0.5235987755982988;
            view->draw_tr[0] = 12.5;
            view->draw_tr[1] = -7.0;
            std::free(view->parms);
            view->parms = zeroed<view_parms>();
            *view->parms = {1, 0xff, 2, 3, 0.35, 1, 0xaa, 5, 1, 0.18, 1, 0, 1};
        } else {
            // 33 bits take three words, the third for a single bit.
            view->entity_mask_count = 33;
            view->entity_mask = mask_words(3, 0x00ff);
            view->view_type = 1;
            // The second view refers back to the first, which stands in the slot after the
            // drawing.
            view->parent_view = drawing_id + 1;
            view->section_line = pcurve;
            std::free(view->parms);
            view->parms = nullptr;
        }
        append_test_entity(&block, GCO_VIEW, view);
    }

    gco_espace* espace = create_espace(-1);
    std::free(espace->name);
    espace->name = gco_strdup("AXIS2");
    // The axis mapping gets 0 on the diagonal, -1 where the indices add up to 3, as in row 1,
    // column 2, and 1 elsewhere. The scales 1/3, 1/4 and 1/5 are not exact in binary.
    for (int k = 0; k < 3; ++k) {
        espace->offset[k] = 10.0 * k + 0.1;
        espace->scale[k] = 1.0 / (k + 3);
        for (int c = 0; c < 3; ++c) espace->mapping[k][c] = k == c ? 0.0 : (k + c == 3 ? -1.0 : 1.0);
    }
    append_test_entity(&block, GCO_ESPACE, espace);

    gco_view_3d* view3d = create_view_3d(-1);
    std::free(view3d->name);
    view3d->name = gco_strdup("ISO");
    for (int k = 0; k < 3; ++k) {
        view3d->origin[k] = 100.0 + k;
        view3d->xvec[k] = k == 0 ? 0.7071067811865476 : 0.0;
        view3d->yvec[k] = k == 1 ? -0.7071067811865476 : 0.0;
    }
    view3d->autofit = 0;
    view3d->scale = 2.5;
    view3d->zclip = 1;
    view3d->zmin = -50;
    view3d->zmax = 50;
    view3d->perspective = 1;
    view3d->pdist = 1e4;
    view3d->xmin = -1;
    view3d->xmax = 1;
    view3d->ymin = -0.75;
    view3d->ymax = 0.75;
    append_test_entity(&block, GCO_VIEW_3D, view3d);

    // Constraint points: codes giving two vectors and a curve, one vector,
    // only a curve, nothing.
    const int32_t pairs[8] = {1, 112, 0, 100, 2, 5, -1, 0};
    // No length is passed, so the codes must account for each value. Every point has 3
    // coordinates, then 3 values per vector and 1 for a curve: 3 + 6 + 1 = 10, 3 + 3 = 6, 3 + 1 =
    // 4 and 3, in all 23. The last row holds a negative zero and a very small number.
    const double values[] = {1, 2, 3, 0.1, 0.2, 0.3, -0.4, -0.5, -0.6, 0.125,
                             4, 5, 6, 1, 0, 0,
                             7, 8, 9, 2.5,
                             1e-300, -0.0, 1.0 / 3.0};
    append_test_entity(&block, GCO_CST, create_cst(2900, 4, 1, pairs, values));

    const double point[3] = {0.5, 1.0 / 3.0, -2.0};
    constraint_geometry* geometries[2] = {
        create_constraint_geometry(3500, conic, 1, -2, 3, point, 0.25),
        create_constraint_geometry(3500, pcurve, 4, 5, -6, point, 1e-9),
    };
    append_test_entity(&block, GCO_CONSTRAINT, create_gco_constraint(3500, 7, 2, geometries));
    // The constraint was given the array of geometries and keeps no hold on them, so they are
    // released here.
    free_constraint_geometry(&geometries[0]);
    free_constraint_geometry(&geometries[1]);

    const double axes[9] = {1, 2, 3, 0, 1, 0, -1, 0, 0};
    const int32_t list1[2] = {conic, pcurve};
    const int32_t list2[1] = {pcurve};
    // The two arrays run in parallel over three entries, the last of which pairs the conic with
    // -1.
    const int32_t first[3] = {conic, pcurve, conic};
    const int32_t second[3] = {pcurve, conic, -1};
    const int32_t list3[1] = {drawing_id};
    append_test_entity(&block, GCO_SKETCH, create_sketch(3400, axes, 2, list1, 1, list2, 3, first, second, 1, list3));
    append_test_entity(&block, GCO_EXPRESSION, create_expression(3600, 3, "L = 2*R + 0.5", 1.5, -2.0, 1.0 / 3.0));

    // Material: parameters of every format, and a missing one.
    material_parameter* analysis[4] = {test_parameter('d', 1), test_parameter('f', 2), test_parameter('t', 3),
                                       test_parameter('i', 4)};
    // Together with the analysis list, each of the six value formats occurs at least once. Unlike
    // the constraint geometries, the parameters are not freed here after the call: they go over to
    // the material.
    material_parameter* render[3] = {test_parameter('c', 5), test_parameter('s', 6), test_parameter('d', 7)};
    material* mat = create_material(3502, "STEEL", "METALS", 3, 4, analysis, 3, render);
    free_material_parameter(&mat->render[1]);   // a missing entry: written as -1, read back as null
    append_test_entity(&block, GCO_MATERIAL, mat);
    return block;
}

TEST_F(GcoFileRoundTrip, ABlockOfAnnotationsDrawingsAndParametricObjectsRoundTripsInBothForms) {
    gco_block block = annotation_block();
    // The numbers are the entity types of this block. As with the first block, presence is checked
    // first, because a missing type would not make the round trip fail.
    const int types[] = {4, 11, 14, 15, 16, 37, 38, 39, 40, 41, 42, 46, 48};
    for (int type : types) {
        bool found = false;
        for (int i = 0; i < block.num_ents && !found; ++i) found = slot_entity_type(block.gco_data, i) == type;
        EXPECT_TRUE(found) << "type " << type;
    }
    expect_round_trips(block, "annotations");
    free_gco_block(&block);
}

// Texts of these records that the text form cuts over lines: a string piece
// longer than a line, one of exactly a line, and texts of commas and digits
// (read back by their announced lengths, not by the separators).
TEST_F(GcoFileRoundTrip, LongAndCommaTextsOfTheseRecordsRoundTrip) {
    gco_block block = make_test_block(4);
    // 170 + 5 + 30 = 205 characters, so the text runs over several lines, with the commas and
    // digits that look like file values after the first 170.
    const std::string long_text = std::string(170, 'x') + ",1,2," + std::string(30, '9');
    const std::string line_text(80, ',');
    append_test_entity(&block, GCO_EXPRESSION, create_expression(3600, 1, long_text.c_str(), 1.0, 2.0, 3.0));
    gco_view* view = create_view(-1);
    std::free(view->name);
    view->name = gco_strdup(line_text.c_str());
    append_test_entity(&block, GCO_VIEW, view);
    // The empty text stands between two long ones, so a wrong length for it would shift the start
    // of the last.
    const char* texts[3] = {long_text.c_str(), "", line_text.c_str()};
    // The parameter's name contains a comma as well, and the material below has no render
    // parameters, with a count of 0 and a null array.
    material_parameter* analysis[1] = {create_material_parameter(3601, 'u', 1, "1,2", 't', 3, texts)};
    append_test_entity(&block, GCO_MATERIAL,
                       create_material(3502, line_text.c_str(), long_text.c_str(), 1, 1, analysis, 0, nullptr));
    expect_round_trips(block, "long_texts");
    free_gco_block(&block);
}

}  // namespace
