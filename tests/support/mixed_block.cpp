/*
 * Builds blocks of linked entities of many types by appending the same pattern of 39 entities
 * again and again. make_mixed_block reserves the room and calls append_mixed_pattern, which makes
 * the objects and stores them through append_entity. References are worked out as the pattern's
 * first id plus a fixed offset, often before the entity they name exists. The order of the add
 * calls therefore has to agree with the kMixed offsets in the header and with the plain numbers
 * used here.
 */
#include "support/mixed_block.h"

#include <cstdlib>

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/curves.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/dimensions_texts.h"
#include "gco/objects/drawings_views.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/materials.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/psurface.h"
#include "gco/objects/sketch_objects.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"

int32_t append_entity(gco_block* block, int type, void* object, char usage) {
    // Growth comes before an id is taken, so a failure returns -1 with num_ents unchanged. The
    // slot reference below is formed after it, since growing sets gco_data (a new block starts
    // with a null one).
    if (block->num_ents >= block->max_ents && grow_gco_block(block, 1) != 0) return -1;
    const int32_t id = block->num_ents++;
    gco_data& slot = block->gco_data[id];
    slot.he_id = id;
    slot.tg_id = 0;
    slot.header = create_entity_header(600, type, 1, 'm', 'y', 'y', usage);
    slot.entity = object;
    set_colour_attribute(block->gco_data, id, 3, 0x00ff00);
    return id;
}

