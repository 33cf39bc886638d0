// Node layers and point spheres of the product-structure writer.
//
// With layer filtering (layer_filter, layer_filter_hide_empty,
// default_layer_filter) every node the writer makes is put on a JT layer of
// its own, numbered from next_layer_number upwards so that it never meets an
// entity layer of the model, and the layer is sorted into the "VISIBLE" and
// "HIDDEN" filters of the run's root node and of the node's owner by the
// visibility of the entities behind the node. The JT file writer stores the
// layers and filters as the LAYER:: and LAYERFILTERnnn:: properties of the
// nodes.
//
// With create_point_sphere every point also gets a small sphere (radius
// point_sphere_radius) with the point's colour, so that points show as solid
// markers.
#ifndef KW_JT_NODE_LAYERS_H
#define KW_JT_NODE_LAYERS_H

class JtkHierarchy;
struct gco_block;

// Node kinds of create_node_layer besides a ditto id (0 or more).
constexpr int KW_NODE_VISIBLE_GEOMETRY = -1;
constexpr int KW_NODE_INVISIBLE_GEOMETRY = -2;

// Puts node on a new JT layer (node_kind a ditto id, or -1 / -2 for a visible /
// invisible geometry part) in the root's and the owner's layer filters; the
// root is the top of the tree that owner hangs in. A ditto's header gets the
// layer number. 0; -1 (with an error) for a null node or owner, a ditto kind
// that names no live ditto, or no layer number left.
int create_node_layer(gco_block* block, int node_kind, JtkHierarchy* node, JtkHierarchy* owner,
                      const char* node_name);

// Small spheres at the points of the block (mode 0: standalone points in
// the slots below count_or_id) or of a detail (mode 1: point members of
// detail count_or_id, each sphere becoming a member too). The spheres are
// appended to the block, which grows as needed. The number of spheres made;
// -1 (with an error) for a bad mode or detail, or when the block cannot grow.
int create_point_spheres(gco_block* block, int count_or_id, int mode);

#endif
