// PMI counts, PMI and model-view properties: summary information about the
// product manufacturing information, written at the PMI fidelity level of the
// option pmi_if_level (0 writes nothing).
//
// Level 1: the node of a design or detail states how many PMI entities of
// each kind and how many model views it holds, and the level used; model
// views carry their own PMI counts. Level 2 adds, per semantic PMI entity, the
// area and length of the geometry it is associated with and its semantic
// text, and per model view a view string and the origins of its visible PMI.
//
// PMI kinds in their fixed order, with the dimension types of a dimension2
// that count for each (every other type counts as a note):
//   attribute note, balloon, bundle dressing note, callout dimension, centre
//   line, chamfer, circle centre, coordinate note (8), cross-hatch, cutting
//   plane symbol, datum feature symbol (11), datum target (12), dimension
//   (0, 1, 2, 24), e-marking, fastener, feature control frame (10), fit
//   designation, line weld (26), locator, material requirement,
//   measurement point, note (every other type), organisation, part
//   requirement, process requirement, region, spot weld (15), surface
//   finish (14), user-defined symbol, table (the keys themselves are the
//   CAD_PMI_COUNT_<KIND> texts in pmi_counts.cpp).
#ifndef KW_JT_PMI_COUNTS_H
#define KW_JT_PMI_COUNTS_H

#include <cstdint>

class JtkHierarchy;
class JtkPMIGenericEntity;
class JtkPMIModelView;
struct gco_data;

// Number of PMI kinds.
constexpr int PMI_KIND_COUNT = 30;

// Kind index (0 to 29, in the order above) that a dimension type counts for.
int count_pmi_kind(int32_t dim_type);

// Node count key and model-view count key of a kind; null outside 0 to 29.
const char* pmi_kind_node_key(int kind);
const char* pmi_kind_view_key(int kind);

// Node counts of a design (its standalone entities) or a detail (its members
// with a header), entity index of the count entities, on node: CAD_MV_COUNT,
// CAD_PMI_COUNT, the 30 kind counts and PMI_FIDELITY_VERSION, all through the
// CAD property mapping.
void put_pmi_counts(gco_data* entities, int32_t count, int32_t index, JtkHierarchy* node);

// Level 2 only: the associated geometry area and length and the semantic
// text of dimension2 index as properties of pmi (no mapping).
void put_pmi_properties(gco_data* entities, int32_t index, JtkPMIGenericEntity* pmi, int32_t count);

// Properties of the model view made from view_3d index (level 1 and 2): its
// PMI counts and, at level 2, the view string and the origins of its visible
// PMI. count is the number of slots of entities.
void put_model_view_properties(gco_data* entities, int32_t count, int32_t index, JtkPMIModelView* view);

#endif