int append_mixed_pattern(gco_block* block) {
    // The id of the pattern's first entity: in the second pattern of a fresh block b is 39 and its
    // solid is 39 + 13 = 52.
    const int32_t b = block->num_ents;
    int failures = 0;
    auto add = [&](int type, void* object, char usage = 'n') {
        // A missing object is counted but still takes its slot, so the ids of the entities after
        // it stay as planned.
        if (!object) ++failures;
        append_entity(block, type, object, usage);
    };
    add(GCO_POINT, create_point(100, 1.0, 2.0, 3.0));
    add(GCO_CONIC, create_conic(-1));
    add(GCO_STRING, create_string(-1));
    add(GCO_PCURVE, create_pcurve(-1));
    add(GCO_PSURFACE, create_psurface(-1));
    add(GCO_TCYLINDER, create_tcylinder(-1));
    add(GCO_SREVOLUTION, create_srevolution(-1));
    add(GCO_RSURFACE, create_rsurface(-1));
    add(GCO_PLANE, create_plane(-1), 'g');
    add(GCO_STRING, create_string(-1), 'g');
    // The vertex, edge, face and solid (offsets 10 to 13) name one another in a ring, so some of
    // these ids belong to entities made further down.
    const int32_t edges[1] = {b + kMixedEdge};
    const double org[3] = {0, 0, 0};
    add(GCO_VERTEX, create_vertex(2300, org, b + kMixedSolid, 1, edges), 'g');
    const int32_t faces[2] = {b + kMixedFace, -1};
    const int32_t vertices[2] = {b + kMixedVertex, b + kMixedVertex};
    // The curve is the second string, at offset 9. Both ends are the same vertex, which makes the
    // edge closed, and -1 fills the unused second face.
    add(GCO_EDGE, create_edge(2200, b + 9, 1, faces, vertices), 'g');
    gco_face* face = create_face(2100, b + kMixedSolid, b + 8, 1, 2, 1);
    if (face) {
        face->nedges[0] = 2;
        face->edgeptr[0] = b + kMixedEdge;
        // The second entry of the loop is a negated vertex id, -10 in the first pattern, beside
        // the positive edge id. Code that renumbers the block has to keep the sign.
        face->edgeptr[1] = -(b + kMixedVertex);
    }
    add(GCO_FACE, face, 'g');
    const int32_t nfaces[1] = {1};
    const int32_t faceid[1] = {b + kMixedFace};
    add(GCO_BREP, create_bsolid(2400, 1, 1, nfaces, faceid));
    add(GCO_CYLINDER, create_cylinder(-1));
    add(GCO_CONE, create_cone(-1));
    add(GCO_SPHERE, create_sphere(-1));
    add(GCO_TORUS, create_torus(-1));
    fsol* facets = create_fsol(2851, 3, 1);
    if (facets) {
        for (int k = 0; k < 3; ++k) facets->points[k][k] = 1.0;
        facets->facets[0].npoly = 1;
        facets->facets[0].polys = static_cast<int32_t*>(std::malloc(4 * sizeof(int32_t)));
        // One polygon: the number of its points, 3, then the point indices 0, 1 and 2.
        const int32_t polygon[4] = {3, 0, 1, 2};
        for (int k = 0; k < 4; ++k) facets->facets[0].polys[k] = polygon[k];
    }
    add(GCO_FSOL, facets);
    add(GCO_FSOL2, create_fsol2(2861, 3, 1));
    const double axes[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int32_t info_edges[1] = {b + kMixedEdge};
    const int32_t info_faces[1] = {b + kMixedFace};
    const int32_t info_values[1] = {7};
    feature_info* info = create_feature_info(2600, 0, 1, info_edges, 1, info_faces, info_values, axes, axes + 3,
                                             axes + 6);
    const double lengths[3] = {1, 2, 3};
    const char* length_texts[3] = {"1", "2", "3"};
    psol* box = create_psol(2600, PSOL_BOX);
    if (box) box->prim.record = create_ppipd(2600, info, axes, axes + 3, axes + 6, axes, lengths, length_texts, 4.0, "4");
    free_feature_info(&info);
    add(GCO_PSOL, box);
    // Both operands are the box at offset 20, the entity added just before. There is no named
    // constant for it, so the number has to follow if the order of the add calls changes.
    const int32_t ops[1][3] = {{1, b + 20, b + 20}};
    const int32_t state[1] = {0};
    add(GCO_CSOL, create_csol(2800, 1, ops, state, 0, nullptr));
    add(GCO_TEXT, create_text(-1));
    add(GCO_DESIGN, create_design(-1));
    add(GCO_ESPACE, create_espace(-1));
    add(GCO_VIEW_3D, create_view_3d(-1));
    dimension2* dimension = create_dimension2(-2);
    if (dimension) {
        dimension->ngraphics = 1;
        // calloc leaves the members that are not set below at zero.
        dimension->graphics = static_cast<dim2_graphic**>(std::calloc(1, sizeof(dim2_graphic*)));
        dimension->graphics[0] = static_cast<dim2_graphic*>(std::calloc(1, sizeof(dim2_graphic)));
        dimension->graphics[0]->sub_type = 2;
        // An entity id held inside a nested graphic, two pointers below the dimension object.
        dimension->graphics[0]->dim_graphics.dim_conic = b + kMixedArc;
    }
    add(GCO_DIMENSION2, dimension);
    // The attribute's value is the id of the dimension that carries it, a reference from an entity
    // to itself.
    attach_int_attribute(block->gco_data, b + kMixedDimension2, 30311, "LINK", b + kMixedDimension2);
    add(GCO_XHATCH, create_xhatch(-1));
    add(GCO_CST, create_cst(-1));
    const double geometry_point[3] = {1, 1, 1};
    constraint_geometry* geometry = create_constraint_geometry(3500, b + kMixedPoint, 0, 0, 1, geometry_point, 0.5);
    constraint_geometry* geometries[1] = {geometry};
    add(GCO_CONSTRAINT, create_gco_constraint(3500, 1, 1, geometries));
    free_constraint_geometry(&geometry);
    const int32_t list1[1] = {b + kMixedPoint};
    const int32_t first[1] = {b + kMixedDimension2};
    const int32_t second[1] = {b + kMixedString};
    add(GCO_SKETCH, create_sketch(3400, axes, 1, list1, 1, list1, 1, first, second, 1, list1));
    add(GCO_EXPRESSION, create_expression(3600, 1, "R*0.5", 1.0, 0.0, 0.0));
    // The curves are the two strings of the pattern, offsets 2 and 9.
    const int32_t curves[2] = {b + kMixedString, b + 9};
    const int32_t senses[2] = {1, 1};
    add(GCO_COMP_CRV, create_comp_crv(3700, 2, curves, senses, senses, 0, 0.01));
    const int32_t members[2] = {b + kMixedPoint, b + kMixedArc};
    add(GCO_DETAIL, create_detail(2700, 2, members));
    double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    add(GCO_DITTO, create_ditto(2710, b + kMixedDetail, 1.0, placement), 'g');
    const int32_t group_members[1] = {b + kMixedString};
    add(GCO_GROUP, create_detail(2701, 1, group_members), 'g');
    add(GCO_MATERIAL, create_material(-1));
    gco_drawing* drawing = create_drawing(-1);
    add(GCO_DRAWING, drawing);
    gco_view* view = create_view(-1);
    // Drawing (offset 37) and view (offset 38) name each other. The view's id is written into the
    // drawing after both are added, through the pointer kept from its creation.
    if (view) view->drawing_id = b + 37;
    add(GCO_VIEW, view);
    if (drawing) {
        drawing->view_count = 1;
        drawing->view_ids = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
        drawing->view_ids[0] = b + 38;
    }
    attach_int_attribute(block->gco_data, b + kMixedPoint, 60010, "MATERIAL", b + kMixedMaterial);
    // The results of append_entity are not looked at in add; an append that failed shows here as a
    // num_ents short of b + 39.
    return failures == 0 && block->num_ents == b + kMixedPatternSize ? 0 : -1;
}

gco_block make_mixed_block(int32_t patterns) {
    gco_block block{nullptr, 0, 0, 1};
    // Room for the whole block at once, so that the appends need not grow it slot by slot: 3
    // patterns take 117 slots, with bases 0, 39 and 78.
    grow_gco_block(&block, patterns * kMixedPatternSize);
    for (int32_t p = 0; p < patterns; ++p) append_mixed_pattern(&block);
    return block;
}
