// PMI and model-view writers that the part builder calls: the PMI entity
// dispatch (annotations, axis systems and reference points), the PMI
// associations (pmi_associations.h), view captures and model views
// (pmi_views.h) and selection sets as design groups (selection_sets.h).
//
// The dispatch: a dimension2 is written as stroked PMI (pmi_entities.h),
// then given its semantic content by annotation kind; an espace becomes a
// coordinate-system PMI, a point a reference-point PMI. A written entity's
// slot then holds the part's node id in he_id and the PMI id in tg_id.
#ifndef KW_JT_PMI_WRITERS_H
#define KW_JT_PMI_WRITERS_H

#include <cstdint>
#include <string>

class JtkUnitHierarchy;
class JtkPointSet;
struct gco_block;
struct gco_attribute_list;
struct gco_data;

// One dimension2, espace or point entity as PMI under node: 0 written, -1
// when the entity has no writer (its stroked PMI stays written).
int put_pmi_entity(JtkUnitHierarchy* node, gco_block* block, int gco_id);

// The semantic_pmi form of put_pmi_entity: only semantic notes. 0.
int put_pmi_entity_semantic(JtkUnitHierarchy* node, gco_block* block, int gco_id);

// 0 when entity gco_id is not a stroked dimension2 (dim_type 23 or 24, or
// sub_type 99); -1 when it is and has no semantic twin; else the twin's GCO
// id (first value of the integer attribute 30311).
int find_linked_semantic_dim2(gco_block* block, int gco_id);

// The espace gco_id as a coordinate-system PMI on part: its PMI id, or -1
// when it cannot be written (no part, no espace).
int put_coordinate_system_pmi(JtkUnitHierarchy* part, gco_block* block, int gco_id);

// The point gco_id as a reference-point PMI "Ref_Point_<id>" on part: 0, or
// -1 when he_id is negative or the point cannot be written.
int put_reference_point_pmi(JtkUnitHierarchy* part, gco_block* block, int gco_id, int he_id);

// Attribute key of a stroked annotation's semantic twin.
constexpr int ATTR_KEY_SEMANTIC_TWIN = 30311;

// Semantic writers (annotation kinds with their own content): each adds to
// the stroked entity of the annotation and returns pmi_id_counter. link is
// the twin's GCO id (or the entity's own).
int put_semantic_note(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link,
                      const gco_attribute_list* attributes);
int put_semantic_datum_feature(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link,
                               const gco_attribute_list* attributes);
int put_semantic_datum_target(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link,
                              const gco_attribute_list* attributes);
int put_semantic_fcf(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link,
                     const gco_attribute_list* attributes);
int put_semantic_dimension(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link,
                           const gco_attribute_list* attributes);
int put_semantic_surface_finish(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link,
                                const gco_attribute_list* attributes);
// A spot or line weld (dim_type 15, 26) as weld PMI: the PMI id given.
int put_weld_pmi(JtkUnitHierarchy* part, gco_block* block, int gco_id);
// The relationships of the PMI entity just written from gco_id (id
// pmi_id_counter on part) to the faces, edges and vertices it annotates
// (pmi_associations.h): 0, or -1 when that entity is not on part or gco_id
// has neither association text nor datum links.
int put_pmi_associations(JtkUnitHierarchy* part, gco_block* block, int gco_id);

// A view_3d entity as a capture record for the node's model views
// (pmi_views.h): the record's index, or -1 when gco_id is not a live
// view_3d. node is not used.
int add_view_capture(JtkUnitHierarchy* node, gco_block* block, int gco_id);

// One model view per capture gathered so far, on node, with its view set,
// shown annotations, design group of visible geometry and section; the list
// is then consumed. pmi_id_counter at the end, or -1 when there is no list
// or it is already consumed.
int put_model_views(JtkUnitHierarchy* node, gco_block* block);

// The points of a point set as reference-point PMI entities of part.
int put_ref_points_from_point_set(JtkUnitHierarchy* part, JtkPointSet* points, gco_block* block);

// Adds a written entity (entity id and type: 99 a PMI entity by its PMI id,
// 48 an edge, 49 a face, 50 a body region by he_id) owned by JT node node_id
// to every selection set its membership attributes name (key 44446, 'i',
// "SELECTION_SET", first value the set id). 0 when it joined at least one
// set, -1 otherwise (also for no attributes or no sets).
int add_to_selection_sets(const gco_attribute_list* attributes, int entity_id, int entity_type, int node_id);

// One design-group PMI entity per selection set under node, in set order,
// each with the next pmi_id_counter value as id and the set's name, and
// related to each member by a relationship of kind 14 (the group, entity
// type 31 with the path of node, to the member with the path of its node).
// A set without members is an empty group. 0.
int put_selection_set_groups(JtkUnitHierarchy* node);

// The semantic PMI text of dimension2 index (the text of its SEMANTIC_PMI
// property) into text: 0, or -1 when none was made (text left empty).
int build_semantic_pmi_text(gco_data* entities, int32_t count, int32_t index, std::string& text);

#endif
