// PMI and model-view writers that the part builder calls and that are still
// to come. Until each is built it reports at debug level that it is not built
// yet and which entity was not written, and returns its failure result, so
// no entity disappears without a trace.
#ifndef KW_JT_PMI_WRITERS_H
#define KW_JT_PMI_WRITERS_H

#include <cstdint>
#include <string>

class JtkUnitHierarchy;
class JtkPointSet;
struct gco_block;
struct gco_attribute_list;
struct gco_data;

// One dimension2, espace or point entity as PMI under node: 0 written, -1 not.
int put_pmi_entity(JtkUnitHierarchy* node, gco_block* block, int gco_id);

// A view_3d entity as a capture record for the node's model views: 0, -1 not.
int add_view_capture(JtkUnitHierarchy* node, gco_block* block, int gco_id);

// The model views of the captures gathered so far under node; -1 when there
// is nothing to write.
int put_model_views(JtkUnitHierarchy* node, gco_block* block);

// The points of a point set as reference-point PMI entities of part.
int put_ref_points_from_point_set(JtkUnitHierarchy* part, JtkPointSet* points, gco_block* block);

// Records a written B-rep entity (kind 48 an edge) with its attributes and
// he_id for the selection sets of part part_id. 0.
int add_to_selection_sets(const gco_attribute_list* attributes, int he_id, int kind, int part_id);

// One design-group PMI entity per selection set under node. 0.
int put_selection_set_groups(JtkUnitHierarchy* node);

// The semantic PMI text of dimension2 index (the text of its SEMANTIC_PMI
// property) into text: 0, or -1 when none was made (text left empty).
int build_semantic_pmi_text(gco_data* entities, int32_t count, int32_t index, std::string& text);

#endif
